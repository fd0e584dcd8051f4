// The drive simulator, driven the way the loader drives it: through the slave
// side of its pseudo-terminal with plain POSIX reads and writes.
#include "sim/drift.h"
#include "sim/frames.h"
#include "sim/paramset.h"
#include "sim/pty.h"
#include "support/frames.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <unistd.h>

using hxsim::Drive;
using hxsim::Fault;
using hxsim::FaultKind;

// The _data tables hold these types in columns, and QtTest passes them through its metatype
// system, which has to know them. The macro has to stand at global scope, before the first
// addColumn that uses the type.
Q_DECLARE_METATYPE(hxsim::FaultKind)
Q_DECLARE_METATYPE(hxsim::Fault)

using hxtest::byte;
using hxtest::hex;
using hxtest::Line;
using hxtest::readAnswer;
using hxtest::readFrame;
using hxtest::writeFrame;

// The tests come in three kinds: some talk to a Simulator running in this process through its
// pseudo-terminal, some call Drive::handle or FrameAssembler with no line at all, and the program
// tests start hxsim itself with QProcess. QtTest runs init and cleanup around each test function
// and each data row, so no state of sim_ is carried over.
class SimTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void examples_data();
    void examples();
    void memoriesAreSeparate();
    void otherDrivesStayInStep_data();
    void otherDrivesStayInStep();
    void sixBitDriveNumbers_data();
    void sixBitDriveNumbers();
    void frameAssembler_data();
    void frameAssembler();
    void interByteTimeout_data();
    void interByteTimeout();
    void strayBytesCostOneRequest_data();
    void strayBytesCostOneRequest();
    void doesNotEcho();
    void faults_data();
    void faults();
    void faultFilters_data();
    void faultFilters();
    void severalFaults_data();
    void severalFaults();
    void setFaultReplacesAll();
    void silentDrive();
    void splitPieces_data();
    void splitPieces();
    void wrongEchoOfAChosenByte();
    void requestLog();
    void requestLogLimit_data();
    void requestLogLimit();
    void executedCommands_data();
    void executedCommands();
    void pacing_data();
    void pacing();
    void clientMayReopen();
    void serialPortClient();
    void closePtyHangsUp();
    void pulledLineKeepsItsNumber();
    void programServes_data();
    void programServes();
    void programSilencedBySignal();
    void parameterSet_data();
    void parameterSet();
    void programParameterSet_data();
    void programParameterSet();
    void liveValuesDrift();
    void programRejectsBadArguments_data();
    void programRejectsBadArguments();
    void programUsageNamesKnownOptions();
    void programControlPathFails_data();
    void programControlPathFails();

private:
    // Sends request and checks that exactly expected comes back.
    void exchange(const QByteArray& request, const QByteArray& expected);
    // Reads in order, each as drive@address:outcome (word a holds a * 3), the
    // outcome one of ok (right answer), bad (wrong checksum), none (no
    // answer); "clear" clears the faults.
    void runSteps(const QString& steps);

    // Declared before line_, so that members are destroyed client first, as cleanup also does.
    std::unique_ptr<hxsim::Simulator> sim_;
    std::unique_ptr<Line> line_;
};

void SimTest::init()
{
    // Tests rely on these values: drive 1 and release 3200, which is also the content of word 512.
    sim_ = std::make_unique<hxsim::Simulator>(1, 3200);
    // The pseudo-terminal has to exist before the client can open it, hence start comes first.
    QVERIFY(sim_->start());
    QVERIFY(sim_->devicePath().startsWith("/dev/pts/"));
    line_ = std::make_unique<Line>(sim_->devicePath());
    QVERIFY(line_->isOpen());
}

void SimTest::cleanup()
{
    line_.reset();
    sim_.reset();
}

// Reads just as many bytes as it expects, so surplus bytes stay in the line and would upset the
// next exchange or show up in collectFor, which callers use to prove that nothing more came. A
// failed check here returns from this helper alone.
void SimTest::exchange(const QByteArray& request, const QByteArray& expected)
{
    QVERIFY(line_->send(request));
    QCOMPARE(line_->receive(static_cast<int>(expected.size())).toHex(' '), expected.toHex(' '));
}

void SimTest::examples_data()
{
    QTest::addColumn<int>("driveNumber");
    QTest::addColumn<int>("address");
    QTest::addColumn<bool>("ram");
    QTest::addColumn<int>("before"); // word at address before the request
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("after"); // word at address after the request

    // A read is three bytes: drive and two of address. The answer repeats them, then adds the
    // value, high byte first, and the sum of the two value bytes: 0x0C80 is 3200, and 0C + 80
    // gives 8C.
    QTest::newRow("read release") << 1 << 512 << true << 3200 << hex("01 02 00") << hex("01 02 00 0C 80 8C") << 3200;
    // A write is answered by the same six bytes. 0x81 is 0x80, for a write, plus drive 1, and the
    // checksum covers five bytes: 81 + 02 + 6B + 05 + DC = 1CF, of which CF is kept.
    QTest::newRow("write 1500 to 619") << 1 << 619 << true << 0 << hex("81 02 6B 05 DC CF")
                                       << hex("81 02 6B 05 DC CF") << 1500;
    // 0x40 in the first byte selects non-volatile memory, so 0x45 is a read of drive 5 there.
    // 0x3800 is 14336.
    QTest::newRow("read non-volatile 14336 of drive 5")
        << 5 << 14336 << false << 0x1234 << hex("45 38 00") << hex("45 38 00 12 34 46") << 0x1234;
    // Number 63 addresses every drive: BF is 80 + 3F. Drives 1 and 9 both take the write and
    // answer with the frame unchanged, not with their own number.
    QTest::newRow("everyone writes 0 to 951") << 1 << 951 << true << 77 << hex("BF 03 B7 00 00 79")
                                              << hex("BF 03 B7 00 00 79") << 0;
    QTest::newRow("everyone writes, drive 9") << 9 << 951 << true << 77 << hex("BF 03 B7 00 00 79")
                                              << hex("BF 03 B7 00 00 79") << 0;
    QTest::newRow("everyone reads") << 9 << 512 << true << 3200 << hex("3F 02 00") << hex("3F 02 00 0C 80 8C")
                                    << 3200;
    // Negative values travel as 16-bit two's complement: -2 is FFFE. For the read below, FF + FE =
    // 1FD gives the checksum FD.
    QTest::newRow("write -2") << 1 << 100 << true << 0 << hex("81 00 64 FF FE E2") << hex("81 00 64 FF FE E2") << -2;
    QTest::newRow("read -2") << 1 << 100 << true << -2 << hex("01 00 64") << hex("01 00 64 FF FE FD") << -2;
    QTest::newRow("write non-volatile") << 1 << 700 << false << 0 << hex("C1 02 BC 80 00 FF")
                                        << hex("C1 02 BC 80 00 FF") << -32768;
    // Drive number 0 belongs to download mode (test_simdownload).
    QTest::newRow("read drive 62") << 62 << 65535 << true << 0x0102 << hex("3E FF FF") << hex("3E FF FF 01 02 03")
                                  << 0x0102;
}

void SimTest::examples()
{
    QFETCH(int, driveNumber);
    QFETCH(int, address);
    QFETCH(bool, ram);
    QFETCH(int, before);
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, answer);
    QFETCH(int, after);

    Drive& d = sim_->drive();
    d.setDriveNumber(driveNumber);
    // The word is set in the memory being tested, and the final check reads that same memory, so a
    // request handled in the other one fails.
    d.setWord(address, before, ram);

    exchange(request, answer);
    QCOMPARE(line_->collectFor(100), QByteArray());
    QCOMPARE(int(d.word(address, ram)), after);
}

