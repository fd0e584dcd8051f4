// The transfer engine against the simulated drive: each job's requests in
// order and to the byte, the per-word rule, a dead word, a pulled cable and a
// cancel; what a download checks before it commits, and its commit tries.
#include "transfer/engine.h"

#include "link/protocol.h"
#include "link/serialwindow.h"

#include "support/frames.h"
#include "support/simlink.h"

#include <QElapsedTimer>
#include <QSet>
#include <QThread>
#include <QtTest>

using hx::LinkLoss;
using hx::TransferEnd;
using hxtest::hex;
using hxtest::writeFrame;
using hx::TransferHooks;
using hx::TransferOutcome;
using hxsim::Fault;
using hxsim::FaultKind;
using hxsim::Power;

namespace {

// A parameter image of its own: values that differ from the drive's.
QVector<int> fileImage()
{
    QVector<int> image(1024);
    for (int k = 0; k < 1024; ++k)
        image[k] = k < 768 ? 1000 + k : -1;
    image[3] = 65535;  // the same word as -1
    image[4] = 40960;  // the same word as -24576
    return image;
}

QVector<qint16> firmwareWords()
{
    QVector<qint16> words(10240);
    for (int j = 0; j < 10240; ++j)
        words[j] = static_cast<qint16>(j * 5 - 20000);
    return words;
}

enum class Job { Upload, Parameters, Firmware };

// Where the machine holds the program up around the last read before a
// commit.
enum class Hold { None, InsideRead, AfterRead };

// The link's answer clock held by the test: each try is judged on the
// drive's own account, once the drive has taken its frame (2 s at most). A
// frame the drive left unanswered has timed out at once, without the real
// 0.3 s; an answer the drive gave counts as in time however late the machine
// gets to it. So a try times out exactly where a test scripts a silence.
class HeldLine {
public:
    explicit HeldLine(hxsim::Drive& drive) : drive_(drive), heard_(drive.counters().requests)
    {
        hx::SetAnswerClock([this](const QElapsedTimer& sinceFrame) { return look(sinceFrame); });
    }
    ~HeldLine() { hx::SetAnswerClock({}); }
    HeldLine(const HeldLine&) = delete;
    HeldLine& operator=(const HeldLine&) = delete;

    // Runs inside the answer wait, once a try's frame was answered by the
    // drive (its answer is on its way or waiting): where a busy machine may
    // hold the program up while it reads.
    std::function<void()> onAnswered;

private:
    qint64 look(const QElapsedTimer& sinceFrame)
    {
        if (!hx::MSComm1().PortOpen())
            return sinceFrame.nsecsElapsed();
        if (!(sinceFrame == try_)) {
            // A new try: its frame is the next one the drive takes.
            try_ = sinceFrame;
            QElapsedTimer bound;
            bound.start();
            while (drive_.counters().requests <= heard_ && bound.elapsed() < 2000)
                QThread::usleep(50);
            if (drive_.counters().requests <= heard_) {
                answered_ = false;
            } else {
                ++heard_;
                const QList<hxsim::Request> log = drive_.requests();
                answered_ = !log.isEmpty() && log.last().answered;
            }
            if (answered_ && onAnswered)
                onAnswered();
        }
        return answered_ ? 0 : hx::kAnswerTimeoutNs + 1;
    }

    hxsim::Drive& drive_;
    quint64 heard_;
    QElapsedTimer try_;
    bool answered_ = false;
};

} // namespace

Q_DECLARE_METATYPE(Job)
Q_DECLARE_METATYPE(Hold)
Q_DECLARE_METATYPE(LinkLoss)
Q_DECLARE_METATYPE(TransferEnd)

class EngineTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void uploadFrames();
    void parameterFrames();
    void firmwareFrames();
    void perWordRule_data();
    void perWordRule();
    void deadWord();
    void pulledCable();
    void cancel();
    void silenceBeforeCommit_data();
    void silenceBeforeCommit();
    void commitNotConfirmed_data();
    void commitNotConfirmed();
    void spotCheck_data();
    void spotCheck();
    void commitTries_data();
    void commitTries();
    void lastReadBeforeCommit_data();
    void lastReadBeforeCommit();
    void dipInZeroTail_data();
    void dipInZeroTail();
    void lostAnswerPerStretch_data();
    void lostAnswerPerStretch();
    void cancelAfterUnechoedCommit_data();
    void cancelAfterUnechoedCommit();

private:
    // Runs a job; progress values land in progress_, and the hook given runs
    // after each progress call.
    TransferOutcome run(Job job, int driveNumber);
    // On a busy machine a drive's answer can come after the 0.3 s: the try
    // times out and is repeated. The requests as the drive heard them then,
    // a frame repeated right after itself counted once.
    QList<hxsim::Request> heard() const;
    // A commit whose echo came late on a busy machine: nothing to tell.
    bool commitAnsweredLate(const TransferOutcome& out) const;
    // Whether the drive holds the job's download in place after its commit.
    bool imageInPlace(Job job);
    // The addresses a download writes, in the order it writes them.
    static QList<int> writtenAddresses(Job job);
    // Whether the requests of log from..to-1 read back every word written.
    static bool readsEveryWord(const QList<hxsim::Request>& log, int from, int to, Job job);

    std::unique_ptr<hxtest::SimLink> link_;
    QList<int> progress_;
    std::function<void(int)> onProgress_;
    std::function<bool()> cancelled_;
    std::function<void()> onReadBack_;
    int readBackMaximum_ = 0; // announced by the read-back hook; 0: none
    int timeouts_ = 0;         // the tries timed out, seen after each call but the last
    QVector<qint16> uploaded_;
    QVector<qint16> firmware_; // the firmware download's words
    QVector<int> image_;       // the parameter download's file
    int readBackPasses_ = 0;   // whole read-back passes announced
    // The engine's clock, held by the test: it moves only when a test moves
    // it (onClock_ runs at each reading), so a pass stands still only where
    // a test says so.
    qint64 clockNs_ = 0;
    std::function<void()> onClock_;
    std::unique_ptr<HeldLine> line_;
};

void EngineTest::init()
{
    link_ = std::make_unique<hxtest::SimLink>(5, 3200);
    QVERIFY(link_->start());
    QVERIFY(link_->open());
    link_->drive().loadParameterArea();
    link_->drive().setRequestLogLimit(20000); // a firmware download is 10241 requests
    progress_.clear();
    onProgress_ = nullptr;
    cancelled_ = nullptr;
    onReadBack_ = nullptr;
    readBackMaximum_ = 0;
    timeouts_ = 0;
    uploaded_.clear();
    firmware_ = firmwareWords();
    image_ = fileImage();
    readBackPasses_ = 0;
    clockNs_ = 0;
    onClock_ = nullptr;
    line_ = std::make_unique<HeldLine>(link_->drive());
}

void EngineTest::cleanup()
{
    line_.reset();
    link_.reset();
}

