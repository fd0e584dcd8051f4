#include "link/protocol.h"

#include "link/serialwindow.h"

#include <QElapsedTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <limits>

namespace hx {

double RoundHalfEven(double x)
{
    // The default floating-point rounding mode rounds halves to even.
    return std::nearbyint(x);
}

void SplitWord(double value, int& high, int& low)
{
    const double r = RoundHalfEven(value);
    // Low 16 bits of the 32-bit two's complement.
    const auto word = static_cast<uint16_t>(static_cast<uint32_t>(static_cast<int64_t>(r)) & 0xFFFFu);
    high = word >> 8;
    low = word & 0xFF;
}

void JoinWord(int high, int low, int& value)
{
    value = static_cast<int16_t>(static_cast<uint16_t>(((high & 0xFF) << 8) | (low & 0xFF)));
}

double ReadNumber(const QString& text)
{
    QString s;
    s.reserve(text.size());
    for (QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n'))
            s.append(c);

    int i = 0;
    const int n = static_cast<int>(s.size());
    auto at = [&](int k) { return k < n ? s.at(k) : QChar(); };

    if (n >= 2 && at(0) == QLatin1Char('&') && (at(1) == QLatin1Char('H') || at(1) == QLatin1Char('h'))) {
        i = 2;
        // Counted in floating point: a number of any length keeps its
        // magnitude (beyond the 32-bit range it is refused where it would be
        // sent), and one too long for a double reads as an infinity.
        double v = 0;
        int digits = 0;
        while (i < n && at(i).unicode() < 128 && std::isxdigit(static_cast<unsigned char>(at(i).toLatin1()))) {
            v = v * 16 + QString(at(i)).toInt(nullptr, 16);
            ++digits;
            ++i;
        }
        if (digits == 0)
            return 0;
        if (digits <= 4)
            return static_cast<int16_t>(static_cast<uint16_t>(v));
        if (digits <= 8)
            return static_cast<int32_t>(static_cast<uint32_t>(v));
        return v;
    }

    QByteArray num;
    if (at(i) == QLatin1Char('+') || at(i) == QLatin1Char('-'))
        num.append(at(i++).toLatin1());
    bool mantissa = false;
    while (at(i).isDigit() && at(i).unicode() < 128) {
        num.append(at(i++).toLatin1());
        mantissa = true;
    }
    if (at(i) == QLatin1Char('.')) {
        num.append('.');
        ++i;
        while (at(i).isDigit() && at(i).unicode() < 128) {
            num.append(at(i++).toLatin1());
            mantissa = true;
        }
    }
    if (!mantissa)
        return 0;
    if (at(i) == QLatin1Char('E') || at(i) == QLatin1Char('e')) {
        int j = i + 1;
        QByteArray exp = "e";
        if (at(j) == QLatin1Char('+') || at(j) == QLatin1Char('-'))
            exp.append(at(j++).toLatin1());
        bool expDigits = false;
        while (at(j).isDigit() && at(j).unicode() < 128) {
            exp.append(at(j++).toLatin1());
            expDigits = true;
        }
        if (expDigits)
            num.append(exp);
    }
    // The C library's reading in the "C" locale (the point is always ".")
    // reports a number beyond a double's range as an infinity, so that it
    // is refused rather than read as 0; one too small reads as 0.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    return strtod_l(num.constData(), nullptr, cLocale);
}

QByteArray BuildFrame(int driveNumber, qint64 address, bool writeFlag, bool memoryFlag,
                      const QString& value)
{
    if (driveNumber < 0 || driveNumber > 63 || address < 0 || address > 65535)
        return QByteArray();
    int b0 = driveNumber;
    if (writeFlag)
        b0 += 128;
    if (!memoryFlag)
        b0 += 64;
    const int b1 = static_cast<int>(address / 256);
    const int b2 = static_cast<int>(address - 256 * b1);
    QByteArray frame;
    frame.append(static_cast<char>(b0));
    frame.append(static_cast<char>(b1));
    frame.append(static_cast<char>(b2));
    if (!writeFlag)
        return frame;

    const double v = RoundHalfEven(ReadNumber(value));
    if (!(v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max()))
        return QByteArray();
    int high = 0;
    int low = 0;
    SplitWord(v, high, low);
    const int sum = (b0 + b1 + b2 + high + low) % 256;
    frame.append(static_cast<char>(high));
    frame.append(static_cast<char>(low));
    frame.append(static_cast<char>(sum));
    return frame;
}

namespace {

int g_timeouts = 0;
int g_tries = 0;
qint64 g_sentAt = -1;
AnswerClock g_answerClock;

// One try of a request; fills value for a read answer at once. A try that
// timed out counts in g_timeouts.
QString OneTry(SerialPortControl& port, const QByteArray& frame, bool writeFlag, QString& value)
{
    ++g_tries;
    QString result;
    // Port failures inside a try change nothing: the try goes on, and a port
    // that is closed simply never delivers an answer.
    QByteArray discard;
    port.Input(discard);
    port.setOutBufferCount(0);
    // Stamped before the frame can leave: a program held up here only makes
    // the request look older than it is.
    g_sentAt = LinkClockNs();
    port.Output(frame);
    // A wait of 0 sends the frame before the clock starts, so that the time
    // is the drive's, counted from the frame on the line; but it looks at the
    // line only once: when input came in since the flush, or the line does
    // not take the frame at once, the frame stays queued and goes out with
    // the first wait below, and the clock has started a little early.
    port.waitForInput(0);

    QElapsedTimer clock; // monotonic: keeps running across midnight
    clock.start();
    // What had come in when the answer time was up is counted at that moment
    // whatever the program does then: a program held up past it by a busy
    // machine (inside the wait, or between a look at the clock and the read
    // that follows it) still tells an answer that came in time from one that
    // came late.
    port.watchInput(std::chrono::steady_clock::now() + std::chrono::nanoseconds(kAnswerTimeoutNs));
    QByteArray received;
    qsizetype early = 0; // bytes dropped before the frame left
    for (;;) {
        // The time is judged before each read, and what came in by then
        // counts: on a busy machine the program may get to an answer only
        // after the time is up (the wait may then even report none). It
        // takes it, in time or late (the check below still refuses a read
        // answer for another address).
        const qint64 elapsed = g_answerClock ? g_answerClock(clock) : clock.nsecsElapsed();
        QByteArray chunk;
        port.Input(chunk);
        // Input that came in before the frame left keeps the waits from
        // sending it (a busy machine held the program up between the flush
        // and the wait, or the drive streams): that input is no answer to
        // it, and is dropped. Taken as one, it would end the try with its
        // frame still queued, and the next try's flush would drop the frame:
        // a try that never reached the drive.
        int queued = 0;
        if (port.OutBufferCount(queued) && queued > 0) {
            early += chunk.size();
            chunk.clear();
        }
        received.append(chunk);
        if (received.size() >= 6)
            break;
        // Nothing can arrive on a closed port: no point in waiting the time
        // out.
        if (AnswerTimedOut(elapsed) || !port.PortOpen()) {
            port.endInputWatch();
            ++g_timeouts;
            return kTimeoutError;
        }
        const qint64 leftNs = std::max<qint64>(0, kAnswerTimeoutNs - clock.nsecsElapsed());
        port.waitForInput(static_cast<int>((leftNs + 999'999) / 1'000'000));
    }
    // An answer that had not all come in when the time was up came late: the
    // try counts as timed out. The count at that moment alone decides, not
    // the clock read before the read that took the answer (the program may
    // have been held up between the two). (-1: the watch had no count, as
    // when the answer was taken before the time was up, or the time was up
    // only on the test's clock; what came before the frame left is no part
    // of the answer.)
    const qsizetype inTime = port.endInputWatch();
    if (inTime >= 0 && inTime - early < 6)
        ++g_timeouts;

    if (writeFlag) {
        if (received != frame)
            result = kEchoError;
    } else if (received.at(1) != frame.at(1) || received.at(2) != frame.at(2)) {
        // The answer is for another address (a late answer to an earlier
        // request): it is not decoded, and the next try runs. Byte 0 is not
        // compared: a drive in download mode may answer with its own number.
        result = kEchoError;
    } else {
        const int high = static_cast<uint8_t>(received.at(3));
        const int low = static_cast<uint8_t>(received.at(4));
        int v = 0;
        JoinWord(high, low, v);
        value = QString::number(v);
        if (static_cast<uint8_t>(received.at(5)) != (high + low) % 256)
            result = kChecksumError;
    }
    if (result.isEmpty())
        result = kNoError;
    return result;
}

} // namespace

void SendReceive(int driveNumber, qint64 address, bool writeFlag, bool memoryFlag,
                 QString& value, QString& result)
{
    g_timeouts = 0;
    g_tries = 0;
    g_sentAt = -1;
    const QByteArray frame = BuildFrame(driveNumber, address, writeFlag, memoryFlag, value);
    if (frame.isEmpty()) {
        // Out-of-range arguments: nothing goes on the line.
        result = kTimeoutError;
        return;
    }
    SerialPortControl& port = MSComm1();
    QString readValue = value;
    int failures = 0;
    for (;;) {
        result = OneTry(port, frame, writeFlag, readValue);
        if (result == kNoError)
            break;
        ++failures;
        if (failures > kMaxTries - 1)
            break;
    }
    if (!writeFlag)
        value = readValue;
}

void SendOnce(int driveNumber, qint64 address, bool writeFlag, bool memoryFlag, QString& value, QString& result)
{
    g_timeouts = 0;
    g_tries = 0;
    g_sentAt = -1;
    const QByteArray frame = BuildFrame(driveNumber, address, writeFlag, memoryFlag, value);
    if (frame.isEmpty()) {
        result = kTimeoutError;
        return;
    }
    QString readValue = value;
    result = OneTry(MSComm1(), frame, writeFlag, readValue);
    if (!writeFlag)
        value = readValue;
}

int TimeoutsOfLastCall()
{
    return g_timeouts;
}

int TriesOfLastCall()
{
    return g_tries;
}

qint64 LinkClockNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

qint64 SentAtOfLastCall()
{
    return g_sentAt;
}

void SetAnswerClock(AnswerClock clock)
{
    g_answerClock = std::move(clock);
}

} // namespace hx
