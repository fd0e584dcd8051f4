#pragma once
// The drive's request/answer protocol: one 16-bit word read or written per
// request, with checksums, echo check, a 0.3 s answer time-out and up to six
// tries. Also the number reading that the whole program uses for value texts.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

class QElapsedTimer;

namespace hx {

// The four result texts.
inline const QString kNoError = QStringLiteral("No error");
inline const QString kTimeoutError = QStringLiteral("Timeout error");
inline const QString kEchoError = QStringLiteral("Echo error");
inline const QString kChecksumError = QStringLiteral("Checksum error");

// One request to the drive. value: in for a write, out for a read. result:
// one of the four result texts. Shows nothing and raises nothing.
void SendReceive(int driveNumber, qint64 address, bool writeFlag, bool memoryFlag,
                 QString& value, QString& result);

// One try of the same request: the frame sent once and its answer waited for
// (0.3 s) and checked, with no further try whatever the result. For a write
// that must not reach the drive twice unless the caller has checked in
// between that sending it again is safe. Counts in TimeoutsOfLastCall().
void SendOnce(int driveNumber, qint64 address, bool writeFlag, bool memoryFlag,
              QString& value, QString& result);

// The tries of the latest SendReceive (or SendOnce) call that timed out: those that ended
// in a time-out, and those whose answer came in only after the answer time
// (a try takes such an answer when the program, held up by a busy machine,
// gets to the line only after it came: it can only answer this try's frame).
// An answer that was there in time counts as in time however late the
// program gets to it. A drive switched off, or restarting, stays silent; a
// noisy line garbles answers (a checksum or echo error), which does not
// count.
int TimeoutsOfLastCall();

// The tries that the latest SendReceive (or SendOnce) call sent: 1 when the
// first answer was good, up to six; 0 when the arguments sent nothing.
int TriesOfLastCall();

// The link's monotonic clock, in nanoseconds: the one that stamps the frames
// below (it keeps running across midnight).
qint64 LinkClockNs();

// When the last try of the latest SendReceive (or SendOnce) call sent its
// frame, on LinkClockNs(): taken right before the frame is handed to the
// port, so the drive took the request no earlier. What a read's answer tells
// of the drive holds as of then, however long the answer then took to reach
// the program. -1 when the call sent nothing.
qint64 SentAtOfLastCall();

// The clock of the answer wait, read before each look at the line: the time
// since the frame went out, in nanoseconds. Empty: the real clock. Tests put
// in their own to hold the program up there, as a busy machine does, or to
// give a look the time it is judged at.
using AnswerClock = std::function<qint64(const QElapsedTimer& sinceFrame)>;
void SetAnswerClock(AnswerClock clock);

// value (rounded half to even) into the two bytes of the low 16 bits of its
// two's complement.
void SplitWord(double value, int& high, int& low);
// Two bytes, high first, into a signed 16-bit number.
void JoinWord(int high, int low, int& value);

// The program's way of reading a number from text: blanks, tabs and line
// feeds are ignored; an optional sign, digits, an optional "." fraction and
// an optional exponent; or "&H" and hex digits (up to four read as a signed
// 16-bit number). Reading stops at the first character that cannot continue
// the number; no number reads as 0. The decimal point is always ".". A number
// too large for a double reads as an infinity of its sign, and "&H" with more
// than eight digits keeps its whole magnitude, so that BuildFrame refuses both
// instead of sending a wrapped or zeroed value.
double ReadNumber(const QString& text);

// Nearest whole number, a half to the even neighbour.
double RoundHalfEven(double x);

// Frame of a request; empty when an argument is out of range (drive number
// beyond 0-63, address beyond 0-65535, value beyond signed 32 bits).
QByteArray BuildFrame(int driveNumber, qint64 address, bool writeFlag, bool memoryFlag,
                      const QString& value);

// The answer wait's limit: a try ends only when more than 0.3 s have passed.
constexpr qint64 kAnswerTimeoutNs = 300'000'000;
inline bool AnswerTimedOut(qint64 elapsedNs) { return elapsedNs > kAnswerTimeoutNs; }
constexpr int kMaxTries = 6;

} // namespace hx