TransferOutcome EngineTest::run(Job job, int driveNumber)
{
    link_->drive().clearRequests();
    TransferHooks hooks;
    hooks.progress = [this](int v) {
        progress_.append(v);
        timeouts_ += hx::TimeoutsOfLastCall();
        if (onProgress_)
            onProgress_(v);
    };
    hooks.cancelled = [this] { return cancelled_ && cancelled_(); };
    hooks.readBack = [this](int maximum) {
        readBackMaximum_ = maximum;
        ++readBackPasses_;
        if (onReadBack_)
            onReadBack_();
    };
    hooks.clock = [this] {
        if (onClock_)
            onClock_();
        return clockNs_;
    };
    TransferOutcome out;
    switch (job) {
    case Job::Upload:
        out = hx::RunUpload(driveNumber, uploaded_, hooks);
        break;
    case Job::Parameters:
        out = hx::RunParameterDownload(driveNumber, image_, hooks);
        break;
    case Job::Firmware:
        out = hx::RunFirmwareDownload(driveNumber, firmware_, hooks);
        break;
    }
    return out;
}

QList<hxsim::Request> EngineTest::heard() const
{
    const QList<hxsim::Request> log = link_->drive().requests();
    if (timeouts_ == 0)
        return log;
    qInfo("%d tries timed out on the busy machine", timeouts_);
    QList<hxsim::Request> once;
    for (const hxsim::Request& r : log)
        if (once.isEmpty() || once.last().frame != r.frame)
            once.append(r);
    return once;
}

bool EngineTest::commitAnsweredLate(const TransferOutcome& out) const
{
    // The drive took the commit and restarted; its echo came too late, and
    // the read-back after the try found a drive that no longer answers.
    return out.end == TransferEnd::LinkLost && out.loss == LinkLoss::Commit && link_->drive().commits().size() == 1;
}

bool EngineTest::imageInPlace(Job job)
{
    hxsim::Drive& d = link_->drive();
    if (job == Job::Firmware)
        return d.firmware() == firmware_;
    for (int k = 0; k < 1024; ++k)
        if (d.word(0x3800 + k, false) != qint16(image_[k]))
            return false;
    return true;
}

QList<int> EngineTest::writtenAddresses(Job job)
{
    QList<int> addresses;
    if (job == Job::Firmware) {
        for (int j = 0; j < 10240; ++j)
            addresses << 0x9000 + j;
        return addresses;
    }
    // The copy of the kept block first, then the file's image.
    for (int k = 0; k < 1024; ++k)
        addresses << 0xBC00 + k;
    for (int k = 0; k < 1024; ++k)
        addresses << 0xB800 + k;
    return addresses;
}

bool EngineTest::readsEveryWord(const QList<hxsim::Request>& log, int from, int to, Job job)
{
    QSet<int> read;
    for (int i = from; i < to; ++i)
        if (!log.at(i).write && !log.at(i).nonVolatile && log.at(i).answered)
            read.insert(log.at(i).address);
    const QList<int> all = writtenAddresses(job);
    return read == QSet<int>(all.cbegin(), all.cend());
}

// The reads between a download's last word and its commit, when no try timed
// out: one word of every 64 written, the earliest written that is not 0 among
// them.
static void checkSpotReads(const QList<hxsim::Request>& reads, const QList<int>& written, int earliest)
{
    QCOMPARE(int(reads.size()), int(written.size()) / 64);
    QList<int> perBlock(int(written.size()) / 64, 0);
    bool earliestRead = false;
    for (const hxsim::Request& r : reads) {
        QVERIFY(!r.write && !r.nonVolatile);
        const int at = int(written.indexOf(r.address));
        QVERIFY2(at >= 0, qPrintable(QString::number(r.address, 16)));
        ++perBlock[at / 64];
        earliestRead = earliestRead || r.address == earliest;
    }
    QVERIFY(earliestRead);
    for (int n : perBlock)
        QCOMPARE(n, 1);
}

void EngineTest::uploadFrames()
{
    hxsim::Drive& d = link_->drive();
    d.setWord(0x3800, -32768, false);
    d.setWord(0x3BFF, 32767, false);
    const TransferOutcome out = run(Job::Upload, 5);
    QCOMPARE(out.end, TransferEnd::Done);

    const QList<hxsim::Request> log = heard();
    QCOMPARE(log.size(), 1024);
    QCOMPARE(log.first().frame.toHex(' '), hex("45 38 00").toHex(' '));
    QCOMPARE(log.at(1).frame.toHex(' '), hex("45 38 01").toHex(' '));
    QCOMPARE(log.last().frame.toHex(' '), hex("45 3B FF").toHex(' '));
    QCOMPARE(uploaded_.size(), 1024);
    for (int k = 0; k < 1024; ++k) {
        QCOMPARE(log.at(k).address, 14336 + k);
        QCOMPARE(int(uploaded_.at(k)), int(d.word(0x3800 + k, false)));
    }
    QCOMPARE(int(uploaded_.first()), -32768);
    QCOMPARE(int(uploaded_.last()), 32767);

    QCOMPARE(progress_.size(), 1024);
    QCOMPARE(progress_.first(), 1);
    QCOMPARE(progress_.last(), 1024);
}

void EngineTest::parameterFrames()
{
    hxsim::Drive& d = link_->drive();
    d.setDriveNumber(1);
    d.setPower(Power::Download);
    QVector<int> kept(1024);
    for (int k = 0; k < 1024; ++k)
        kept[k] = d.word(0x3C00 + k, false);

    const TransferOutcome out = run(Job::Parameters, 0);
    QCOMPARE(out.end, TransferEnd::Done);

    // The words in order, a spot check ending with the earliest word written
    // that is not 0 (the first of the kept block's copy), then the commit.
    QList<hxsim::Request> log = heard();
    QCOMPARE(readBackMaximum_, 0);
    QVERIFY(kept[0] != 0);
    checkSpotReads(log.mid(3072, int(log.size()) - 3073), writtenAddresses(Job::Parameters), 0xBC00);
    QCOMPARE(log.at(int(log.size()) - 2).address, 0xBC00);
    log = log.mid(0, 3072) << log.last();
    QCOMPARE(log.size(), 3073);
    QCOMPARE(log.first().frame.toHex(' '), hex("40 3C 00").toHex(' '));
    QCOMPARE(log.at(1023).frame.toHex(' '), hex("40 3F FF").toHex(' '));
    const QVector<int> image = fileImage();
    for (int k = 0; k < 1024; ++k) {
        // Phase 1 reads the kept block, phase 2 writes what it read behind
        // the image, phase 3 writes the file's values.
        QCOMPARE(log.at(k).address, 15360 + k);
        QVERIFY(!log.at(k).write);
        QCOMPARE(log.at(1024 + k).frame.toHex(' '), writeFrame(0, 48128 + k, kept[k]).toHex(' '));
        QCOMPARE(log.at(2048 + k).frame.toHex(' '), writeFrame(0, 47104 + k, image[k]).toHex(' '));
    }
    // 65535 and -1 alike are FF FF; 40960 is A0 00.
    QCOMPARE(log.at(2048 + 3).frame.mid(3, 2).toHex(' '), hex("FF FF").toHex(' '));
    QCOMPARE(log.at(2048 + 4).frame.mid(3, 2).toHex(' '), hex("A0 00").toHex(' '));
    // The commit: 20547 to word 789.
    QCOMPARE(log.last().frame.toHex(' '), hex("80 03 15 50 43 2B").toHex(' '));

    QCOMPARE(d.commits().size(), 1);
    QCOMPARE(d.power(), Power::On);
    for (int k = 0; k < 1024; ++k) {
        QCOMPARE(int(d.word(0x3800 + k, false)), int(qint16(image[k])));
        QCOMPARE(int(d.word(0x3C00 + k, false)), kept[k]);
    }

    const QList<int> steps = progress_.mid(0, 3072); // the checks' passes aside
    QCOMPARE(steps.size(), 3072);
    QCOMPARE(steps.first(), 1);
    QCOMPARE(steps.at(1023), 1024);
    QCOMPARE(steps.at(2047), 2048);
    QCOMPARE(steps.last(), 3072);
}

