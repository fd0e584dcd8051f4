#include "sim/pty.h"

#include "sim/frames.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>

namespace hxsim {

namespace {

// Time that n bytes take on the line at the given rate: 10 bits per byte
// (start bit, eight data bits, stop bit).
std::chrono::steady_clock::duration lineTime(int bytes, int baud)
{
    if (baud <= 0)
        return std::chrono::steady_clock::duration::zero();
    const auto us = static_cast<long long>(bytes) * 10 * 1000000LL / baud;
    return std::chrono::microseconds(us);
}

void closeFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

bool setCloexec(int fd)
{
    const int flags = ::fcntl(fd, F_GETFD);
    return flags >= 0 && ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC) == 0;
}

bool setNonBlocking(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

} // namespace

PtyServer::PtyServer(Drive& drive)
    : drive_(drive)
{
}

PtyServer::~PtyServer()
{
    stop();
}

bool PtyServer::start()
{
    if (thread_.joinable())
        return true;
    closeFds();

    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0)
        return false;
    char name[128] = {};
    if (!setCloexec(master_) || !setNonBlocking(master_) || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0
        || ::ptsname_r(master_, name, sizeof name) != 0) {
        closeFds();
        return false;
    }

    // Raw line: no echo, no line editing, no translation of any byte. The
    // slave stays open here so that the master never sees the line drop when
    // the client closes and reopens the device.
    slaveKeep_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios tio{};
    if (slaveKeep_ < 0 || ::tcgetattr(slaveKeep_, &tio) != 0) {
        closeFds();
        return false;
    }
    ::cfmakeraw(&tio);
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    if (::tcsetattr(slaveKeep_, TCSANOW, &tio) != 0 || ::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
        closeFds();
        return false;
    }

    path_ = QString::fromLocal8Bit(name);
    stop_ = false;
    lineFree_ = Clock::time_point{};
    thread_ = std::thread([this] { run(); });
    return true;
}

void PtyServer::stop()
{
    if (thread_.joinable()) {
        stop_ = true;
        const char c = 1;
        while (::write(wake_[1], &c, 1) < 0 && errno == EINTR) {
        }
        thread_.join();
    }
    closeFds();
}

void PtyServer::closePty()
{
    // Serving has to end before the master goes, or the thread would be left
    // polling a closed descriptor. Closing both the master and the slave kept
    // here leaves the client holding a hung-up line.
    stop();
}

QString PtyServer::devicePath() const
{
    return path_;
}

void PtyServer::setBaud(int baud)
{
    baud_ = std::max(0, baud);
}

void PtyServer::closeFds()
{
    closeFd(master_);
    closeFd(slaveKeep_);
    closeFd(wake_[0]);
    closeFd(wake_[1]);
}

bool PtyServer::waitUntil(Clock::time_point t)
{
    for (;;) {
        if (stop_)
            return false;
        const auto now = Clock::now();
        if (now >= t)
            return true;
        // Sleep to the nanosecond: a line-rate answer is a few milliseconds,
        // and rounding each wait up to whole milliseconds would slow a paced
        // line by a tenth.
        const auto left = std::min<long long>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(t - now).count(), 1'000'000'000LL);
        const timespec ts{static_cast<time_t>(left / 1'000'000'000LL), static_cast<long>(left % 1'000'000'000LL)};
        pollfd pfd{wake_[0], POLLIN, 0};
        const int r = ::ppoll(&pfd, 1, &ts, nullptr);
        if (r > 0)
            return false; // only stop() writes to the pipe
        if (r < 0 && errno != EINTR)
            return false;
    }
}

bool PtyServer::writeAll(const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(master_, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return false;
        // The client is not reading and the line's buffer is full.
        pollfd fds[2] = {{master_, POLLOUT, 0}, {wake_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 && errno != EINTR)
            return false;
        if (fds[1].revents != 0 || stop_)
            return false;
        if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL))
            return false;
    }
    return true;
}

bool PtyServer::sendAnswer(const QList<Drive::Piece>& pieces, int requestBytes, Clock::time_point firstByte)
{
    const int baud = baud_;
    // On a paced line an answer cannot begin before the request has finished
    // arriving, nor before the previous answer has left.
    Clock::time_point lineAt = firstByte + lineTime(requestBytes, baud);
    Clock::time_point last = Clock::now();
    for (const Drive::Piece& piece : pieces) {
        Clock::time_point at = last + std::chrono::milliseconds(std::max(0, piece.delayMs));
        if (baud > 0) {
            const Clock::time_point begin = std::max({at, lineAt, lineFree_});
            at = begin + lineTime(static_cast<int>(piece.bytes.size()), baud);
            lineAt = at;
            lineFree_ = at;
        }
        if (!waitUntil(at) || !writeAll(piece.bytes))
            return false;
        last = Clock::now();
    }
    return true;
}

void PtyServer::run()
{
    // The serving thread's waits are line times of a few milliseconds; the
    // kernel's default timer slack would stretch every one of them.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    FrameAssembler frames(InterByteTimeout(baud_));
    Clock::time_point firstByte{};
    Clock::time_point lastRead{};
    char buf[4096];

    while (!stop_) {
        frames.setInterByteTimeout(InterByteTimeout(baud_));
        int timeoutMs = -1;
        if (const auto deadline = frames.deadline()) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
            timeoutMs = static_cast<int>(std::max<long long>(0, left));
        }
        pollfd fds[2] = {{master_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        const int ready = ::poll(fds, 2, timeoutMs);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (ready == 0) {
            // The line stayed quiet with a frame unfinished: it is dropped.
            dropped_ += frames.expire(Clock::now());
            continue;
        }
        if (fds[1].revents != 0)
            return;
        if (fds[0].revents & POLLIN) {
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
                continue;
            if (n <= 0)
                return;
            lastRead = Clock::now();
            if (frames.pendingBytes() == 0)
                firstByte = lastRead;
            frames.feed(QByteArray(buf, static_cast<int>(n)), lastRead);
        } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
            return;
        }

        // One request after another: every complete frame is answered before
        // the next one is looked at.
        for (QByteArray frame = frames.takeFrame(); !frame.isEmpty(); frame = frames.takeFrame()) {
            if (!sendAnswer(drive_.handle(frame), static_cast<int>(frame.size()), firstByte))
                return;
            // What is left had come in by the latest read: count its first
            // byte from then.
            firstByte = lastRead;
        }
    }
}

Simulator::Simulator(int driveNumber, int release)
    : drive_(driveNumber, release)
    , server_(drive_)
{
}

Simulator::~Simulator()
{
    server_.stop();
}

} // namespace hxsim
