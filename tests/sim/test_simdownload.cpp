// The simulated drive's power, download mode, commits, parameter area and
// firmware, driven through its pseudo-terminal and as the hxsim program.
#include "sim/control.h"
#include "sim/pty.h"
#include "support/frames.h"

#include <QFile>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <unistd.h>

using hxsim::Drive;
using hxsim::Power;
using hxtest::Line;
using hxtest::readAnswer;
using hxtest::readFrame;
using hxtest::writeFrame;

Q_DECLARE_METATYPE(hxsim::Power)

namespace {

// The firmware file's bytes as the test reads them: pairs of hex digits
// between white space.
QByteArray fileBytes(const QByteArray& text)
{
    QByteArray bytes;
    for (const QByteArray& pair : text.simplified().split(' '))
        bytes.append(QByteArray::fromHex(pair));
    return bytes;
}

} // namespace

class SimDownloadTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void whoAnswers_data();
    void whoAnswers();
    void partialFrameDroppedBySwitch();
    void switchOffClearsDownloadMemory_data();
    void switchOffClearsDownloadMemory();
    void dip_data();
    void dip();
    void commits_data();
    void commits();
    void parameterArea_data();
    void parameterArea();
    void controlLines_data();
    void controlLines();
    void programSwitchesAndDownloads();
    void programRejects_data();
    void programRejects();

private:
    // Sends request; the answer must be expected (empty: silence).
    void exchange(const QByteArray& request, const QByteArray& expected);

    std::unique_ptr<hxsim::Simulator> sim_;
    std::unique_ptr<Line> line_;
};

void SimDownloadTest::init()
{
    sim_ = std::make_unique<hxsim::Simulator>(1, 3200);
    QVERIFY(sim_->start());
    line_ = std::make_unique<Line>(sim_->devicePath());
    QVERIFY(line_->isOpen());
}

void SimDownloadTest::cleanup()
{
    line_.reset();
    sim_.reset();
}

void SimDownloadTest::exchange(const QByteArray& request, const QByteArray& expected)
{
    // An answer is waited for as long as it takes to come; silence is a
    // quiet 0.2 s.
    QVERIFY(line_->send(request));
    const QByteArray got = line_->receive(expected.isEmpty() ? 1 : int(expected.size()), expected.isEmpty() ? 200 : 30000);
    QCOMPARE(got.toHex(' '), expected.toHex(' '));
}

void SimDownloadTest::whoAnswers_data()
{
    QTest::addColumn<Power>("power");
    QTest::addColumn<bool>("firmware");
    QTest::addColumn<int>("drive");  // the request's drive number
    QTest::addColumn<int>("answer"); // word 512 as answered; -1: silence

    QTest::newRow("on, own number") << Power::On << true << 1 << 3200;
    QTest::newRow("on, everyone") << Power::On << true << 63 << 3200;
    QTest::newRow("on, drive 0") << Power::On << true << 0 << -1;
    QTest::newRow("on, other number") << Power::On << true << 2 << -1;
    QTest::newRow("off, own number") << Power::Off << true << 1 << -1;
    QTest::newRow("off, drive 0") << Power::Off << true << 0 << -1;
    QTest::newRow("download, drive 0") << Power::Download << true << 0 << 3200;
    QTest::newRow("download, own number") << Power::Download << true << 1 << -1;
    QTest::newRow("download, everyone") << Power::Download << true << 63 << -1;
    QTest::newRow("no firmware, on") << Power::On << false << 1 << -1;
    QTest::newRow("no firmware, download") << Power::Download << false << 0 << 0;
}

void SimDownloadTest::whoAnswers()
{
    QFETCH(Power, power);
    QFETCH(bool, firmware);
    QFETCH(int, drive);
    QFETCH(int, answer);

    Drive& d = sim_->drive();
    d.setFirmwareValid(firmware);
    d.setPower(power);
    const QByteArray request = readFrame(drive, 512);
    exchange(request, answer < 0 ? QByteArray() : readAnswer(request, answer));

    // The memories outlast the power.
    d.setWord(0x3C00, 1234, false);
    d.setPower(Power::Off);
    d.setFirmwareValid(true);
    d.setPower(Power::On);
    exchange(readFrame(1, 0x3C00, true), readAnswer(readFrame(1, 0x3C00, true), 1234));
}