void EngineTest::firmwareFrames()
{
    hxsim::Drive& d = link_->drive();
    d.setPower(Power::Download);
    const TransferOutcome out = run(Job::Firmware, 0);
    QCOMPARE(out.end, TransferEnd::Done);

    // The words in order, a spot check ending with the first word, then the
    // commit.
    QList<hxsim::Request> log = heard();
    QCOMPARE(readBackMaximum_, 0);
    checkSpotReads(log.mid(10240, int(log.size()) - 10241), writtenAddresses(Job::Firmware), 0x9000);
    QCOMPARE(log.at(int(log.size()) - 2).address, 0x9000);
    log = log.mid(0, 10240) << log.last();
    QCOMPARE(log.size(), 10241);
    const QVector<qint16> words = firmwareWords();
    QCOMPARE(log.first().frame.toHex(' '), writeFrame(0, 0x9000, -20000).toHex(' '));
    QCOMPARE(log.at(10239).address, 0xB7FF);
    for (int j = 0; j < 10240; ++j)
        QCOMPARE(log.at(j).value, int(words[j]));
    QCOMPARE(log.last().frame.toHex(' '), hex("80 03 15 46 43 21").toHex(' '));
    QCOMPARE(d.commits().size(), 1);
    QCOMPARE(d.commits().first().code, 17987);
    QCOMPARE(d.firmware(), words);

    // Progress counts bytes.
    const QList<int> steps = progress_.mid(0, 10240); // the checks' passes aside
    QCOMPARE(steps.size(), 10240);
    QCOMPARE(steps.first(), 2);
    QCOMPARE(steps.last(), 20480);
}

void EngineTest::perWordRule_data()
{
    QTest::addColumn<Job>("job");
    QTest::addColumn<int>("word");     // request of the job hit by the fault
    QTest::addColumn<int>("address");  // its address
    QTest::addColumn<int>("failures"); // failed tries for it, and for the next word
    QTest::addColumn<QString>("result");

    // A call is six tries: 24 failed tries are four failed calls, and the
    // fifth call gets through; 30 are five failed calls.
    QTest::newRow("upload, 24") << Job::Upload << 10 << 0x380A << 24 << "";
    QTest::newRow("upload, 30") << Job::Upload << 10 << 0x380A << 30 << "Checksum error";
    QTest::newRow("kept block read, 30") << Job::Parameters << 0 << 0x3C00 << 30 << "Checksum error";
    QTest::newRow("kept block write, 24") << Job::Parameters << 1029 << 0xBC05 << 24 << "";
    QTest::newRow("image write, 24") << Job::Parameters << 2048 << 0xB800 << 24 << "";
    QTest::newRow("image write, 30") << Job::Parameters << 3071 << 0xBBFF << 30 << "Echo error";
    QTest::newRow("firmware, 24") << Job::Firmware << 10238 << 0xB7FE << 24 << "";
    QTest::newRow("firmware, 30") << Job::Firmware << 0 << 0x9000 << 30 << "Echo error";
}

void EngineTest::perWordRule()
{
    QFETCH(Job, job);
    QFETCH(int, word);
    QFETCH(int, address);
    QFETCH(int, failures);
    QFETCH(QString, result);

    hxsim::Drive& d = link_->drive();
    const int driveNumber = job == Job::Upload ? 5 : 0;
    if (job != Job::Upload)
        d.setPower(Power::Download);

    Fault f;
    f.kind = FaultKind::WrongChecksum; // reads: "Checksum error"; writes: "Echo error"
    f.count = failures;
    f.address = address;
    d.setFault(f);
    // Once the word is through, the next one fails as often: its count
    // starts afresh.
    const int unit = job == Job::Firmware ? 2 : 1;
    const int progressAfterWord = (word + 1) * unit;
    bool armed = false;
    onProgress_ = [&](int v) {
        if (v == progressAfterWord && !armed) {
            armed = true;
            Fault next = f;
            next.address = address + 1;
            d.setFault(next);
        }
    };

    const TransferOutcome out = run(job, driveNumber);
    if (timeouts_ > 0 || commitAnsweredLate(out))
        QSKIP("a try timed out on the busy machine: its late answer spoils the next try's count");
    const QList<hxsim::Request> log = d.requests();
    // The job's own requests (the checks before a commit read working
    // memory, which no job's word does).
    auto toAddress = [&log](int a) {
        int n = 0;
        for (const hxsim::Request& r : log)
            n += r.address == a && (r.write || r.nonVolatile);
        return n;
    };

    if (failures == 24) {
        QCOMPARE(out.end, TransferEnd::Done);
        QCOMPARE(toAddress(address), 25);
        QCOMPARE(toAddress(address + 1), 25);
        QCOMPARE(d.commits().size(), job == Job::Upload ? 0 : 1);
        // The four failed calls of a word each ran an event pass, at the
        // progress value before the word.
        QCOMPARE(progress_.count(progressAfterWord - unit), word == 0 ? 4 : 5);
        return;
    }
    QCOMPARE(out.end, TransferEnd::LinkLost);
    QCOMPARE(out.word, word);
    QCOMPARE(out.address, address);
    QCOMPARE(out.result, result);
    // Thirty tries, then nothing more: no further word and no commit.
    QCOMPARE(toAddress(address), 30);
    QCOMPARE(log.last().address, address);
    QCOMPARE(log.size(), word + 30);
    QVERIFY(d.commits().isEmpty());
    QCOMPARE(toAddress(789), 0);
}

void EngineTest::deadWord()
{
    // A drive that stops answering at word 3: five calls of six tries of 0.3 s,
    // on the link's real clock.
    line_.reset();
    hxsim::Drive& d = link_->drive();
    Fault f;
    f.kind = FaultKind::Silent;
    f.address = 0x3803;
    d.setFault(f);
    QElapsedTimer t;
    t.start();
    const TransferOutcome out = run(Job::Upload, 5);
    const qint64 ms = t.elapsed();
    QCOMPARE(out.end, TransferEnd::LinkLost);
    QCOMPARE(out.word, 3);
    QCOMPARE(out.address, 0x3803);
    QCOMPARE(out.result, QStringLiteral("Timeout error"));
    QCOMPARE(d.requests().size(), 3 + 30);
    QVERIFY2(ms >= 30 * 300, qPrintable(QString::number(ms)));
    // Between the five calls the event loop ran four times.
    QCOMPARE(progress_.count(3), 5);
}

