/*
 * Answers request frames from two word memories, as a drive on a serial line would. handle()
 * decodes a frame, decides whether the drive hears it, lets the behaviours act, stores or reads
 * the word, and passes the answer through faulted() to get the pieces to send. The other public
 * methods let a program set up and inspect the same state, nearly all under mutex_. That mutex is
 * recursive, so behaviours called from handle() can use the public methods without blocking
 * themselves.
 */
#include "sim/drive.h"

#include <QMutexLocker>
#include <algorithm>
#include <chrono>

namespace hxsim {

namespace {

constexpr int kBroadcastDrive = 63;

// A steady clock, so changes to the system time do not disturb the request times.
qint64 steadyNs()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

// Where char is signed, 0x80 would read as -128; the cast gives 128, as sums and shifts need.
uint8_t byteAt(const QByteArray& bytes, int i)
{
    return static_cast<uint8_t>(bytes.at(i));
}

char asChar(int v)
{
    return static_cast<char>(static_cast<uint8_t>(v & 0xFF));
}

// Sum of the given bytes, modulo 256.
uint8_t checksum(const QByteArray& bytes, int count)
{
    unsigned sum = 0;
    for (int i = 0; i < count; ++i)
        sum += byteAt(bytes, i);
    return static_cast<uint8_t>(sum & 0xFF);
}

bool validAddress(int address)
{
    return address >= 0 && address < Drive::kWords;
}

} // namespace

Drive::Drive(int driveNumber, int release)
    : driveNumber_(driveNumber & 0x3F)
    , release_(release)
    , ram_(kWords, 0)
    , rom_(kWords, 0)
    , startNs_(steadyNs())
{
    // Must come before setRelease(), which writes into this image.
    dl_.firmware = FirmwareImage(release);
    setRelease(release);
}

int Drive::driveNumber() const
{
    QMutexLocker lock(&mutex_);
    return driveNumber_;
}

void Drive::setDriveNumber(int n)
{
    QMutexLocker lock(&mutex_);
    // A frame has six bits for the drive number, so 65 becomes 1.
    driveNumber_ = n & 0x3F;
}

int Drive::release() const
{
    QMutexLocker lock(&mutex_);
    return release_;
}

void Drive::setRelease(int r)
{
    QMutexLocker lock(&mutex_);
    release_ = r;
    const auto w = static_cast<int16_t>(static_cast<uint16_t>(r & 0xFFFF));
    ram_[kReleaseAddr] = w;
    rom_[kReleaseAddr] = w;
    dl_.firmware[dl::kFirmwareReleaseWord] = w; // the drive runs that firmware
}

int16_t Drive::word(int address, bool ram) const
{
    if (!validAddress(address))
        return 0;
    QMutexLocker lock(&mutex_);
    return ram ? ram_.at(address) : rom_.at(address);
}

void Drive::setWord(int address, int value, bool ram)
{
    if (!validAddress(address))
        return;
    QMutexLocker lock(&mutex_);
    const auto w = static_cast<int16_t>(static_cast<uint16_t>(value & 0xFFFF));
    (ram ? ram_ : rom_)[address] = w;
}

int Drive::codeRegister(int release)
{
    // A release not listed, such as 3202, has no command registers, and a write of 1 then executes
    // nothing.
    switch (release) {
    case 3200:
    case 3201:
    case 3203:
    case 3204:
    case 3205:
        return 995;
    case 5200:
        return 973;
    default:
        return -1;
    }
}

int Drive::executeRegister(int release)
{
    const int code = codeRegister(release);
    return code < 0 ? -1 : code + 1;
}

void Drive::setFault(const Fault& f)
{
    QMutexLocker lock(&mutex_);
    faults_.set(f);
}

void Drive::addFault(const Fault& f)
{
    QMutexLocker lock(&mutex_);
    faults_.add(f);
}

void Drive::clearFault()
{
    QMutexLocker lock(&mutex_);
    faults_.clear();
}

Fault Drive::fault() const
{
    QMutexLocker lock(&mutex_);
    return faults_.first();
}

QList<Fault> Drive::faults() const
{
    QMutexLocker lock(&mutex_);
    return faults_.all();
}

void Drive::setSilent(bool silent)
{
    QMutexLocker lock(&mutex_);
    silent_ = silent;
}

bool Drive::silent() const
{
    QMutexLocker lock(&mutex_);
    return silent_;
}

QList<Request> Drive::requests() const
{
    QMutexLocker lock(&mutex_);
    return log_;
}

void Drive::clearRequests()
{
    QMutexLocker lock(&mutex_);
    log_.clear();
}

void Drive::setRequestLogLimit(int limit)
{
    QMutexLocker lock(&mutex_);
    logLimit_ = std::max(0, limit);
    // Drops the oldest entries first; a limit of 0 empties the log, and handle() then adds none.
    if (log_.size() > logLimit_)
        log_.remove(0, log_.size() - logLimit_);
}

QList<ExecutedCommand> Drive::executedCommands() const
{
    QMutexLocker lock(&mutex_);
    return commands_;
}

void Drive::clearExecutedCommands()
{
    QMutexLocker lock(&mutex_);
    commands_.clear();
}

// f may call word(), setWord() and the like, because the recursive mutex lets the same thread lock
// again.
void Drive::atomically(const std::function<void()>& f)
{
    QMutexLocker lock(&mutex_);
    f();
}

int Drive::frameLength(uint8_t b0)
{
    return (b0 & 0x80) ? 6 : 3;
}

Drive::Counters Drive::counters() const
{
    QMutexLocker lock(&mutex_);
    return counters_;
}

qint64 Drive::nowMs() const
{
    // startNs_ is set in the constructor and not changed later, so no lock is needed.
    return (steadyNs() - startNs_) / 1000000;
}

bool Drive::takesDrive(int drive) const
{
    if (!powerTakes(drive))
        return false;
    // powerTakes() has let only number 0 through in this mode, so the drive's own number plays no
    // part.
    if (dl_.power == Power::Download)
        return true;
    return drive == driveNumber_ || drive == kBroadcastDrive;
}

// Decides whether a scripted fault hits a request for the given address and,
// if so, counts it off.
bool Drive::takeFault(int address, Fault* hit)
{
    return faults_.take(address, hit);
}

void Drive::applyWrite(int address, int value, bool ram)
{
    (ram ? ram_ : rom_)[address] = static_cast<int16_t>(value);

    // Commands run from working memory only: a write of 1 to the execute
    // register executes the code that the code register holds.
    if (!ram || value != 1)
        return;
    const int exec = executeRegister(release_);
    if (exec < 0 || address != exec)
        return;
    // The code is looked up now, so it must be written first: on release 3200, 5 to word 995 and
    // then 1 to word 996 records code 5. Another 1 records it again.
    commands_.append(ExecutedCommand{ram_.at(codeRegister(release_)), nowMs()});
}

// Works on its own copy of the answer. Both kinds of answer have six bytes: the echo of a write,
// or the three bytes of a read plus two of value and a checksum.
QList<Drive::Piece> Drive::faulted(const Fault& f, QByteArray answer, bool write)
{
    switch (f.kind) {
    case FaultKind::None:
    case FaultKind::Silent: // handled before an answer is built
        break;
    case FaultKind::Delay:
        return {Piece{std::max(0, f.delayMs), answer}};
    case FaultKind::WrongChecksum:
        // Byte 5 is the checksum in both kinds of answer. Adding 1 wraps 0xFF to 0x00, so it is
        // wrong in every case.
        answer[5] = asChar(byteAt(answer, 5) + 1);
        break;
    case FaultKind::WrongEcho: {
        // A negative echoByte picks the high address byte of a write or the first byte of a read;
        // anything above 5 is held at 5.
        const int i = f.echoByte >= 0 ? std::min(f.echoByte, 5) : (write ? 1 : 0);
        answer[i] = asChar(byteAt(answer, i) + 1);
        break;
    }
    case FaultKind::ExtraByte:
        answer.append('\0');
        break;
    case FaultKind::Split: {
        // At least 1, or the loop below would not advance. With 4, six bytes go out as 4 and 2,
        // the second piece after the delay.
        const int size = std::max(1, f.pieceBytes);
        QList<Piece> pieces;
        for (int at = 0; at < answer.size(); at += size)
            pieces.append(Piece{at == 0 ? 0 : std::max(0, f.delayMs), answer.mid(at, size)});
        return pieces;
    }
    case FaultKind::Garbage:
        answer.prepend(QByteArray(std::max(0, f.garbageBytes), '\x55'));
        break;
    }
    return {Piece{0, answer}};
}

QList<Drive::Piece> Drive::handle(const QByteArray& frame)
{
    // A frame of the wrong length is dropped before the log and the counters see it.
    if (frame.isEmpty() || frame.size() != frameLength(byteAt(frame, 0)))
        return {};

    QMutexLocker lock(&mutex_);

    const uint8_t b0 = byteAt(frame, 0);
    Request req;
    req.frame = frame;
    req.write = (b0 & 0x80) != 0;
    req.nonVolatile = (b0 & 0x40) != 0;
    req.drive = b0 & 0x3F;
    req.address = (byteAt(frame, 1) << 8) | byteAt(frame, 2);
    // The value is signed, high byte first: 0xFF 0xFE gives -2.
    if (req.write)
        req.value = static_cast<int16_t>(static_cast<uint16_t>((byteAt(frame, 3) << 8) | byteAt(frame, 4)));
    req.atMs = nowMs();

    const bool ram = !req.nonVolatile;
    QList<Piece> pieces;

    // A write with a wrong checksum is not a request at all: the drive ignores
    // it without answering or storing, and it does not count against a fault.
    const bool intact = !req.write || checksum(frame, 5) == byteAt(frame, 5);

    Fault hit;
    bool echoSent = false; // a behaviour sends the echo itself, later
    // takeFault() stands last on purpose: it counts a fault off, and frames for another drive,
    // damaged writes or frames sent to a silent drive must not use one up.
    if (takesDrive(req.drive) && intact && !silent_ && !(takeFault(req.address, &hit) && hit.kind == FaultKind::Silent)) {
        // A silent drive does not act on the request either: a write that
        // gets no echo stores nothing. Every other fault still stores.
        QByteArray answer = frame;
        bool restart = false;
        if (req.write) {
            int stored = req.value;
            // Behaviours form a chain: each gets the value the one before it returned, and the
            // last result is stored.
            if (ram)
                for (const auto& b : behaviours_)
                    stored = b->lineWrite(*this, req.address, stored);
            applyWrite(req.address, stored, ram);
            // Judged by the value the behaviours left, not the one on the line. A non-volatile
            // write is no commit.
            restart = ram && commitWrite(req.address, stored);
            // With a fault in force no behaviour is asked, so the fault shapes the echo. Otherwise
            // the first one that takes the echo ends the search.
            if (ram && hit.kind == FaultKind::None)
                for (const auto& b : behaviours_)
                    if ((echoSent = b->sendsEcho(*this, req.address, stored, answer)))
                        break;
        } else {
            // Called before the word is fetched, so a behaviour can refresh the very word being
            // read.
            if (ram)
                for (const auto& b : behaviours_)
                    b->lineRead(*this, req.address);
            const auto w = static_cast<uint16_t>((ram ? ram_ : rom_).at(req.address));
            const int hi = w >> 8;
            const int lo = w & 0xFF;
            answer.append(asChar(hi));
            answer.append(asChar(lo));
            // Covers only the two value bytes: 0x1234 is sent as 0x12, 0x34 and 0x46.
            answer.append(asChar(hi + lo));
        }
        pieces = faulted(hit, answer, req.write);
        // An echo sent by a behaviour is therefore missing from bytesOut, though the request still
        // counts as answered.
        if (echoSent)
            pieces.clear();
        // The echo is on its way before the drive hears anything more.
        if (restart)
            restartNormally();
    }

    req.answered = !pieces.isEmpty() || echoSent;
    // Requests that the drive ignored are logged and counted too, with answered left false.
    if (logLimit_ > 0) {
        if (log_.size() >= logLimit_)
            log_.removeFirst();
        log_.append(req);
    }
    ++counters_.requests;
    counters_.bytesIn += static_cast<quint64>(frame.size());
    for (const Piece& p : pieces)
        counters_.bytesOut += static_cast<quint64>(p.bytes.size());
    return pieces;
}

} // namespace hxsim