void SimTest::memoriesAreSeparate()
{
    // The release sits at word 512 in both memories, and setRelease below has to change both.
    Drive& d = sim_->drive();
    QCOMPARE(int(d.word(512, true)), 3200);
    QCOMPARE(int(d.word(512, false)), 3200);

    // The same address gets two different values, one per memory; if they shared storage, the
    // first read would return -2222.
    exchange(writeFrame(1, 4000, 1111), writeFrame(1, 4000, 1111));
    exchange(writeFrame(1, 4000, -2222, true), writeFrame(1, 4000, -2222, true));
    exchange(readFrame(1, 4000), readAnswer(readFrame(1, 4000), 1111));
    exchange(readFrame(1, 4000, true), readAnswer(readFrame(1, 4000, true), -2222));
    QCOMPARE(int(d.word(4000, true)), 1111);
    QCOMPARE(int(d.word(4000, false)), -2222);

    d.setRelease(3205);
    QCOMPARE(d.release(), 3205);
    exchange(readFrame(1, 512), readAnswer(readFrame(1, 512), 3205));
    exchange(readFrame(1, 512, true), readAnswer(readFrame(1, 512, true), 3205));
}

void SimTest::otherDrivesStayInStep_data()
{
    QTest::addColumn<QByteArray>("ignored"); // frames that get no answer
    QTest::addColumn<bool>("byteByByte");

    // Frames the drive ignores still have to be taken off the line whole, three bytes for a read
    // and six for a write. Losing count would shift the good read that follows.
    const QByteArray otherRead = readFrame(2, 600);
    const QByteArray otherWrite = writeFrame(2, 600, 999);
    QByteArray badChecksum = writeFrame(1, 600, 999);
    // Byte 5 is the last of the six, the checksum.
    badChecksum[5] = byte(badChecksum[5] + 1);

    QTest::newRow("read for drive 2") << otherRead << false;
    QTest::newRow("write for drive 2") << otherWrite << false;
    QTest::newRow("write with a wrong checksum") << badChecksum << false;
    QTest::newRow("several, all at once") << otherWrite + otherRead + badChecksum + otherRead << false;
    QTest::newRow("several, byte by byte") << otherRead + otherWrite + badChecksum << true;
    QTest::newRow("non-volatile write for drive 62") << writeFrame(62, 600, 999, true) << false;
}

void SimTest::otherDrivesStayInStep()
{
    QFETCH(QByteArray, ignored);
    QFETCH(bool, byteByByte);

    Drive& d = sim_->drive();
    // Both memories start from the same value, so that an ignored write that was stored after all
    // shows up in either.
    d.setWord(600, 0x1234);
    d.setWord(600, 0x1234, false);
    const QByteArray good = readFrame(1, 600);
    const QByteArray all = ignored + good;
    if (byteByByte) {
        // A slow line, whose inter-byte time-out (66 ms at 600 baud) leaves
        // a wide margin over the pauses between the bytes.
        sim_->server().setBaud(600);
        for (char c : all) {
            QVERIFY(line_->send(QByteArray(1, c)));
            QTest::qWait(2);
        }
    } else {
        QVERIFY(line_->send(all));
    }
    // Only the final read is answered, so exactly one answer may come back however many frames
    // went before it.
    const QByteArray expected = readAnswer(good, 0x1234);
    QCOMPARE(line_->receive(static_cast<int>(expected.size())).toHex(' '), expected.toHex(' '));
    QCOMPARE(line_->collectFor(100), QByteArray());
    QCOMPARE(int(d.word(600, true)), 0x1234);
    QCOMPARE(int(d.word(600, false)), 0x1234);
}

void SimTest::sixBitDriveNumbers_data()
{
    QTest::addColumn<int>("driveNumber");
    QTest::addColumn<bool>("setLater"); // set after creation rather than at it
    // The number with the same low five bits, for example 33 - 32 = 1 or 62 - 32 = 30. Number 31
    // has no bit above those five, so there is nothing to mistake it for.
    QTest::addColumn<int>("other");     // a drive number that must get no answer, -1: none

    QTest::newRow("31") << 31 << false << -1;
    QTest::newRow("32") << 32 << false << 0;
    QTest::newRow("33") << 33 << false << 1;
    QTest::newRow("33, set later") << 33 << true << 1;
    QTest::newRow("47") << 47 << true << 15;
    QTest::newRow("62") << 62 << false << 30;
    QTest::newRow("62, set later") << 62 << true << 30;
}

// Drive numbers take six bits of the first byte: drives 32 to 62 answer to
// their own number and not to the drive with the same low five bits.
void SimTest::sixBitDriveNumbers()
{
    QFETCH(int, driveNumber);
    QFETCH(bool, setLater);
    QFETCH(int, other);

    // Both ways of giving a drive its number are covered: setDriveNumber on a running one and the
    // constructor.
    if (setLater) {
        sim_->drive().setDriveNumber(driveNumber);
    } else {
        // The client is closed before its simulator is replaced; the assignment then destroys the
        // old one once the new one exists.
        line_.reset();
        sim_ = std::make_unique<hxsim::Simulator>(driveNumber, 3200);
        QVERIFY(sim_->start());
        line_ = std::make_unique<Line>(sim_->devicePath());
        QVERIFY(line_->isOpen());
    }
    QCOMPARE(sim_->drive().driveNumber(), driveNumber);
    if (other >= 0) {
        // A frame for the other drive, then one for this drive: only the
        // second is answered.
        QVERIFY(line_->send(readFrame(other, 512)));
        QCOMPARE(line_->collectFor(100), QByteArray());
    }
    exchange(readFrame(driveNumber, 512), readAnswer(readFrame(driveNumber, 512), 3200));
    exchange(writeFrame(driveNumber, 619, 1500), writeFrame(driveNumber, 619, 1500));
    QCOMPARE(int(sim_->drive().word(619)), 1500);
    QCOMPARE(line_->collectFor(100), QByteArray());
}

void SimTest::frameAssembler_data()
{
    // Steps in order, each "<ms> <bytes in hex>" (bytes read at that time)
    // or "<ms> quiet" (the line stayed quiet until then). The inter-byte
    // time-out is 2 ms here.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("frames"); // complete frames, in order
    QTest::addColumn<int>("dropped");
    QTest::addColumn<int>("left"); // bytes of an unfinished frame at the end

    QTest::newRow("one read") << QStringList{"0 010200"} << QStringList{"010200"} << 0 << 0;
    QTest::newRow("read and write together")
        << QStringList{"0 010200 81026b05dccf"} << QStringList{"010200", "81026b05dccf"} << 0 << 0;
    // Each arrival starts the time-out afresh: the gaps are 1.5 ms each, so the frame survives
    // though it takes 3 ms in all.
    QTest::newRow("write over three reads, within the time-out")
        << QStringList{"0 8102", "1.5 6b05", "1.9 quiet", "3 dccf"} << QStringList{"81026b05dccf"} << 0 << 0;
    QTest::newRow("quiet less than the time-out keeps the bytes")
        << QStringList{"0 0102", "1.9 quiet"} << QStringList{} << 0 << 2;
    // Quiet lasting exactly the time-out of 2 ms is enough to drop the byte.
    QTest::newRow("stray byte, quiet, then a read")
        << QStringList{"0 55", "2 quiet", "10 010200"} << QStringList{"010200"} << 1 << 0;
    QTest::newRow("write cut short, quiet, then a read")
        << QStringList{"0 81026b", "2.5 quiet", "300 010200"} << QStringList{"010200"} << 3 << 0;
    // Only 55 is dropped: the complete frame before it was already taken out.
    QTest::newRow("a frame, then a stray byte, quiet")
        << QStringList{"0 01020055", "5 quiet"} << QStringList{"010200"} << 1 << 0;
    // The top bit of 55 is clear, so it's taken for the start of a three-byte read. That swallows
    // 01 and 02 and leaves 00 as the beginning of another frame.
    QTest::newRow("without quiet the stray byte starts a frame")
        << QStringList{"0 55", "1 010200"} << QStringList{"550102"} << 0 << 1;
    QTest::newRow("quiet with nothing waiting") << QStringList{"0 quiet", "50 quiet"} << QStringList{} << 0 << 0;
}