void EngineTest::pulledCable()
{
    hxsim::Drive& d = link_->drive();
    d.setPower(Power::Download);
    onProgress_ = [this](int v) {
        if (v == 2 * 100)
            link_->sim.server().closePty();
    };
    const TransferOutcome out = run(Job::Firmware, 0);
    QCOMPARE(out.end, TransferEnd::LinkLost);
    QCOMPARE(out.word, 100);
    QCOMPARE(out.address, 0x9000 + 100);
    QCOMPARE(out.result, QStringLiteral("Timeout error"));
    QVERIFY(d.commits().isEmpty());
    QCOMPARE(progress_.last(), 200);
}

void EngineTest::cancel()
{
    hxsim::Drive& d = link_->drive();
    d.setPower(Power::Download);
    cancelled_ = [this] { return progress_.size() == 8; };
    const TransferOutcome out = run(Job::Parameters, 0);
    QCOMPARE(out.end, TransferEnd::Cancelled);
    QCOMPARE(heard().size(), 8);
    QVERIFY(d.commits().isEmpty());
    QCOMPARE(d.power(), Power::Download);
}

// What happens to the drive between two words of a download, or of its
// read-back: "silence" (the next word's first two tries get no answer, the
// drive keeps its memory), "restart" (the power dips: the drive is off and
// back in download mode, which clears what the download wrote, and the next
// word's first two tries fall into the dip), "noise" (the next word's first
// five answers come garbled), "dead" (the next word never answers right).
void EngineTest::silenceBeforeCommit_data()
{
    QTest::addColumn<Job>("job");
    QTest::addColumn<QString>("event");
    QTest::addColumn<int>("atWord");        // of the transfer, -1: none
    QTest::addColumn<QString>("backEvent"); // during the read-back
    QTest::addColumn<int>("atBackWord");    // of a read-back pass, -1: none
    QTest::addColumn<int>("backPasses");    // the passes it happens in
    QTest::addColumn<TransferEnd>("end");
    QTest::addColumn<int>("passes");        // of the read-back
    QTest::addColumn<int>("backReads");     // requests of the read-back
    QTest::addColumn<int>("word");          // of a lost link: the request named
    QTest::addColumn<int>("address");       // its address
    QTest::addColumn<QString>("result");    // its result text

    const auto done = TransferEnd::Done;
    const auto lost = TransferEnd::LinkLost;
    const QString timeout = QStringLiteral("Timeout error");
    // A whole read-back: every word, then the earliest written that is not 0
    // once more.
    QTest::newRow("firmware, silence at word 3000")
        << Job::Firmware << "silence" << 3000 << "" << -1 << 0 << done << 1 << 10240 + 1 << -1 << -1 << "";
    const QString verify = QStringLiteral("Verify error");
    // Without a silence the words are spot-checked: one in 64.
    QTest::newRow("firmware, restart at word 3000")
        << Job::Firmware << "restart" << 3000 << "" << -1 << 0 << lost << 1 << 1 << 10240 << 0x9000 << verify;
    QTest::newRow("firmware, noise at word 3000")
        << Job::Firmware << "noise" << 3000 << "" << -1 << 0 << done << 0 << 160 << -1 << -1 << "";
    QTest::newRow("parameters, silence in the first phase")
        << Job::Parameters << "silence" << 10 << "" << -1 << 0 << done << 1 << 2048 + 1 << -1 << -1 << "";
    QTest::newRow("parameters, restart in the last phase")
        << Job::Parameters << "restart" << 2500 << "" << -1 << 0 << lost << 1 << 1 << 3072 << 0xBC00 << verify;
    QTest::newRow("parameters, restart in the first phase")
        << Job::Parameters << "restart" << 10 << "" << -1 << 0 << done << 1 << 2048 + 1 << -1 << -1 << "";
    QTest::newRow("parameters, noise on a read")
        << Job::Parameters << "noise" << 10 << "" << -1 << 0 << done << 0 << 32 << -1 << -1 << "";
    // Word 5001 of the read-back comes back cleared.
    QTest::newRow("firmware, restart during the read-back")
        << Job::Firmware << "silence" << 3000 << "restart" << 5000 << 1 << lost << 1 << 5001 + 1 + 2
        << 10240 + 5001 << 0x9000 + 5001 << verify;
    // The read-back meets a silence at word 5001: the first word written is
    // read at once, holds, and the read-back goes on from word 5002.
    QTest::newRow("firmware, silence during the read-back")
        << Job::Firmware << "silence" << 3000 << "silence" << 5000 << 1 << done << 1 << 10240 + 2 + 1 + 1 << -1
        << -1 << "";
    QTest::newRow("parameters, a silence during the read-back")
        << Job::Parameters << "silence" << 1500 << "silence" << 100 << 1 << done << 1 << 2048 + 2 + 1 + 1 << -1
        << -1 << "";
    QTest::newRow("parameters, a word not read back")
        << Job::Parameters << "silence" << 1500 << "dead" << 99 << 1 << lost << 1 << 100 + 30 << 3072 + 100
        << 0xBC00 + 100 << "Checksum error";
    QTest::newRow("parameters, noise during the read-back")
        << Job::Parameters << "silence" << 1500 << "noise" << 1800 << 1 << done << 1 << 2048 + 5 + 1 << -1 << -1
        << "";
}

