// The drive request protocol against the simulated drive, the number reading
// and the byte helpers.
#include "link/drivecmds.h"
#include "link/protocol.h"
#include "link/serialwindow.h"
#include "link/steps.h"
#include "platform/messagebox.h"
#include "support/frames.h"
#include "support/simlink.h"

#include <QFile>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <functional>
#include <limits>
#include <optional>
#include <pthread.h>
#include <sys/syscall.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

using namespace hx;

namespace {
QByteArray hex(const char* s) { return QByteArray::fromHex(s); }

// Holds the program up at its first look at the line after a frame went
// out, as a busy machine may: until the drive's answer waits on the line and
// more than holdMs have passed since the frame (at most 10 s). answerAtMs
// gets the time at which the hold first saw the whole answer waiting.
class HoldAtFirstLook {
public:
    explicit HoldAtFirstLook(qint64 holdMs)
    {
        SetAnswerClock([this, holdMs](const QElapsedTimer& sinceFrame) {
            if (!held) {
                held = true;
                for (;;) {
                    int waiting = 0;
                    MSComm1().InBufferCount(waiting);
                    if (waiting >= 6 && answerAtMs < 0)
                        answerAtMs = sinceFrame.elapsed();
                    if ((waiting >= 6 && sinceFrame.elapsed() > holdMs) || sinceFrame.elapsed() > 10000)
                        break;
                    QThread::msleep(1);
                }
            }
            return sinceFrame.nsecsElapsed();
        });
    }
    ~HoldAtFirstLook() { SetAnswerClock({}); }
    HoldAtFirstLook(const HoldAtFirstLook&) = delete;
    HoldAtFirstLook& operator=(const HoldAtFirstLook&) = delete;

    bool held = false;
    qint64 answerAtMs = -1;
};

// Holds the program up between its look at the clock and the read that
// follows it: the first look reads the time since the frame, then waits
// until the drive's answer waits on the line and more than holdMs have
// passed since the frame (at most 10 s), and gives the time read before.
class HoldAfterTheClock {
public:
    explicit HoldAfterTheClock(qint64 holdMs)
    {
        SetAnswerClock([this, holdMs](const QElapsedTimer& sinceFrame) {
            const qint64 looked = sinceFrame.nsecsElapsed();
            if (!held) {
                held = true;
                for (;;) {
                    int waiting = 0;
                    MSComm1().InBufferCount(waiting);
                    if ((waiting >= 6 && sinceFrame.elapsed() > holdMs) || sinceFrame.elapsed() > 10000)
                        break;
                    QThread::msleep(1);
                }
            }
            return looked;
        });
    }
    ~HoldAfterTheClock() { SetAnswerClock({}); }
    HoldAfterTheClock(const HoldAfterTheClock&) = delete;
    HoldAfterTheClock& operator=(const HoldAfterTheClock&) = delete;

    bool held = false;
};

// The moment (CLOCK_MONOTONIC, ns) until which the signal handler below
// holds the thread it interrupts.
std::atomic<qint64> g_holdUntilNs{0};

void SleepUntilHeld(int)
{
    const int saved = errno;
    const qint64 until = g_holdUntilNs.load();
    const timespec t{static_cast<time_t>(until / 1'000'000'000), static_cast<long>(until % 1'000'000'000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
    }
    errno = saved;
}

qint64 MonotonicNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// The system call that a thread of this process is blocked in: its number
// and its first three arguments; false when it runs (or is not in one).
bool BlockedIn(pid_t tid, long& call, QList<quint64>& args)
{
    QFile f(QStringLiteral("/proc/self/task/%1/syscall").arg(tid));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> fields = f.readAll().simplified().split(' ');
    bool ok = false;
    call = fields.value(0).toLong(&ok);
    if (!ok || call < 0 || fields.size() < 4)
        return false;
    args.clear();
    for (int i = 1; i <= 3; ++i)
        args << fields.at(i).toULongLong(nullptr, 16);
    return true;
}

// A poll with a time to run (not a look of 0 ms).
bool IsTimedPoll(long call, const QList<quint64>& args)
{
#ifdef SYS_poll
    return call == SYS_poll && args.at(2) != 0;
#else
    Q_UNUSED(call);
    Q_UNUSED(args);
    return false;
#endif
}

// Runs an action on a thread of its own once the program's own thread (the
// one that makes this) blocks waiting on the line: a wait with a time to run,
// not a look of 0 ms; with a drive, only after that drive has taken a frame.
// The action gets the moment (CLOCK_MONOTONIC, ns) at which the frame was
// seen taken (without a drive, at which the watch began). There is no seam in
// the program for this: the system tells which call the thread is blocked
// in. Gives up after 10 s, and at its destruction.
class WhenWaiting {
public:
    WhenWaiting(hxsim::Drive* afterFrameOf, std::function<void(qint64 frameNs)> action) : tid_(gettid())
    {
        watcher_ = std::thread([this, afterFrameOf, action = std::move(action)] {
            const qint64 start = MonotonicNs();
            const auto passedMs = [start] { return (MonotonicNs() - start) / 1'000'000; };
            while (afterFrameOf && afterFrameOf->requests().isEmpty() && passedMs() < 10000 && !stop_)
                QThread::usleep(200);
            const qint64 frameNs = MonotonicNs();
            for (;;) {
                if (stop_ || passedMs() > 10000)
                    return;
                long call = -1;
                QList<quint64> args;
                if (BlockedIn(tid_, call, args) && (IsTimedPoll(call, args) || call == SYS_ppoll))
                    break;
                QThread::usleep(200);
            }
            came = true;
            action(frameNs);
        });
    }
    ~WhenWaiting()
    {
        stop_ = true;
        watcher_.join();
    }
    WhenWaiting(const WhenWaiting&) = delete;
    WhenWaiting& operator=(const WhenWaiting&) = delete;

    // The moment came: set just before the action runs.
    std::atomic<bool> came{false};

    // The system tells which call a thread is blocked in.
    static bool Supported()
    {
        QFile calls(QStringLiteral("/proc/self/task/%1/syscall").arg(gettid()));
        return calls.open(QIODevice::ReadOnly);
    }

private:
    pid_t tid_;
    std::atomic<bool> stop_{false};
    std::thread watcher_;
};

// Holds the program's own thread inside its wait for the answer, as a busy
// machine may: once it waits on the line after the drive took the first
// frame, a signal directed at it runs a handler that sleeps until holdMs
// after the frame.
class HoldInsideTheWait {
public:
    HoldInsideTheWait(hxsim::Drive& drive, qint64 holdMs)
    {
        struct sigaction act {};
        act.sa_handler = SleepUntilHeld;
        sigemptyset(&act.sa_mask);
        act.sa_flags = 0; // no restart: the wait learns of the signal
        sigaction(SIGUSR1, &act, &old_);
        const pthread_t program = pthread_self();
        waiting_.emplace(&drive, [program, holdMs](qint64 frameNs) {
            g_holdUntilNs = frameNs + holdMs * 1'000'000;
            pthread_kill(program, SIGUSR1);
        });
    }
    ~HoldInsideTheWait()
    {
        waiting_.reset();
        sigaction(SIGUSR1, &old_, nullptr);
    }
    HoldInsideTheWait(const HoldInsideTheWait&) = delete;
    HoldInsideTheWait& operator=(const HoldInsideTheWait&) = delete;

    bool held() const { return waiting_ && waiting_->came; }

private:
    struct sigaction old_ {};
    std::optional<WhenWaiting> waiting_;
};

// Every look at the line judged at the same time since the frame.
class LooksAt {
public:
    explicit LooksAt(qint64 ns)
    {
        SetAnswerClock([ns](const QElapsedTimer&) { return ns; });
    }
    ~LooksAt() { SetAnswerClock({}); }
    LooksAt(const LooksAt&) = delete;
    LooksAt& operator=(const LooksAt&) = delete;
};

// CPU time of the whole process so far, in milliseconds.
double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}
} // namespace