void SimTest::frameAssembler()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, frames);
    QFETCH(int, dropped);
    QFETCH(int, left);

    using Clock = hxsim::FrameAssembler::Clock;
    // Times are made up and passed in, so the test neither sleeps nor depends on how busy the
    // machine is.
    const Clock::time_point t0{};
    hxsim::FrameAssembler a(std::chrono::milliseconds(2));
    QStringList got;
    int droppedBytes = 0;
    for (const QString& step : steps) {
        const QStringList parts = step.split(' ');
        // Steps may have fractions of a millisecond: "1.5" becomes 1500 microseconds.
        const Clock::time_point at
            = t0 + std::chrono::microseconds(static_cast<long long>(parts.at(0).toDouble() * 1000));
        if (parts.at(1) == "quiet") {
            droppedBytes += a.expire(at);
            continue;
        }
        // All hex groups after the time are joined and fed as one read, the way a device may hand
        // over several frames at once.
        a.feed(QByteArray::fromHex(parts.mid(1).join("").toLatin1()), at);
        // An empty array means no complete frame is left. One feed can finish more than one frame,
        // so the loop runs until then.
        for (QByteArray f = a.takeFrame(); !f.isEmpty(); f = a.takeFrame())
            got << QString::fromLatin1(f.toHex());
    }
    QCOMPARE(got, frames);
    QCOMPARE(droppedBytes, dropped);
    QCOMPARE(a.pendingBytes(), left);
    // A deadline exists exactly while bytes are waiting; with an empty buffer there is nothing to
    // time out.
    QCOMPARE(a.deadline().has_value(), left > 0);
}

void SimTest::interByteTimeout_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("micros"); // four characters of 10 bits

    // 4 characters * 10 bits / 19200 baud is 2083.3 microseconds, cut to 2083. Baud 0, which means
    // no pacing, has to give the same figure rather than be divided by.
    QTest::newRow("unpaced: the drive's 19200 baud") << 0 << 2083;
    QTest::newRow("19200") << 19200 << 2083;
    QTest::newRow("9600") << 9600 << 4166;
    QTest::newRow("1200") << 1200 << 33333;
}

void SimTest::interByteTimeout()
{
    QFETCH(int, baud);
    QFETCH(int, micros);
    QCOMPARE(std::chrono::duration_cast<std::chrono::microseconds>(hxsim::InterByteTimeout(baud)).count(),
             static_cast<long long>(micros));
}

void SimTest::strayBytesCostOneRequest_data()
{
    // Each burst is sent once the one before it was dropped.
    QTest::addColumn<QList<QByteArray>>("bursts");

    QTest::newRow("one byte") << QList<QByteArray>{hex("55")};
    QTest::newRow("start of a write") << QList<QByteArray>{hex("81 02")};
    QTest::newRow("read without its last byte") << QList<QByteArray>{hex("01 02")};
    QTest::newRow("write without its checksum") << QList<QByteArray>{hex("81 02 6B 05 DC")};
    QTest::newRow("two bursts") << QList<QByteArray>{hex("81 02 6B 05 DC"), hex("55")};
}

// Bytes that never make a whole frame are dropped once the line is quiet,
// and the next request is answered as usual. The count adds up every burst.
void SimTest::strayBytesCostOneRequest()
{
    QFETCH(QList<QByteArray>, bursts);

    qint64 total = 0;
    for (const QByteArray& stray : bursts) {
        QVERIFY(line_->send(stray));
        total += stray.size();
        // droppedBytes adds up since the start, so it's compared with the running total. Waiting
        // here keeps the bursts apart: sent too soon, the next one would be joined to the bytes
        // still waiting.
        QTRY_COMPARE_WITH_TIMEOUT(sim_->server().droppedBytes(), total, 10000);
    }
    exchange(readFrame(1, 512), readAnswer(readFrame(1, 512), 3200));
    exchange(writeFrame(1, 619, 1500), writeFrame(1, 619, 1500));
    QCOMPARE(line_->collectFor(100), QByteArray());
    QCOMPARE(int(sim_->drive().word(619)), 1500);
    // The good exchanges must not have cost any bytes.
    QCOMPARE(sim_->server().droppedBytes(), total);
}

void SimTest::doesNotEcho()
{
    // Drive 2 is not served here: whatever comes back would be the line
    // echoing the request.
    QVERIFY(line_->send(readFrame(2, 512)));
    QCOMPARE(line_->collectFor(300), QByteArray());

    // Nor does the line hand the drive's own answer back to it as a request.
    exchange(readFrame(1, 512), readAnswer(readFrame(1, 512), 3200));
    QCOMPARE(line_->collectFor(300), QByteArray());
    const QList<hxsim::Request> log = sim_->drive().requests();
    // The frame for drive 2 is logged although it got no answer. A third entry would mean the
    // drive had been given its own answer to read.
    QCOMPARE(log.size(), 2);
    QCOMPARE(log.at(0).frame.toHex(' '), readFrame(2, 512).toHex(' '));
    QCOMPARE(log.at(1).frame.toHex(' '), readFrame(1, 512).toHex(' '));
}

void SimTest::faults_data()
{
    QTest::addColumn<FaultKind>("kind");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<bool>("stores");
    QTest::addColumn<int>("minMs");

    // Word 600 holds 0x1234; the write puts 3000 there.
    const QByteArray read = hex("01 02 58");
    // 12 + 34 = 46 is the read's checksum; for the write below, 81 + 02 + 58 + 0B + B8 = 19E
    // leaves 9E, and 0BB8 is 3000.
    const QByteArray readOk = hex("01 02 58 12 34 46");
    const QByteArray write = hex("81 02 58 0B B8 9E");
    const QByteArray garbage = hex("55 55 55");

    QTest::newRow("silent read") << FaultKind::Silent << read << QByteArray() << false << 0;
    QTest::newRow("silent write") << FaultKind::Silent << write << QByteArray() << false << 0;
    QTest::newRow("delayed read") << FaultKind::Delay << read << readOk << false << 40;
    QTest::newRow("delayed write") << FaultKind::Delay << write << write << true << 40;
    QTest::newRow("read, wrong checksum") << FaultKind::WrongChecksum << read << hex("01 02 58 12 34 47") << false << 0;
    // In the rows with a spoiled answer the write is stored all the same: the drive holds 3000
    // while the client sees a failure.
    QTest::newRow("write, wrong checksum") << FaultKind::WrongChecksum << write << hex("81 02 58 0B B8 9F") << true << 0;
    // The wrong echo adds 1 to a single byte and leaves the checksum alone: the first byte of a
    // read answer, the second of a write answer.
    QTest::newRow("read, wrong echo") << FaultKind::WrongEcho << read << hex("02 02 58 12 34 46") << false << 0;
    QTest::newRow("write, wrong echo") << FaultKind::WrongEcho << write << hex("81 03 58 0B B8 9E") << true << 0;
    QTest::newRow("read, extra byte") << FaultKind::ExtraByte << read << readOk + hex("00") << false << 0;
    QTest::newRow("write, extra byte") << FaultKind::ExtraByte << write << write + hex("00") << true << 0;
    // Six bytes in pieces of 2 make three pieces with two pauses of 40 ms, hence at least 80.
    QTest::newRow("read in pieces") << FaultKind::Split << read << readOk << false << 80;
    QTest::newRow("write in pieces") << FaultKind::Split << write << write << true << 80;
    QTest::newRow("read after garbage") << FaultKind::Garbage << read << garbage + readOk << false << 0;
    QTest::newRow("write after garbage") << FaultKind::Garbage << write << garbage + write << true << 0;
}