void EngineTest::silenceBeforeCommit()
{
    QFETCH(Job, job);
    QFETCH(QString, event);
    QFETCH(int, atWord);
    QFETCH(QString, backEvent);
    QFETCH(int, atBackWord);
    QFETCH(int, backPasses);
    QFETCH(TransferEnd, end);
    QFETCH(int, passes);
    QFETCH(int, backReads);
    QFETCH(int, word);
    QFETCH(int, address);
    QFETCH(QString, result);

    hxsim::Drive& d = link_->drive();
    d.setPower(Power::Download);
    d.setRequestLogLimit(60000); // a firmware download and its read-back
    const int unit = job == Job::Firmware ? 2 : 1;
    const int written = job == Job::Firmware ? 10240 : 2048;
    // The address of the job's word j and of a read-back's word j.
    auto jobAddress = [job](int j) {
        if (job == Job::Firmware)
            return 0x9000 + j;
        return j < 1024 ? 0x3C00 + j : j < 2048 ? 0xBC00 + j - 1024 : 0xB800 + j - 2048;
    };
    auto backAddress = [job](int j) {
        if (job == Job::Firmware)
            return 0x9000 + j;
        return j < 1024 ? 0xBC00 + j : 0xB800 + j - 1024;
    };
    auto timesOut = [](const QString& what) { return what == "silence" || what == "restart" ? 2 : 0; };
    auto happen = [&d](const QString& what, int nextAddress) {
        Fault f;
        f.address = nextAddress;
        if (what == "silence" || what == "restart") {
            if (what == "restart") {
                d.setPower(Power::Off);
                d.setPower(Power::Download);
            }
            f.kind = FaultKind::Silent;
            f.count = 2;
        } else if (what == "noise") {
            f.kind = FaultKind::WrongChecksum; // reads: "Checksum error"; writes: "Echo error"
            f.count = 5;
        } else {
            f.kind = FaultKind::WrongChecksum;
            f.count = -1;
        }
        d.setFault(f);
    };

    // The time-outs the program met, before the read-back and in each pass,
    // seen after every call: those the events script, and any the machine's
    // load adds.
    int writeTimeouts = 0;
    QList<int> passTimeouts;
    bool backArmed = false;
    onReadBack_ = [&] {
        passTimeouts.append(0);
        backArmed = passTimeouts.size() <= backPasses;
    };
    onProgress_ = [&](int v) {
        (passTimeouts.isEmpty() ? writeTimeouts : passTimeouts.last()) += hx::TimeoutsOfLastCall();
        if (passTimeouts.isEmpty() && atWord >= 0 && v == (atWord + 1) * unit && progress_.count(v) == 1)
            happen(event, jobAddress(atWord + 1));
        if (backArmed && v == (atBackWord + 1) * unit) {
            happen(backEvent, backAddress(atBackWord + 1));
            backArmed = false;
        }
    };

    const TransferOutcome out = run(job, 0);
    const QList<hxsim::Request> log = d.requests();
    const bool committed = log.last().address == 789;
    const int commitTimeouts = committed ? hx::TimeoutsOfLastCall() : 0;
    // A read-back more than the events make: a pass that stood still.
    bool unscripted = writeTimeouts > timesOut(event) || commitTimeouts > 0 || int(passTimeouts.size()) > passes;
    for (int i = 0; i < passTimeouts.size(); ++i)
        unscripted = unscripted || passTimeouts.at(i) > (i < backPasses ? timesOut(backEvent) : 0);

    auto imageInPlace = [&] {
        if (job == Job::Firmware)
            return d.firmware() == firmwareWords();
        for (int k = 0; k < 1024; ++k)
            if (d.word(0x3800 + k, false) != qint16(fileImage()[k]))
                return false;
        return true;
    };
    // On the held clocks the program meets the events' silences and no
    // other.
    QVERIFY2(!unscripted, qPrintable(QString("%1 time-outs before the read-back, %2 at the commit, %3 read-backs")
                                         .arg(writeTimeouts)
                                         .arg(commitTimeouts)
                                         .arg(passTimeouts.size())));

    QCOMPARE(out.end, end);
    QCOMPARE(int(passTimeouts.size()), passes);
    QCOMPARE(readBackMaximum_, passes > 0 ? written * unit : 0);
    // Reads of the working memory: the read-back's only.
    int reads = 0;
    for (const hxsim::Request& r : log)
        reads += !r.write && !r.nonVolatile;
    QCOMPARE(reads, backReads);
    const int writeRequests = (job == Job::Firmware ? 10240 : 3072) + (event == "noise" ? 5 : timesOut(event));

    if (end == TransferEnd::Done) {
        QCOMPARE(d.commits().size(), 1);
        QVERIFY(committed);
        QCOMPARE(int(log.size()), writeRequests + backReads + 1);
        if (passes > 0) {
            // The read-back read every word to the last, then the earliest
            // written that is not 0, right before the commit.
            QCOMPARE(log.at(int(log.size()) - 3).address, backAddress(written - 1));
            QCOMPARE(log.at(int(log.size()) - 2).address, backAddress(0));
            QCOMPARE(progress_.last(), written * unit);
        }
        QVERIFY(imageInPlace());
        return;
    }
    // Nothing more sent after the word that gave it away, nothing committed.
    QCOMPARE(out.loss, LinkLoss::WordsLost);
    QCOMPARE(out.word, word);
    QCOMPARE(out.address, address);
    QCOMPARE(out.result, result);
    QCOMPARE(log.last().address, address);
    QCOMPARE(int(log.size()), writeRequests + backReads);
    QVERIFY(d.commits().isEmpty());
    QCOMPARE(d.power(), Power::Download);
}

// A commit that no try gets through, or that the drive took and restarted
// with before its echo came back: the drive may or may not have taken it.
void EngineTest::commitNotConfirmed_data()
{
    QTest::addColumn<Job>("job");
    QTest::addColumn<int>("kind");     // fault of word 789
    QTest::addColumn<int>("count");    // its count, -1: for good
    QTest::addColumn<int>("tries");    // of the commit
    QTest::addColumn<int>("commits");  // the drive carried out
    QTest::addColumn<int>("address");  // of the request named

    using K = FaultKind;
    // Six tries, one at a time, every word read back before each but the
    // first; the drive still in download mode with its words.
    QTest::newRow("parameters, word 789 silent") << Job::Parameters << int(K::Silent) << -1 << 6 << 0 << 789;
    QTest::newRow("firmware, word 789 silent") << Job::Firmware << int(K::Silent) << -1 << 6 << 0 << 789;
    // The drive took it and restarted, so that it hears drive 0 no more: the
    // read-back's first word gets no answer, and no second try goes out.
    QTest::newRow("firmware, the commit's echo garbled")
        << Job::Firmware << int(K::WrongEcho) << 1 << 1 << 1 << 0x9000;
    QTest::newRow("parameters, the commit's echo garbled")
        << Job::Parameters << int(K::WrongEcho) << 1 << 1 << 1 << 0xBC00;
}

void EngineTest::commitNotConfirmed()
{
    QFETCH(Job, job);
    QFETCH(int, kind);
    QFETCH(int, count);
    QFETCH(int, tries);
    QFETCH(int, commits);
    QFETCH(int, address);

    hxsim::Drive& d = link_->drive();
    d.setPower(Power::Download);
    d.setRequestLogLimit(80000); // a firmware download and five read-backs
    Fault f;
    f.kind = FaultKind(kind);
    f.count = count;
    f.address = 789;
    d.setFault(f);

    const TransferOutcome out = run(job, 0);
    QCOMPARE(out.end, TransferEnd::LinkLost);
    QCOMPARE(out.loss, LinkLoss::Commit);
    QCOMPARE(out.address, address);
    QCOMPARE(out.result, QString("Timeout error"));
    QCOMPARE(int(d.commits().size()), commits);
    const QList<hxsim::Request> log = d.requests();
    QList<int> commitAt;
    for (int i = 0; i < log.size(); ++i)
        if (log.at(i).address == 789)
            commitAt << i;
    QCOMPARE(int(commitAt.size()), tries);
    // Each try after the first follows a read-back of every word written.
    for (int t = 1; t < tries; ++t)
        QVERIFY2(readsEveryWord(log, commitAt.at(t - 1) + 1, commitAt.at(t), job), qPrintable(QString::number(t)));
    if (address == 789) {
        QCOMPARE(log.last().address, 789);
        return;
    }
    // Nothing more after the read that got no answer: five calls of six
    // tries.
    QCOMPARE(int(log.size()) - commitAt.last() - 1, 30);
    for (int i = commitAt.last() + 1; i < log.size(); ++i) {
        QCOMPARE(log.at(i).address, address);
        QVERIFY(!log.at(i).answered);
    }
}

