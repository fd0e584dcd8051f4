#pragma once
// The serial port control through which all drive traffic goes: the port
// number, open/closed, the input and output buffers. Line settings are fixed:
// 19200 baud, 8 data bits, no parity, one stop bit, no flow control.
//
// Operations that fail (setting the port number while open, any buffer
// operation on a closed port, opening a port that is missing or held by this
// or another program) return false and leave the reason in errorText().
//
// A line that hangs up (the adapter pulled, the other end of a
// pseudo-terminal closed, the device gone) closes the port at once, whether
// the program is waiting for an answer or idle in its event loop: from then
// on the port answers as a closed port, and errorText() keeps why it closed
// until the port is opened again.
#include <QByteArray>
#include <QString>
#include <chrono>
#include <functional>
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
    // At most n of the bytes waiting, oldest first, removed from the receive
    // buffer; does not wait. Fewer (or none) when fewer are waiting.
    bool Read(int n, QByteArray& bytes);
    // Queues the bytes and returns at once. They go out on the line when the
    // program waits for input (see waitForInput) or returns to its event
    // loop; until then setOutBufferCount(0) drops them.
    bool Output(const QByteArray& bytes);
    // Bytes waiting to be read.
    bool InBufferCount(int& count);
    // Setting 0 drops what is waiting in that buffer.
    bool setInBufferCount(int count);
    // Bytes queued and not yet sent.
    bool OutBufferCount(int& count);
    bool setOutBufferCount(int count);

    // Blocks until input arrives or msecs pass; no other event of the program
    // runs meanwhile. False on time-out or a closed port; it never returns
    // early without input while the port stays open. The wait also sends
    // what Output queued, as the line takes it, whether or not input is
    // waiting (the line carries both ways at once: a drive that streams
    // never holds a request back). A wait of 0 sends what the line takes at
    // once; what it leaves queued goes out with the next wait.
    bool waitForInput(int msecs);

    // A look at the line at a given moment, whatever the program's own
    // thread is doing then (a busy machine may hold it up past that moment,
    // inside a wait as well; only a read that is taking bytes from the line
    // at that moment makes the look wait for its end):
    // from watchInput() on, a helper thread counts at the moment `at` the
    // bytes that have come in since the last Input (those that Input and the
    // waits took in since then and those still waiting). endInputWatch() ends
    // the watch and gives that count, or -1 when the moment had not come.
    // When the helper itself gets to the line late, it counts what is there
    // then. One watch at a time; the program's thread alone calls these.
    void watchInput(std::chrono::steady_clock::time_point at);
    qsizetype endInputWatch();

    // Input arrived: called from the event loop's next turn once bytes came
    // in on the open port after its last read (never inside a call of this
    // class): once, however many bytes follow, until the next read. Each
    // call finds the bytes waiting (or none, when a read took them
    // meanwhile). Empty: no notification.
    void setInputArrived(std::function<void()> notify);

    // Polled: the program takes the input with Input() on a clock of its
    // own (a stream read every few milliseconds). The port object then does
    // not listen for input between those reads, so a stream of single bytes
    // wakes the program only for its reads, not for every byte; Input() also
    // looks for a hang-up each time. For a port read only through Input(),
    // without a listener (setInputArrived) and without waitForInput().
    void setPolled(bool polled);
    bool polled() const { return polled_; }

    // The device that the port number stands for.
    QString deviceName() const;
    QString errorText() const { return error_; }
    // The line closed the port itself (a hang-up), and the port has not been
    // opened or closed by the program since.
    bool lineClosed() const { return !closeReason_.isEmpty(); }

private:
    bool fail(const QString& why);
    bool failClosed();
    // Closes the device and lets the program's claim on it go.
    void closeDevice();
    // closeDevice, and the port object goes too.
    void closePort();
    // Looks at the port after an operation: a hang-up, a vanished device or
    // the end of the line's data closes it (true); a time-out is forgotten.
    bool lineLost();
    // The open port's device reports that the line hung up.
    bool deviceHungUp() const;
    // Appends what the open port's device holds, at most until bytes holds
    // limit bytes (-1: all); false when the line hung up (the port is then
    // closed).
    bool readDevice(QByteArray& bytes, qsizetype limit = -1);
    // Waits up to msecs for input on the open port; true when some is there.
    bool waitAndLook(int msecs);
    // Waits up to msecs, reading nothing, until input waits on the open
    // port's line or the line fails; sends queued output meanwhile.
    void waitForLine(int msecs);
    // Sends what Output queued, as much as the line takes at once, whether
    // or not input waits.
    void sendQueued();
    void hangUp(const QString& why);
    // Polled: turns the port object's read notifier off.
    void stopListening();

    struct Watch;
    // Bytes that Input took from the line; counted for a watch.
    void tookInput(qsizetype n);

    int commPort_ = 1;
    std::unique_ptr<QSerialPort> port_;
    QString heldPath_;    // canonical device path while open
    QString error_;
    QString closeReason_; // why the line closed the port itself
    std::function<void()> inputArrived_;
    std::unique_ptr<Watch> watch_; // made by the first watch, kept until the end
    bool watching_ = false;         // a watch runs (between watchInput and endInputWatch)
    bool polled_ = false;
};

} // namespace hx
