// The simulated drive's behaviours that the monitoring windows meet: the
// status bits it owns in its control word, its second status word and the
// calls that set its inputs. Requests are fed to the drive model as frames.
#include "sim/frontpanel.h"
#include "sim/paramset.h"
#include "sim/phasing.h"
#include "sim/statusbits.h"
#include "support/frames.h"

#include <QProcess>
#include <QSerialPort>
#include <QtTest>

using hxsim::Drive;
using hxsim::FrontPanel;
using hxsim::Phasing;

namespace {

// Frames of drive 1, working memory.
QByteArray WriteFrame(int address, int value)
{
    return hxtest::writeFrame(1, address, value);
}

QByteArray ReadFrame(int address)
{
    return hxtest::readFrame(1, address);
}

// The display as text, through the loader-independent reverse of the
// drive's codes for the characters these tests use.
QString Shown(FrontPanel& panel)
{
    QString out;
    for (char c : panel.raw()) {
        const auto b = static_cast<uint8_t>(c);
        out.append(b == 2 ? QChar('<') : b == 3 ? QChar('>') : QChar(b));
    }
    return out;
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
        hxsim::LoadParameterSet(d);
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

    // Text on the display in the drive's own codes.
    void displayText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("codes");
        QTest::newRow("plain") << "AZ az 09" << QByteArray("AZ az 09");
        QTest::newRow("special codes") << QString::fromUtf8("é<>©®±²ºΩ")
                                       << QByteArray("\x00\x02\x03\x04\x05\x06\x07\xDF\xF4", 9);
        QTest::newRow("latin-1 as itself") << QString::fromUtf8("ÿ~") << QByteArray("\xFF~");
        QTest::newRow("beyond latin-1") << QString::fromUtf8("€") << QByteArray("?");
    }
    void displayText()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, codes);
        QCOMPARE(FrontPanel::Encode(text), codes);
    }

    void displayWords()
    {
        Drive d(1, 3200);
        for (int a = 514; a <= 529; ++a)
            QCOMPARE(int(d.word(a)), 0); // a bare drive: plain zero words
        FrontPanel& panel = FrontPanel::attach(d);
        QCOMPARE(&FrontPanel::attach(d), &panel);
        panel.setLines("<A", "a line longer than sixteen");
        QCOMPARE(Word(d, 514), 0x0241);
        QCOMPARE(Word(d, 515), 0x2020);
        QCOMPARE(Word(d, 522), 0x6120); // "a "
        QCOMPARE(Word(d, 529), 0x7468); // "th": the line is cut at 16
        panel.setRaw(QByteArray("\x01\x02\x03", 3));
        QCOMPARE(Word(d, 514), 0x0102);
        QCOMPARE(Word(d, 515), 0x0300);
        QCOMPARE(Word(d, 529), 0);
    }

    // Every write of the key word is logged with its long-hold bit; the
    // word keeps the value written.
    void keyLog()
    {
        Drive d(1, 3200);
        FrontPanel& panel = FrontPanel::attach(d);
        d.handle(WriteFrame(791, 128));
        d.handle(WriteFrame(791, 16512));
        d.handle(WriteFrame(790, 3));
        const QList<hxsim::KeyWrite> keys = panel.keys();
        QCOMPARE(keys.size(), 2);
        QCOMPARE(keys[0].code, 128);
        QVERIFY(!keys[0].longHold);
        QCOMPARE(keys[1].code, 128);
        QVERIFY(keys[1].longHold);
        QVERIFY(keys[1].atMs >= keys[0].atMs);
        QCOMPARE(Word(d, 791), 16512);
        QVERIFY(!panel.menuOn());
        QCOMPARE(Word(d, 514), 0); // the menu is off: the display is left alone
    }

    // The menu screens: "<" and ">" move (round), Esc goes home, Enter
    // starts the phasing and offset procedures, minus and plus change the
    // value screen.
    void menu_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QStringList>("started");
        const auto IT = int(FrontPanel::Language::Italian);
        const auto EN = int(FrontPanel::Language::English);
        const auto FR = int(FrontPanel::Language::French);
        QTest::newRow("home") << EN << QList<int>{} << "HX4400 Rel.3.200     READY      " << QStringList{};
        QTest::newRow("phasing, italian") << IT << QList<int>{32} << "  Autophasing   <              >" << QStringList{};
        QTest::newRow("phasing, french") << FR << QList<int>{32} << " Mise en phase  <              >" << QStringList{};
        QTest::newRow("offset, english") << EN << QList<int>{32, 32} << " Current offset <              >" << QStringList{};
        QTest::newRow("variables split, italian") << IT << QList<int>{64, 64, 64} << "Variabili<    Vorn              " << QStringList{};
        QTest::newRow("variables, english") << EN << QList<int>{32, 32, 32} << "Vorn<  Variables                " << QStringList{};
        QTest::newRow("round to the codes") << EN << QList<int>{64} << QString::fromUtf8("Codes ") << QStringList{};
        QTest::newRow("Esc home") << EN << QList<int>{32, 32, 2} << "HX4400 Rel.3.200     READY      " << QStringList{};
        QTest::newRow("Enter starts phasing") << EN << QList<int>{32, 4} << "    Phasing     <              >" << QStringList{"phasing"};
        QTest::newRow("Enter starts offset") << EN << QList<int>{32, 32, 4, 4} << " Current offset <              >" << QStringList{"offset", "offset"};
        QTest::newRow("Enter elsewhere") << EN << QList<int>{4, 64, 4} << QString::fromUtf8("Codes ") << QStringList{};
        QTest::newRow("value: minus, plus, long minus")
            << EN << QList<int>{64, 64, 128, 8, 8, 16512} << "Speed reference    1491 rpm     " << QStringList{};
        QTest::newRow("value: long plus") << EN << QList<int>{64, 64, 16392} << "Speed reference    1510 rpm     " << QStringList{};
    }
    void menu()
    {
        QFETCH(int, language);
        QFETCH(QList<int>, keys);
        QFETCH(QString, display);
        QFETCH(QStringList, started);
        Drive d(1, 3200);
        FrontPanel& panel = FrontPanel::attach(d);
        panel.setMenu(true, FrontPanel::Language(language));
        for (int k : keys)
            d.handle(WriteFrame(791, k));
        QVERIFY2(Shown(panel).startsWith(display), qPrintable(Shown(panel)));
        QCOMPARE(panel.started(), started);
    }

    // With a redraw delay a key acts at once, but the display shows its
    // screen only that long after the key's echo: a read before then still
    // gets the screen before the key, home's fault line included.
    void redrawAfterTheEcho()
    {
        Drive d(1, 3200);
        FrontPanel& panel = FrontPanel::attach(d);
        panel.setMenu(true, FrontPanel::Language::English);
        panel.setRedrawDelayMs(300);
        d.handle(WriteFrame(791, 32)); // ">"
        QCOMPARE(panel.screen(), FrontPanel::Screen::Phasing);
        d.handle(ReadFrame(514));
        QVERIFY2(Shown(panel).startsWith("HX4400 Rel.3.200     READY"), qPrintable(Shown(panel)));
        QVERIFY(panel.redrawPending());
        QTRY_VERIFY_WITH_TIMEOUT(!panel.redrawPending(), 2000);
        d.handle(ReadFrame(514));
        QVERIFY2(Shown(panel).startsWith("    Phasing     <              >"), qPrintable(Shown(panel)));
        // Esc: home comes back only with the redraw too.
        d.handle(WriteFrame(791, 2));
        d.handle(ReadFrame(514));
        QVERIFY2(Shown(panel).startsWith("    Phasing"), qPrintable(Shown(panel)));
        panel.setRedrawDelayMs(0);
        d.handle(WriteFrame(791, 32));
        QVERIFY2(Shown(panel).startsWith("    Phasing     <              >"), qPrintable(Shown(panel)));
        QVERIFY(!panel.redrawPending());
    }

    // Home shows FAULT while a fault word is set, as the display is read.
    void homeFollowsTheFaults()
    {
        Drive d(1, 5200);
        FrontPanel& panel = FrontPanel::attach(d);
        panel.setMenu(true);
        QVERIFY(Shown(panel).startsWith("HX4400 Rel.5.200     READY"));
        d.setWord(780, 4);
        d.handle(ReadFrame(514));
        QVERIFY(Shown(panel).startsWith("HX4400 Rel.5.200     FAULT"));
        d.setWord(780, 0);
        d.handle(ReadFrame(514));
        QVERIFY(Shown(panel).startsWith("HX4400 Rel.5.200     READY"));
    }

    // The phasing readings around their centre, and their refill by the
    // phasing command, which leaves 32xx's command registers alone.
    void phasingReadings()
    {
        Drive d(1, 5200);
        Phasing& phasing = Phasing::attach(d);
        phasing.setReadings(512, 14);
        QList<int> readings;
        for (int a = 982; a <= 997; ++a)
            readings << d.word(a);
        QCOMPARE(readings, (QList<int>{505, 505, 506, 507, 508, 509, 510, 511, 512, 513, 514, 515, 516, 517, 518, 519}));
        QCOMPARE(int(d.word(737)), 0); // the other words are the drive's own

        d.handle(WriteFrame(973, 4)); // default parameters: no refill
        d.handle(WriteFrame(974, 1));
        QCOMPARE(phasing.refills(), 0);
        d.handle(WriteFrame(973, 5));
        d.handle(WriteFrame(974, 1));
        QCOMPARE(phasing.refills(), 1);
        QCOMPARE(int(d.word(982)), 505); // rotated by one
        QCOMPARE(int(d.word(997)), 505);
        QCOMPARE(int(d.word(996)), 519);
    }

    void phasingKeepsTheRegisters()
    {
        Drive d(1, 3200);
        d.setWord(997, 1); // the sensor resistor
        Phasing& phasing = Phasing::attach(d);
        phasing.setReadings(512, 14);
        QCOMPARE(int(d.word(994)), 516);
        QCOMPARE(int(d.word(995)), 0);
        QCOMPARE(int(d.word(996)), 0);
        QCOMPARE(int(d.word(997)), 1);
        d.handle(WriteFrame(995, 5));
        d.handle(WriteFrame(996, 1));
        QCOMPARE(phasing.refills(), 1);
        QCOMPARE(int(d.word(995)), 5);
        QCOMPARE(int(d.word(996)), 1);
        QCOMPARE(int(d.word(997)), 1);
        QCOMPARE(d.executedCommands().size(), 1);
    }

    // hxsim: its switch-on status words, its front panel's menu in the
    // chosen language, the phasing words only on request.
    void program_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QList<int>>("addresses");
        QTest::addColumn<QList<int>>("values");
        // Without the demo the phasing words are the parameter set's.
        QTest::newRow("defaults")
            << QStringList{} << QList<int>{640, 643, 779, 737, 981, 982}
            << QList<int>{0x0446, 0x0004, 0, 8, 1, 0};
        QTest::newRow("blank") << QStringList{"--blank"} << QList<int>{640, 643} << QList<int>{0, 0};
        QTest::newRow("faults from --word")
            << QStringList{"--word", "779=0x0081"} << QList<int>{640, 643, 779} << QList<int>{0x0446, 0x0000, 0x0081};
        QTest::newRow("italian menu, home with a fault")
            << QStringList{"--display-lang", "it", "--word", "780=1", "--release", "5200"}
            << QList<int>{514, 515, 522, 523, 524} << QList<int>{0x4858, 0x3434, 0x2020, 0x2020, 0x2046};
        QTest::newRow("phasing demo")
            << QStringList{"--phasing-demo", "--release", "5200"} << QList<int>{737, 970, 971, 981, 982, 997}
            << QList<int>{32, 12, 6, 512, 505, 519};
    }
    void program()
    {
        QFETCH(QStringList, args);
        QFETCH(QList<int>, addresses);
        QFETCH(QList<int>, values);
        QProcess sim;
        sim.start(QStringLiteral(HXSIM_PATH), args);
        QVERIFY(sim.waitForStarted(5000));
        QVERIFY(sim.waitForReadyRead(5000));
        const QString device = QString::fromLocal8Bit(sim.readLine()).trimmed();
        QSerialPort port(device);
        QVERIFY(port.open(QIODevice::ReadWrite));
        for (qsizetype i = 0; i < addresses.size(); ++i) {
            port.write(ReadFrame(addresses[i]));
            QByteArray answer;
            while (answer.size() < 6 && port.waitForReadyRead(2000))
                answer += port.readAll();
            QCOMPARE(answer.size(), 6);
            const int word = (uint8_t(answer[3]) << 8) | uint8_t(answer[4]);
            QVERIFY2(word == (values[i] & 0xFFFF),
                     qPrintable(QString("word %1 = 0x%2").arg(addresses[i]).arg(word, 4, 16, QChar('0'))));
        }
        port.close();
        sim.terminate();
        QVERIFY(sim.waitForFinished(5000));
    }

    // hxsim's --redraw-ms: the first display word read right after ">" is
    // still home's "HX", and the phasing title's blanks once the delay has
    // passed; without it, at once.
    void programRedraw_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("atOnce");
        QTest::newRow("at once") << QStringList{} << 0x2020;
        QTest::newRow("300 ms after the echo") << QStringList{"--redraw-ms", "300"} << 0x4858;
    }
    void programRedraw()
    {
        QFETCH(QStringList, args);
        QFETCH(int, atOnce);
        QProcess sim;
        sim.start(QStringLiteral(HXSIM_PATH), args);
        QVERIFY(sim.waitForStarted(5000));
        QVERIFY(sim.waitForReadyRead(5000));
        const QString device = QString::fromLocal8Bit(sim.readLine()).trimmed();
        QSerialPort port(device);
        QVERIFY(port.open(QIODevice::ReadWrite));
        auto exchange = [&](const QByteArray& frame, int size) {
            port.write(frame);
            QByteArray answer;
            while (answer.size() < size && port.waitForReadyRead(2000))
                answer += port.readAll();
            return answer;
        };
        auto word514 = [&] {
            const QByteArray answer = exchange(ReadFrame(514), 6);
            return answer.size() == 6 ? (uint8_t(answer[3]) << 8) | uint8_t(answer[4]) : -1;
        };
        QCOMPARE(word514(), 0x4858);
        QCOMPARE(exchange(WriteFrame(791, 32), 6).size(), 6);
        QCOMPARE(word514(), atOnce);
        QTest::qWait(400);
        QCOMPARE(word514(), 0x2020);
        port.close();
        sim.terminate();
        QVERIFY(sim.waitForFinished(5000));
    }
};

QTEST_MAIN(TestSimMonitor)
#include "test_sim_monitor.moc"
