// The simulated drive's oscilloscope stream: its waveforms, its options, the
// start and stop through word 951, its cases, and how its samples share the
// line with the answers (after an answer, dropped on a full buffer).
#include "sim/pty.h"
#include "sim/scope.h"
#include "support/frames.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSerialPort>
#include <QtTest>
#include <memory>

using hxsim::ScopeStream;
using Wave = hxsim::ScopeStream::Wave;
using Case = hxsim::ScopeStream::Case;

namespace {

// Frames built by hand from the protocol, not by the program's link code.
const auto WriteFrame = [](int drive, int address, int value) { return hxtest::writeFrame(drive, address, value); };

// The start code of this simulator, written out: 0x5A5A to word 951 of drive 1.
const QByteArray kStart = QByteArray::fromHex("8103b75a5aef");
// The stop every loader sends: 0 to word 951 of drive 63.
const QByteArray kStop = QByteArray::fromHex("bf03b7000079");

// A client of the simulated line, opened as the loader opens its port.
class Client {
public:
    // readBuffer: at most this many bytes are taken in while the client does
    // not read (0: no limit).
    explicit Client(const QString& path, qint64 readBuffer = 0) : port_(path)
    {
        port_.setReadBufferSize(readBuffer);
        port_.setBaudRate(19200);
        ok = port_.open(QIODevice::ReadWrite);
    }
    bool send(const QByteArray& bytes) { return port_.write(bytes) == bytes.size() && port_.waitForBytesWritten(1000); }
    // Everything that arrives within the next ms milliseconds; arrivals
    // counts the reads that brought bytes.
    QByteArray collectFor(int ms, int* arrivals = nullptr)
    {
        QByteArray got;
        QElapsedTimer t;
        t.start();
        for (qint64 left = ms; left > 0; left = ms - t.elapsed()) {
            if (port_.waitForReadyRead(static_cast<int>(left)) && arrivals)
                ++*arrivals;
            got += port_.readAll();
        }
        return got + port_.readAll();
    }
    // Reads until count bytes have come or 5 s have passed; arrivals
    // counts the reads that brought bytes.
    QByteArray receive(int count, int* arrivals = nullptr)
    {
        QByteArray got;
        QElapsedTimer t;
        t.start();
        while (got.size() < count && t.elapsed() < 5000) {
            if (port_.waitForReadyRead(100) && arrivals)
                ++*arrivals;
            got += port_.read(count - got.size());
        }
        return got;
    }
    // Reads until what came holds bytes, or 5 s have passed; what came
    // after them in the same read is kept too.
    QByteArray until(const QByteArray& bytes)
    {
        QByteArray got = port_.readAll();
        QElapsedTimer t;
        t.start();
        while (!got.contains(bytes) && t.elapsed() < 5000) {
            port_.waitForReadyRead(100);
            got += port_.readAll();
        }
        return got;
    }
    bool ok = false;

private:
    QSerialPort port_;
};

ScopeStream::Waveform Ramp()
{
    ScopeStream::Waveform w;
    w.wave = Wave::Ramp;
    return w;
}

// True when the bytes count on by one, 255 followed by 0.
bool Continuous(const QByteArray& samples)
{
    for (int i = 1; i < samples.size(); ++i)
        if (static_cast<uint8_t>(samples[i]) != static_cast<uint8_t>(static_cast<uint8_t>(samples[i - 1]) + 1))
            return false;
    return true;
}

} // namespace

class TestSimScope : public QObject {
    Q_OBJECT

    std::unique_ptr<hxsim::Simulator> sim_;
    ScopeStream* stream_ = nullptr;
    std::unique_ptr<Client> line_;

    void startSim(Case c = Case::AtOnce, int ms = 0, int baud = 0)
    {
        line_.reset();
        sim_ = std::make_unique<hxsim::Simulator>(1, 3200);
        stream_ = &ScopeStream::attach(sim_->drive(), sim_->server());
        stream_->setWaveform(Ramp());
        stream_->setCase(c, ms);
        sim_->server().setBaud(baud);
        QVERIFY(sim_->start());
        line_ = std::make_unique<Client>(sim_->devicePath());
        QVERIFY(line_->ok);
    }

private slots:
    void cleanup()
    {
        line_.reset();
        sim_.reset();
    }

