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
    held_.clear();
    thread_ = std::thread([this] { run(); });
    return true;
}

void PtyServer::endServing()
{
    if (thread_.joinable()) {
        stop_ = true;
        const char c = 1;
        while (::write(wake_[1], &c, 1) < 0 && errno == EINTR) {
        }
        thread_.join();
    }
}

void PtyServer::stop()
{
    endServing();
    closeFds();
}

void PtyServer::closePty()
{
    // Serving has to end before the master goes, or the thread would be left
    // polling a closed descriptor. Closing the master leaves the client
    // holding a hung-up line, and the device's name goes with it. The slave
    // kept here stays open (hung up as well) until stop(): the system frees
    // the line's number only when the last of its descriptors closes, and
    // hands a free number to the next pseudo-terminal made anywhere at once,
    // so a program that opened the pulled line's name again would reach
    // another simulator's drive, which no name of a pulled real line ever
    // leads to.
    endServing();
    closeFd(master_);
    closeFd(wake_[0]);
    closeFd(wake_[1]);
}

bool PtyServer::sendUnasked(const QByteArray& bytes)
{
    return master_ >= 0 && writeAll(bytes);
}

QString PtyServer::devicePath() const
{
    return path_;
}

void PtyServer::setBaud(int baud)
{
    baud_ = std::max(0, baud);
}

void PtyServer::setPacketMs(int ms)
{
    packetMs_ = std::max(0, ms);
}

void PtyServer::closeFds()
{
    closeFd(master_);
    closeFd(slaveKeep_);
    closeFd(wake_[0]);
    closeFd(wake_[1]);
}

namespace {

// Bytes of the source put on the line at one go.
constexpr int kMaxBurst = 4096;
// How long the serving thread sleeps at most while a source is set, so that
// settings made from another thread take effect.
constexpr auto kSourceLook = std::chrono::milliseconds(20);

// Writes what the line's buffer takes without waiting: the count written,
// or -1 on a failure that ends serving.
qsizetype writeSome(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        return -1;
    }
    return done;
}

} // namespace

bool PtyServer::writeAll(const QByteArray& bytes)
{
    for (qsizetype done = 0;;) {
        const qsizetype n = writeSome(master_, bytes.mid(done));
        if (n < 0)
            return false;
        done += n;
        if (done >= bytes.size())
            return true;
        // The client is not reading and the line's buffer is full.
        pollfd fds[2] = {{master_, POLLOUT, 0}, {wake_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 && errno != EINTR)
            return false;
        if (fds[1].revents != 0 || stop_)
            return false;
        if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL))
            return false;
    }
}

std::optional<PtyServer::Clock::time_point> PtyServer::schedule(std::optional<Answer>& answer,
                                                               std::optional<Flight>& flight, Clock::time_point now)
{
    if (flight || !held_.isEmpty())
        return std::nullopt;
    std::optional<Clock::time_point> answerReady;
    if (answer)
        answerReady = std::max(answer->readyAt, answer->lineAt);
    // What falls due once the drive has taken a request follows all of
    // its answer.
    LineSource* const source = source_;
    std::optional<Clock::time_point> sourceDue;
    if (source)
        sourceDue = source->nextDue();
    if (sourceDue && answer && *sourceDue >= answer->takenAt)
        sourceDue.reset();
    // The earlier goes first; an answer before bytes due at the same time.
    const bool sourceFirst = sourceDue && (!answerReady || *sourceDue < *answerReady);
    const std::optional<Clock::time_point> ready = sourceFirst ? sourceDue : answerReady;
    if (!ready || *ready > now)
        return ready;

    Flight f;
    if (sourceFirst) {
        f.bytes = source->takeDue(now, kMaxBurst);
        if (f.bytes.isEmpty())
            return now; // the source changed meanwhile: look again
        f.sample = true;
    } else {
        f.bytes = answer->pieces.at(answer->next).bytes;
    }
    f.writeAt = std::max(*ready, lineFree_) + lineTime(static_cast<int>(f.bytes.size()), baud_);
    flight = f;
    return f.writeAt;
}