void SimTest::faults()
{
    QFETCH(FaultKind, kind);
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, expected);
    QFETCH(bool, stores);
    QFETCH(int, minMs);

    Drive& d = sim_->drive();
    d.setWord(600, 0x1234);
    Fault f;
    f.kind = kind;
    f.delayMs = 40;
    f.pieceBytes = 2;
    f.garbageBytes = 3;
    f.count = 1;
    d.setFault(f);

    QElapsedTimer t;
    // The clock starts before the request is sent, so the time measured can't be shorter than the
    // drive's delay.
    t.start();
    QVERIFY(line_->send(request));
    if (expected.isEmpty()) {
        QCOMPARE(line_->collectFor(300), QByteArray());
    } else {
        QCOMPARE(line_->receive(static_cast<int>(expected.size())).toHex(' '), expected.toHex(' '));
        QVERIFY2(t.elapsed() >= minMs, qPrintable(QString::number(t.elapsed())));
        QCOMPARE(line_->collectFor(100), QByteArray());
    }

    // The fault hit once and is gone; the drive stored the write unless it
    // stayed silent.
    QCOMPARE(d.fault().kind, FaultKind::None);
    const int now = stores ? 3000 : 0x1234;
    exchange(readFrame(1, 600), readAnswer(readFrame(1, 600), now));
    QCOMPARE(int(d.word(600)), now);
    const QList<hxsim::Request> log = d.requests();
    QCOMPARE(log.size(), 2);
    // answered tells whether something was sent back, right or wrong; just the silent rows have it
    // false.
    QCOMPARE(log.at(0).answered, !expected.isEmpty());
    QVERIFY(log.at(1).answered);
}

void SimTest::faultFilters_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("address");
    // Reads in order, each as drive@address:outcome, outcome one of ok (right
    // answer), bad (wrong checksum), none (no answer); "clear" clears the
    // fault.
    QTest::addColumn<QString>("steps");

    QTest::newRow("count 1") << 1 << -1 << "1@600:bad 1@600:ok 1@601:ok";
    QTest::newRow("count 2") << 2 << -1 << "1@600:bad 1@601:bad 1@600:ok";
    QTest::newRow("until cleared") << -1 << -1 << "1@600:bad 1@601:bad 1@600:bad 1@602:bad clear 1@600:ok";
    // A count of 0 never hits, whereas -1 goes on hitting until clearFault.
    QTest::newRow("count 0 clears at once") << 0 << -1 << "1@600:ok";
    QTest::newRow("one address") << 1 << 601 << "1@600:ok 1@602:ok 1@601:bad 1@601:ok";
    // The read of 600 between the two hits is answered properly and doesn't use up the count.
    QTest::newRow("one address, count 2") << 2 << 601 << "1@601:bad 1@600:ok 1@601:bad 1@601:ok";
    QTest::newRow("one address until cleared") << -1 << 601 << "1@601:bad 1@600:ok 1@601:bad clear 1@601:ok";
    QTest::newRow("other drives do not count") << 1 << -1 << "2@600:none 1@600:bad 1@600:ok";
    QTest::newRow("everyone's frames count") << 1 << -1 << "63@600:bad 1@600:ok";
}

void SimTest::faultFilters()
{
    QFETCH(int, count);
    QFETCH(int, address);
    QFETCH(QString, steps);

    Drive& d = sim_->drive();
    // runSteps expects word a to hold a * 3, so the addresses named in the steps have to be filled
    // first.
    for (int a = 600; a <= 602; ++a)
        d.setWord(a, a * 3);
    Fault f;
    f.kind = FaultKind::WrongChecksum;
    f.count = count;
    f.address = address;
    d.setFault(f);

    runSteps(steps);
}

// Frames without an answer go out together with the next one, whose exact
// answer then shows that nothing came for them.
void SimTest::runSteps(const QString& steps)
{
    Drive& d = sim_->drive();
    QByteArray pending;
    for (const QString& step : steps.split(' ')) {
        if (step == "clear") {
            d.clearFault();
            continue;
        }
        // "1@600:bad" splits into drive 1, address 600 and outcome bad; a step with a part missing
        // is caught by the size check.
        const QStringList parts = step.split(QRegularExpression("[@:]"));
        QCOMPARE(parts.size(), 3);
        const int drive = parts.at(0).toInt();
        const int addr = parts.at(1).toInt();
        const QString outcome = parts.at(2);
        const QByteArray request = readFrame(drive, addr);
        if (outcome == "none") {
            pending += request;
            continue;
        }
        QByteArray expected = readAnswer(request, addr * 3);
        // An outcome of bad spoils the checksum, the last of the six bytes, by 1, just as
        // WrongChecksum does.
        if (outcome == "bad")
            expected[5] = byte(expected[5] + 1);
        exchange(pending + request, expected);
        pending.clear();
    }
    // A list of steps must not end in none: such a read would never be sent and its silence never
    // checked. This line catches that.
    QVERIFY(pending.isEmpty());
    QCOMPARE(line_->collectFor(100), QByteArray());
}

void SimTest::severalFaults_data()
{
    QTest::addColumn<QList<Fault>>("faults");
    QTest::addColumn<QString>("steps"); // as in faultFilters

    // address picks one address and addresses a set; -1 with an empty set means every address.
    // pass is the number of matching frames let through before the fault begins to hit.
    auto fault = [](FaultKind kind, int count, int address, QList<int> addresses = {}, int pass = 0) {
        Fault f;
        f.kind = kind;
        f.count = count;
        f.address = address;
        f.addresses = addresses;
        f.pass = pass;
        return f;
    };
    const FaultKind bad = FaultKind::WrongChecksum;
    const FaultKind none = FaultKind::Silent;

    QTest::newRow("two addresses, one fault each")
        << QList<Fault>{fault(bad, 1, 600), fault(none, 1, 601)} << "1@601:none 1@600:bad 1@601:ok 1@600:ok";
    // The count of 2 is shared by the whole set, not kept per address: 600 and 602 use one each,
    // and both are right afterwards.
    QTest::newRow("a set of addresses")
        << QList<Fault>{fault(bad, 2, -1, {600, 602})} << "1@600:bad 1@601:ok 1@602:bad 1@600:ok 1@602:ok";
    // Reading 600 doesn't match and so doesn't count as one of the two frames that pass; the third
    // read of 601 is the one hit.
    QTest::newRow("the first two frames pass")
        << QList<Fault>{fault(bad, 1, 601, {}, 2)} << "1@601:ok 1@600:ok 1@601:ok 1@601:bad 1@601:ok";
    QTest::newRow("a set, one frame passes")
        << QList<Fault>{fault(bad, 2, -1, {600, 601}, 1)} << "1@601:ok 1@602:ok 1@600:bad 1@601:bad 1@600:ok";
    QTest::newRow("every address, three pass, until cleared")
        << QList<Fault>{fault(bad, -1, -1, {}, 3)} << "1@600:ok 1@601:ok 1@602:ok 1@600:bad 1@601:bad clear 1@600:ok";
    QTest::newRow("the first fault in order hits, the second waits")
        << QList<Fault>{fault(bad, 1, 600), fault(none, 1, 600)} << "1@600:bad 1@600:none 1@600:ok";
    // The first read of 600 is spoiled by the first fault but also counts as the frame the second
    // lets pass, so the second is due on the very next read.
    QTest::newRow("a passing fault counts frames another one hit")
        << QList<Fault>{fault(bad, 1, -1), fault(none, 1, 600, {}, 1)} << "1@600:bad 1@600:none 1@600:ok";
    QTest::newRow("frames of other drives do not count")
        << QList<Fault>{fault(bad, 1, 600, {}, 1)} << "2@600:none 1@600:ok 1@600:bad";
}

void SimTest::severalFaults()
{
    QFETCH(QList<Fault>, faults);
    QFETCH(QString, steps);

    Drive& d = sim_->drive();
    for (int a = 600; a <= 602; ++a)
        d.setWord(a, a * 3);
    // Order of adding matters: where two faults are ready for the same frame, the one added first
    // is used.
    for (const Fault& f : faults)
        d.addFault(f);
    QCOMPARE(d.faults().size(), faults.size());
    runSteps(steps);
}