    void sampleValues_data()
    {
        QTest::addColumn<int>("wave");
        QTest::addColumn<int>("periodMs");
        QTest::addColumn<int>("low");
        QTest::addColumn<int>("high");
        QTest::addColumn<int>("sampleUs");
        QTest::addColumn<QList<qint64>>("ks");
        QTest::addColumn<QList<int>>("values");
        // Period 100 ms of 1000 us samples: 100 samples a period.
        QTest::newRow("sine 27..227") << int(Wave::Sine) << 100 << 27 << 227 << 1000
                                      << QList<qint64>{0, 25, 50, 75, 100} << QList<int>{127, 227, 127, 27, 127};
        QTest::newRow("square") << int(Wave::Square) << 100 << 10 << 200 << 1000
                                << QList<qint64>{0, 49, 50, 99, 100} << QList<int>{200, 200, 10, 10, 200};
        QTest::newRow("triangle") << int(Wave::Triangle) << 100 << 0 << 200 << 1000
                                  << QList<qint64>{0, 25, 50, 75} << QList<int>{0, 100, 200, 100};
        QTest::newRow("ramp wraps") << int(Wave::Ramp) << 100 << 27 << 227 << 1024
                                    << QList<qint64>{0, 1, 255, 256, 300} << QList<int>{0, 1, 255, 0, 44};
        QTest::newRow("constant is the low level") << int(Wave::Constant) << 100 << 90 << 227 << 1024
                                                   << QList<qint64>{0, 77} << QList<int>{90, 90};
        QTest::newRow("sine on 500 us samples") << int(Wave::Sine) << 10 << 0 << 254 << 500
                                                << QList<qint64>{0, 5, 10, 15} << QList<int>{127, 254, 127, 0};
    }
    void sampleValues()
    {
        QFETCH(int, wave);
        QFETCH(int, periodMs);
        QFETCH(int, low);
        QFETCH(int, high);
        QFETCH(int, sampleUs);
        QFETCH(QList<qint64>, ks);
        QFETCH(QList<int>, values);
        ScopeStream::Waveform w;
        w.wave = Wave(wave);
        w.periodMs = periodMs;
        w.low = low;
        w.high = high;
        for (int i = 0; i < ks.size(); ++i)
            QCOMPARE(ScopeStream::SampleValue(w, ks[i], sampleUs), values[i]);
    }

    void scriptRepeats()
    {
        ScopeStream::Waveform w;
        QVERIFY(ScopeStream::ParseWaveform("script:5,0,255", &w));
        QCOMPARE(w.wave, Wave::Script);
        QList<int> got;
        for (int k = 0; k < 7; ++k)
            got << ScopeStream::SampleValue(w, k, 1024);
        QCOMPARE(got, (QList<int>{5, 0, 255, 5, 0, 255, 5}));
    }

    void parseOptions_data()
    {
        QTest::addColumn<QString>("scope");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("wave");
        QTest::addColumn<int>("periodMs");
        QTest::addColumn<int>("low");
        QTest::addColumn<int>("high");
        QTest::newRow("name only") << "triangle" << true << int(Wave::Triangle) << 100 << 27 << 227;
        QTest::newRow("period") << "square:40" << true << int(Wave::Square) << 40 << 27 << 227;
        QTest::newRow("all") << "sine:20:0:255" << true << int(Wave::Sine) << 20 << 0 << 255;
        QTest::newRow("unknown wave") << "wobble" << false << 0 << 0 << 0 << 0;
        QTest::newRow("low without high") << "sine:20:5" << false << 0 << 0 << 0 << 0;
        QTest::newRow("low above high") << "sine:20:200:100" << false << 0 << 0 << 0 << 0;
        QTest::newRow("level above 255") << "sine:20:0:256" << false << 0 << 0 << 0 << 0;
        QTest::newRow("period 0") << "ramp:0" << false << 0 << 0 << 0 << 0;
        QTest::newRow("script byte 256") << "script:1,256" << false << 0 << 0 << 0 << 0;
    }
    void parseOptions()
    {
        QFETCH(QString, scope);
        QFETCH(bool, ok);
        ScopeStream::Waveform w;
        QCOMPARE(ScopeStream::ParseWaveform(scope.toStdString(), &w), ok);
        if (!ok)
            return;
        QFETCH(int, wave);
        QFETCH(int, periodMs);
        QFETCH(int, low);
        QFETCH(int, high);
        QCOMPARE(int(w.wave), wave);
        QCOMPARE(w.periodMs, periodMs);
        QCOMPARE(w.low, low);
        QCOMPARE(w.high, high);
    }