// Without a silence, a download spot-checks its words before the commit: a
// dip of the drive's power between two requests is caught. A run that stood
// still longer than an answer's time (a question box stood) reads every word
// back. "dip": the power dips after the word; "stand": the run stands still
// there for 0.5 s; "stand and dip": both.
void EngineTest::spotCheck_data()
{
    QTest::addColumn<Job>("job");
    QTest::addColumn<QString>("event");
    QTest::addColumn<int>("atWord");  // after this word of the job
    QTest::addColumn<bool>("sparse"); // firmware of zeros but word 4242
    QTest::addColumn<TransferEnd>("end");
    QTest::addColumn<bool>("whole");  // every word read back, else a spot check

    const auto done = TransferEnd::Done;
    const auto lost = TransferEnd::LinkLost;
    QTest::newRow("firmware, a dip between two words") << Job::Firmware << "dip" << 3000 << false << lost << false;
    QTest::newRow("firmware, a dip after the last word") << Job::Firmware << "dip" << 10239 << false << lost << false;
    QTest::newRow("firmware of zeros but one word, a dip after it")
        << Job::Firmware << "dip" << 5000 << true << lost << false;
    QTest::newRow("firmware of zeros but one word, no dip") << Job::Firmware << "" << -1 << true << done << false;
    QTest::newRow("parameters, a dip between two words") << Job::Parameters << "dip" << 2500 << false << lost << false;
    QTest::newRow("parameters, a dip after the last word")
        << Job::Parameters << "dip" << 3071 << false << lost << false;
    QTest::newRow("parameters, a dip before the first word written")
        << Job::Parameters << "dip" << 10 << false << done << false;
    QTest::newRow("parameters, standing still") << Job::Parameters << "stand" << 2500 << false << done << true;
    QTest::newRow("parameters, standing still during a dip")
        << Job::Parameters << "stand and dip" << 2500 << false << lost << true;
    QTest::newRow("firmware, standing still during a dip")
        << Job::Firmware << "stand and dip" << 3000 << false << lost << true;
}

void EngineTest::spotCheck()
{
    QFETCH(Job, job);
    QFETCH(QString, event);
    QFETCH(int, atWord);
    QFETCH(bool, sparse);
    QFETCH(TransferEnd, end);
    QFETCH(bool, whole);

    hxsim::Drive& d = link_->drive();
    d.setPower(Power::Download);
    d.setRequestLogLimit(40000);
    if (sparse) {
        firmware_.fill(0);
        firmware_[4242] = 5;
    }
    const int unit = job == Job::Firmware ? 2 : 1;
    const int written = job == Job::Firmware ? 10240 : 2048;
    bool happened = false;
    onProgress_ = [&](int v) {
        if (happened || atWord < 0 || v != (atWord + 1) * unit)
            return;
        happened = true;
        if (event.startsWith("stand"))
            clockNs_ += 500'000'000;
        if (event.endsWith("dip"))
            d.dip();
    };

    const TransferOutcome out = run(job, 0);
    QCOMPARE(happened, atWord >= 0);
    QCOMPARE(out.end, end);
    const QList<hxsim::Request> log = d.requests();
    int reads = 0;
    for (const hxsim::Request& r : log)
        reads += !r.write && !r.nonVolatile;
    if (end == TransferEnd::Done) {
        QCOMPARE(d.commits().size(), 1);
        QCOMPARE(log.last().address, 789);
        QVERIFY(imageInPlace(job));
    } else {
        // The read that found a word gone was the last request: nothing
        // committed, nothing sent to word 789.
        QCOMPARE(out.loss, LinkLoss::WordsLost);
        QCOMPARE(out.result, QString("Verify error"));
        QVERIFY(d.commits().isEmpty());
        QCOMPARE(d.power(), Power::Download);
        for (const hxsim::Request& r : log)
            QVERIFY(r.address != 789);
        const hxsim::Request& last = log.last();
        QVERIFY(!last.write && !last.nonVolatile && last.answered);
        QCOMPARE(out.address, last.address);
        QCOMPARE(int(d.word(last.address)), 0);
        QVERIFY(writtenAddresses(job).contains(last.address));
    }
    if (whole) {
        QCOMPARE(readBackMaximum_, written * unit);
        if (end == TransferEnd::Done)
            QVERIFY(readsEveryWord(log, 0, int(log.size()), job));
        return;
    }
    QCOMPARE(readBackMaximum_, 0);
    QVERIFY2(reads <= written / 64, qPrintable(QString::number(reads)));
    if (end == TransferEnd::Done)
        QCOMPARE(reads, written / 64);
}

// The commit goes out one try at a time: after a try without its echo every
// word written is read back, and only a drive that still holds them all gets
// the commit again. "lost": the commit frames the drive does not hear;
// "restart": its power dips right after the first commit frame, which it did
// not hear.
void EngineTest::commitTries_data()
{
    QTest::addColumn<Job>("job");
    QTest::addColumn<int>("lost");
    QTest::addColumn<bool>("restart");
    QTest::addColumn<TransferEnd>("end");

    const auto done = TransferEnd::Done;
    QTest::newRow("parameters, a commit frame lost once") << Job::Parameters << 1 << false << done;
    QTest::newRow("firmware, a commit frame lost once") << Job::Firmware << 1 << false << done;
    QTest::newRow("parameters, the commit heard after a silence") << Job::Parameters << 2 << false << done;
    QTest::newRow("parameters, a restart at the commit")
        << Job::Parameters << 1 << true << TransferEnd::LinkLost;
    QTest::newRow("firmware, a restart at the commit")
        << Job::Firmware << 1 << true << TransferEnd::LinkLost;
}

void EngineTest::commitTries()
{
    QFETCH(Job, job);
    QFETCH(int, lost);
    QFETCH(bool, restart);
    QFETCH(TransferEnd, end);

    hxsim::Drive& d = link_->drive();
    d.setPower(Power::Download);
    d.setRequestLogLimit(60000);
    Fault f;
    f.kind = FaultKind::Silent;
    f.count = lost;
    f.address = 789;
    d.setFault(f);
    // The event pass after the first commit try.
    bool dipped = false;
    onProgress_ = [&](int) {
        if (!restart || dipped || d.requests().constLast().address != 789)
            return;
        dipped = true;
        d.dip();
    };

    const TransferOutcome out = run(job, 0);
    QCOMPARE(dipped, restart);
    QCOMPARE(out.end, end);
    const QList<hxsim::Request> log = d.requests();
    QList<int> commitAt;
    for (int i = 0; i < log.size(); ++i)
        if (log.at(i).address == 789)
            commitAt << i;
    if (end == TransferEnd::LinkLost) {
        // The first try fell into the dip; the words read back after it
        // were gone, and nothing more went out.
        QCOMPARE(out.loss, LinkLoss::WordsLost);
        QCOMPARE(out.result, QString("Verify error"));
        QCOMPARE(int(commitAt.size()), 1);
        QVERIFY(d.commits().isEmpty());
        const hxsim::Request& last = log.last();
        QVERIFY(!last.write && !last.nonVolatile && last.answered);
        QCOMPARE(out.address, last.address);
        QCOMPARE(int(d.word(last.address)), 0);
        QCOMPARE(d.power(), Power::Download);
        return;
    }
    // Each try after the first follows a read-back of every word written; the
    // last one is heard and the drive commits once what was written.
    QCOMPARE(int(commitAt.size()), lost + 1);
    QCOMPARE(commitAt.last(), int(log.size()) - 1);
    for (int t = 1; t <= lost; ++t)
        QVERIFY2(readsEveryWord(log, commitAt.at(t - 1) + 1, commitAt.at(t), job), qPrintable(QString::number(t)));
    QCOMPARE(d.commits().size(), 1);
    QCOMPARE(d.power(), Power::On);
    QVERIFY(imageInPlace(job));
}

