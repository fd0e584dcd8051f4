#pragma once
// The simulated drive: its words, its behaviours and the scripted faults. It
// knows nothing of the pseudo-terminal; the front end (pty.h) feeds it request
// frames and sends back what it answers. All members are thread-safe.
#include "sim/download.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QVector>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "sim/faults.h"

namespace hxsim {

struct Request {
    QByteArray frame;     // the bytes of the request as received
    bool write = false;
    bool nonVolatile = false; // bit 6 of byte 0 set: non-volatile memory
    int drive = 0;        // low six bits of byte 0
    int address = 0;
    int value = 0;        // signed 16-bit value of a write (0 for a read)
    bool answered = false; // false when the drive stayed silent
    qint64 atMs = 0;       // monotonic milliseconds since the drive was created
};

// A drive command executed through the command register pair.
struct ExecutedCommand {
    int code = 0;
    qint64 atMs = 0;
};

class Drive;

// A behaviour of the drive beyond plain words (its own status bits, its front
// panel, its phasing procedure). The drive owns its behaviours and calls them
// under its lock for every request it acts on, in the order they were added;
// they may use the drive's words freely from there.
class Behaviour {
public:
    virtual ~Behaviour() = default;
    // A write from the line to working memory, before it is stored: returns
    // the value to store.
    virtual int lineWrite(Drive& drive, int address, int value)
    {
        (void)drive;
        (void)address;
        return value;
    }
    // A read from the line of working memory, before the answer is built.
    virtual void lineRead(Drive& drive, int address)
    {
        (void)drive;
        (void)address;
    }
    // The echo of a write to working memory that the drive stored, before
    // it goes on the line: true when the behaviour sends it itself, on a
    // clock of its own; the drive then puts nothing on the line for it.
    virtual bool sendsEcho(Drive& drive, int address, int value, const QByteArray& echo)
    {
        (void)drive;
        (void)address;
        (void)value;
        (void)echo;
        return false;
    }
};

class Drive {
public:
    static constexpr int kWords = 65536;
    static constexpr int kReleaseAddr = 512;

    explicit Drive(int driveNumber = 1, int release = 3200);

    int driveNumber() const;
    void setDriveNumber(int n);
    int release() const;
    void setRelease(int r); // writes word 512 of both memories

    // Working memory (ram = true) or non-volatile memory (ram = false).
    int16_t word(int address, bool ram = true) const;
    void setWord(int address, int value, bool ram = true);

    // Command register pair of a release: code register and execute register,
    // -1 when the release has none.
    static int codeRegister(int release);
    static int executeRegister(int release);

    // Scripted faults (faults.h). setFault replaces all faults by one (a
    // fault with count 0 clears them); addFault adds one after the others. A
    // fault whose count runs out clears itself; fault() reports the first
    // one in force, FaultKind::None when there is none.
    void setFault(const Fault& f);
    void addFault(const Fault& f);
    void clearFault();
    Fault fault() const;
    QList<Fault> faults() const;

    // A silent drive hears nothing: it neither answers nor acts on a frame,
    // and no fault counts the frame.
    void setSilent(bool silent);
    bool silent() const;

    // The request log keeps the latest requests only, at most the limit (0:
    // none), so a long-running drive does not grow without end.
    static constexpr int kDefaultRequestLogLimit = 10000;
    QList<Request> requests() const;
    void clearRequests();
    void setRequestLogLimit(int limit);
    QList<ExecutedCommand> executedCommands() const;
    void clearExecutedCommands();

    // Takes one complete request frame (3 bytes for a read, 6 for a write) and
    // returns the pieces of the answer with the pause before each piece in ms.
    // An empty list: the drive stays silent.
    struct Piece {
        int delayMs = 0;
        QByteArray bytes;
    };
    QList<Piece> handle(const QByteArray& frame);

    // Bytes expected for a request whose first byte is b0.
    static int frameLength(uint8_t b0);

    qint64 nowMs() const;

    // Adds a behaviour (the drive owns it) and returns it. A bare drive has
    // none: its words are plain storage.
    template <class B>
    B& addBehaviour(std::unique_ptr<B> behaviour)
    {
        QMutexLocker lock(&mutex_);
        B& b = *behaviour;
        behaviours_.push_back(std::move(behaviour));
        return b;
    }
    // The first behaviour of type B, nullptr when there is none.
    template <class B>
    B* behaviour() const
    {
        QMutexLocker lock(&mutex_);
        for (const auto& b : behaviours_)
            if (auto* found = dynamic_cast<B*>(b.get()))
                return found;
        return nullptr;
    }
    // Runs f under the drive's lock: no request is served meanwhile.
    void atomically(const std::function<void()>& f);

    // What the drive has heard and said since it was made: complete frames
    // (answered or not), their bytes, and the bytes of its answers.
    struct Counters {
        quint64 requests = 0;
        quint64 bytesIn = 0;
        quint64 bytesOut = 0;
    };
    Counters counters() const;

    // Power, download mode and the transfers' memories (download.cpp).
    void setPower(Power p);
    Power power() const;
    quint64 powerEpoch() const; // changes with every switch of the power
    // A dip of the power too short to miss a request: the working memory
    // that the downloads fill (0x9000-0xBFFF) is lost, and the drive is back
    // at once in the mode it was in. The power epoch stays: a frame coming in
    // meanwhile is heard.
    void dip();
    void setFirmwareValid(bool valid);
    bool firmwareValid() const;
    QVector<int16_t> firmware() const;
    QList<Commit> commits() const;
    void clearCommits();
    // Fills the non-volatile parameter area with the release's plausible one.
    void loadParameterArea();

private:
    // The helpers below expect mutex_ to be held.
    bool takesDrive(int drive) const;
    bool takeFault(int address, Fault* hit);
    void applyWrite(int address, int value, bool ram);
    static QList<Piece> faulted(const Fault& f, QByteArray answer, bool write);
    // download.cpp: whether the power state lets the drive hear a frame for
    // this drive number; whether a write to working memory was a commit after
    // which the drive restarts; the restart itself.
    bool powerTakes(int drive) const;
    bool commitWrite(int address, int value);
    void restartNormally();
    // The working memory of the downloads cleared; what a switch-on into p
    // sets.
    void clearDownloadMemory();
    void switchedOn(Power p);

    mutable QRecursiveMutex mutex_;
    std::vector<std::unique_ptr<Behaviour>> behaviours_;
    int driveNumber_;
    int release_;
    QVector<int16_t> ram_;
    QVector<int16_t> rom_;
    FaultScript faults_;
    bool silent_ = false;
    QList<Request> log_;
    int logLimit_ = kDefaultRequestLogLimit;
    QList<ExecutedCommand> commands_;
    qint64 startNs_;
    DownloadState dl_;
    Counters counters_;
};

} // namespace hxsim