    void parseCases_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("kase");
        QTest::addColumn<int>("ms");
        QTest::newRow("at once") << "at-once" << true << int(Case::AtOnce) << 0;
        QTest::newRow("late, default") << "late" << true << int(Case::Late) << 1000;
        QTest::newRow("late 300") << "late:300" << true << int(Case::Late) << 300;
        QTest::newRow("keeps sending 50") << "keeps-sending:50" << true << int(Case::KeepsSending) << 50;
        QTest::newRow("noise") << "noise:20" << true << int(Case::Noise) << 20;
        QTest::newRow("never stops") << "never-stops" << true << int(Case::NeverStops) << 0;
        QTest::newRow("late echo, default") << "late-echo" << true << int(Case::LateEcho) << 200;
        QTest::newRow("late echo 150") << "late-echo:150" << true << int(Case::LateEcho) << 150;
        QTest::newRow("a time where none is taken") << "silent:5" << false << 0 << 0;
        QTest::newRow("unknown") << "sometimes" << false << 0 << 0;
        QTest::newRow("negative time") << "late:-1" << false << 0 << 0;
    }
    void parseCases()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(int, kase);
        QFETCH(int, ms);
        Case c = Case::AtOnce;
        int got = -1;
        QCOMPARE(ScopeStream::ParseCase(text.toStdString(), &c, &got), ok);
        if (ok) {
            QCOMPARE(int(c), kase);
            QCOMPARE(got, ms);
        }
    }

    // The start code: the echo first, then one sample a period (none
    // sooner), counting on without a gap; the stop: its echo, then nothing.
    void startAndStop()
    {
        startSim();
        stream_->setSampleUs(1000);
        QElapsedTimer t;
        t.start();
        QVERIFY(line_->send(kStart));
        QCOMPARE(line_->receive(6).toHex(' '), kStart.toHex(' '));
        const QByteArray samples = line_->receive(200);
        // The 200th sample is due 200 ms after the start.
        QVERIFY2(t.elapsed() >= 200, qPrintable(QString::number(t.elapsed())));
        QCOMPARE(samples.size(), 200);
        QCOMPARE(static_cast<uint8_t>(samples[0]), uint8_t(0));
        QVERIFY(Continuous(samples));
        QVERIFY(stream_->streaming());

        QVERIFY(line_->send(kStop));
        // Samples already on their way come before the echo; nothing after.
        const QByteArray after = line_->until(kStop);
        QVERIFY2(after.endsWith(kStop), qPrintable(after.right(20).toHex(' ')));
        QVERIFY(Continuous(samples + after.chopped(6)));
        QCOMPARE(line_->collectFor(300), QByteArray());
        QVERIFY(!stream_->streaming());
        QCOMPARE(stream_->dropped(), qint64(0));
    }

    // Other values of the word, and the start code to another drive, start
    // nothing.
    void otherWritesStartNothing_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<bool>("echo");
        QTest::newRow("value 1") << WriteFrame(1, 951, 1) << true;
        QTest::newRow("value 0x5A5B") << WriteFrame(1, 951, 0x5A5B) << true;
        QTest::newRow("the start code to word 950") << WriteFrame(1, 950, 0x5A5A) << true;
        QTest::newRow("the start code to drive 2") << WriteFrame(2, 951, 0x5A5A) << false;
    }
    void otherWritesStartNothing()
    {
        QFETCH(QByteArray, frame);
        QFETCH(bool, echo);
        startSim();
        QCOMPARE(WriteFrame(1, 951, 0x5A5A).toHex(), kStart.toHex());
        QVERIFY(line_->send(frame));
        if (echo)
            QCOMPARE(line_->receive(6).toHex(' '), frame.toHex(' '));
        QCOMPARE(line_->collectFor(150).toHex(' '), QByteArray()); // no sample follows
        QVERIFY(!stream_->streaming());
    }

    void cases_data()
    {
        QTest::addColumn<int>("kase");
        QTest::addColumn<int>("ms");
        QTest::addColumn<bool>("echo");           // the start code is echoed
        QTest::addColumn<int>("quietMs");         // no sample before this
        QTest::addColumn<bool>("samples");        // samples within 400 ms
        QTest::addColumn<int>("afterStopMs");     // samples go on this long after the stop (-1: for ever)
        QTest::newRow("at once") << int(Case::AtOnce) << 0 << true << 0 << true << 0;
        QTest::newRow("late by 250 ms") << int(Case::Late) << 250 << true << 250 << true << 0;
        QTest::newRow("answers, never streams") << int(Case::NoStream) << 0 << true << 400 << false << 0;
        QTest::newRow("silent") << int(Case::Silent) << 0 << false << 400 << false << 0;
        QTest::newRow("keeps sending 300 ms") << int(Case::KeepsSending) << 300 << true << 0 << true << 300;
        QTest::newRow("never stops") << int(Case::NeverStops) << 0 << true << 0 << true << -1;
    }
    void cases()
    {
        QFETCH(int, kase);
        QFETCH(int, ms);
        QFETCH(bool, echo);
        QFETCH(int, quietMs);
        QFETCH(bool, samples);
        QFETCH(int, afterStopMs);
        startSim(Case(kase), ms);
        QElapsedTimer t;
        t.start();
        QVERIFY(line_->send(kStart));
        if (echo)
            QCOMPARE(line_->receive(6).toHex(' '), kStart.toHex(' '));
        if (!samples) {
            QCOMPARE(line_->collectFor(quietMs), QByteArray());
            QCOMPARE(line_->collectFor(400), QByteArray());
            return;
        }
        QByteArray got = line_->receive(1);
        QCOMPARE(got.size(), 1);
        QVERIFY2(t.elapsed() >= quietMs, qPrintable(QString::number(t.elapsed())));
        got += line_->receive(99);
        QCOMPARE(got.size(), 100);
        QVERIFY(Continuous(got));

        QVERIFY(line_->send(kStop));
        // Samples due before the stop come before its echo.
        const QByteArray toEcho = line_->until(kStop);
        const qsizetype echoAt = toEcho.indexOf(kStop);
        QVERIFY2(echoAt >= 0, qPrintable(toEcho.right(20).toHex(' ')));
        QVERIFY(Continuous(got + toEcho.left(echoAt)));
        QByteArray after = toEcho.mid(echoAt + 6);
        if (afterStopMs == 0) {
            QCOMPARE(after, QByteArray());
            QCOMPARE(line_->collectFor(200), QByteArray());
            QVERIFY(!stream_->streaming());
            return;
        }
        if (afterStopMs < 0) {
            // Twice the samples of half a second after the stop: still going.
            after += line_->receive(1000 - int(after.size()));
            QVERIFY(after.size() >= 1000);
            QVERIFY(Continuous(after));
            QVERIFY(stream_->streaming());
            return;
        }
        // The samples of afterStopMs after the stop follow its echo, then
        // nothing.
        QTRY_VERIFY_WITH_TIMEOUT(!stream_->streaming(), 10000);
        after += line_->collectFor(50);
        QVERIFY(Continuous(after));
        const int expected = afterStopMs * 1000 / ScopeStream::kDefaultSampleUs;
        QVERIFY2(after.size() >= expected - 10 && after.size() <= expected + 2,
                 qPrintable(QString::number(after.size())));
        QCOMPARE(line_->collectFor(200), QByteArray());
    }

    // A silent drive (a pulled cable) sends no sample either; woken, it
    // goes on streaming.
    void silentDriveSendsNothing()
    {
        startSim();
        QVERIFY(line_->send(kStart));
        QCOMPARE(line_->receive(6 + 21).size(), 27);
        sim_->drive().setSilent(true);
        // Once the drive has dropped a sample, all it sent before is on the
        // line: read it, then nothing comes.
        QTRY_VERIFY(stream_->dropped() > 0);
        line_->collectFor(20);
        QCOMPARE(line_->collectFor(200), QByteArray());
        QTRY_VERIFY(stream_->dropped() > 100);
        sim_->drive().setSilent(false);
        QCOMPARE(line_->receive(21).size(), 21);
    }

    // Switching the drive off ends even a stream that ignores the stop; it
    // comes back on without one.
    void powerOffEndsTheStream()
    {
        startSim(Case::NeverStops);
        QVERIFY(line_->send(kStart));
        QCOMPARE(line_->receive(6 + 21).size(), 27);
        sim_->drive().setPower(hxsim::Power::Off);
        // Once the stream has ended, all it sent is on the line: read it,
        // then nothing comes.
        QTRY_VERIFY(!stream_->streaming());
        line_->collectFor(20);
        QCOMPARE(line_->collectFor(200), QByteArray());
        sim_->drive().setPower(hxsim::Power::On);
        QCOMPARE(line_->collectFor(200), QByteArray());
    }

    // A drive that streams from the start needs no start code; noise comes
    // whatever the word says.
    void unaskedBytes_data()
    {
        QTest::addColumn<int>("kase");
        QTest::addColumn<int>("ms");
        QTest::newRow("streaming from the start") << int(Case::FromStart) << 0;
        QTest::newRow("noise every 20 ms") << int(Case::Noise) << 20;
    }
    void unaskedBytes()
    {
        QFETCH(int, kase);
        QFETCH(int, ms);
        startSim(Case(kase), ms);
        if (Case(kase) == Case::FromStart) {
            const QByteArray got = line_->receive(101);
            QCOMPARE(got.size(), 101);
            QVERIFY(Continuous(got));
            QVERIFY(line_->send(kStop));
            const QByteArray after = line_->until(kStop);
            QVERIFY2(after.endsWith(kStop), qPrintable(after.right(20).toHex(' ')));
            QVERIFY(Continuous(got + after.chopped(6)));
            QCOMPARE(line_->collectFor(200), QByteArray());
        } else {
            // Stray bytes, some 20 in 400 ms (a sample every ms would be 390).
            QElapsedTimer t;
            t.start();
            QCOMPARE(line_->receive(5).size(), 5);
            const QByteArray got = line_->collectFor(400);
            QVERIFY2(got.size() < 100, qPrintable(QString::number(got.size())));
            QVERIFY(line_->send(kStop));
            QVERIFY(line_->until(kStop).contains(kStop));
            QCOMPARE(line_->receive(1).size(), 1); // the noise goes on
        }
    }

    // On a line paced at 19200 baud the answer to a request sits whole in
    // the stream: the samples due meanwhile follow it, none lost.
    void samplesFollowAnAnswer()
    {
        startSim(Case::AtOnce, 0, 19200);
        sim_->drive().setWord(700, 0x1234);
        QVERIFY(line_->send(kStart));
        QByteArray got = line_->receive(6 + 40);
        QVERIFY2(got.startsWith(kStart), qPrintable(got.left(40).toHex(' ')));
        const QByteArray read = QByteArray::fromHex("0102bc");
        const QByteArray answer = read + QByteArray::fromHex("123446");
        for (int i = 0; i < 5; ++i) {
            QVERIFY(line_->send(read));
            got += line_->until(answer);
            got += line_->receive(40); // samples between the answers
        }
        QByteArray samples = got.mid(6);
        int answers = 0;
        for (qsizetype at = samples.indexOf(answer); at >= 0; at = samples.indexOf(answer)) {
            samples.remove(at, answer.size());
            ++answers;
        }
        QCOMPARE(answers, 5);
        QVERIFY(samples.size() > 200);
        QVERIFY(Continuous(samples));
        QCOMPARE(stream_->dropped(), qint64(0));
    }

    // A drive whose start echo comes late: the samples start at once, the
    // echo of the start request follows 200 ms of them in one piece, and the
    // stream runs on without a gap. The stop is echoed at once.
    void lateEchoComesAmongTheSamples()
    {
        startSim(Case::LateEcho, 200);
        QVERIFY(line_->send(kStart));
        QByteArray got = line_->until(kStart);
        const qsizetype at = got.indexOf(kStart);
        QVERIFY2(at > 100, qPrintable(QString::number(at)));
        got += line_->receive(50);
        QByteArray samples = got;
        samples.remove(at, kStart.size());
        QVERIFY(Continuous(samples));
        QVERIFY(!samples.contains(kStart));
        QCOMPARE(sim_->drive().requests().size(), 1);
        QVERIFY(sim_->drive().requests().at(0).answered);
        QVERIFY(line_->send(kStop));
        QVERIFY(line_->until(kStop).contains(kStop));
        QTRY_VERIFY(!stream_->streaming());
    }

    // A client that does not read: the line's buffer fills and samples are
    // dropped and counted; a request is still answered.
    void fullBufferDropsSamples()
    {
        startSim();
        line_.reset();
        line_ = std::make_unique<Client>(sim_->devicePath(), 64);
        QVERIFY(line_->ok);
        stream_->setSampleUs(50);
        QVERIFY(line_->send(kStart));
        QTRY_VERIFY2_WITH_TIMEOUT(stream_->dropped() > 1000, qPrintable(QString::number(stream_->sent())), 10000);
        QVERIFY(stream_->sent() > 0);
        // The client empties its input and asks for the release.
        line_->collectFor(20);
        const QByteArray read = QByteArray::fromHex("010200");
        QVERIFY(line_->send(read));
        const QByteArray answer = read + QByteArray::fromHex("0c808c");
        QVERIFY(line_->until(answer).contains(answer));
        QVERIFY(line_->send(kStop));
        // The stream has stopped by its echo, and nothing follows.
        const QByteArray toEcho = line_->until(kStop);
        QVERIFY2(toEcho.endsWith(kStop), qPrintable(toEcho.right(20).toHex(' ')));
        QVERIFY(!stream_->streaming());
        QCOMPARE(line_->collectFor(100), QByteArray());
    }

    // Through packets of 100 ms, as an adapter's latency timer gives them,
    // an answer waits for its packet: five reads, each sent once the answer
    // before it came, take at least four packets' time.
    void packetsHoldTheAnswers()
    {
        startSim();
        sim_->server().setPacketMs(100);
        const QByteArray read = QByteArray::fromHex("010200"); // word 512, the release
        const QByteArray answer = read + QByteArray::fromHex("0c808c");
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < 5; ++i) {
            QVERIFY(line_->send(read));
            QCOMPARE(line_->receive(6).toHex(' '), answer.toHex(' '));
        }
        QVERIFY2(t.elapsed() >= 400, qPrintable(QString::number(t.elapsed())));
    }

    // The samples come in the same packets: half a second of the stream in
    // packets of 50 ms comes in about ten bunches, not sample by sample, and
    // none is lost.
    void packetsBunchTheSamples()
    {
        startSim();
        sim_->server().setPacketMs(50);
        stream_->setSampleUs(1000);
        QVERIFY(line_->send(kStart));
        QCOMPARE(line_->receive(6).toHex(' '), kStart.toHex(' '));
        QElapsedTimer t;
        t.start();
        int arrivals = 0;
        const QByteArray got = line_->receive(500, &arrivals);
        const qint64 took = t.elapsed();
        QCOMPARE(got.size(), 500);
        QVERIFY(Continuous(got));
        // A bunch every 50 ms at most (and a few to spare).
        QVERIFY2(arrivals <= took / 50 + 4, qPrintable(QString("%1 in %2 ms").arg(arrivals).arg(took)));
        QCOMPARE(stream_->dropped(), qint64(0));
        QVERIFY(line_->send(kStop));
        QTRY_VERIFY(!stream_->streaming());
    }

    // hxsim streams its waveform on the start code, in packets when asked,
    // refuses a bad option and tells what it sent as it ends.
    void hxsimOptions()
    {
        for (const QStringList& args : {QStringList{"--scope", "wobble"}, QStringList{"--packet-ms", "1001"},
                                        QStringList{"--packet-ms", "-1"}}) {
            QProcess bad;
            bad.start(QStringLiteral(HXSIM_PATH), args);
            QVERIFY(bad.waitForFinished(5000));
            QCOMPARE(bad.exitCode(), 2);
        }

        QProcess sim;
        sim.start(QStringLiteral(HXSIM_PATH),
                  {"--scope", "square:10:3:9", "--sample-us", "500", "--packet-ms", "20", "--blank"});
        QVERIFY(sim.waitForStarted(5000) && sim.waitForReadyRead(5000));
        const QString path = QString::fromLocal8Bit(sim.readLine()).trimmed();
        {
            Client line(path);
            QVERIFY(line.ok);
            QVERIFY(line.send(kStart));
            QCOMPARE(line.receive(6).toHex(' '), kStart.toHex(' '));
            QElapsedTimer t;
            t.start();
            int arrivals = 0;
            const QByteArray samples = line.receive(400, &arrivals);
            const qint64 took = t.elapsed();
            QCOMPARE(samples.size(), 400);
            // A bunch every 20 ms at most (and a few to spare).
            QVERIFY2(arrivals <= took / 20 + 4, qPrintable(QString("%1 in %2 ms").arg(arrivals).arg(took)));
            QVERIFY(samples.count(char(3)) > 30);
            QVERIFY(samples.count(char(9)) > 30);
            QCOMPARE(samples.count(char(3)) + samples.count(char(9)), samples.size());
            QVERIFY(line.send(kStop));
            line.collectFor(100);
        }
        sim.terminate();
        QVERIFY(sim.waitForFinished(5000));
        QVERIFY(QString::fromLocal8Bit(sim.readAllStandardError()).contains("scope bytes sent"));
    }
};

QTEST_GUILESS_MAIN(TestSimScope)
#include "test_sim_scope.moc"