class TestProtocol : public QObject {
    Q_OBJECT
private slots:
    void frames_data()
    {
        QTest::addColumn<int>("drive");
        QTest::addColumn<qint64>("address");
        QTest::addColumn<bool>("write");
        QTest::addColumn<bool>("ram");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("frame");
        QTest::newRow("write 1500") << 1 << qint64(619) << true << true << "1500" << hex("81026B05DCCF");
        QTest::newRow("write -1000") << 1 << qint64(619) << true << true << "-1000" << hex("81026BFC1802");
        QTest::newRow("read release") << 1 << qint64(512) << false << true << "" << hex("010200");
        QTest::newRow("read non-volatile") << 5 << qint64(14336) << false << false << "" << hex("453800");
        QTest::newRow("stop stream") << 63 << qint64(951) << true << true << "0" << hex("BF03B7000079");
        QTest::newRow("drive 62 nv write") << 62 << qint64(0) << true << false << "0" << hex("FE000000" "00FE");
        QTest::newRow("65535") << 1 << qint64(0) << true << true << "65535" << hex("810000FFFF7F");
        QTest::newRow("-1") << 1 << qint64(0) << true << true << "-1" << hex("810000FFFF7F");
        QTest::newRow("&HFFFF") << 1 << qint64(0) << true << true << "&HFFFF" << hex("810000FFFF7F");
        QTest::newRow("70000") << 1 << qint64(0) << true << true << "70000" << hex("810000117002");
        QTest::newRow("12.5 to even") << 1 << qint64(0) << true << true << "12.5" << hex("810000000C8D");
        QTest::newRow("13.5 to even") << 1 << qint64(0) << true << true << "13.5" << hex("810000000E8F");
        QTest::newRow("blank inside") << 1 << qint64(0) << true << true << "1 2" << hex("810000000C8D");
        QTest::newRow("letters") << 1 << qint64(0) << true << true << "abc" << hex("810000000081");
        QTest::newRow("address 65535") << 0 << qint64(65535) << false << true << "" << hex("00FFFF");
        QTest::newRow("drive 64") << 64 << qint64(0) << false << true << "" << QByteArray();
        QTest::newRow("drive -1") << -1 << qint64(0) << false << true << "" << QByteArray();
        QTest::newRow("address 65536") << 1 << qint64(65536) << false << true << "" << QByteArray();
        QTest::newRow("address -1") << 1 << qint64(-1) << false << true << "" << QByteArray();
        QTest::newRow("value 2^31") << 1 << qint64(0) << true << true << "2147483648" << QByteArray();
        QTest::newRow("value -2^31") << 1 << qint64(0) << true << true << "-2147483648" << hex("810000000081");
        // Numbers beyond what the reading can hold are refused, never wrapped
        // or read as 0.
        QTest::newRow("1e400") << 1 << qint64(0) << true << true << "1e400" << QByteArray();
        QTest::newRow("-1e400") << 1 << qint64(0) << true << true << "-1e400" << QByteArray();
        QTest::newRow("1e309") << 1 << qint64(0) << true << true << "1e309" << QByteArray();
        QTest::newRow("&H with 17 digits") << 1 << qint64(0) << true << true << "&H1000000000000000F" << QByteArray();
        QTest::newRow("&H 2^32") << 1 << qint64(0) << true << true << "&H100000000" << QByteArray();
    }
    void frames()
    {
        QFETCH(int, drive);
        QFETCH(qint64, address);
        QFETCH(bool, write);
        QFETCH(bool, ram);
        QFETCH(QString, value);
        QFETCH(QByteArray, frame);
        QCOMPARE(BuildFrame(drive, address, write, ram, value).toHex(' '), frame.toHex(' '));
    }

