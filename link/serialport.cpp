#include "link/serialport.h"

#include "platform/system.h"

#include <QFileInfo>
#include <QSerialPort>
#include <QSet>
#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <system_error>
#include <thread>
#include <sys/ioctl.h>
#include <unistd.h>

namespace hx {

namespace {
// Devices this program holds open; a second open of the same device fails,
// whatever name it was reached by. Built on first use and never destroyed, so
// that a port closed at any time of the program's end still finds it.
QSet<QString>& heldDevices()
{
    static auto* held = new QSet<QString>;
    return *held;
}

QString canonicalDevice(const QString& path)
{
    const QString c = QFileInfo(path).canonicalFilePath();
    return c.isEmpty() ? path : c;
}
} // namespace

// A watch of the line (watchInput): the helper thread and what it counts.
// The helper lives as long as the port control and sleeps between watches,
// so a request costs two wake-ups of it, not a thread of its own. The
// program's thread holds the lock only while it reads from the port (taking
// bytes from the line and noting them), so that the helper never counts
// bytes on their way from the line into the program; it waits for input
// without the lock, so a program held up inside a wait never holds the
// helper's look back.
struct SerialPortControl::Watch {
    std::recursive_mutex lock;
    std::condition_variable_any wake;   // the helper sleeps on it
    std::condition_variable_any looked; // the end of a watch waits for a late look
    std::chrono::steady_clock::time_point at;
    quint64 generation = 0; // one more for each watch
    bool armed = false;     // a watch whose moment has not been looked at
    bool quit = false;
    bool idle = false;      // the helper sleeps until a watch begins
    int fd = -1;            // -1 once the port has closed
    qsizetype taken = 0;    // bytes Input took since the watch began
    qsizetype held = 0;     // bytes the port object took in and holds unread
    qsizetype count = -1;   // the count at the moment
    std::thread helper;

