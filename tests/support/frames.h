#pragma once
// The client end of a simulated drive's line, and request frames and answers
// built by hand, as the simulator's and the transfers' tests use them.
#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace hxtest {

// The client end of the line: the device a program opens as its serial port.
class Line {
public:
    explicit Line(const QString& path)
        : fd_(::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC))
    {
    }
    ~Line()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Line(const Line&) = delete;
    Line& operator=(const Line&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }

    bool send(const QByteArray& bytes)
    {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd_, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
            if (n < 0 && errno != EINTR && errno != EAGAIN)
                return false;
            if (n > 0)
                done += n;
        }
        return true;
    }

    // Reads until count bytes have come or timeoutMs has passed.
    QByteArray receive(int count, int timeoutMs = 5000)
    {
        QByteArray got;
        QElapsedTimer t;
        t.start();
        while (got.size() < count) {
            const qint64 left = timeoutMs - t.elapsed();
            if (left <= 0 || !readSome(&got, static_cast<int>(left), count - got.size()))
                break;
        }
        return got;
    }

    // Everything that arrives within the next ms milliseconds.
    QByteArray collectFor(int ms)
    {
        QByteArray got;
        QElapsedTimer t;
        t.start();
        for (qint64 left = ms; left > 0; left = ms - t.elapsed()) {
            if (!readSome(&got, static_cast<int>(left), 4096))
                break;
        }
        return got;
    }

private:
    // False on timeout or a dead line.
    bool readSome(QByteArray* into, int timeoutMs, qsizetype max)
    {
        pollfd pfd{fd_, POLLIN, 0};
        const int r = ::poll(&pfd, 1, timeoutMs);
        if (r <= 0 || !(pfd.revents & POLLIN))
            return false;
        char buf[4096];
        const ssize_t n = ::read(fd_, buf, static_cast<size_t>(std::min<qsizetype>(max, sizeof buf)));
        if (n <= 0)
            return errno == EAGAIN || errno == EINTR;
        into->append(buf, n);
        return true;
    }

    int fd_;
};

inline QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

inline char byte(int v)
{
    return static_cast<char>(static_cast<uint8_t>(v & 0xFF));
}

inline QByteArray readFrame(int drive, int address, bool nonVolatile = false)
{
    QByteArray f;
    f.append(byte(drive | (nonVolatile ? 0x40 : 0)));
    f.append(byte(address >> 8));
    f.append(byte(address));
    return f;
}

inline QByteArray writeFrame(int drive, int address, int value, bool nonVolatile = false)
{
    QByteArray f;
    f.append(byte(0x80 | drive | (nonVolatile ? 0x40 : 0)));
    f.append(byte(address >> 8));
    f.append(byte(address));
    f.append(byte(value >> 8));
    f.append(byte(value));
    int sum = 0;
    for (char c : f)
        sum += static_cast<uint8_t>(c);
    f.append(byte(sum));
    return f;
}

inline QByteArray readAnswer(const QByteArray& request, int value)
{
    const int hi = (value >> 8) & 0xFF;
    const int lo = value & 0xFF;
    QByteArray answer = request;
    answer.append(byte(hi));
    answer.append(byte(lo));
    answer.append(byte(hi + lo));
    return answer;
}


} // namespace hxtest