void SimDownloadTest::partialFrameDroppedBySwitch()
{
    Drive& d = sim_->drive();
    d.setWord(600, 0x0102);
    // Two bytes of a read, then the drive goes off and on again: what came
    // before the switch is gone, and the next frame is read from its start.
    QVERIFY(line_->send(readFrame(1, 600).left(2)));
    QTest::qWait(50);
    d.setPower(Power::Off);
    QTest::qWait(50);
    d.setPower(Power::On);
    exchange(readFrame(1, 600), readAnswer(readFrame(1, 600), 0x0102));
    QCOMPARE(d.requests().size(), 1);

    // Bytes that reach a drive switched off are lost too.
    d.setPower(Power::Off);
    QVERIFY(line_->send(readFrame(1, 600)));
    QTest::qWait(50);
    d.setPower(Power::On);
    exchange(readFrame(1, 600), readAnswer(readFrame(1, 600), 0x0102));
    QCOMPARE(d.requests().size(), 2);

    // Two reads in one write; the drive is switched off and on while it
    // answers the first (held back 300 ms): the second, heard before the
    // switch, is lost with it.
    d.setWord(601, 0x0304);
    hxsim::Fault slow;
    slow.kind = hxsim::FaultKind::Delay;
    slow.delayMs = 300;
    slow.address = 600;
    slow.count = 1;
    d.setFault(slow);
    QVERIFY(line_->send(readFrame(1, 600) + readFrame(1, 601)));
    QTest::qWait(100);
    d.setPower(Power::Off);
    d.setPower(Power::On);
    QCOMPARE(line_->receive(6, 3000).toHex(' '), readAnswer(readFrame(1, 600), 0x0102).toHex(' '));
    QCOMPARE(line_->collectFor(300), QByteArray());
    QCOMPARE(d.requests().size(), 3);
}

void SimDownloadTest::switchOffClearsDownloadMemory_data()
{
    QTest::addColumn<int>("address");
    QTest::addColumn<bool>("cleared");

    QTest::newRow("0x8FFF") << 0x8FFF << false;
    QTest::newRow("0x9000, the firmware's first") << 0x9000 << true;
    QTest::newRow("0xB7FF, the firmware's last") << 0xB7FF << true;
    QTest::newRow("0xB800, the image's first") << 0xB800 << true;
    QTest::newRow("0xBFFF, the kept block's last") << 0xBFFF << true;
    QTest::newRow("0xC000") << 0xC000 << false;
}

void SimDownloadTest::switchOffClearsDownloadMemory()
{
    QFETCH(int, address);
    QFETCH(bool, cleared);

    // Written over the line in download mode, then a dip of the power: the
    // drive's RAM forgets what the downloads put into it.
    Drive& d = sim_->drive();
    d.setPower(Power::Download);
    exchange(writeFrame(0, address, 0x1234), writeFrame(0, address, 0x1234));
    d.setWord(0x3C00, 0x0567, false);
    d.setPower(Power::Off);
    d.setPower(Power::Download);
    const QByteArray read = readFrame(0, address);
    exchange(read, readAnswer(read, cleared ? 0 : 0x1234));
    // The non-volatile memory outlasts it.
    exchange(readFrame(0, 0x3C00, true), readAnswer(readFrame(0, 0x3C00, true), 0x0567));

    // Switched on in download mode from normal running (no switch-off in
    // between, as the simulator allows) nothing is lost.
    exchange(writeFrame(0, address, 0x0ABC), writeFrame(0, address, 0x0ABC));
    d.setPower(Power::On);
    d.setPower(Power::Download);
    exchange(read, readAnswer(read, 0x0ABC));
}

// A dip of the power between two requests: the working memory of the
// downloads is cleared, the drive answers in the mode it was in, and no
// request goes unanswered.
void SimDownloadTest::dip_data()
{
    QTest::addColumn<Power>("power");
    QTest::addColumn<int>("drive");   // the number it answers in that mode
    QTest::addColumn<int>("address");
    QTest::addColumn<bool>("cleared");

    QTest::newRow("download, 0x9000") << Power::Download << 0 << 0x9000 << true;
    QTest::newRow("download, 0xBFFF") << Power::Download << 0 << 0xBFFF << true;
    QTest::newRow("download, 0x8FFF") << Power::Download << 0 << 0x8FFF << false;
    QTest::newRow("download, 0xC000") << Power::Download << 0 << 0xC000 << false;
    QTest::newRow("on, 0xB800") << Power::On << 1 << 0xB800 << true;
    QTest::newRow("on, 0x8FFF") << Power::On << 1 << 0x8FFF << false;
}