// Nothing runs between the last check and the commit: the earliest word
// written that is not 0 is read last, and the commit frame follows its answer
// with no event pass between. "dip after spot read N": the drive's power dips
// in the event pass after the spot check's N-th read (of 32 or 160), if one
// runs there. "held": the machine holds the program up a second (every clock
// moves on, the engine's as well) during that last read, in the answer wait
// once the drive has answered ("inside the last read"), or once the read has
// returned, before the engine looks at its clock again ("after the last
// read"); "and a dip": the drive's working memory is cleared right after its
// answer. The answer came in time, and its value is right: what the read
// tells holds as of its request, and the commit frame goes out more than the
// answer time later.
void EngineTest::lastReadBeforeCommit_data()
{
    QTest::addColumn<Job>("job");
    QTest::addColumn<int>("afterRead"); // -1: none
    QTest::addColumn<Hold>("hold");
    QTest::addColumn<bool>("dip");
    QTest::addColumn<bool>("dipped");   // the dip came
    QTest::addColumn<int>("reads");     // of working memory
    QTest::addColumn<TransferEnd>("end");

    const auto done = TransferEnd::Done;
    const auto lost = TransferEnd::LinkLost;
    const Hold none = Hold::None;
    const Hold inside = Hold::InsideRead;
    const Hold after = Hold::AfterRead;
    QTest::newRow("parameters, a dip after spot read 31") << Job::Parameters << 31 << none << true << true << 32 << lost;
    QTest::newRow("parameters, a dip after spot read 32") << Job::Parameters << 32 << none << true << false << 32 << done;
    QTest::newRow("firmware, a dip after spot read 159") << Job::Firmware << 159 << none << true << true << 160 << lost;
    QTest::newRow("firmware, a dip after spot read 160") << Job::Firmware << 160 << none << true << false << 160 << done;
    QTest::newRow("parameters, held inside the last read") << Job::Parameters << -1 << inside << false << false << 33 << done;
    QTest::newRow("parameters, held inside the last read, and a dip")
        << Job::Parameters << -1 << inside << true << true << 33 << lost;
    QTest::newRow("firmware, held inside the last read, and a dip")
        << Job::Firmware << -1 << inside << true << true << 161 << lost;
    QTest::newRow("parameters, held after the last read") << Job::Parameters << -1 << after << false << false << 33 << done;
    QTest::newRow("parameters, held after the last read, and a dip")
        << Job::Parameters << -1 << after << true << true << 33 << lost;
    QTest::newRow("firmware, held after the last read, and a dip")
        << Job::Firmware << -1 << after << true << true << 161 << lost;
}

void EngineTest::lastReadBeforeCommit()
{
    QFETCH(Job, job);
    QFETCH(int, afterRead);
    QFETCH(Hold, hold);
    QFETCH(bool, dip);
    QFETCH(bool, dipped);
    QFETCH(int, reads);
    QFETCH(TransferEnd, end);

    hxsim::Drive& d = link_->drive();
    d.setPower(Power::Download);
    const int first = job == Job::Firmware ? 0x9000 : 0xBC00; // the earliest written, not 0
    const int maximum = job == Job::Firmware ? 20480 : 3072;
    bool happened = false;
    // The passes at the full bar: the last word's, then one after each spot
    // read that has one.
    onProgress_ = [&](int v) {
        if (afterRead < 0 || happened || readBackMaximum_ > 0 || v != maximum
            || progress_.count(maximum) != 1 + afterRead)
            return;
        happened = true;
        d.dip();
    };
    // The last read before the commit: the earliest word, answered, before
    // any whole read-back (no other read asks for it first).
    auto lastReadAnswered = [&] {
        if (readBackMaximum_ > 0)
            return false;
        const QList<hxsim::Request> log = d.requests();
        return !log.isEmpty() && !log.last().write && log.last().address == first && log.last().answered;
    };
    auto holdUp = [&] {
        happened = true;
        clockNs_ += 1'000'000'000;
        if (dip)
            d.dip();
    };
    line_->onAnswered = [&] {
        if (hold == Hold::InsideRead && !happened && lastReadAnswered())
            holdUp();
    };
    onClock_ = [&] {
        if (hold == Hold::AfterRead && !happened && lastReadAnswered())
            holdUp();
    };

    const TransferOutcome out = run(job, 0);
    QCOMPARE(happened && dip, dipped);
    QCOMPARE(happened, afterRead >= 0 ? dipped : hold != Hold::None);
    QCOMPARE(out.end, end);
    QCOMPARE(readBackMaximum_, 0);
    const QList<hxsim::Request> log = d.requests();
    int n = 0;
    for (const hxsim::Request& r : log)
        n += !r.write && !r.nonVolatile;
    QCOMPARE(n, reads);
    if (end == TransferEnd::Done) {
        // The earliest word, read once more after a hold, right before the
        // commit.
        QCOMPARE(d.commits().size(), 1);
        QVERIFY(imageInPlace(job));
        QCOMPARE(log.last().address, 789);
        for (int i = 2; i <= (hold != Hold::None ? 3 : 2); ++i) {
            QCOMPARE(log.at(int(log.size()) - i).address, first);
            QVERIFY(!log.at(int(log.size()) - i).write);
        }
        return;
    }
    // The earliest word read back 0: nothing committed, nothing sent to word
    // 789.
    QCOMPARE(out.loss, LinkLoss::WordsLost);
    QCOMPARE(out.result, QString("Verify error"));
    QCOMPARE(out.address, first);
    QCOMPARE(log.last().address, first);
    QVERIFY(d.commits().isEmpty());
    for (const hxsim::Request& r : log)
        QVERIFY(r.address != 789);
}

// A whole read-back (the run stood still during the writes) whose drive dips
// while the last 256 words written, all 0, are read back: they compare
// equal with a cleared memory, and the read-back's last read, the earliest
// word written that is not 0, finds the words gone. "after a silence": a read
// of that tail got no answer at its first try earlier in the read-back, so
// the earliest word was read right then and held; the dip comes after that
// read, on a clock that has not moved since, and only the read-back's own
// last read can tell of it before the commit.
void EngineTest::dipInZeroTail_data()
{
    QTest::addColumn<Job>("job");
    QTest::addColumn<int>("silentWord"); // of the read-back, its first try unanswered; -1: none
    QTest::addColumn<int>("backWord");   // of the read-back, the dip after it

    QTest::newRow("parameters") << Job::Parameters << -1 << 1024 + 900;
    QTest::newRow("firmware") << Job::Firmware << -1 << 10100;
    QTest::newRow("parameters, after a silence") << Job::Parameters << 1024 + 800 << 1024 + 900;
    QTest::newRow("firmware, after a silence") << Job::Firmware << 10000 << 10100;
}