// setFault replaces every fault added before; a spent fault is gone.
void SimTest::setFaultReplacesAll()
{
    Drive& d = sim_->drive();
    Fault a;
    a.kind = FaultKind::Silent;
    Fault b;
    b.kind = FaultKind::WrongChecksum;
    b.count = 1;
    d.addFault(a);
    d.addFault(a);
    d.setFault(b);
    QCOMPARE(d.faults().size(), 1);
    QCOMPARE(d.fault().kind, FaultKind::WrongChecksum);
    // 1800 is 600 * 3, the value runSteps looks for.
    d.setWord(600, 1800);
    runSteps("1@600:bad 1@600:ok");
    QVERIFY(d.faults().isEmpty());
    QCOMPARE(d.fault().kind, FaultKind::None);
}

// A silent drive neither answers nor stores, and its frames use up no fault.
void SimTest::silentDrive()
{
    Drive& d = sim_->drive();
    d.setWord(600, 1800);
    Fault f;
    f.kind = FaultKind::WrongChecksum;
    f.count = 1;
    d.setFault(f);
    d.setSilent(true);
    QVERIFY(d.silent());
    QVERIFY(line_->send(writeFrame(1, 600, 7) + readFrame(1, 600)));
    QCOMPARE(line_->collectFor(200), QByteArray());
    QCOMPARE(int(d.word(600)), 1800);
    d.setSilent(false);
    runSteps("1@600:bad 1@600:ok");
}

void SimTest::splitPieces_data()
{
    QTest::addColumn<int>("pieceBytes");
    QTest::addColumn<QList<int>>("sizes");

    QTest::newRow("1") << 1 << QList<int>{1, 1, 1, 1, 1, 1};
    QTest::newRow("2") << 2 << QList<int>{2, 2, 2};
    // Six answer bytes in pieces of 4 leave 2 for the last; a piece size above 6 gives one piece.
    QTest::newRow("4") << 4 << QList<int>{4, 2};
    QTest::newRow("6") << 6 << QList<int>{6};
    QTest::newRow("10") << 10 << QList<int>{6};
}

void SimTest::splitPieces()
{
    QFETCH(int, pieceBytes);
    QFETCH(QList<int>, sizes);

    // The model on its own: pieces and pauses as handed to the front end.
    Drive d(1, 3200);
    Fault f;
    f.kind = FaultKind::Split;
    f.pieceBytes = pieceBytes;
    f.delayMs = 25;
    d.setFault(f);
    const QList<Drive::Piece> pieces = d.handle(hex("01 02 00"));
    QCOMPARE(pieces.size(), sizes.size());
    QByteArray joined;
    for (int i = 0; i < pieces.size(); ++i) {
        QCOMPARE(int(pieces.at(i).bytes.size()), sizes.at(i));
        // The pause belongs to the piece that follows it, so the first has none and the answer
        // starts at once.
        QCOMPARE(pieces.at(i).delayMs, i == 0 ? 0 : 25);
        joined += pieces.at(i).bytes;
    }
    QCOMPARE(joined.toHex(' '), hex("01 02 00 0C 80 8C").toHex(' '));
}

void SimTest::wrongEchoOfAChosenByte()
{
    // The model on its own: a wrong echo changes the answer byte it is told
    // to, the address bytes of a read answer among them.
    const char* expected[] = {"02 02 00 0C 80 8C", "01 03 00 0C 80 8C", "01 02 01 0C 80 8C"};
    // One of the three leading bytes goes up by 1 while the checksum stays 8C, as it covers the
    // value bytes alone. A client that looked at nothing but the checksum would take this answer;
    // it has to compare the repeated bytes too.
    for (int byte = 0; byte < 3; ++byte) {
        Drive d(1, 3200);
        Fault f;
        f.kind = FaultKind::WrongEcho;
        f.echoByte = byte;
        f.count = 1;
        d.setFault(f);
        QByteArray answer;
        for (const Drive::Piece& p : d.handle(hex("01 02 00")))
            answer += p.bytes;
        QCOMPARE(answer.toHex(' '), hex(expected[byte]).toHex(' '));
    }
}

void SimTest::requestLog()
{
    // One frame and what the log has to say of it. For a read, value is 0 even where the answer
    // carries 3200: the log records the request, not the answer.
    struct Entry {
        const char* frame;
        bool write;
        bool nonVolatile;
        int drive;
        int address;
        int value;
        bool answered;
    };
    // The frame with checksum 00 instead of CF is logged with its address and value but marked
    // unanswered. The last one, C1, is a non-volatile write: 80 + 40 + 1.
    const Entry entries[] = {
        {"01 02 00", false, false, 1, 512, 0, true},
        {"81 02 6B 05 DC CF", true, false, 1, 619, 1500, true},
        {"02 02 00", false, false, 2, 512, 0, false},
        {"81 02 6B 05 DC 00", true, false, 1, 619, 1500, false},
        {"82 02 6B 05 DC D0", true, false, 2, 619, 1500, false},
        {"BF 03 B7 00 00 79", true, false, 63, 951, 0, true},
        {"41 38 00", false, true, 1, 14336, 0, true},
        {"C1 00 64 FF FE 22", true, true, 1, 100, -2, true},
    };

    Drive& d = sim_->drive();
    const qint64 before = d.nowMs();
    QByteArray all;
    QByteArray answers;
    for (const Entry& e : entries) {
        all += hex(e.frame);
        // Word 512 holds the release; the other word read and answered here, 14336, was never set
        // and so is 0.
        if (e.answered)
            answers += e.write ? hex(e.frame) : readAnswer(hex(e.frame), e.address == 512 ? 3200 : 0);
    }
    exchange(all, answers);
    const qint64 after = d.nowMs();

    const QList<hxsim::Request> log = d.requests();
    QCOMPARE(log.size(), int(std::size(entries)));
    // Starting from the time before the exchange, each entry must be no earlier than the one
    // before it and none later than the time taken afterwards. Equal times are allowed, as several
    // frames can fall in one millisecond.
    qint64 last = before;
    for (int i = 0; i < log.size(); ++i) {
        const hxsim::Request& r = log.at(i);
        const Entry& e = entries[i];
        QCOMPARE(r.frame.toHex(' '), hex(e.frame).toHex(' '));
        QCOMPARE(r.write, e.write);
        QCOMPARE(r.nonVolatile, e.nonVolatile);
        QCOMPARE(r.drive, e.drive);
        QCOMPARE(r.address, e.address);
        QCOMPARE(r.value, e.value);
        QCOMPARE(r.answered, e.answered);
        QVERIFY(r.atMs >= last);
        QVERIFY(r.atMs <= after);
        last = r.atMs;
    }

    d.clearRequests();
    QVERIFY(d.requests().isEmpty());
}

void SimTest::requestLogLimit_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("requests");     // reads of addresses 1, 2, 3 ...
    QTest::addColumn<QList<int>>("kept"); // addresses left in the log

    QTest::newRow("under the limit") << 5 << 3 << QList<int>{1, 2, 3};
    QTest::newRow("at the limit") << 3 << 3 << QList<int>{1, 2, 3};
    // Reads of 1 to 5 with room for three: 1 and 2 are pushed out.
    QTest::newRow("over the limit: the latest stay") << 3 << 5 << QList<int>{3, 4, 5};
    QTest::newRow("limit 1") << 1 << 4 << QList<int>{4};
    QTest::newRow("no log") << 0 << 4 << QList<int>{};
}

void SimTest::requestLogLimit()
{
    QFETCH(int, limit);
    QFETCH(int, requests);
    QFETCH(QList<int>, kept);

    Drive d(1, 3200);
    d.setRequestLogLimit(limit);
    for (int a = 1; a <= requests; ++a)
        QCOMPARE(d.handle(readFrame(1, a)).size(), 1); // answered all the same
    QList<int> addresses;
    for (const hxsim::Request& r : d.requests())
        addresses << r.address;
    QCOMPARE(addresses, kept);

    // Lowering the limit keeps the latest.
    d.setRequestLogLimit(1);
    // Going from 0 up to 1 brings nothing back, since those requests were never kept.
    QCOMPARE(d.requests().size(), kept.isEmpty() ? 0 : 1);
    if (!kept.isEmpty())
        QCOMPARE(d.requests().at(0).address, kept.last());
}