void SimDownloadTest::dip()
{
    QFETCH(Power, power);
    QFETCH(int, drive);
    QFETCH(int, address);
    QFETCH(bool, cleared);

    Drive& d = sim_->drive();
    d.setPower(power);
    exchange(writeFrame(drive, address, 0x1234), writeFrame(drive, address, 0x1234));
    d.setWord(0x3C00, 0x0567, false);
    // The power epoch stays: a frame coming in across the dip is not
    // dropped as after a switch.
    const quint64 epoch = d.powerEpoch();
    d.dip();
    QCOMPARE(d.power(), power);
    QCOMPARE(d.powerEpoch(), epoch);
    const QByteArray read = readFrame(drive, address);
    exchange(read, readAnswer(read, cleared ? 0 : 0x1234));
    QCOMPARE(d.requests().size(), 2);
    // The non-volatile memory outlasts it.
    exchange(readFrame(drive, 0x3C00, true), readAnswer(readFrame(drive, 0x3C00, true), 0x0567));
    // The release word answers as after a switch into the mode.
    exchange(readFrame(drive, 512), readAnswer(readFrame(drive, 512), 3200));
}

void SimDownloadTest::commits_data()
{
    QTest::addColumn<Power>("power");
    QTest::addColumn<int>("value");       // written to word 789
    QTest::addColumn<QString>("effect");  // parameters, firmware or none

    QTest::newRow("parameters") << Power::Download << 20547 << "parameters";
    QTest::newRow("firmware") << Power::Download << 17987 << "firmware";
    QTest::newRow("another value") << Power::Download << 20548 << "none";
    QTest::newRow("parameters, switched on normally") << Power::On << 20547 << "none";
    QTest::newRow("firmware, switched on normally") << Power::On << 17987 << "none";
}

void SimDownloadTest::commits()
{
    QFETCH(Power, power);
    QFETCH(int, value);
    QFETCH(QString, effect);

    Drive& d = sim_->drive();
    d.setFirmwareValid(false);
    for (int k = 0; k < 2048; ++k) {
        d.setWord(0x3800 + k, -7, false);
        d.setWord(0xB800 + k, k * 3 - 1000);
    }
    for (int j = 0; j < 10240; ++j)
        d.setWord(0x9000 + j, j == 16 ? 5200 : j ^ 0x5A5A);
    d.setPower(power);

    const int drive = power == Power::Download ? 0 : 1;
    if (power == Power::On)
        d.setFirmwareValid(true);
    exchange(writeFrame(drive, 789, value), writeFrame(drive, 789, value));
    QCOMPARE(int(d.word(789)), int(qint16(value)));

    const bool acted = effect != "none";
    QCOMPARE(d.commits().size(), acted ? 1 : 0);
    if (acted)
        QCOMPARE(d.commits().at(0).code, value);
    // The echo went out, then the drive restarted normally.
    QCOMPARE(d.power(), acted ? Power::On : power);

    for (int k : {0, 1023, 1024, 2047})
        QCOMPARE(int(d.word(0x3800 + k, false)), effect == "parameters" ? k * 3 - 1000 : -7);
    if (effect == "firmware") {
        QVERIFY(d.firmwareValid());
        const QVector<int16_t> fw = d.firmware();
        QCOMPARE(fw.size(), 10240);
        QCOMPARE(int(fw.at(0)), 0x5A5A);
        QCOMPARE(int(fw.at(10239)), 10239 ^ 0x5A5A);
        // The new firmware's release answers after the restart.
        QCOMPARE(d.release(), 5200);
        exchange(readFrame(1, 512), readAnswer(readFrame(1, 512), 5200));
    } else if (effect == "parameters") {
        // Parameters leave the firmware as it was: still none.
        QVERIFY(!d.firmwareValid());
        exchange(readFrame(1, 512), QByteArray());
    }
}

