#pragma once
// The simulated drive: its words, its behaviours and the scripted faults. It
// knows nothing of the pseudo-terminal; the front end (pty.h) feeds it request
// frames and sends back what it answers. All members are thread-safe.
#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QVector>
#include <cstdint>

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

private:
    // The helpers below expect mutex_ to be held.
    bool takesDrive(int drive) const;
    bool takeFault(int address, Fault* hit);
    void applyWrite(int address, int value, bool ram);
    static QList<Piece> faulted(const Fault& f, QByteArray answer, bool write);

    mutable QMutex mutex_;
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
};

} // namespace hxsim