void SimTest::executedCommands_data()
{
    QTest::addColumn<int>("release");
    QTest::addColumn<int>("codeRegister"); // -1: the release has none
    QTest::addColumn<int>("executeRegister");

    // 3202 is missing from this list because it has no register pair; it gets its own row below
    // with -1.
    for (int release : {3200, 3201, 3203, 3204, 3205})
        QTest::newRow(qPrintable(QString::number(release))) << release << 995 << 996;
    QTest::newRow("5200") << 5200 << 973 << 974;
    QTest::newRow("3202 has none") << 3202 << -1 << -1;
    QTest::newRow("4000 has none") << 4000 << -1 << -1;
}

void SimTest::executedCommands()
{
    QFETCH(int, release);
    QFETCH(int, codeRegister);
    QFETCH(int, executeRegister);

    Drive& d = sim_->drive();
    d.setRelease(release);
    QCOMPARE(int(d.word(512, true)), release);
    QCOMPARE(int(d.word(512, false)), release);
    QCOMPARE(Drive::codeRegister(release), codeRegister);
    QCOMPARE(Drive::executeRegister(release), executeRegister);

    // A write is answered by its own frame, so one array serves as both request and expected
    // answer.
    auto write = [this](int address, int value, bool nonVolatile = false) {
        const QByteArray f = writeFrame(1, address, value, nonVolatile);
        exchange(f, f);
    };

    if (codeRegister < 0) {
        // Both known pairs are tried on such a release. The registers take the writes like
        // ordinary words, but nothing may be executed.
        for (int pair : {995, 973}) {
            write(pair, 42);
            write(pair + 1, 1);
        }
        QVERIFY(d.executedCommands().isEmpty());
        return;
    }

    const qint64 before = d.nowMs();
    write(codeRegister, 42);
    QVERIFY(d.executedCommands().isEmpty()); // the code alone does nothing
    write(executeRegister, 1);
    write(executeRegister, 2);                // only 1 executes
    write(codeRegister, 7);
    write(executeRegister, 1, true);          // not from non-volatile memory
    write(executeRegister, 1);
    write(codeRegister, -3);
    // A frame for everyone, number 63, triggers the execution as well.
    exchange(writeFrame(63, executeRegister, 1), writeFrame(63, executeRegister, 1));

    const QList<hxsim::ExecutedCommand> done = d.executedCommands();
    // Three of the five writes to the execute register count: the 2 and the non-volatile one
    // don't. Each entry carries the code held at that moment, so 7 appears once, after it replaced
    // 42.
    QCOMPARE(done.size(), 3);
    QCOMPARE(done.at(0).code, 42);
    QCOMPARE(done.at(1).code, 7);
    QCOMPARE(done.at(2).code, -3);
    for (const hxsim::ExecutedCommand& c : done)
        QVERIFY(c.atMs >= before && c.atMs <= d.nowMs());

    d.clearExecutedCommands();
    QVERIFY(d.executedCommands().isEmpty());
}

void SimTest::pacing_data()
{
    QTest::addColumn<QByteArray>("requests");
    QTest::addColumn<QByteArray>("answers");
    QTest::addColumn<int>("minMs"); // bytes * 10 bits at 1200 baud

    const QByteArray read = readFrame(1, 512);
    const QByteArray write = writeFrame(1, 700, 5);
    // 3 bytes out and 6 back are 9, times 10 bits at 1200 baud: 75 ms.
    QTest::newRow("read") << read << readAnswer(read, 3200) << 75;
    QTest::newRow("write") << write << write << 100;
    // 125 ms is 15 bytes: the first request and both answers. The second request can travel while
    // the first answer does, so it isn't counted.
    QTest::newRow("two reads at once") << read + read << readAnswer(read, 3200) + readAnswer(read, 3200) << 125;
}

void SimTest::pacing()
{
    QFETCH(QByteArray, requests);
    QFETCH(QByteArray, answers);
    QFETCH(int, minMs);

    // Only the lower bound is certain: the answers cannot come sooner than
    // the line would carry the bytes.
    sim_->server().setBaud(1200);
    QElapsedTimer t;
    t.start();
    QVERIFY(line_->send(requests));
    QCOMPARE(line_->receive(static_cast<int>(answers.size())).toHex(' '), answers.toHex(' '));
    QVERIFY2(t.elapsed() >= minMs, qPrintable(QString::number(t.elapsed())));
}

void SimTest::clientMayReopen()
{
    exchange(readFrame(1, 512), readAnswer(readFrame(1, 512), 3200));
    // With the client gone there is no one on the line for a moment; the simulator has to live
    // through that and serve the next client.
    line_.reset();
    line_ = std::make_unique<Line>(sim_->devicePath());
    QVERIFY(line_->isOpen());
    exchange(readFrame(1, 512), readAnswer(readFrame(1, 512), 3200));
}

void SimTest::serialPortClient()
{
    // The way the loader opens its port; the line settings it makes must not
    // disturb the simulator.
    line_.reset();
    QSerialPort port(sim_->devicePath());
    port.setBaudRate(QSerialPort::Baud9600);
    port.setDataBits(QSerialPort::Data8);
    port.setParity(QSerialPort::NoParity);
    port.setStopBits(QSerialPort::OneStop);
    port.setFlowControl(QSerialPort::NoFlowControl);
    QVERIFY2(port.open(QIODevice::ReadWrite), qPrintable(port.errorString()));

    const QByteArray request = writeFrame(1, 619, 1500) + readFrame(1, 619);
    const QByteArray expected = writeFrame(1, 619, 1500) + readAnswer(readFrame(1, 619), 1500);
    QCOMPARE(port.write(request), request.size());
    QByteArray got;
    // Answers may arrive in several parts, so reading goes on until all bytes are there or 5 s
    // pass with nothing new.
    while (got.size() < expected.size() && port.waitForReadyRead(5000))
        got += port.readAll();
    QCOMPARE(got.toHex(' '), expected.toHex(' '));
}

void SimTest::closePtyHangsUp()
{
    exchange(readFrame(1, 512), readAnswer(readFrame(1, 512), 3200));
    sim_->server().closePty();

    // poll reports POLLHUP whether asked for or not. Asking for POLLIN also wakes it if the end
    // shows up as a readable line.
    pollfd pfd{line_->fd(), POLLIN, 0};
    QCOMPARE(::poll(&pfd, 1, 2000), 1);
    bool hungUp = (pfd.revents & POLLHUP) != 0;
    if (!hungUp) {
        char c = 0;
        const ssize_t n = ::read(line_->fd(), &c, 1);
        // A read that returns 0 or fails with EIO counts as a hang-up too, in case poll reported
        // no POLLHUP.
        hungUp = n == 0 || (n < 0 && errno == EIO);
    }
    QVERIFY2(hungUp, qPrintable(QString("revents 0x%1").arg(pfd.revents, 0, 16)));
    sim_->stop(); // harmless after the line is gone
}

// A pulled line's name leads to no other line while its simulator lives:
// the system gives a new pseudo-terminal the lowest free number, and a
// program that opened the pulled line's name again would otherwise talk to
// whatever simulator got it next. The client lets go of the hung-up line
// first, as the program does.
void SimTest::pulledLineKeepsItsNumber()
{
    const QString name = sim_->devicePath();
    bool ok = false;
    const int number = name.mid(QStringLiteral("/dev/pts/").size()).toInt(&ok);
    QVERIFY(ok);
    sim_->server().closePty();
    line_.reset();
    QVERIFY(!QFileInfo::exists(name));

    // New pseudo-terminals until one gets a number above the pulled line's.
    QList<int> masters;
    QList<int> numbers;
    // Each terminal stays open, so the next gets another number. The loop ends once one reaches
    // the pulled line's number: equal would mean it had been given away, above means it was
    // skipped.
    for (;;) {
        const int fd = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            break;
        masters << fd;
        char path[128] = {};
        if (::ptsname_r(fd, path, sizeof path) != 0)
            break;
        numbers << QString::fromLocal8Bit(path).mid(QStringLiteral("/dev/pts/").size()).toInt();
        if (numbers.last() >= number)
            break;
    }
    // Closed before the results are checked, since a failing check returns and would leave the
    // terminals open.
    for (int fd : masters)
        ::close(fd);
    QVERIFY(!numbers.isEmpty());
    QVERIFY2(!numbers.contains(number), qPrintable(name));
    QVERIFY(numbers.last() > number);
    Line again(name);
    QVERIFY(!again.isOpen());
}

