#pragma once
// The simulator's front end: a pseudo-terminal in raw mode whose master side a
// thread of its own serves with the drive of drive.h. The slave side is the
// device that the program under test opens as its serial port.
#include "sim/drive.h"

#include <QList>
#include <QString>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>

namespace hxsim {

// Bytes that the drive sends unasked on a clock of its own (its sample
// stream). The front end asks it from its serving thread; the source keeps
// its own lock against settings made from other threads.
class LineSource {
public:
    using Clock = std::chrono::steady_clock;
    virtual ~LineSource() = default;
    // When the next byte is due; nothing while none is.
    virtual std::optional<Clock::time_point> nextDue() = 0;
    // The bytes due at or before now, oldest first, at most max of them.
    virtual QByteArray takeDue(Clock::time_point now, int max) = 0;
    // What became of bytes taken: sent, or dropped on a full line buffer.
    virtual void delivered(int sent, int dropped) = 0;
};

class FrameAssembler;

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
    // sees a hang-up and nothing more arrives, and the device's name is gone.
    // Serving ends as with stop(), but the line's number stays taken until
    // stop(), so that the name leads to no other simulator's line meanwhile.
    void closePty();

    // Test hook: the drive sends these bytes unasked (noise on the line, an
    // answer that comes too late). Only while no request is being answered.
    bool sendUnasked(const QByteArray& bytes);

    // The slave device path, /dev/pts/N.
    QString devicePath() const;

    // Line-rate pacing: with a baud rate above 0, bytes take 10 bits each at
    // that rate, the request's as well as the answer's. 0 (the default): no
    // pacing.
    void setBaud(int baud);

    // Bytes the drive sends unasked (nullptr: none). They share the line
    // with the answers: what falls due while an answer is on the line
    // follows it, and what finds the line's buffer full (the client not
    // reading) is dropped, never holding up a request.
    void setLineSource(LineSource* source) { source_ = source; }

    // Delivery in packets, as a USB serial adapter's latency timer gives
    // it: with ms above 0 everything the drive sends, answers and samples
    // alike, is held once the line has carried it and written to the client
    // every ms milliseconds (on a clock that runs from the start of serving)
    // at one go. The drive itself is not slowed: it takes the next request
    // as soon as its answer has crossed the line. Samples that find the
    // client's buffer full are dropped; an answer's rest waits for the next
    // packet. 0 (the default): bytes are written as soon as the line has
    // carried them. sendUnasked() is not held.
    void setPacketMs(int ms);

    Drive& drive() { return drive_; }

    // Bytes of unfinished frames dropped after the line went quiet for the
    // inter-byte time-out (frames.h).
    qint64 droppedBytes() const { return dropped_; }

private:
    using Clock = std::chrono::steady_clock;

    // The answer on its way: its pieces, each sent after its pause and no
    // faster than the line.
    struct Answer {
        QList<Drive::Piece> pieces;
        int next = 0;                // the piece not yet sent
        Clock::time_point readyAt{}; // when that piece's pause ends
        Clock::time_point lineAt{};  // paced: when the line has carried what came before it
        Clock::time_point takenAt{}; // when the drive took the request
    };
    // Bytes on the line: written once the line has carried them.
    struct Flight {
        QByteArray bytes;
        Clock::time_point writeAt{};
        bool sample = false;
    };

    void run();
    // Stops the serving thread; the descriptors stay.
    void endServing();
    // Puts the next piece or the source's due bytes on the line when one is
    // ready; the time it will be ready otherwise.
    std::optional<Clock::time_point> schedule(std::optional<Answer>& answer, std::optional<Flight>& flight,
                                              Clock::time_point now);
    // Writes bytes that have crossed the line. False when serving is to end.
    bool land(std::optional<Answer>& answer, std::optional<Flight>& flight);
    // Writes what the full buffer held back of an answer's piece. False
    // when serving is to end.
    bool writeHeld(std::optional<Answer>& answer);
    void pieceSent(std::optional<Answer>& answer, Clock::time_point lineEnd);
    // Packets: keeps bytes that crossed the line for the next packet, and
    // writes the packet. False when serving is to end.
    void hold(const QByteArray& bytes, bool sample);
    bool writePacket();
    Clock::time_point nextPacketAt(Clock::time_point t) const;
    bool writeAll(const QByteArray& bytes);
    // Drops the partial frame when the drive's power was switched since
    // epoch; true (all dropped) while the drive is off.
    bool dropsInput(quint64* epoch, FrameAssembler* frames);
    void closeFds();

    Drive& drive_;
    int master_ = -1;
    int slaveKeep_ = -1; // keeps the slave side alive while no client has it open, and a pulled line's number taken
    QString path_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> baud_{0};
    std::atomic<qint64> dropped_{0};
    int wake_[2] = {-1, -1};
    Clock::time_point lineFree_{}; // when the last byte has left, paced line only
    std::atomic<LineSource*> source_{nullptr};
    QByteArray held_;             // the rest of a piece that the full buffer held back
    Clock::time_point heldLineEnd_{};
    std::atomic<int> packetMs_{0};
    // Bytes held for the next packet, in order; consecutive samples share
    // one entry.
    struct Held {
        QByteArray bytes;
        bool sample = false;
    };
    QList<Held> packet_;
    std::optional<Clock::time_point> packetAt_; // when the packet goes out
    Clock::time_point packetClock_{};           // the packets' time 0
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