    void readNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("number");
        QTest::newRow("plain") << "1500" << 1500.0;
        QTest::newRow("sign and blanks") << " \t-  42\n" << -42.0;
        QTest::newRow("plus") << "+7" << 7.0;
        QTest::newRow("fraction") << "3.25" << 3.25;
        QTest::newRow("leading point") << ".5" << 0.5;
        QTest::newRow("exponent") << "1.5E3" << 1500.0;
        QTest::newRow("negative exponent") << "25e-1" << 2.5;
        QTest::newRow("stops at letter") << "12abc" << 12.0;
        QTest::newRow("comma is no point") << "3,5" << 3.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("letters") << "abc" << 0.0;
        QTest::newRow("hex 16-bit signed") << "&HFFFF" << -1.0;
        QTest::newRow("hex lower case") << "&h7fff" << 32767.0;
        QTest::newRow("hex 8000") << "&H8000" << -32768.0;
        QTest::newRow("hex five digits") << "&H10000" << 65536.0;
        QTest::newRow("hex stops") << "&H1G" << 1.0;
        QTest::newRow("hex without digits") << "&H" << 0.0;
        QTest::newRow("bare exponent letter") << "5e" << 5.0;
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("overflow") << "1e400" << inf;
        QTest::newRow("negative overflow") << "-1e400" << -inf;
        QTest::newRow("just beyond a double") << "1e309" << inf;
        QTest::newRow("underflow") << "1e-400" << 0.0;
        QTest::newRow("hex nine digits") << "&H123456789" << 4886718345.0;
        QTest::newRow("hex 17 digits") << "&H1000000000000000F" << 18446744073709551631.0;
    }
    void readNumber()
    {
        QFETCH(QString, text);
        QFETCH(double, number);
        QCOMPARE(ReadNumber(text), number);
    }

    void words_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("high");
        QTest::addColumn<int>("low");
        QTest::addColumn<int>("joined");
        QTest::newRow("1500") << 1500.0 << 0x05 << 0xDC << 1500;
        QTest::newRow("-1000") << -1000.0 << 0xFC << 0x18 << -1000;
        QTest::newRow("65535") << 65535.0 << 0xFF << 0xFF << -1;
        QTest::newRow("-32768") << -32768.0 << 0x80 << 0x00 << -32768;
        QTest::newRow("32767") << 32767.0 << 0x7F << 0xFF << 32767;
        QTest::newRow("70000") << 70000.0 << 0x11 << 0x70 << 0x1170;
        QTest::newRow("2.5 to 2") << 2.5 << 0 << 2 << 2;
        QTest::newRow("-2.5 to -2") << -2.5 << 0xFF << 0xFE << -2;
        QTest::newRow("int32 min") << -2147483648.0 << 0 << 0 << 0;
    }
    void words()
    {
        QFETCH(double, value);
        QFETCH(int, high);
        QFETCH(int, low);
        QFETCH(int, joined);
        int h = -1, l = -1;
        SplitWord(value, h, l);
        QCOMPARE(h, high);
        QCOMPARE(l, low);
        int v = 0;
        JoinWord(h, l, v);
        QCOMPARE(v, joined);
        QCOMPARE(h, high); // the bytes keep their values
    }

    // A value text as a word: the low 16 bits of the rounded number, the
    // word that a write of the text sends; a number beyond the signed 32-bit
    // range, which is never sent, gives 0, as no number does.
    void wordValue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("word");
        QTest::newRow("1500") << "1500" << 1500;
        QTest::newRow("-1000") << "-1000" << -1000;
        QTest::newRow("32767") << "32767" << 32767;
        QTest::newRow("-32768") << "-32768" << -32768;
        QTest::newRow("65535") << "65535" << -1;
        QTest::newRow("&HFFFF") << "&HFFFF" << -1;
        QTest::newRow("70000") << "70000" << 4464;
        QTest::newRow("12.5") << "12.5" << 12;
        QTest::newRow("13.5") << "13.5" << 14;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("letters") << "abc" << 0;
        QTest::newRow("2147483647") << "2147483647" << -1;
        QTest::newRow("-2147483648") << "-2147483648" << 0;
        QTest::newRow("2147483647.4") << "2147483647.4" << -1;
        QTest::newRow("2147483648") << "2147483648" << 0;
        QTest::newRow("-2147483649") << "-2147483649" << 0;
        QTest::newRow("4294967296") << "4294967296" << 0;
        QTest::newRow("1e10") << "1e10" << 0;
        QTest::newRow("-1e10") << "-1e10" << 0;
        QTest::newRow("1e400") << "1e400" << 0;
        QTest::newRow("-1e400") << "-1e400" << 0;
        QTest::newRow("&H with 17 digits") << "&H1000000000000000F" << 0;
    }
    void wordValue()
    {
        QFETCH(QString, text);
        QFETCH(int, word);
        QCOMPARE(int(WordValue(text)), word);
    }

    // A look at the line at exactly 0.3 s still waits for the answer; one a
    // nanosecond later ends the try. Every look of the request is judged at
    // the row's time. The answer comes once the program waits on the line
    // after the drive took the frame, which it does only after a look that
    // let the try go on: so a look always finds the line empty first. That
    // answer comes far within the real answer time and counts as in time.
    // (The drive's own answer, a second after each frame, only ends a
    // request whose wait was missed, which then counts a late answer.)
    void timeoutBoundary_data()
    {
        QTest::addColumn<qint64>("lookNs");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("timeouts");
        QTest::newRow("exactly 0.3 s") << qint64(300'000'000) << kNoError << 0;
        QTest::newRow("0.3 s and 1 ns") << qint64(300'000'001) << kTimeoutError << 6;
    }
    void timeoutBoundary()
    {
        QFETCH(qint64, lookNs);
        QFETCH(QString, result);
        QFETCH(int, timeouts);
        if (!WhenWaiting::Supported())
            QSKIP("the system does not tell which call a thread is blocked in");
        hxtest::SimLink link;
        QVERIFY(link.start());
        QVERIFY(link.warmUp());
        QVERIFY(link.open());
        link.drive().setWord(300, 1234);
        hxsim::Fault late;
        late.kind = hxsim::FaultKind::Delay;
        late.delayMs = 1000;
        late.address = 300;
        link.drive().setFault(late);
        QString value = "as passed", res;
        bool waited = false; // a look let a try go on
        {
            LooksAt clock(lookNs);
            WhenWaiting answer(&link.drive(), [&link](qint64) {
                link.sim.server().sendUnasked(hex("01012C04D2D6")); // 1234
            });
            SendReceive(1, 300, false, true, value, res);
            waited = answer.came;
        }
        QCOMPARE(res, result);
        QCOMPARE(value, result == kNoError ? QString("1234") : QString("as passed"));
        QCOMPARE(TimeoutsOfLastCall(), timeouts);
        QCOMPARE(TriesOfLastCall(), result == kNoError ? 1 : 6);
        QCOMPARE(waited, result == kNoError);
    }

    // The same limit on a real clock: the drive answers each request once,
    // after the given time. An answer after 0.15 s ends the first try; one
    // after 0.45 s comes when the first try has timed out, and the second
    // try takes it. (The margins of 0.15 s each side leave room for a busy
    // machine, on which the simulator may take a frame late.)
    void answerTimeOnARealClock_data()
    {
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<int>("tries");
        QTest::newRow("answer after 0.15 s") << 150 << 1;
        QTest::newRow("answer after 0.45 s") << 450 << 2;
    }
    void answerTimeOnARealClock()
    {
        QFETCH(int, delayMs);
        QFETCH(int, tries);
        hxtest::SimLink link;
        QVERIFY(link.start());
        QVERIFY(link.warmUp());
        QVERIFY(link.open());
        link.drive().setWord(300, 1234);
        hxsim::Fault late;
        late.kind = hxsim::FaultKind::Delay;
        late.delayMs = delayMs;
        late.count = 1;
        link.drive().setFault(late);
        QString value, res;
        SendReceive(1, 300, false, true, value, res);
        QCOMPARE(res, kNoError);
        QCOMPARE(value, QString("1234"));
        QList<hxsim::Request> log;
        QVERIFY(link.heardRequests(log));
        QCOMPARE(int(log.size()), tries);
    }

    // Talking to the simulated drive.

    void readsAndWrites()
    {
        hxtest::SimLink link;
        QVERIFY(link.start());
        QVERIFY(link.open());
        QString value, result;
        SendReceive(1, 512, false, true, value, result);
        QCOMPARE(result, kNoError);
        QCOMPARE(value, QString("3200"));

        QString w = "1500";
        SendReceive(1, 619, true, true, w, result);
        QCOMPARE(result, kNoError);
        QCOMPARE(w, QString("1500")); // a write never changes the value text
        QCOMPARE(int(link.drive().word(619)), 1500);
        const auto log = link.drive().requests();
        QCOMPARE(log.size(), 2);
        QCOMPARE(log[0].frame, hex("010200"));
        QCOMPARE(log[1].frame, hex("81026B05DCCF"));

        // Non-volatile memory is a memory of its own.
        link.drive().setWord(14336, 77, false);
        link.drive().setWord(14336, 11, true);
        SendReceive(1, 14336, false, false, value, result);
        QCOMPARE(result, kNoError);
        QCOMPARE(value, QString("77"));
    }

    void readValueTexts_data()
    {
        QTest::addColumn<int>("word");
        QTest::addColumn<QString>("text");
        QTest::newRow("FF FF") << 0xFFFF << "-1";
        QTest::newRow("80 00") << 0x8000 << "-32768";
        QTest::newRow("7F FF") << 0x7FFF << "32767";
        QTest::newRow("FC 18") << 0xFC18 << "-1000";
        QTest::newRow("0") << 0 << "0";
    }
    void readValueTexts()
    {
        QFETCH(int, word);
        QFETCH(QString, text);
        hxtest::SimLink link;
        QVERIFY(link.start());
        QVERIFY(link.open());
        link.drive().setWord(700, word);
        QString value = "untouched", result;
        SendReceive(1, 700, false, true, value, result);
        QCOMPARE(result, kNoError);
        QCOMPARE(value, text);
    }

    void faultyAnswers_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("echoByte"); // the answer byte a wrong echo changes
        QTest::addColumn<bool>("write");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("tries");
        QTest::addColumn<QString>("value"); // the value text afterwards
        using K = hxsim::FaultKind;
        const QString passed = "as passed";
        QTest::newRow("write, extra byte") << int(K::ExtraByte) << -1 << true << -1 << kEchoError << 6 << "42";
        QTest::newRow("write, wrong echo") << int(K::WrongEcho) << 1 << true << -1 << kEchoError << 6 << "42";
        QTest::newRow("write, drive byte not echoed") << int(K::WrongEcho) << 0 << true << -1 << kEchoError << 6 << "42";
        // Byte 0 of a read answer is not compared (a drive in download mode
        // may answer with its own number); bytes 1 and 2, the address, are.
        QTest::newRow("read, drive byte not echoed") << int(K::WrongEcho) << 0 << false << -1 << kNoError << 1 << "1234";
        QTest::newRow("read, address high byte not echoed")
            << int(K::WrongEcho) << 1 << false << -1 << kEchoError << 6 << passed;
        QTest::newRow("read, address low byte not echoed")
            << int(K::WrongEcho) << 2 << false << -1 << kEchoError << 6 << passed;
        QTest::newRow("read, address not echoed once") << int(K::WrongEcho) << 2 << false << 1 << kNoError << 2 << "1234";
        QTest::newRow("read, extra byte") << int(K::ExtraByte) << -1 << false << -1 << kNoError << 1 << "1234";
        QTest::newRow("read, wrong checksum") << int(K::WrongChecksum) << -1 << false << -1 << kChecksumError << 6 << "1234";
        QTest::newRow("read, silent") << int(K::Silent) << -1 << false << -1 << kTimeoutError << 6 << passed;
        QTest::newRow("write, silent") << int(K::Silent) << -1 << true << -1 << kTimeoutError << 6 << "42";
        QTest::newRow("read, answer in pieces") << int(K::Split) << -1 << false << -1 << kNoError << 1 << "1234";
        QTest::newRow("write, answer in pieces") << int(K::Split) << -1 << true << -1 << kNoError << 1 << "42";
        QTest::newRow("read, short delay") << int(K::Delay) << -1 << false << -1 << kNoError << 1 << "1234";
        QTest::newRow("read, one silent try") << int(K::Silent) << -1 << false << 1 << kNoError << 2 << "1234";
        QTest::newRow("write, five silent tries") << int(K::Silent) << -1 << true << 5 << kNoError << 6 << "42";
        QTest::newRow("read, garbage first, once") << int(K::Garbage) << -1 << false << 1 << kNoError << 2 << "1234";
    }
    void faultyAnswers()
    {
        QFETCH(int, kind);
        QFETCH(int, echoByte);
        QFETCH(bool, write);
        QFETCH(int, count);
        QFETCH(QString, result);
        QFETCH(int, tries);
        QFETCH(QString, value);
        hxtest::SimLink link;
        QVERIFY(link.start());
        QVERIFY(link.open());
        link.drive().setWord(300, 1234);
        hxsim::Fault f;
        f.kind = hxsim::FaultKind(kind);
        f.count = count;
        f.delayMs = 20;
        f.echoByte = echoByte;
        f.address = 300;
        link.drive().setFault(f);

        QString text = write ? "42" : "as passed", res;
        SendReceive(1, 300, write, true, text, res);
        QCOMPARE(res, result);
        QCOMPARE(text, value);
        // A try that got no answer may not have reached the drive yet.
        QList<hxsim::Request> log;
        QVERIFY(link.heardRequests(log));
        QCOMPARE(log.size(), tries);
        for (const auto& r : log) // every try sends the same frame
            QCOMPARE(r.frame, log.first().frame);
    }

    // An answer that came in time counts, and counts as in time, even when
    // the program, held up by a busy machine, gets to it only after the
    // answer time: one try, no time-out.
    void answerInTimeReadLate()
    {
        hxtest::SimLink link;
        QVERIFY(link.start());
        QVERIFY(link.warmUp());
        QVERIFY(link.open());
        link.drive().setWord(300, 1234);
        QElapsedTimer clock;
        clock.start();
        QString value, res;
        int timeouts = -1;
        qint64 answerAtMs = -1;
        {
            HoldAtFirstLook hold(400);
            SendReceive(1, 300, false, true, value, res);
            timeouts = TimeoutsOfLastCall();
            QVERIFY(hold.held);
            answerAtMs = hold.answerAtMs;
        }
        QVERIFY2(clock.elapsed() > 400, "the program was held up");
        QCOMPARE(res, kNoError);
        QCOMPARE(value, QString("1234"));
        QCOMPARE(int(link.drive().requests().size()), 1);
        // On a machine so busy that the drive itself answered only after the
        // answer time, the answer was late indeed.
        if (answerAtMs >= 0 && answerAtMs < 250)
            QCOMPARE(timeouts, 0);
        else
            qWarning("the drive answered only after %lld ms", answerAtMs);
    }

    // The program held up past the answer time, and the drive's answer came
    // only after that time, but before the program got to the line: the try
    // takes the answer (it can only answer this frame) and counts as timed
    // out. The drive answers after 1 s, the program goes on after 1.3 s:
    // held at its look at the line, between its look at the clock (before
    // the time was up) and the read that takes the answer, or inside its
    // wait for the answer.
    void answerLateReadLate_data()
    {
        QTest::addColumn<bool>("write");
        QTest::addColumn<QString>("hold");
        QTest::newRow("read") << false << "look";
        QTest::newRow("write") << true << "look";
        QTest::newRow("read, held after the clock") << false << "clock";
        QTest::newRow("read, held inside the wait") << false << "wait";
        QTest::newRow("write, held inside the wait") << true << "wait";
    }
    void answerLateReadLate()
    {
        QFETCH(bool, write);
        QFETCH(QString, hold);
        hxtest::SimLink link;
        QVERIFY(link.start());
        QVERIFY(link.warmUp());
        QVERIFY(link.open());
        link.drive().setWord(300, 1234);
        hxsim::Fault late;
        late.kind = hxsim::FaultKind::Delay;
        late.delayMs = 1000;
        late.count = 1;
        late.address = 300;
        link.drive().setFault(late);
        QString value = write ? "4321" : "", res;
        int timeouts = -1;
        if (hold == "look") {
            HoldAtFirstLook held(1300);
            SendReceive(1, 300, write, true, value, res);
            timeouts = TimeoutsOfLastCall();
            QVERIFY(held.held);
        } else if (hold == "clock") {
            HoldAfterTheClock held(1300);
            SendReceive(1, 300, write, true, value, res);
            timeouts = TimeoutsOfLastCall();
            QVERIFY(held.held);
        } else {
            if (!WhenWaiting::Supported())
                QSKIP("the system does not tell which call a thread is blocked in");
            QElapsedTimer clock;
            clock.start();
            HoldInsideTheWait held(link.drive(), 1300);
            SendReceive(1, 300, write, true, value, res);
            timeouts = TimeoutsOfLastCall();
            QVERIFY(held.held());
            QVERIFY2(clock.elapsed() >= 1300, "the program was held up");
        }
        QCOMPARE(res, kNoError);
        QCOMPARE(value, write ? QString("4321") : QString("1234"));
        if (write)
            QCOMPARE(int(link.drive().word(300)), 4321);
        QCOMPARE(int(link.drive().requests().size()), 1);
        QCOMPARE(timeouts, 1);
    }

    // Faults one after another over the six tries of one read: after a time
    // out, the value text holds the value of the last try that received a
    // whole answer with the right address, or what the caller passed in.
    void valueTextAfterMixedFailures_data()
    {
        QTest::addColumn<int>("firstKind");
        QTest::addColumn<int>("firstCount");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("value");
        using K = hxsim::FaultKind;
        QTest::newRow("five wrong checksums, then silent") << int(K::WrongChecksum) << 5 << kTimeoutError << "-1000";
        QTest::newRow("one wrong checksum, then silent") << int(K::WrongChecksum) << 1 << kTimeoutError << "-1000";
        QTest::newRow("five wrong addresses, then silent") << int(K::WrongEcho) << 5 << kTimeoutError << "as passed";
        QTest::newRow("all silent") << int(K::Silent) << 5 << kTimeoutError << "as passed";
    }
    void valueTextAfterMixedFailures()
    {
        QFETCH(int, firstKind);
        QFETCH(int, firstCount);
        QFETCH(QString, result);
        QFETCH(QString, value);
        hxtest::SimLink link;
        QVERIFY(link.start());
        QVERIFY(link.open());
        link.drive().setWord(300, -1000);
        hxsim::Fault first;
        first.kind = hxsim::FaultKind(firstKind);
        first.count = firstCount;
        first.echoByte = 2;
        first.address = 300;
        hxsim::Fault silent;
        silent.kind = hxsim::FaultKind::Silent;
        silent.address = 300;
        link.drive().setFault(first);
        link.drive().addFault(silent);
        QString text = "as passed", res;
        SendReceive(1, 300, false, true, text, res);
        QCOMPARE(res, result);
        QCOMPARE(text, value);
        QList<hxsim::Request> log;
        QVERIFY(link.heardRequests(log));
        QCOMPARE(int(log.size()), 6);
    }

    // Bytes waiting on the line before a request (noise, an answer that came
    // too late) are thrown away by each try before it sends: the request
    // needs one try and gets its own value.
    void staleInputIsFlushed_data()
    {
        QTest::addColumn<QByteArray>("stale");
        QTest::newRow("answer for another address") << hex("01012B000707");
        QTest::newRow("answer for the same address") << hex("01012C000909");
        QTest::newRow("one byte of noise") << hex("55");
    }
    void staleInputIsFlushed()
    {
        QFETCH(QByteArray, stale);
        hxtest::SimLink link;
        QVERIFY(link.start());
        QVERIFY(link.warmUp());
        QVERIFY(link.open());
        link.drive().setWord(300, 1234);
        QVERIFY(link.sim.server().sendUnasked(stale));
        QVERIFY(MSComm1().waitForInput(2000)); // arrived, not yet read
        QString value, res;
        SendReceive(1, 300, false, true, value, res);
        QCOMPARE(res, kNoError);
        QCOMPARE(value, QString("1234"));
        QCOMPARE(int(link.drive().requests().size()), 1);
    }

    // Bytes queued for the line and not yet sent are dropped before a try
    // sends its frame: the drive sees the frame alone.
    void unsentOutputIsDropped()
    {
        hxtest::SimLink link;
        QVERIFY(link.start());
        QVERIFY(link.open());
        link.drive().setWord(300, 1234);
        int queued = 0;
        QVERIFY(MSComm1().Output(hex("01")));
        QVERIFY(MSComm1().OutBufferCount(queued));
        QCOMPARE(queued, 1);
        QString value, res;
        SendReceive(1, 300, false, true, value, res);
        QCOMPARE(res, kNoError);
        QCOMPARE(value, QString("1234"));
        const auto log = link.drive().requests();
        QCOMPARE(log.size(), 1);
        QCOMPARE(log.first().frame.toHex(' '), hex("01012C").toHex(' '));
    }

    // Bytes that come in while a try's frame is still queued are no answer
    // to it, even when they look like one: taken, they would end the try
    // with its frame still queued, and the next request's flush would drop a
    // frame that never reached the drive. The frame stays queued when the
    // look that should send it finds input waiting, or the line does not
    // take it: here the line is held (its output stopped), and a late answer
    // for the very word is waiting at the try's first look. The line goes
    // on once the program waits for the answer: the frame leaves, and the
    // drive's own answer is the one taken.
    void inputBeforeTheFrameLeftIsNoAnswer()
    {
        if (!WhenWaiting::Supported())
            QSKIP("the system does not tell which call a thread is blocked in");
        hxtest::SimLink link;
        QVERIFY(link.start());
        QVERIFY(link.warmUp());
        hxtest::Line line(link.sim.devicePath()); // the same line, to hold it
        QVERIFY(line.isOpen());
        QVERIFY(link.open());
        link.drive().setWord(300, 1234);
        QCOMPARE(::tcflow(line.fd(), TCOOFF), 0);

        bool firstLook = true;
        int queuedAtTheLook = -1;
        int waitingAtTheLook = -1;
        std::optional<WhenWaiting> goOn;
        SetAnswerClock([&](const QElapsedTimer& sinceFrame) {
            if (firstLook) {
                firstLook = false;
                MSComm1().OutBufferCount(queuedAtTheLook);
                link.sim.server().sendUnasked(hex("01012C006F6F")); // word 300 = 111
                QDeadlineTimer bound(10000);
                while (MSComm1().InBufferCount(waitingAtTheLook) && waitingAtTheLook < 6 && !bound.hasExpired())
                    QThread::usleep(200);
                goOn.emplace(nullptr, [&line](qint64) { ::tcflow(line.fd(), TCOON); });
            }
            return sinceFrame.nsecsElapsed();
        });
        QString value = "as passed", res;
        SendReceive(1, 300, false, true, value, res);
        SetAnswerClock({});
        const bool wentOn = goOn && goOn->came;
        goOn.reset();
        ::tcflow(line.fd(), TCOON);
        QCOMPARE(queuedAtTheLook, 3); // the frame had not left
        QCOMPARE(waitingAtTheLook, 6);
        QCOMPARE(res, kNoError);
        QCOMPARE(value, QString("1234"));
        QVERIFY(wentOn);
        int queued = -1;
        QVERIFY(MSComm1().OutBufferCount(queued));
        QCOMPARE(queued, 0);
        QList<hxsim::Request> log;
        QVERIFY(link.heardRequests(log));
        QVERIFY(!log.isEmpty());
        for (const auto& r : log)
            QCOMPARE(r.frame, hex("01012C"));
    }

    // A drive that answers a read of word 103 only after the request has
    // given up: its late answer reaches the line during the next request, a
    // read of word 104, which must not take it for its own.
    void lateAnswerIsNotTakenByTheNextRequest()
    {
        hxtest::SimLink link;
        QVERIFY(link.start());
        QVERIFY(link.open());
        link.drive().setWord(103, 1103);
        link.drive().setWord(104, 1104);
        hxsim::Fault late;
        late.kind = hxsim::FaultKind::Delay;
        late.delayMs = 2500;
        late.count = 1;
        late.address = 103;
        hxsim::Fault silent;
        silent.kind = hxsim::FaultKind::Silent;
        silent.count = 5;
        silent.address = 103;
        link.drive().setFault(late);
        link.drive().addFault(silent);

        QString value = "103", res;
        SendReceive(1, 103, false, true, value, res);
        QCOMPARE(res, kTimeoutError);
        QCOMPARE(value, QString("103"));
        value = "104";
        SendReceive(1, 104, false, true, value, res);
        QCOMPARE(res, kNoError);
        QCOMPARE(value, QString("1104"));
    }

    void checksumErrorKeepsTheUncheckedValue()
    {
        hxsim::Fault f;
        f.kind = hxsim::FaultKind::WrongChecksum;
        hxtest::SimLink link;
        QVERIFY(link.start());
        QVERIFY(link.open());
        link.drive().setWord(300, -1000);
        link.drive().setFault(f);
        QString value = "5", res;
        SendReceive(1, 300, false, true, value, res);
        QCOMPARE(res, kChecksumError);
        QCOMPARE(value, QString("-1000"));
    }

    void timeoutLeavesTheValueTextAsPassed()
    {
        hxtest::SimLink link;
        QVERIFY(link.start());
        QVERIFY(link.open());
        hxsim::Fault f;
        f.kind = hxsim::FaultKind::Silent;
        link.drive().setFault(f);
        QString value = "as passed", res;
        SendReceive(1, 300, false, true, value, res);
        QCOMPARE(res, kTimeoutError);
        QCOMPARE(value, QString("as passed"));
    }

    // A drive that is not there must never seem to answer: if the line
    // echoed what we send, this write would come back as a perfect echo.
    void unservedDriveTimesOutAndLineDoesNotEcho()
    {
        hxtest::SimLink link(1);
        QVERIFY(link.start());
        QVERIFY(link.open());
        QString value = "99", res;
        SendReceive(2, 300, true, true, value, res);
        QCOMPARE(res, kTimeoutError);
        QCOMPARE(int(link.drive().word(300)), 0);
        SendReceive(2, 300, false, true, value, res);
        QCOMPARE(res, kTimeoutError);
    }

    void broadcastDriveNumberReachesEveryDrive()
    {
        hxtest::SimLink link(7);
        QVERIFY(link.start());
        QVERIFY(link.open());
        QString value = "0", res;
        SendReceive(63, 951, true, true, value, res);
        QCOMPARE(res, kNoError);
        QCOMPARE(link.drive().requests().first().frame, hex("BF03B7000079"));
    }

    void closedPortTimesOutWithoutSending()
    {
        hxtest::SimLink link;
        QVERIFY(link.start());
        QVERIFY(!MSComm1().PortOpen());
        QString value = "kept", res;
        SendReceive(1, 512, false, true, value, res);
        QCOMPARE(res, kTimeoutError);
        QCOMPARE(value, QString("kept"));
        QVERIFY(link.drive().requests().isEmpty());
    }

    // The tries of a call that timed out: a drive that fell silent, or
    // answered too late; garbled answers do not count.
    void timeouts_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<bool>("write");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("tries");
        QTest::addColumn<int>("timeouts");
        using K = hxsim::FaultKind;
        QTest::newRow("answered") << int(K::None) << 0 << 0 << false << kNoError << 1 << 0;
        QTest::newRow("one silent try") << int(K::Silent) << 1 << 0 << false << kNoError << 2 << 1;
        QTest::newRow("five silent tries") << int(K::Silent) << 5 << 0 << true << kNoError << 6 << 5;
        QTest::newRow("all silent") << int(K::Silent) << -1 << 0 << true << kTimeoutError << 6 << 6;
        QTest::newRow("an answer after 0.35 s") << int(K::Delay) << 1 << 350 << false << kNoError << 2 << 1;
        QTest::newRow("five wrong checksums") << int(K::WrongChecksum) << 5 << 0 << false << kNoError << 6 << 0;
        QTest::newRow("wrong echoes") << int(K::WrongEcho) << -1 << 0 << true << kEchoError << 6 << 0;
    }
    void timeouts()
    {
        QFETCH(int, kind);
        QFETCH(int, count);
        QFETCH(int, delayMs);
        QFETCH(bool, write);
        QFETCH(QString, result);
        QFETCH(int, tries);
        QFETCH(int, timeouts);
        hxtest::SimLink link;
        QVERIFY(link.start());
        QVERIFY(link.warmUp());
        QVERIFY(link.open());
        hxsim::Fault f;
        f.kind = hxsim::FaultKind(kind);
        f.count = count;
        f.delayMs = delayMs;
        f.address = 300;
        link.drive().setFault(f);

        QString text = "42", res;
        SendReceive(1, 300, write, true, text, res);
        QCOMPARE(res, result);
        QCOMPARE(TimeoutsOfLastCall(), timeouts);
        // The drive takes a try's frame only once it has answered the one
        // before: the frames it has heard once it has taken them all.
        QList<hxsim::Request> log;
        QVERIFY(link.heardRequests(log));
        QCOMPARE(int(log.size()), tries);

        // Each call counts afresh.
        link.drive().clearFault();
        SendReceive(1, 300, write, true, text, res);
        QCOMPARE(res, kNoError);
        QCOMPARE(TimeoutsOfLastCall(), 0);
    }

    void outOfRangeArgumentsSendNothing_data()
    {
        QTest::addColumn<int>("drive");
        QTest::addColumn<qint64>("address");
        QTest::addColumn<QString>("value");
        QTest::newRow("drive 64") << 64 << qint64(1) << "1";
        QTest::newRow("address 65536") << 1 << qint64(65536) << "1";
        QTest::newRow("value beyond 32 bits") << 1 << qint64(1) << "4294967296";
        QTest::newRow("1e400") << 1 << qint64(1) << "1e400";
        QTest::newRow("-1e400") << 1 << qint64(1) << "-1e400";
        QTest::newRow("1e309") << 1 << qint64(1) << "1e309";
        QTest::newRow("&H with 17 digits") << 1 << qint64(1) << "&H1000000000000000F";
    }
    void outOfRangeArgumentsSendNothing()
    {
        QFETCH(int, drive);
        QFETCH(qint64, address);
        QFETCH(QString, value);
        hxtest::SimLink link;
        QVERIFY(link.start());
        QVERIFY(link.open());
        QString res;
        SendReceive(drive, address, true, true, value, res);
        QCOMPARE(res, kTimeoutError);
        QList<hxsim::Request> log;
        QVERIFY(link.heardRequests(log));
        QVERIFY(log.isEmpty());
    }

    // A drive that stays silent on a line that stays open: the request waits
    // out its six tries blocked on the port, not polling it.
    void silentDriveCostsNoCpu()
    {
        hxtest::SimLink link;
        QVERIFY(link.start());
        QVERIFY(link.open());
        hxsim::Fault silent;
        silent.kind = hxsim::FaultKind::Silent;
        link.drive().setFault(silent);
        QString value = "x", res;
        const double before = cpuMs();
        SendReceive(1, 512, false, true, value, res);
        const double cpu = cpuMs() - before;
        QCOMPARE(res, kTimeoutError);
        QCOMPARE(TimeoutsOfLastCall(), 6);
        QVERIFY(MSComm1().PortOpen());
        QVERIFY2(cpu < 60, qPrintable(QString("%1 ms of CPU").arg(cpu)));
    }

    // A line pulled mid-session: the hang-up closes the port, so the
    // request's tries end at once as on a closed port instead of each
    // spinning for its 0.3 s, and the next opening of the port opens it
    // again.
    void pulledLineCostsNoCpu()
    {
        MsgSeam seam;
        hxtest::SimLink link;
        QVERIFY(link.start());
        QVERIFY(link.open());
        QString value, res;
        SendReceive(1, 512, false, true, value, res);
        QCOMPARE(res, kNoError);

        link.sim.server().closePty();
        value = "x";
        const double before = cpuMs();
        SendReceive(1, 512, false, true, value, res);
        const double cpu = cpuMs() - before;
        QCOMPARE(res, kTimeoutError);
        QCOMPARE(value, QString("x"));
        QVERIFY2(cpu < 20, qPrintable(QString("%1 ms of CPU").arg(cpu)));
        QVERIFY(!MSComm1().PortOpen());
        QVERIFY2(MSComm1().errorText().contains("hung up"), qPrintable(MSComm1().errorText()));

        // The drive back on another line: opening the port if closed finds it.
        hxsim::Simulator again(1, 5200);
        QVERIFY(again.start());
        qputenv("HXLOADER_COM1", again.devicePath().toLocal8Bit());
        QVERIFY(OpenPortIfClosed());
        SendReceive(1, 512, false, true, value, res);
        QCOMPARE(res, kNoError);
        QCOMPARE(value, QString("5200"));
        QVERIFY(seam.boxes.isEmpty());
        MSComm1().setPortOpen(false);
    }

    // Pulled while the program waits in its event loop with the port open
    // (the link switched off leaves it open): the port closes instead of the
    // loop waking up for the dead line again and again.
    void pulledLineWhileIdleCostsNoCpu()
    {
        hxtest::SimLink link;
        QVERIFY(link.start());
        QVERIFY(link.open());
        link.sim.server().closePty();
        const double before = cpuMs();
        QTest::qWait(500);
        const double cpu = cpuMs() - before;
        QVERIFY2(cpu < 100, qPrintable(QString("%1 ms of CPU").arg(cpu)));
        QVERIFY(!MSComm1().PortOpen());
    }
};

QTEST_GUILESS_MAIN(TestProtocol)
#include "test_protocol.moc"