void SimDownloadTest::parameterArea_data()
{
    QTest::addColumn<int>("release");
    QTest::addColumn<int>("parameters");

    for (int r : {3200, 3201, 3202, 3203, 3204, 3205})
        QTest::newRow(qPrintable(QString::number(r))) << r << 64;
    QTest::newRow("5200") << 5200 << 44;
    QTest::newRow("1700, code 10") << 1700 << 24;
    QTest::newRow("1110, code 11") << 1110 << 26;
    QTest::newRow("1140, code 14") << 1140 << 28;
    QTest::newRow("2000, code 20") << 2000 << 32;
    QTest::newRow("3000, code 30") << 3000 << 46;
    QTest::newRow("4000, code 40") << 4000 << 46;
    QTest::newRow("5000, code 50") << 5000 << 43;
}

void SimDownloadTest::parameterArea()
{
    QFETCH(int, release);
    QFETCH(int, parameters);

    Drive d(1, release);
    d.loadParameterArea();
    auto nv = [&d](int k) { return int(d.word(0x3800 + k, false)); };
    int statusWords = 0;
    for (int i = 0; i < 256; ++i) {
        if (i < parameters) {
            QVERIFY2(nv(i) != -1, qPrintable(QString::number(i)));
            QCOMPARE(nv(256 + i), int(qint16(nv(i) + 1)));
            QCOMPARE(nv(512 + i), int(qint16(nv(i) + 2)));
            statusWords += (nv(i) & 0x8000) != 0;
        } else {
            QCOMPARE(nv(i), -1);
            QCOMPARE(nv(256 + i), -1);
            QCOMPARE(nv(512 + i), -1);
        }
        QCOMPARE(nv(768 + i), -1);
    }
    QCOMPARE(statusWords, parameters > 0 ? 1 : 0);
    // The status word is the templates' first index line.
    if (parameters > 0)
        QVERIFY(nv(0) & 0x8000);
    // The kept block 0x3C00-0x3FFF is not a copy of the image.
    int same = 0;
    for (int k = 0; k < 1024; ++k)
        same += nv(1024 + k) == nv(k);
    QVERIFY(same < 16);
}

void SimDownloadTest::controlLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("power"); // -1: none named
    QTest::addColumn<bool>("dip");

    QTest::newRow("off") << "off" << int(Power::Off) << false;
    QTest::newRow("on") << "on" << int(Power::On) << false;
    QTest::newRow("on download") << "on download" << int(Power::Download) << false;
    QTest::newRow("blanks and CR") << "  on   download \r" << int(Power::Download) << false;
    QTest::newRow("download alone") << "download" << -1 << false;
    QTest::newRow("on on") << "on on" << -1 << false;
    QTest::newRow("upper case") << "OFF" << -1 << false;
    QTest::newRow("empty") << "" << -1 << false;
    QTest::newRow("dip") << "dip" << -1 << true;
    QTest::newRow("dip, blanks and CR") << " dip \r" << -1 << true;
    QTest::newRow("dip twice") << "dip dip" << -1 << false;
    QTest::newRow("dip, upper case") << "DIP" << -1 << false;
}

void SimDownloadTest::controlLines()
{
    QFETCH(QString, line);
    QFETCH(int, power);
    QFETCH(bool, dip);
    Power p = Power::Off;
    QCOMPARE(hxsim::ParsePowerLine(line.toStdString(), &p), power >= 0);
    if (power >= 0)
        QCOMPARE(int(p), power);
    QCOMPARE(hxsim::IsDipLine(line.toStdString()), dip);
}

