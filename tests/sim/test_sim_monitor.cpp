// The simulated drive's behaviours that the monitoring windows meet: the
// status bits it owns in its control word, its second status word and the
// calls that set its inputs. Requests are fed to the drive model as frames.
#include "sim/statusbits.h"

#include <QtTest>

using hxsim::Drive;

namespace {

QByteArray WriteFrame(int address, int value)
{
    QByteArray f;
    f.append(char(0x81));
    f.append(char((address >> 8) & 0xFF));
    f.append(char(address & 0xFF));
    f.append(char((value >> 8) & 0xFF));
    f.append(char(value & 0xFF));
    int sum = 0;
    for (char c : f)
        sum += static_cast<uint8_t>(c);
    f.append(char(sum & 0xFF));
    return f;
}

int Word(const Drive& d, int address)
{
    return static_cast<uint16_t>(d.word(address));
}

} // namespace

class TestSimMonitor : public QObject {
    Q_OBJECT
private slots:
    // A bare drive stores what the line writes.
    void bareDriveStoresRaw()
    {
        Drive d(1, 3200);
        d.setWord(640, 0x0446);
        QVERIFY(!d.handle(WriteFrame(640, 0x1008)).isEmpty());
        QCOMPARE(Word(d, 640), 0x1008);
    }

    // A line write to 640 keeps the drive's inputs (bits 6, 7, 10) and
    // works out bit 12 itself: on with bits 3, 6 and 10 and no fault.
    void controlWordLineWrite_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("fault779");
        QTest::addColumn<int>("fault780");
        QTest::addColumn<int>("written");
        QTest::addColumn<int>("stored");
        QTest::newRow("enable, no fault") << 0x0446 << 0 << 0 << 0x0008 << 0x1448;
        QTest::newRow("enable, fault in 779") << 0x0446 << 1 << 0 << 0x0008 << 0x0448;
        QTest::newRow("enable, fault in 780") << 0x0446 << 0 << 0x0100 << 0x0008 << 0x0448;
        QTest::newRow("no inputs, every bit written") << 0x0000 << 0 << 0 << 0xFFFF << 0xEB3F;
        QTest::newRow("inputs kept when written 0") << 0x04C0 << 0 << 0 << 0x0000 << 0x04C0;
        QTest::newRow("bit 12 not taken from the line") << 0x0446 << 0 << 0 << 0x1000 << 0x0440;
        QTest::newRow("no bus") << 0x0040 << 0 << 0 << 0x0008 << 0x0048;
        QTest::newRow("other words stay raw") << 0x0446 << 0 << 0 << -1 << 0xFFFF;
    }
    void controlWordLineWrite()
    {
        QFETCH(int, before);
        QFETCH(int, fault779);
        QFETCH(int, fault780);
        QFETCH(int, written);
        QFETCH(int, stored);
        Drive d(1, 3200);
        hxsim::StatusBits::attach(d);
        d.setWord(640, before);
        d.setWord(779, fault779);
        d.setWord(780, fault780);
        const bool otherWord = written == -1;
        d.handle(WriteFrame(otherWord ? 641 : 640, otherWord ? 0xFFFF : written));
        QCOMPARE(Word(d, otherWord ? 641 : 640), stored);
        QCOMPARE(d.requests().last().value, static_cast<int16_t>(otherWord ? 0xFFFF : written));
    }

    // The calls keep bit 12 of 640 and bit 2 of 643 in line.
    void inputsAndFaults()
    {
        Drive d(1, 3200);
        hxsim::ApplyStatusDefaults(d);
        QCOMPARE(Word(d, 640), 0x0446);
        QCOMPARE(Word(d, 643), 0x0004);
        d.setWord(640, 0x044E); // raw: bit 12 not worked out
        QCOMPARE(Word(d, 640), 0x044E);
        hxsim::SettleStatusBits(d);
        QCOMPARE(Word(d, 640), 0x144E);

        hxsim::SetFaultWords(d, 0x0081, 0);
        QCOMPARE(Word(d, 779), 0x0081);
        QCOMPARE(Word(d, 640), 0x044E);
        QCOMPARE(Word(d, 643), 0x0000);
        hxsim::SetFaultWords(d, 0, 0);
        QCOMPARE(Word(d, 640), 0x144E);
        QCOMPARE(Word(d, 643), 0x0004);

        hxsim::SetEnableInputs(d, false, true);
        QCOMPARE(Word(d, 640), 0x048E);
        hxsim::SetEnableInputs(d, true, false);
        QCOMPARE(Word(d, 640), 0x144E);
        hxsim::SetBusOk(d, false);
        QCOMPARE(Word(d, 640), 0x004E);
        hxsim::SetBusOk(d, true);
        QCOMPARE(Word(d, 640), 0x144E);

        hxsim::SetStatusInputs(d, true, true, true);
        QCOMPARE(Word(d, 643), 0x00AC);
        hxsim::SetStatusInputs(d, false, true, false);
        QCOMPARE(Word(d, 643), 0x0024);
    }
};

QTEST_MAIN(TestSimMonitor)
#include "test_sim_monitor.moc"
