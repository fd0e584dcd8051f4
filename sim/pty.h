#pragma once
// The simulator's front end: a pseudo-terminal in raw mode whose master side a
// thread of its own serves with the drive of drive.h. The slave side is the
// device that the program under test opens as its serial port.
#include "sim/drive.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace hxsim {

class PtyServer {
public:
    explicit PtyServer(Drive& drive);
    ~PtyServer();
    PtyServer(const PtyServer&) = delete;
    PtyServer& operator=(const PtyServer&) = delete;

    // Creates the pseudo-terminal and starts serving. False on failure.
    bool start();
    // Stops the thread and closes the master side.
    void stop();
    // Closes the master side under a live link (the cable pulled): the slave
    // sees a hang-up and nothing more arrives. Serving ends as with stop().
    void closePty();

    // The slave device path, /dev/pts/N.
    QString devicePath() const;

    // Line-rate pacing: with a baud rate above 0, bytes take 10 bits each at
    // that rate, the request's as well as the answer's. 0 (the default): no
    // pacing.
    void setBaud(int baud);

    Drive& drive() { return drive_; }

    // Bytes of unfinished frames dropped after the line went quiet for the
    // inter-byte time-out (frames.h).
    qint64 droppedBytes() const { return dropped_; }

private:
    using Clock = std::chrono::steady_clock;

    void run();
    // Sends the pieces of one answer, each after its pause and no faster than
    // the line. False when serving is to end.
    bool sendAnswer(const QList<Drive::Piece>& pieces, int requestBytes, Clock::time_point firstByte);
    // Sleeps until t unless stop() wakes the thread first (then false).
    bool waitUntil(Clock::time_point t);
    bool writeAll(const QByteArray& bytes);
    void closeFds();

    Drive& drive_;
    int master_ = -1;
    int slaveKeep_ = -1; // keeps the slave side alive while no client has it open
    QString path_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> baud_{0};
    std::atomic<qint64> dropped_{0};
    int wake_[2] = {-1, -1};
    Clock::time_point lineFree_{}; // when the last answer byte has left, paced line only
};

// A drive and its pseudo-terminal together, as tests use them.
class Simulator {
public:
    explicit Simulator(int driveNumber = 1, int release = 3200);
    ~Simulator();
    bool start() { return server_.start(); }
    void stop() { server_.stop(); }
    QString devicePath() const { return server_.devicePath(); }
    Drive& drive() { return drive_; }
    PtyServer& server() { return server_; }

private:
    Drive drive_;
    PtyServer server_;
};

} // namespace hxsim