void SimTest::programServes_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<int>("driveNumber");
    QTest::addColumn<QByteArray>("frames"); // release, word 600, word 600 non-volatile
    QTest::addColumn<QByteArray>("answers");
    // 0x1450 is 5200, with 14 + 50 = 64; 04D2 is 1234; FFFB is -5, whose sum 1FA leaves FA. The
    // first byte 43 is 40 + 3, the non-volatile read of drive 3.
    QTest::newRow("SIGTERM, drive 3") << int(SIGTERM) << 3 << hex("03 02 00 03 02 58 43 02 58")
                                      << hex("03 02 00 14 50 64 03 02 58 04 D2 D6 43 02 58 FF FB FA");
    QTest::newRow("SIGINT, drive 62") << int(SIGINT) << 62 << hex("3E 02 00 3E 02 58 7E 02 58")
                                      << hex("3E 02 00 14 50 64 3E 02 58 04 D2 D6 7E 02 58 FF FB FA");
    QTest::newRow("SIGHUP, drive 33") << int(SIGHUP) << 33 << hex("21 02 00 21 02 58 61 02 58")
                                      << hex("21 02 00 14 50 64 21 02 58 04 D2 D6 61 02 58 FF FB FA");
}

void SimTest::programServes()
{
    QFETCH(int, signal);
    QFETCH(int, driveNumber);
    QFETCH(QByteArray, frames);
    QFETCH(QByteArray, answers);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString link = dir.filePath("drive");
    QVERIFY(QFile::link("/nonexistent-old-device", link)); // replaced at start

    QProcess p;
    // "--baud=0" and "--drive" with a separate number show both ways of giving a value.
    p.start(HXSIM_PATH, {"--drive", QString::number(driveNumber), "--release", "5200", "--word", "600=1234", "--nvword", "600=-5",
                         "--baud=0", "--link", link});
    QVERIFY(p.waitForStarted());
    // The program prints its device name as the first line. Waiting goes on until a whole line is
    // there, or stops after 10 s without output.
    while (!p.canReadLine() && p.waitForReadyRead(10000)) {
    }
    const QString device = QString::fromLocal8Bit(p.readLine()).trimmed();
    QVERIFY2(device.startsWith("/dev/pts/"), qPrintable(device));
    QCOMPARE(QFileInfo(link).symLinkTarget(), device);

    {
        // The block closes the client before the signal is sent.
        Line viaLink(link);
        QVERIFY(viaLink.isOpen());
        // Drive 1 is not there: its frame goes unanswered.
        QVERIFY(viaLink.send(frames + readFrame(1, 512)));
        QCOMPARE(viaLink.receive(static_cast<int>(answers.size())).toHex(' '), answers.toHex(' '));
        QCOMPARE(viaLink.collectFor(100), QByteArray());
    }

    QCOMPARE(::kill(static_cast<pid_t>(p.processId()), signal), 0);
    QVERIFY(p.waitForFinished(10000));
    // NormalExit with code 0 means the program caught the signal and ended by itself; a process
    // killed by it would count as crashed and have no chance to remove its link.
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    // exists follows links, so it's false for a link to a vanished device too; isSymLink is what
    // proves that the link itself was removed.
    QVERIFY(!QFileInfo(link).isSymLink());
    QVERIFY(!QFileInfo::exists(link));
}

// SIGUSR1 silences the program's drive and the next one wakes it.
void SimTest::programSilencedBySignal()
{
    QProcess p;
    p.start(HXSIM_PATH, {"--word", "600=1800"});
    QVERIFY(p.waitForStarted());
    while (!p.canReadLine() && p.waitForReadyRead(10000)) {
    }
    const QString device = QString::fromLocal8Bit(p.readLine()).trimmed();
    QVERIFY2(device.startsWith("/dev/pts/"), qPrintable(device));
    Line line(device);
    QVERIFY(line.isOpen());
    const QByteArray read = readFrame(1, 600);
    const QByteArray answer = readAnswer(read, 1800);
    auto answers = [&] {
        // The signal is taken by another thread: wait for it to land.
        QByteArray got;
        // Makes up to 20 tries of 100 ms. An answer that comes after its try has ended can be
        // followed by another, which is why the caller checks with startsWith rather than for
        // equality.
        for (int i = 0; i < 20 && got.isEmpty(); ++i) {
            line.send(read);
            got = line.collectFor(100);
        }
        return got;
    };

    QVERIFY(line.send(read));
    QCOMPARE(line.receive(int(answer.size())).toHex(' '), answer.toHex(' '));
    QCOMPARE(::kill(static_cast<pid_t>(p.processId()), SIGUSR1), 0);
    QByteArray said;
    // Output is added up across the tries, as the word may arrive in parts. A read sent before it
    // appeared could still meet a drive that answers.
    QTRY_VERIFY_WITH_TIMEOUT((said += p.readAllStandardError()).contains("silent"), 5000);
    QVERIFY(line.send(read));
    QCOMPARE(line.collectFor(300), QByteArray());
    QCOMPARE(::kill(static_cast<pid_t>(p.processId()), SIGUSR1), 0);
    const QByteArray woke = answers();
    QVERIFY(!woke.isEmpty());
    QVERIFY(woke.startsWith(answer));

    QCOMPARE(::kill(static_cast<pid_t>(p.processId()), SIGTERM), 0);
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitCode(), 0);
}

// A new drive holds zero words; the parameter set fills the editor's words
// for its release group and leaves the keypad unlocked.
void SimTest::parameterSet_data()
{
    QTest::addColumn<int>("release");
    QTest::addColumn<QList<int>>("filled");
    QTest::addColumn<QList<int>>("untouched");
    // e1000 and the motor inductance move between the groups, so do the
    // thermal selection, the AFW words and the exchange variables.
    QTest::newRow("3200") << 3200 << QList<int>{619, 733, 986, 985, 959, 958} << QList<int>{763, 672, 970, 964};
    QTest::newRow("3204") << 3204 << QList<int>{619, 733, 986, 985, 959, 958} << QList<int>{763, 672, 970, 964};
    QTest::newRow("5200") << 5200 << QList<int>{619, 733, 763, 672, 971, 970, 964} << QList<int>{986, 985};
}

void SimTest::parameterSet()
{
    QFETCH(int, release);
    QFETCH(QList<int>, filled);
    QFETCH(QList<int>, untouched);
    Drive d(1, release);
    // Checked before loading, so that a nonzero word afterwards must come from LoadParameterSet.
    for (int a : filled + untouched)
        QCOMPARE(int(d.word(a)), 0);
    hxsim::LoadParameterSet(d);
    for (int a : filled)
        QVERIFY2(d.word(a) != 0, qPrintable(QString::number(a)));
    for (int a : untouched)
        QVERIFY2(d.word(a) == 0, qPrintable(QString::number(a)));
    // 0x2000 is bit 13 of word 640; clear means unlocked.
    QCOMPARE(d.word(640) & 0x2000, 0);
    QCOMPARE(int(d.word(512)), release);
    QCOMPARE(int(d.word(619, false)), 0); // working memory only
}

// hxsim loads the set unless --blank; --word overrides it.
void SimTest::programParameterSet_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("address");
    QTest::addColumn<bool>("zero");
    QTest::addColumn<int>("exact"); // -1: any value
    QTest::newRow("by default") << QStringList{} << 733 << false << -1;
    QTest::newRow("5200 by default") << QStringList{"--release", "5200"} << 672 << false << -1;
    QTest::newRow("blank") << QStringList{"--blank"} << 733 << true << 0;
    QTest::newRow("--word overrides") << QStringList{"--word", "733=125"} << 733 << false << 125;
}