void PtyServer::pieceSent(std::optional<Answer>& answer, Clock::time_point lineEnd)
{
    lineFree_ = lineEnd;
    answer->lineAt = lineEnd;
    if (++answer->next >= answer->pieces.size()) {
        answer.reset();
        return;
    }
    answer->readyAt = Clock::now() + std::chrono::milliseconds(std::max(0, answer->pieces.at(answer->next).delayMs));
}

bool PtyServer::land(std::optional<Answer>& answer, std::optional<Flight>& flight)
{
    const Flight f = *flight;
    flight.reset();
    if (packetMs_ > 0) {
        // The adapter keeps what came over the line for its next packet.
        hold(f.bytes, f.sample);
        if (f.sample)
            lineFree_ = f.writeAt;
        else
            pieceSent(answer, f.writeAt);
        return true;
    }
    const qsizetype n = writeSome(master_, f.bytes);
    if (n < 0)
        return false;
    if (f.sample) {
        // A full buffer (the client not reading) loses the bytes.
        lineFree_ = f.writeAt;
        if (LineSource* const source = source_)
            source->delivered(static_cast<int>(n), static_cast<int>(f.bytes.size() - n));
        return true;
    }
    if (n < f.bytes.size()) {
        held_ = f.bytes.mid(n);
        heldLineEnd_ = f.writeAt;
        return true;
    }
    pieceSent(answer, f.writeAt);
    return true;
}

PtyServer::Clock::time_point PtyServer::nextPacketAt(Clock::time_point t) const
{
    const auto period = std::chrono::milliseconds(std::max(1, packetMs_.load()));
    const auto periods = (t - packetClock_) / period + 1;
    return packetClock_ + periods * period;
}

void PtyServer::hold(const QByteArray& bytes, bool sample)
{
    if (sample && !packet_.isEmpty() && packet_.last().sample)
        packet_.last().bytes += bytes;
    else
        packet_.append(Held{bytes, sample});
    if (!packetAt_)
        packetAt_ = nextPacketAt(Clock::now());
}

bool PtyServer::writePacket()
{
    packetAt_.reset();
    LineSource* const source = source_;
    bool answerHeld = false;
    for (qsizetype i = 0; i < packet_.size();) {
        Held& h = packet_[i];
        if (h.sample) {
            // Samples that find the buffer full are lost, and so are those
            // behind an answer that has to wait.
            const qsizetype n = answerHeld ? 0 : writeSome(master_, h.bytes);
            if (n < 0)
                return false;
            if (source)
                source->delivered(static_cast<int>(n), static_cast<int>(h.bytes.size() - n));
            packet_.removeAt(i);
            continue;
        }
        if (answerHeld) {
            ++i;
            continue;
        }
        const qsizetype n = writeSome(master_, h.bytes);
        if (n < 0)
            return false;
        if (n < h.bytes.size()) {
            h.bytes.remove(0, n);
            answerHeld = true;
            ++i;
            continue;
        }
        packet_.removeAt(i);
    }
    if (!packet_.isEmpty())
        packetAt_ = nextPacketAt(Clock::now());
    return true;
}

bool PtyServer::writeHeld(std::optional<Answer>& answer)
{
    const qsizetype n = writeSome(master_, held_);
    if (n < 0)
        return false;
    held_.remove(0, n);
    if (held_.isEmpty())
        pieceSent(answer, std::max(heldLineEnd_, Clock::now()));
    return true;
}