void SimDownloadTest::programSwitchesAndDownloads()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    // A firmware file from a 5200 drive.
    const QString fwPath = dir.filePath("fw5200.hex");
    QCOMPARE(QProcess::execute(HXSIM_PATH, {"--release", "5200", "--save-firmware", fwPath}), 0);
    QFile fw(fwPath);
    QVERIFY(fw.open(QIODevice::ReadOnly));
    const QByteArray text = fw.readAll();
    QVERIFY(text.endsWith("\r\n"));
    const QByteArray bytes = fileBytes(text);
    QCOMPARE(bytes.size(), 28672);
    QCOMPARE(text.left(5), QByteArray("FF FF"));

    // A 3200 drive started in download mode, switched through its pipe.
    const QString pipe = dir.filePath("power");
    QProcess p;
    p.start(HXSIM_PATH, {"--release", "3200", "--mode", "download", "--control", pipe});
    QVERIFY(p.waitForStarted());
    while (!p.canReadLine() && p.waitForReadyRead(60000)) {
    }
    const QString device = QString::fromLocal8Bit(p.readLine()).trimmed();
    Line line(device);
    QVERIFY(line.isOpen());
    // An answer is waited for as long as it takes to come; silence is a
    // quiet 0.3 s.
    auto ask = [&line](const QByteArray& request, const QByteArray& expected) {
        line.send(request);
        return line.receive(expected.isEmpty() ? 1 : int(expected.size()), expected.isEmpty() ? 300 : 30000) == expected;
    };
    auto control = [&pipe](const char* what) {
        QFile f(pipe);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write(QByteArray(what) + "\n");
        f.close();
        return true;
    };
    // A switch is done once hxsim reports it on its standard error.
    QByteArray errors;
    auto power = [&](const char* what) {
        const qsizetype from = errors.size();
        const QByteArray report = QByteArray("hxsim: drive switched ") + what + "\n";
        return control(what) && QTest::qWaitFor([&] {
            errors += p.readAllStandardError();
            return errors.indexOf(report, from) >= 0;
        }, 60000);
    };

    QVERIFY(ask(readFrame(0, 512), readAnswer(readFrame(0, 512), 3200)));
    QVERIFY(power("off"));
    QVERIFY(ask(readFrame(0, 512), QByteArray()));
    QVERIFY(power("on"));
    QVERIFY(ask(readFrame(1, 512), readAnswer(readFrame(1, 512), 3200)));
    // A default parameter area: index 0 is a parameter, index 255 is not.
    QVERIFY(!ask(readFrame(1, 0x3800, true), readAnswer(readFrame(1, 0x3800, true), -1)));
    QVERIFY(power("on download"));

    // A dip through the pipe: the word written is gone, the drive answers in
    // download mode at once.
    QVERIFY(ask(writeFrame(0, 0x9000, 0x1234), writeFrame(0, 0x9000, 0x1234)));
    QVERIFY(control("dip"));
    QVERIFY(QTest::qWaitFor([&] {
        errors += p.readAllStandardError();
        return errors.contains("hxsim: the drive's power dipped\n");
    }, 60000));
    QVERIFY(ask(readFrame(0, 0x9000), readAnswer(readFrame(0, 0x9000), 0)));

    // The firmware goes in word by word, then the commit.
    for (int j = 0; j < 10240; ++j) {
        const int value = (uint8_t(bytes.at(8192 + 2 * j)) << 8) | uint8_t(bytes.at(8193 + 2 * j));
        const QByteArray f = writeFrame(0, 0x9000 + j, value);
        QVERIFY2(ask(f, f), qPrintable(QString::number(j)));
    }
    QVERIFY(ask(writeFrame(0, 789, 17987), writeFrame(0, 789, 17987)));
    // Restarted normally as a 5200 drive.
    QVERIFY(ask(readFrame(1, 512), readAnswer(readFrame(1, 512), 5200)));
    QVERIFY(ask(readFrame(0, 512), QByteArray()));

    // Its own counters: every frame it heard while on (the read sent while it
    // was off never became one), their bytes and its answers' bytes.
    QVERIFY(control("counters"));
    QTRY_VERIFY_WITH_TIMEOUT(p.canReadLine(), 60000);
    QCOMPARE(QString::fromLatin1(p.readLine()).trimmed(), QString("counters requests=10248 in=61470 out=61482"));

    p.terminate();
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    QVERIFY(!QFile::exists(pipe)); // made by hxsim, removed by it
    errors += p.readAllStandardError();
    QVERIFY(errors.contains("hxsim: drive switched on download\n"));
}

void SimDownloadTest::programRejects_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("unknown mode") << QStringList{"--mode", "sleep"};
    QTest::newRow("mode with a blank") << QStringList{"--mode", "on download"};
    QTest::newRow("no firmware to save") << QStringList{"--no-firmware", "--save-firmware", "/tmp/hxsim-none.hex"};
    QTest::newRow("control is a plain file") << QStringList{"--control", QString(__FILE__)};
}

void SimDownloadTest::programRejects()
{
    QFETCH(QStringList, args);
    QProcess p;
    p.start(HXSIM_PATH, args);
    QVERIFY(p.waitForFinished(10000));
    QVERIFY(p.exitCode() != 0);
    QVERIFY(p.readAllStandardOutput().isEmpty());
    QVERIFY(!QFile::exists("/tmp/hxsim-none.hex"));
}

QTEST_GUILESS_MAIN(SimDownloadTest)
#include "test_simdownload.moc"