void SimTest::programParameterSet()
{
    QFETCH(QStringList, args);
    QFETCH(int, address);
    QFETCH(bool, zero);
    QFETCH(int, exact);
    QProcess p;
    p.start(HXSIM_PATH, args);
    QVERIFY(p.waitForStarted());
    while (!p.canReadLine() && p.waitForReadyRead(10000)) {
    }
    const QString device = QString::fromLocal8Bit(p.readLine()).trimmed();
    {
        Line line(device);
        QVERIFY(line.isOpen());
        QVERIFY(line.send(readFrame(1, address)));
        const QByteArray answer = line.receive(6);
        QCOMPARE(answer.size(), 6);
        // The casts to uint8_t keep a byte of 0x80 or more from spreading its sign over the high
        // byte; int16_t then turns a pair such as FFFB into -5.
        const int value = int16_t((uint8_t(answer[3]) << 8) | uint8_t(answer[4]));
        QCOMPARE(value == 0, zero);
        // -1 skips this check for rows that care only whether the word is 0.
        if (exact >= 0)
            QCOMPARE(value, exact);
    }
    ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
    QVERIFY(p.waitForFinished(10000));
}

// The live values wander near their start values; other words stay.
void SimTest::liveValuesDrift()
{
    Drive d(1, 3200);
    hxsim::LoadParameterSet(d);
    const int speed = d.word(725);
    const int bus = d.word(864);
    const int acceleration = d.word(619);
    hxsim::Drift drift(d);
    drift.start();
    // One of the two changing is enough; waiting ends at the first change or fails after 10 s.
    QTRY_VERIFY_WITH_TIMEOUT(d.word(725) != speed || d.word(864) != bus, 10000);
    // The values must hold still while they're compared with their limits.
    drift.stop();
    QVERIFY(std::abs(d.word(725) - speed) <= 10);
    QVERIFY(std::abs(d.word(864) - bus) <= 10);
    QCOMPARE(int(d.word(619)), acceleration);
}

void SimTest::programRejectsBadArguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("message"); // the line before the usage

    QTest::newRow("unknown option") << QStringList{"--bogus", "1"} << QByteArray("hxsim: unknown option --bogus");
    QTest::newRow("stray argument") << QStringList{"3"} << QByteArray("hxsim: unexpected argument 3");
    QTest::newRow("drive not a number") << QStringList{"--drive", "x"} << QByteArray("hxsim: bad value for --drive: x");
    // Drive numbers have six bits, so 64 doesn't fit.
    QTest::newRow("drive too high") << QStringList{"--drive", "64"} << QByteArray("hxsim: bad value for --drive: 64");
    QTest::newRow("missing value") << QStringList{"--release"} << QByteArray("hxsim: --release needs a value");
    QTest::newRow("negative baud") << QStringList{"--baud", "-1"} << QByteArray("hxsim: bad value for --baud: -1");
    QTest::newRow("word without value") << QStringList{"--word", "600"}
                                        << QByteArray("hxsim: bad value for --word: 600");
    // 70000 is above 65535, the highest 16-bit address. Values have to fit a word as well, as the
    // row for --nvword shows.
    QTest::newRow("address too high") << QStringList{"--word", "70000=1"}
                                      << QByteArray("hxsim: bad value for --word: 70000=1");
    QTest::newRow("value too high") << QStringList{"--nvword", "1=70000"}
                                    << QByteArray("hxsim: bad value for --nvword: 1=70000");
    // Given as one argument, the option ends at the first equals sign; the second belongs to the
    // value 1=two.
    QTest::newRow("value not a number") << QStringList{"--word=1=two"}
                                        << QByteArray("hxsim: bad value for --word: 1=two");
    QTest::newRow("redraw delay too long") << QStringList{"--redraw-ms", "10001"}
                                           << QByteArray("hxsim: bad value for --redraw-ms: 10001");
}

void SimTest::programRejectsBadArguments()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, message);

    QProcess p;
    p.start(HXSIM_PATH, args);
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 2);
    // Nothing on standard output: a caller waiting for the device name there must not take an
    // error for it.
    QVERIFY(p.readAllStandardOutput().isEmpty());
    const QList<QByteArray> lines = p.readAllStandardError().split('\n');
    QVERIFY(!lines.isEmpty());
    QCOMPARE(lines.first(), message);
    QVERIFY(lines.size() > 1 && lines.at(1).startsWith("usage: hxsim"));
}

// Every option that the usage names is one hxsim takes: given with a value
// and a stray argument after it, each fails on the stray argument (or on its
// value), never as an unknown option.
void SimTest::programUsageNamesKnownOptions()
{
    QProcess help;
    help.start(HXSIM_PATH, {"--help"});
    QVERIFY(help.waitForFinished(10000));
    QCOMPARE(help.exitCode(), 0);
    const QString usage = QString::fromLocal8Bit(help.readAllStandardOutput());
    QVERIFY(usage.startsWith("usage: hxsim"));
    QStringList options;
    // Finds names that begin with two dashes at the start of the text or after white space or an
    // opening bracket. The group leaves that leading character out.
    static const QRegularExpression option("(?:^|[\\s\\[])(--[a-z][a-z-]*)");
    for (auto it = option.globalMatch(usage); it.hasNext();) {
        const QString name = it.next().captured(1);
        if (!options.contains(name))
            options << name;
    }
    // Guards against a pattern and usage text that no longer match: with no names found the loop
    // below would pass without testing a thing.
    QVERIFY2(options.size() >= 10, qPrintable(options.join(' ')));
    for (const QString& name : options) {
        QProcess p;
        // An option that takes a value uses up 3 and fails on stray, or on the 3 if that's no good
        // to it; one without fails on 3. The exit code is 2 either way.
        p.start(HXSIM_PATH, {name, "3", "stray"});
        QVERIFY(p.waitForFinished(10000));
        const QByteArray errors = p.readAllStandardError();
        QVERIFY2(p.exitCode() == 2, qPrintable(name));
        QVERIFY2(!errors.contains("unknown option"), qPrintable(name + ": " + QString::fromLocal8Bit(errors)));
    }
}

// A --control path that cannot be made or opened ends hxsim with a message
// naming the path and why.
void SimTest::programControlPathFails_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("why");
    // A plain file of the test's own making: a control path that exists but is
    // no named pipe.
    QTest::newRow("a plain file") << QStringLiteral("plain") << "exists and is not a named pipe";
    QTest::newRow("a missing folder") << "/nonexistent-hxsim-folder/pipe" << "No such file or directory";
}

void SimTest::programControlPathFails()
{
    QFETCH(QString, path);
    QFETCH(QString, why);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A relative path stands for a file to be made in the temporary folder; an absolute one is
    // used as it is.
    if (!path.startsWith('/')) {
        path = dir.filePath(path);
        QFile plain(path);
        QVERIFY(plain.open(QIODevice::WriteOnly));
        QVERIFY(plain.write("not a pipe\n") > 0);
    }
    QProcess p;
    p.start(HXSIM_PATH, {"--control", path});
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QVERIFY(p.exitCode() != 0);
    QVERIFY(p.readAllStandardOutput().isEmpty());
    const QString errors = QString::fromLocal8Bit(p.readAllStandardError());
    QVERIFY2(errors.startsWith("hxsim: "), qPrintable(errors));
    QVERIFY2(errors.contains(path), qPrintable(errors));
    QVERIFY2(errors.contains(why), qPrintable(errors));
    // hxsim must not create the missing folder to get its way.
    QVERIFY(!QFile::exists("/nonexistent-hxsim-folder"));
}

// No test here shows a window, so the guiless main, with a QCoreApplication and its event loop, is
// enough and runs without a display.
QTEST_GUILESS_MAIN(SimTest)
#include "test_sim.moc"
