#include "link/serialport.h"

#include "platform/system.h"

#include <QFileInfo>
#include <QSerialPort>
#include <QSet>

namespace hx {

namespace {
// Devices this program holds open; a second open of the same device fails,
// whatever name it was reached by.
QSet<QString>& heldDevices()
{
    static QSet<QString> held;
    return held;
}

QString canonicalDevice(const QString& path)
{
    const QString c = QFileInfo(path).canonicalFilePath();
    return c.isEmpty() ? path : c;
}
} // namespace

SerialPortControl::SerialPortControl() = default;

SerialPortControl::~SerialPortControl()
{
    setPortOpen(false);
}

bool SerialPortControl::fail(const QString& why)
{
    error_ = why;
    return false;
}

QString SerialPortControl::deviceName() const
{
    return ComPortDevice(commPort_);
}

bool SerialPortControl::setCommPort(int port)
{
    if (PortOpen())
        return fail(QStringLiteral("Port already open"));
    if (port < 1 || port > 16)
        return fail(QStringLiteral("Invalid port number"));
    commPort_ = port;
    return true;
}

bool SerialPortControl::PortOpen() const
{
    return port_ && port_->isOpen();
}

bool SerialPortControl::setPortOpen(bool open)
{
    if (!open) {
        if (port_) {
            if (port_->isOpen())
                port_->close();
            port_.reset();
        }
        if (!heldPath_.isEmpty()) {
            heldDevices().remove(heldPath_);
            heldPath_.clear();
        }
        return true;
    }
    if (PortOpen())
        return fail(QStringLiteral("Port already open"));

    const QString device = deviceName();
    const QString canonical = canonicalDevice(device);
    if (!QFileInfo::exists(device))
        return fail(QStringLiteral("%1 (COM%2) does not exist").arg(device).arg(commPort_));
    if (heldDevices().contains(canonical))
        return fail(QStringLiteral("%1 (COM%2) is already in use").arg(device).arg(commPort_));

    auto port = std::make_unique<QSerialPort>();
    port->setPortName(device);
    if (!port->open(QIODevice::ReadWrite)) {
        const QString why = port->error() == QSerialPort::PermissionError
            ? QStringLiteral("is in use by another program or not accessible")
            : port->errorString();
        return fail(QStringLiteral("%1 (COM%2): %3").arg(device).arg(commPort_).arg(why));
    }
    port->setBaudRate(kBaudRate);
    port->setDataBits(QSerialPort::Data8);
    port->setParity(QSerialPort::NoParity);
    port->setStopBits(QSerialPort::OneStop);
    port->setFlowControl(QSerialPort::NoFlowControl);
    port_ = std::move(port);
    heldPath_ = canonical;
    heldDevices().insert(canonical);
    error_.clear();
    return true;
}

bool SerialPortControl::Input(QByteArray& bytes)
{
    bytes.clear();
    if (!PortOpen())
        return fail(QStringLiteral("Port is closed"));
    // QSerialPort only moves bytes from the device when asked: a zero wait
    // takes in whatever the line has delivered so far.
    if (port_->bytesAvailable() == 0)
        port_->waitForReadyRead(0);
    bytes = port_->readAll();
    port_->clearError();
    return true;
}

bool SerialPortControl::Output(const QByteArray& bytes)
{
    if (!PortOpen())
        return fail(QStringLiteral("Port is closed"));
    if (port_->write(bytes) != bytes.size())
        return fail(port_->errorString());
    port_->flush();
    return true;
}

bool SerialPortControl::InBufferCount(int& count)
{
    count = 0;
    if (!PortOpen())
        return fail(QStringLiteral("Port is closed"));
    if (port_->bytesAvailable() == 0)
        port_->waitForReadyRead(0);
    port_->clearError();
    count = static_cast<int>(port_->bytesAvailable());
    return true;
}

bool SerialPortControl::setInBufferCount(int count)
{
    if (!PortOpen())
        return fail(QStringLiteral("Port is closed"));
    if (count == 0)
        port_->clear(QSerialPort::Input);
    return true;
}

bool SerialPortControl::OutBufferCount(int& count)
{
    count = 0;
    if (!PortOpen())
        return fail(QStringLiteral("Port is closed"));
    count = static_cast<int>(port_->bytesToWrite());
    return true;
}

bool SerialPortControl::setOutBufferCount(int count)
{
    if (!PortOpen())
        return fail(QStringLiteral("Port is closed"));
    if (count == 0)
        port_->clear(QSerialPort::Output);
    return true;
}

bool SerialPortControl::waitForInput(int msecs)
{
    if (!PortOpen())
        return false;
    if (port_->bytesAvailable() > 0)
        return true;
    const bool got = port_->waitForReadyRead(msecs < 0 ? 0 : msecs);
    port_->clearError();
    return got;
}

} // namespace hx