    // Requests follow each other far faster than the 0.3 s of a watch, and
    // each moment lies after the one before: so the helper sleeps to the
    // moment it knows and, woken there, goes on to the newest watch's. It is
    // woken early only from its idle sleep, and a watch ended before its
    // moment wakes nobody: a few wake-ups a second, not two a request.
    void run()
    {
        std::unique_lock<std::recursive_mutex> guard(lock);
        for (;;) {
            idle = true;
            wake.wait(guard, [this] { return quit || armed; });
            idle = false;
            for (;;) {
                if (quit)
                    return;
                const quint64 mine = generation;
                const auto moment = at;
                wake.wait_until(guard, moment, [this, mine] { return quit || !armed || generation != mine; });
                if (quit)
                    return;
                if (!armed)
                    break; // ended before its moment
                if (generation != mine)
                    continue; // a newer watch: on to its moment
                int waiting = 0;
                if (fd < 0 || ::ioctl(fd, FIONREAD, &waiting) < 0)
                    waiting = 0;
                count = taken + held + waiting;
                armed = false;
                looked.notify_all();
                break;
            }
        }
    }
};

namespace {
// The watch's lock while there is a watch; no lock otherwise.
template <typename W>
std::unique_lock<std::recursive_mutex> LockWatch(const std::unique_ptr<W>& watch)
{
    return watch ? std::unique_lock<std::recursive_mutex>(watch->lock) : std::unique_lock<std::recursive_mutex>();
}
} // namespace

SerialPortControl::SerialPortControl() = default;

SerialPortControl::~SerialPortControl()
{
    endInputWatch();
    closePort();
    if (watch_) {
        {
            std::lock_guard<std::recursive_mutex> lock(watch_->lock);
            watch_->quit = true;
        }
        watch_->wake.notify_all();
        watch_->helper.join();
    }
}

bool SerialPortControl::fail(const QString& why)
{
    error_ = why;
    return false;
}

bool SerialPortControl::failClosed()
{
    if (closeReason_.isEmpty())
        return fail(QStringLiteral("Port is closed"));
    return fail(QStringLiteral("Port is closed: %1").arg(closeReason_));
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

void SerialPortControl::closeDevice()
{
    if (watch_) {
        // The helper no longer looks at the device.
        std::lock_guard<std::recursive_mutex> lock(watch_->lock);
        watch_->fd = -1;
    }
    if (port_ && port_->isOpen())
        port_->close();
    if (!heldPath_.isEmpty()) {
        heldDevices().remove(heldPath_);
        heldPath_.clear();
    }
}

void SerialPortControl::closePort()
{
    closeDevice();
    port_.reset();
}

void SerialPortControl::hangUp(const QString& why)
{
    closeReason_ = QStringLiteral("%1 (COM%2) %3").arg(deviceName()).arg(commPort_).arg(why);
    error_ = closeReason_;
    // The port object stays until the port is opened again or the control
    // goes: this may run inside a call that the object itself delivers.
    closeDevice();
}

bool SerialPortControl::lineLost()
{
    if (!port_)
        return true;
    if (!port_->isOpen())
        return true;
    switch (port_->error()) {
    case QSerialPort::NoError:
        return !port_->isOpen();
    case QSerialPort::TimeoutError:
        port_->clearError();
        return !port_->isOpen();
    case QSerialPort::ResourceError:
    case QSerialPort::ReadError:
        // A read of the port object that found nothing ("try again"),
        // because a read of this class took the bytes first, is no loss of
        // the line; the port object listens again at its next read.
        if (!deviceHungUp()) {
            port_->clearError();
            return false;
        }
        // The device was removed, or a read found the end of the line's
        // data: the other end has gone, and the device would report it
        // again at every look.
        hangUp(port_->error() == QSerialPort::ResourceError ? QStringLiteral("was removed or hung up")
                                                              : QStringLiteral("hung up"));
        return true;
    default:
        hangUp(QStringLiteral("failed: %1").arg(port_->errorString()));
        return true;
    }
}

bool SerialPortControl::deviceHungUp() const
{
    pollfd pfd{static_cast<int>(port_->handle()), POLLIN, 0};
    if (::poll(&pfd, 1, 0) < 0)
        return false;
    return (pfd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

bool SerialPortControl::waitAndLook(int msecs)
{
    if (port_->bytesAvailable() > 0)
        return true;
    // The port object's wait also sends what Output queued while no input is
    // waiting (input that is there ends the wait before anything is sent; a
    // wait of 0 looks once, so it sends only what the line takes at once).
    // Otherwise it ends with input, with a time-out after msecs, or early
    // with a failure of the line, which closes the port: it never comes back
    // early empty-handed with the port still open, so no caller can end up
    // polling a dead line at full speed.
    const bool sending = port_->bytesToWrite() > 0;
    if (port_->waitForReadyRead(msecs < 0 ? 0 : msecs))
        return port_->bytesAvailable() > 0;
    if (port_->error() != QSerialPort::NoError)
        lineLost();
    else if (!sending)
        hangUp(QStringLiteral("gives no data"));
    return PortOpen() && port_->bytesAvailable() > 0;
}

bool SerialPortControl::setPortOpen(bool open)
{
    if (!open) {
        closePort();
        closeReason_.clear();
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

    closePort(); // the object of a port that the line closed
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
    // A hang-up while the program waits in its event loop: the device keeps
    // reporting it, so the port is closed from the loop's next turn (never
    // inside the port's own signal). The port object is the context: a port
    // closed and freed meanwhile drops the call.
    QSerialPort* raw = port.get();
    QObject::connect(
        raw, &QSerialPort::errorOccurred, raw,
        [this, raw](QSerialPort::SerialPortError e) {
            if (port_.get() == raw && raw->isOpen()
                && (e == QSerialPort::ResourceError || e == QSerialPort::ReadError))
                lineLost();
        },
        Qt::QueuedConnection);
    // Input arrived, told from the loop's next turn (a wait of this class
    // also takes input in): a port closed and freed meanwhile drops it.
    // With a listener the port object takes in one byte and then stops
    // listening until the next read, so a stream of single bytes wakes the
    // program once per read rather than once per byte.
    if (inputArrived_ || polled_)
        port->setReadBufferSize(1);
    QObject::connect(
        raw, &QSerialPort::readyRead, raw,
        [this, raw] {
            if (port_.get() == raw && raw->isOpen() && inputArrived_)
                inputArrived_();
        },
        Qt::QueuedConnection);
    port_ = std::move(port);
    if (polled_)
        stopListening();
    heldPath_ = canonical;
    heldDevices().insert(canonical);
    error_.clear();
    closeReason_.clear();
    return true;
}

bool SerialPortControl::readDevice(QByteArray& bytes, qsizetype limit)
{
    // Straight from the device: a wait of the port object would also send
    // what Output queued, and the input flush must leave that queued. The
    // port reads without waiting: nothing there reads as 0 bytes (or "try
    // again"); a line whose other end has gone fails the read. (A device
    // that the system hung up reads as empty here; the next wait finds it.)
    const int fd = static_cast<int>(port_->handle());
    char buffer[4096];
    for (;;) {
        size_t want = sizeof buffer;
        if (limit >= 0) {
            if (bytes.size() >= limit)
                return true;
            want = std::min(want, static_cast<size_t>(limit - bytes.size()));
        }
        const ssize_t n = ::read(fd, buffer, want);
        if (n > 0) {
            bytes.append(buffer, static_cast<qsizetype>(n));
            // Polled: a read that got less than it asked for took all that
            // waited; what comes meanwhile waits for the next read.
            if (polled_ && static_cast<size_t>(n) < want)
                return true;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || errno == EAGAIN || errno == EWOULDBLOCK)
            return true;
        hangUp(errno == EIO ? QStringLiteral("hung up")
                            : QStringLiteral("failed: %1").arg(QString::fromLocal8Bit(strerror(errno))));
        return false;
    }
}

bool SerialPortControl::Input(QByteArray& bytes)
{
    bytes.clear();
    if (!PortOpen())
        return failClosed();
    const auto lock = LockWatch(watch_);
    if (polled_) {
        // What the port object took in before it stopped listening comes
        // first (the read that empties its buffer makes it listen again).
        if (const qint64 held = port_->bytesAvailable(); held > 0) {
            bytes = port_->read(held);
            stopListening();
        }
        // Nobody listens to the port object, which would tell of a hang-up.
        // A pseudo-terminal whose other end went fails the read; a terminal
        // that the system hung up reads as empty: an empty read looks (what
        // came before it is still taken).
        const qsizetype before = bytes.size();
        if (readDevice(bytes) && bytes.size() == before && deviceHungUp())
            hangUp(QStringLiteral("hung up"));
        tookInput(bytes.size());
        return PortOpen() || !bytes.isEmpty() || failClosed();
    }
    // What the port object took in earlier comes first.
    bytes = port_->readAll();
    const bool ok = readDevice(bytes) || !bytes.isEmpty();
    tookInput(bytes.size());
    return ok ? true : failClosed();
}

void SerialPortControl::tookInput(qsizetype n)
{
    if (!watching_)
        return;
    watch_->taken += n;
    watch_->held = 0;
}

void SerialPortControl::setPolled(bool polled)
{
    polled_ = polled;
    if (port_)
        port_->setReadBufferSize(inputArrived_ || polled_ ? 1 : 0);
    if (polled_ && PortOpen())
        stopListening();
}

void SerialPortControl::stopListening()
{
    // The port object listens through a read notifier of its own, which it
    // enables at the open and whenever a read empties its buffer: each
    // byte of a stream would wake the program. Polled, the reads go to the
    // device directly, so the notifier stays off.
    for (QSocketNotifier* n : port_->findChildren<QSocketNotifier*>())
        if (n->type() == QSocketNotifier::Read)
            n->setEnabled(false);
}

void SerialPortControl::setInputArrived(std::function<void()> notify)
{
    inputArrived_ = std::move(notify);
    if (port_)
        port_->setReadBufferSize(inputArrived_ || polled_ ? 1 : 0);
    if (polled_ && PortOpen())
        stopListening();
}

bool SerialPortControl::Read(int n, QByteArray& bytes)
{
    bytes.clear();
    if (!PortOpen())
        return failClosed();
    if (n <= 0)
        return true;
    bytes = port_->read(n);
    if (polled_)
        stopListening();
    if (!readDevice(bytes, n) && bytes.isEmpty())
        return failClosed();
    return true;
}

bool SerialPortControl::Output(const QByteArray& bytes)
{
    if (!PortOpen())
        return failClosed();
    if (port_->write(bytes) != bytes.size()) {
        const QString why = port_->errorString();
        lineLost();
        return fail(why);
    }
    return true;
}

bool SerialPortControl::InBufferCount(int& count)
{
    count = 0;
    if (!PortOpen())
        return failClosed();
    int waiting = 0;
    if (::ioctl(static_cast<int>(port_->handle()), FIONREAD, &waiting) < 0)
        waiting = 0;
    count = static_cast<int>(port_->bytesAvailable()) + waiting;
    return true;
}

bool SerialPortControl::setInBufferCount(int count)
{
    if (!PortOpen())
        return failClosed();
    if (count == 0)
        port_->clear(QSerialPort::Input);
    if (polled_)
        stopListening();
    return true;
}

bool SerialPortControl::OutBufferCount(int& count)
{
    count = 0;
    if (!PortOpen())
        return failClosed();
    count = static_cast<int>(port_->bytesToWrite());
    return true;
}

bool SerialPortControl::setOutBufferCount(int count)
{
    if (!PortOpen())
        return failClosed();
    // Only what the port object still holds: bytes handed to the device are
    // on the line (a device may hand them over late, as a pseudo-terminal on
    // a busy machine does; a flush of the device would take back a frame
    // that went out a moment before, or cut it on a real line).
    if (count == 0 && port_->bytesToWrite() > 0)
        port_->clear(QSerialPort::Output);
    return true;
}

bool SerialPortControl::waitForInput(int msecs)
{
    if (!PortOpen())
        return false;
    // The blocking part without the watch's lock: however long the
    // program's thread is held up in it, the helper looks at its moment.
    if (msecs > 0 && port_->bytesAvailable() == 0)
        waitForLine(msecs);
    sendQueued();
    // The look that takes the input into the port object, with the lock.
    const auto lock = LockWatch(watch_);
    const bool arrived = PortOpen() && waitAndLook(0);
    if (watching_)
        watch_->held = PortOpen() ? port_->bytesAvailable() : 0;
    return arrived;
}

void SerialPortControl::waitForLine(int msecs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(msecs);
    const int fd = static_cast<int>(port_->handle());
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return;
        // Queued output goes out as the line takes it, whether or not input
        // waits (the line carries both ways at once); input, or a line that
        // reports a failure, ends the wait.
        const bool sending = port_->bytesToWrite() > 0;
        pollfd pfd{fd, static_cast<short>(POLLIN | (sending ? POLLOUT : 0)), 0};
        const int n = ::poll(&pfd, 1, static_cast<int>(left.count()));
        if (n < 0 && errno == EINTR)
            continue; // a signal: the rest of the time
        if (n <= 0)
            return;
        if (sending && (pfd.revents & POLLOUT) != 0 && !port_->flush()) {
            lineLost();
            return;
        }
        if ((pfd.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0)
            return;
    }
}

void SerialPortControl::sendQueued()
{
    if (!PortOpen() || port_->bytesToWrite() == 0)
        return;
    pollfd pfd{static_cast<int>(port_->handle()), POLLOUT, 0};
    if (::poll(&pfd, 1, 0) == 1 && (pfd.revents & POLLOUT) != 0 && !port_->flush())
        lineLost();
}

void SerialPortControl::watchInput(std::chrono::steady_clock::time_point at)
{
    endInputWatch();
    if (!PortOpen())
        return;
    if (!watch_) {
        auto watch = std::make_unique<Watch>();
        try {
            watch->helper = std::thread([w = watch.get()] { w->run(); });
        } catch (const std::system_error&) {
            return; // no helper: no count
        }
        watch_ = std::move(watch);
    }
    {
        std::lock_guard<std::recursive_mutex> lock(watch_->lock);
        watch_->at = at;
        watch_->fd = static_cast<int>(port_->handle());
        watch_->held = port_->bytesAvailable();
        watch_->taken = 0;
        watch_->count = -1;
        watch_->armed = true;
        ++watch_->generation;
        if (watch_->idle)
            watch_->wake.notify_all();
    }
    watching_ = true;
}

qsizetype SerialPortControl::endInputWatch()
{
    if (!watching_)
        return -1;
    watching_ = false;
    std::unique_lock<std::recursive_mutex> lock(watch_->lock);
    if (watch_->armed) {
        if (std::chrono::steady_clock::now() < watch_->at) {
            // The moment has not come: no count.
            watch_->armed = false;
            return -1;
        }
        // A helper that has not got to its moment's look yet although the
        // moment has passed still looks, late.
        watch_->looked.wait(lock, [this] { return !watch_->armed; });
    }
    return watch_->count;
}

} // namespace hx
