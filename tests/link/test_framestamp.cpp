// When a request's frame went out: the link stamps the frame of each try, and
// a call tells the stamp of its last try, on the link's own clock. Against
// the simulated drive; a silent try is judged timed out as soon as the drive
// has taken its frame, so no real answer time is waited.
#include "link/protocol.h"
#include "link/serialwindow.h"
#include "support/simlink.h"

#include <QElapsedTimer>
#include <QThread>
#include <QtTest>

using namespace hx;

namespace {

// The answer clock of the tests below: at each try's first look it notes the
// link's clock, waits until the drive has taken the try's frame (2 s at
// most) and judges the try by the drive's own account: answered, in time; not,
// timed out at once.
class TryLooks {
public:
    explicit TryLooks(hxsim::Drive& drive) : drive_(drive), heard_(drive.counters().requests)
    {
        SetAnswerClock([this](const QElapsedTimer& sinceFrame) { return look(sinceFrame); });
    }
    ~TryLooks() { SetAnswerClock({}); }
    TryLooks(const TryLooks&) = delete;
    TryLooks& operator=(const TryLooks&) = delete;

    QList<qint64> firstLooks; // on LinkClockNs(), one a try

private:
    qint64 look(const QElapsedTimer& sinceFrame)
    {
        if (!(sinceFrame == try_)) {
            try_ = sinceFrame;
            firstLooks << LinkClockNs();
            QElapsedTimer bound;
            bound.start();
            while (drive_.counters().requests <= heard_ && bound.elapsed() < 2000)
                QThread::usleep(50);
            answered_ = false;
            if (drive_.counters().requests > heard_) {
                ++heard_;
                const QList<hxsim::Request> log = drive_.requests();
                answered_ = !log.isEmpty() && log.last().answered;
            }
        }
        return answered_ ? 0 : kAnswerTimeoutNs + 1;
    }

    hxsim::Drive& drive_;
    quint64 heard_;
    QElapsedTimer try_;
    bool answered_ = false;
};

} // namespace

class FrameStampTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void lastTry_data();
    void lastTry();
    void nothingSent();

private:
    std::unique_ptr<hxtest::SimLink> link_;
};

void FrameStampTest::init()
{
    link_ = std::make_unique<hxtest::SimLink>(1, 3200);
    QVERIFY(link_->start());
    QVERIFY(link_->warmUp());
    QVERIFY(link_->open());
}

void FrameStampTest::cleanup()
{
    link_.reset();
}

// silent: the tries that get no answer before the one that does (6: none
// does).
void FrameStampTest::lastTry_data()
{
    QTest::addColumn<bool>("once"); // SendOnce, else SendReceive
    QTest::addColumn<bool>("write");
    QTest::addColumn<int>("silent");
    QTest::addColumn<int>("tries");

    QTest::newRow("read, first try") << false << false << 0 << 1;
    QTest::newRow("read, after one silent try") << false << false << 1 << 2;
    QTest::newRow("write, after four silent tries") << false << true << 4 << 5;
    QTest::newRow("read, six silent tries") << false << false << 6 << 6;
    QTest::newRow("one try of a write") << true << true << 0 << 1;
    QTest::newRow("one silent try of a read") << true << false << 1 << 1;
}

void FrameStampTest::lastTry()
{
    QFETCH(bool, once);
    QFETCH(bool, write);
    QFETCH(int, silent);
    QFETCH(int, tries);

    hxsim::Fault f;
    f.kind = hxsim::FaultKind::Silent;
    f.count = silent;
    f.address = 700;
    link_->drive().setFault(f);
    TryLooks looks(link_->drive());

    QString value = write ? QStringLiteral("1234") : QString();
    QString result;
    const qint64 before = LinkClockNs();
    if (once)
        SendOnce(1, 700, write, true, value, result);
    else
        SendReceive(1, 700, write, true, value, result);
    const qint64 after = LinkClockNs();
    QCOMPARE(result, QString(silent >= tries ? "Timeout error" : "No error"));
    QCOMPARE(TriesOfLastCall(), tries);
    QCOMPARE(int(looks.firstLooks.size()), tries);

    // The last try's frame: after every earlier try had looked at the line,
    // and before its own first look.
    const qint64 sent = SentAtOfLastCall();
    QVERIFY2(sent > (tries > 1 ? looks.firstLooks.at(tries - 2) : before),
             qPrintable(QString::number(sent - before)));
    QVERIFY(sent < looks.firstLooks.last());
    QVERIFY(sent < after);
}

void FrameStampTest::nothingSent()
{
    // A call that sends nothing leaves no stamp of an earlier call.
    QString value;
    QString result;
    SendReceive(1, 700, false, true, value, result);
    QCOMPARE(result, QString("No error"));
    QVERIFY(SentAtOfLastCall() >= 0);
    SendReceive(1, 70000, false, true, value, result);
    QCOMPARE(result, QString("Timeout error"));
    QCOMPARE(SentAtOfLastCall(), qint64(-1));

    SendOnce(1, 700, false, true, value, result);
    QVERIFY(SentAtOfLastCall() >= 0);
    value = QStringLiteral("1e12");
    SendOnce(1, 700, true, true, value, result);
    QCOMPARE(SentAtOfLastCall(), qint64(-1));
}

QTEST_GUILESS_MAIN(FrameStampTest)
#include "test_framestamp.moc"