void EngineTest::dipInZeroTail()
{
    QFETCH(Job, job);
    QFETCH(int, silentWord);
    QFETCH(int, backWord);

    hxsim::Drive& d = link_->drive();
    d.setPower(Power::Download);
    d.setRequestLogLimit(40000);
    const int written = job == Job::Firmware ? 10240 : 2048;
    const int unit = job == Job::Firmware ? 2 : 1;
    for (int k = 768; k < 1024; ++k)
        image_[k] = 0;
    for (int j = 10240 - 256; j < 10240; ++j)
        firmware_[j] = 0;
    if (silentWord >= 0) {
        Fault f;
        f.kind = FaultKind::Silent;
        f.count = 1;
        f.address = writtenAddresses(job).at(silentWord);
        f.pass = 1; // its write goes through
        d.setFault(f);
    }
    bool stood = false;
    bool dipped = false;
    onProgress_ = [&](int v) {
        if (!stood && readBackMaximum_ == 0 && v == 1000 * unit) {
            stood = true;
            clockNs_ += 500'000'000;
        }
        if (!dipped && readBackMaximum_ > 0 && v == (backWord + 1) * unit) {
            dipped = true;
            d.dip();
        }
    };

    const TransferOutcome out = run(job, 0);
    QVERIFY(dipped);
    QCOMPARE(readBackPasses_, 1);
    QVERIFY(d.faults().isEmpty());
    QCOMPARE(out.end, TransferEnd::LinkLost);
    QCOMPARE(out.loss, LinkLoss::WordsLost);
    QCOMPARE(out.result, QString("Verify error"));
    const int first = job == Job::Firmware ? 0x9000 : 0xBC00;
    QCOMPARE(out.address, first);
    const QList<hxsim::Request> log = d.requests();
    QVERIFY(d.commits().isEmpty());
    for (const hxsim::Request& r : log)
        QVERIFY(r.address != 789);
    // Every word read back (the silent one twice, then the earliest), then
    // the earliest.
    QList<int> reads;
    for (const hxsim::Request& r : log)
        if (!r.write && !r.nonVolatile)
            reads << r.address;
    QCOMPARE(int(reads.size()), written + 1 + (silentWord >= 0 ? 2 : 0));
    if (silentWord >= 0) {
        const int silent = writtenAddresses(job).at(silentWord);
        const int at = int(reads.indexOf(silent));
        QCOMPARE(reads.mid(at, 3), QList<int>({silent, silent, first}));
    }
    QCOMPARE(log.last().address, first);
    QVERIFY(!log.last().write && log.last().answered);
}

// A whole read-back (the run stood still during the writes) on a line that
// loses one answer in each stretch of 300 words: each read that met the
// silence is followed by a read of the earliest word written, which still
// holds, and the read-back goes on; the download is committed.
void EngineTest::lostAnswerPerStretch_data()
{
    QTest::addColumn<Job>("job");
    QTest::newRow("parameters") << Job::Parameters;
    QTest::newRow("firmware") << Job::Firmware;
}

void EngineTest::lostAnswerPerStretch()
{
    QFETCH(Job, job);

    hxsim::Drive& d = link_->drive();
    d.setPower(Power::Download);
    d.setRequestLogLimit(40000);
    const int written = job == Job::Firmware ? 10240 : 2048;
    const int unit = job == Job::Firmware ? 2 : 1;
    const QList<int> addresses = writtenAddresses(job);
    QSet<int> silent; // their first read gets no answer
    for (int j = 150; j < written; j += 300) {
        hxsim::Fault f;
        f.kind = FaultKind::Silent;
        f.count = 1;
        f.address = addresses.at(j);
        f.pass = 1; // its write goes through
        d.addFault(f);
        silent.insert(addresses.at(j));
    }
    bool stood = false;
    onProgress_ = [&](int v) {
        if (!stood && readBackMaximum_ == 0 && v == 1000 * unit) {
            stood = true;
            clockNs_ += 500'000'000;
        }
    };

    const TransferOutcome out = run(job, 0);
    QCOMPARE(out.end, TransferEnd::Done);
    QCOMPARE(readBackPasses_, 1);
    QCOMPARE(d.commits().size(), 1);
    QVERIFY(imageInPlace(job));
    QVERIFY(d.faults().isEmpty());
    const QList<hxsim::Request> log = d.requests();
    QList<hxsim::Request> reads;
    for (const hxsim::Request& r : log)
        if (!r.write && !r.nonVolatile)
            reads << r;
    // Each word once, a lost answer's word twice and the earliest after
    // it, then the earliest once more.
    const int lostAnswers = int(silent.size());
    QCOMPARE(int(reads.size()), written + 2 * lostAnswers + 1);
    const int first = addresses.first();
    for (int i = 0; i + 1 < reads.size(); ++i) {
        if (!reads.at(i).answered) {
            QVERIFY(silent.contains(reads.at(i).address));
            QCOMPARE(reads.at(i + 1).address, reads.at(i).address);
            QCOMPARE(reads.at(i + 2).address, first);
        }
    }
    QCOMPARE(reads.last().address, first);
    QCOMPARE(log.last().address, 789);
}

// A cancel (Yes to the close question) after a commit try that got no echo,
// between the tries or during the read-back after one: the drive may have
// taken the commit, and the outcome says so. Before the first try it does
// not.
void EngineTest::cancelAfterUnechoedCommit_data()
{
    QTest::addColumn<Job>("job");
    QTest::addColumn<int>("backWord"); // of the read-back after the try; -1: the pass right after it
    QTest::addColumn<bool>("beforeCommit");

    QTest::newRow("parameters, between the tries") << Job::Parameters << -1 << false;
    QTest::newRow("parameters, during the read-back after a try") << Job::Parameters << 1000 << false;
    QTest::newRow("firmware, during the read-back after a try") << Job::Firmware << 5000 << false;
    QTest::newRow("parameters, during the spot check") << Job::Parameters << -1 << true;
}

void EngineTest::cancelAfterUnechoedCommit()
{
    QFETCH(Job, job);
    QFETCH(int, backWord);
    QFETCH(bool, beforeCommit);

    hxsim::Drive& d = link_->drive();
    d.setPower(Power::Download);
    d.setRequestLogLimit(40000);
    Fault f;
    f.kind = FaultKind::Silent;
    f.count = 1;
    f.address = 789;
    d.setFault(f);
    const int maximum = job == Job::Firmware ? 20480 : 3072;
    const int unit = job == Job::Firmware ? 2 : 1;
    bool tried = false;
    cancelled_ = [&] {
        if (beforeCommit)
            return progress_.count(maximum) == 5;
        tried = tried || d.requests().constLast().address == 789;
        return tried && (backWord < 0 || (readBackMaximum_ > 0 && progress_.last() == (backWord + 1) * unit));
    };

    const TransferOutcome out = run(job, 0);
    QCOMPARE(out.end, TransferEnd::Cancelled);
    QCOMPARE(out.commitUnconfirmed, !beforeCommit);
    QVERIFY(d.commits().isEmpty());
    int commitFrames = 0;
    for (const hxsim::Request& r : d.requests())
        commitFrames += r.address == 789;
    QCOMPARE(commitFrames, beforeCommit ? 0 : 1);
    QCOMPARE(d.power(), Power::Download);
}

QTEST_GUILESS_MAIN(EngineTest)
#include "test_engine.moc"