void PtyServer::run()
{
    // The serving thread's waits are line times of a few milliseconds; the
    // kernel's default timer slack would stretch every one of them.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    FrameAssembler frames(InterByteTimeout(baud_));
    quint64 powerEpoch = drive_.powerEpoch();
    Clock::time_point firstByte{};
    Clock::time_point lastRead{};
    std::optional<Answer> answer;
    std::optional<Flight> flight;
    held_.clear();
    packet_.clear();
    packetAt_.reset();
    packetClock_ = Clock::now();
    char buf[4096];

    while (!stop_) {
        const int baud = baud_;
        frames.setInterByteTimeout(InterByteTimeout(baud));
        // The packet goes out when its time has come (at once when packets
        // were switched off meanwhile).
        if (packetAt_ && (packetMs_ <= 0 || Clock::now() >= *packetAt_) && !writePacket())
            return;

        // One request after another: a frame is looked at once the answer
        // to the one before has left.
        while (!answer) {
            // A switch of the power while the last answer left loses what
            // had come in meanwhile.
            if (dropsInput(&powerEpoch, &frames))
                break;
            const QByteArray frame = frames.takeFrame();
            if (frame.isEmpty())
                break;
            // Taken before the drive hears it: a stream the request starts
            // falls due after this, so it follows the answer however late
            // this thread runs on.
            const Clock::time_point takenAt = Clock::now();
            const QList<Drive::Piece> pieces = drive_.handle(frame);
            // On a paced line an answer cannot begin before the request has
            // finished arriving, nor before the line is free.
            const Clock::time_point requestEnd = firstByte + lineTime(static_cast<int>(frame.size()), baud);
            // What is left had come in by the latest read: count its first
            // byte from then.
            firstByte = lastRead;
            if (pieces.isEmpty())
                continue;
            Answer a;
            a.pieces = pieces;
            a.takenAt = takenAt;
            a.readyAt = Clock::now() + std::chrono::milliseconds(std::max(0, pieces.first().delayMs));
            a.lineAt = requestEnd;
            answer = a;
        }

        if (flight && Clock::now() >= flight->writeAt) {
            if (!land(answer, flight))
                return;
            continue;
        }
        std::optional<Clock::time_point> wakeAt = flight ? std::optional(flight->writeAt)
                                                         : schedule(answer, flight, Clock::now());
        if (flight && Clock::now() >= flight->writeAt)
            continue;
        // While an answer is on its way the line's input waits unread, as
        // the drive takes the next request only after it has answered.
        if (!answer)
            if (const auto deadline = frames.deadline())
                wakeAt = wakeAt ? std::min(*wakeAt, *deadline) : *deadline;
        const Clock::time_point now = Clock::now();
        if (source_)
            wakeAt = wakeAt ? std::min(*wakeAt, now + kSourceLook) : now + kSourceLook;
        if (packetAt_)
            wakeAt = wakeAt ? std::min(*wakeAt, *packetAt_) : *packetAt_;

        timespec ts{};
        timespec* timeout = nullptr;
        if (wakeAt) {
            // To the nanosecond: a line-rate answer is a few milliseconds,
            // and rounding each wait up to whole milliseconds would slow a
            // paced line by a tenth.
            const long long left = std::max<long long>(
                0, std::min<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(*wakeAt - now).count(),
                                       1'000'000'000LL));
            ts = timespec{static_cast<time_t>(left / 1'000'000'000LL), static_cast<long>(left % 1'000'000'000LL)};
            timeout = &ts;
        }
        const short events = static_cast<short>((answer ? 0 : POLLIN) | (held_.isEmpty() ? 0 : POLLOUT));
        pollfd fds[2] = {{master_, events, 0}, {wake_[0], POLLIN, 0}};
        const int ready = ::ppoll(fds, 2, timeout, nullptr);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents != 0)
            return;
        if ((fds[0].revents & POLLOUT) && !held_.isEmpty() && !writeHeld(answer))
            return;
        bool read = false;
        if (fds[0].revents & POLLIN) {
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
                continue;
            if (n <= 0)
                return;
            read = true;
            lastRead = Clock::now();
            // A drive switched off hears nothing, and a frame begun before a
            // switch of the power is lost with it.
            if (dropsInput(&powerEpoch, &frames))
                continue;
            if (frames.pendingBytes() == 0)
                firstByte = lastRead;
            frames.feed(QByteArray(buf, static_cast<int>(n)), lastRead);
        } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
            return;
        }
        // The line stayed quiet with a frame unfinished: it is dropped.
        if (!read && !answer)
            dropped_ += frames.expire(Clock::now());
    }
}

bool PtyServer::dropsInput(quint64* epoch, FrameAssembler* frames)
{
    const quint64 now = drive_.powerEpoch();
    const bool off = drive_.power() == Power::Off;
    if (now != *epoch || off) {
        *epoch = now;
        *frames = FrameAssembler(frames->interByteTimeout());
    }
    return off;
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
