#pragma once
// The serial port control through which all drive traffic goes: the port
// number, open/closed, the input and output buffers. Line settings are fixed:
// 19200 baud, 8 data bits, no parity, one stop bit, no flow control.
//
// Operations that fail (setting the port number while open, any buffer
// operation on a closed port, opening a port that is missing or held by this
// or another program) return false and leave the reason in errorText().
#include <QByteArray>
#include <QString>
#include <memory>

class QSerialPort;

namespace hx {

class SerialPortControl {
public:
    static constexpr int kBaudRate = 19200;

    SerialPortControl();
    ~SerialPortControl();
    SerialPortControl(const SerialPortControl&) = delete;
    SerialPortControl& operator=(const SerialPortControl&) = delete;

    int CommPort() const { return commPort_; }
    bool setCommPort(int port);

    bool PortOpen() const;
    bool setPortOpen(bool open);

    // Every byte waiting, removed from the receive buffer; does not wait.
    bool Input(QByteArray& bytes);
    // Queues the bytes and pushes them to the line; does not wait for them.
    bool Output(const QByteArray& bytes);
    // Bytes waiting to be read.
    bool InBufferCount(int& count);
    // Setting 0 drops what is waiting in that buffer.
    bool setInBufferCount(int count);
    bool OutBufferCount(int& count);
    bool setOutBufferCount(int count);

    // Blocks until input arrives or msecs pass; no other event of the program
    // runs meanwhile. False on time-out or a closed port.
    bool waitForInput(int msecs);

    // The device that the port number stands for.
    QString deviceName() const;
    QString errorText() const { return error_; }

private:
    bool fail(const QString& why);

    int commPort_ = 1;
    std::unique_ptr<QSerialPort> port_;
    QString heldPath_; // canonical device path while open
    QString error_;
};

} // namespace hx
