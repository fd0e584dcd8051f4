// The Utility menu's commands against the simulated drive: what reaches the
// command register pair, in which order, and which windows close and open.
#include "shell/commands.h"
#include "link/drivecmds.h"

#include "link/protocol.h"
#include "shell/cmdfixture.h"
#include "shell/windowlists.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace hx;
using namespace cmdtest;

namespace {
// Serves two kinds of check: a box appears in g_events as "box " plus this title, and
// boxes[n].title holds it by itself.
const QString kTitle = QStringLiteral("HX4400 Loader");

using Command = void (*)();

// Picks the window openings out of the event log in the order they happened. Tests use it where
// the closings don't matter, such as a failed command that must open nothing.
QStringList Opened(const QStringList& events)
{
    QStringList out;
    for (const QString& e : events)
        if (e.startsWith(QLatin1String("load ")))
            out << e;
    return out;
}
} // namespace

// A command refused after close list A: the list ran, one box with an OK
// button explained why, and nothing reached the drive.
static void VerifyRefusedAfterListA(Fixture& fx, const QString& text, MsgIcon icon)
{
    // The whole log is compared, so a window opened after the box, or a box shown before the
    // closing is done, fails here. A mismatch in QCOMPARE leaves just this helper, not the test
    // that called it; callers here have it as their last step.
    QStringList expected = UnloadsOf(kListUtilityA);
    expected << QStringLiteral("box ") + kTitle;
    QCOMPARE(g_events, expected);
    // The count is checked before boxes[0] is read: a mismatch returns, so an empty list is never
    // indexed.
    QCOMPARE(fx.seam.boxes.size(), 1);
    QCOMPARE(fx.seam.boxes[0].text, text);
    QCOMPARE(fx.seam.boxes[0].icon, icon);
    QCOMPARE(fx.seam.boxes[0].buttons, MsgButtons::Ok);
    // An empty request log rules out reads as well as writes, so the refusal must be decided
    // without asking the drive anything.
    QVERIFY(fx.drive().requests().isEmpty());
    QVERIFY(!MSComm1().PortOpen());
}

// QtTest runs the private slots, and a slot whose name ends in _data fills the table for the slot
// named before the suffix. Q_OBJECT in a .cpp file needs the moc output, so the include of
// test_utility.moc at the end has to stay.
class TestUtility : public QObject {
    Q_OBJECT
private slots:
    // Save, reset and default: close list A, code then execute, and the
    // communication-state window at the end.
    void fireAndForget_data()
    {
        QTest::addColumn<int>("release");
        QTest::addColumn<int>("which");
        QTest::addColumn<QStringList>("traffic");
        QTest::addColumn<int>("code");
        // Each command is two writes: the code goes into the first register, then 1 into the
        // second. Release 3200 has them at 995 and 996, release 5200 at 973 and 974, so saving on
        // a 3200 is "W 995=2" followed by "W 996=1".
        QTest::newRow("save 3200") << 3200 << 0 << QStringList{"W 995=2", "W 996=1"} << 2;
        QTest::newRow("reset 3205") << 3205 << 1 << QStringList{"W 995=3", "W 996=1"} << 3;
        QTest::newRow("default 3201") << 3201 << 2 << QStringList{"W 995=4", "W 996=1"} << 4;
        QTest::newRow("save 5200") << 5200 << 0 << QStringList{"W 973=2", "W 974=1"} << 2;
        QTest::newRow("reset 5200") << 5200 << 1 << QStringList{"W 973=3", "W 974=1"} << 3;
        QTest::newRow("default 5200") << 5200 << 2 << QStringList{"W 973=4", "W 974=1"} << 4;
    }
    void fireAndForget()
    {
        QFETCH(int, release);
        QFETCH(int, which);
        QFETCH(QStringList, traffic);
        QFETCH(int, code);
        const Command commands[] = {CmdSaveParam, CmdResetPar, CmdDefaultPar};

        Fixture fx(release);
        QVERIFY(fx.ok);
        OpenAll(kWorkingWindows);
        commands[which]();

        QStringList expected = UnloadsOf(kListUtilityA);
        expected << QStringLiteral("load ") + win::SERIAL_STATE;
        QCOMPARE(g_events, expected);
        QCOMPARE(Traffic(fx.drive()), traffic);
        // Executed shows the drive's side: the code it held when the execute register was written.
        // Writing the pair in the wrong order would run whatever code was there before.
        QCOMPARE(Executed(fx.drive()), QList<int>{code});
        QVERIFY(fx.seam.boxes.isEmpty());
        QCOMPARE(LastCommError, kNoError);
        QVERIFY(MSComm1().PortOpen());
        // Neither of these two windows is on list A, so the command has to leave them alone.
        QVERIFY(Registry::instance().isOpen(win::INFO));
        QVERIFY(Registry::instance().isOpen(win::CONV40));
    }

    // Every utility item is refused by releases without the register pair,
    // after its close list has run; nothing reaches the drive and the port
    // stays closed.
    void gateRefusal_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<int>("release");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("text");
        const QString it = QString::fromUtf8("Modalità disponibile SOLO nelle versioni 3.20x e 5.2000");
        const QString en = QStringLiteral("Function is available for 3.20x version and 5.200 version.");
        const char* names[] = {"save", "reset", "default", "phasing", "marker"};
        // Release 3202 is the close neighbour: its number belongs to the 3.20x range but it has no
        // register pair, so a check for the range alone would let it through.
        for (int which = 0; which < 5; ++which) {
            QTest::addRow("%s 3202 it", names[which]) << which << 3202 << 0 << it;
            QTest::addRow("%s 3202 en", names[which]) << which << 3202 << 1 << en;
        }
        // Language 2 has no text of its own here and gets the English one. The row below uses
        // release 0, which is refused in the same way as a known release without the pair.
        QTest::newRow("save 1700 fr") << 0 << 1700 << 2 << en;
        QTest::newRow("marker 0 en") << 4 << 0 << 1 << en;
    }
    void gateRefusal()
    {
        QFETCH(int, which);
        QFETCH(int, release);
        QFETCH(int, language);
        QFETCH(QString, text);
        const Command commands[] = {CmdSaveParam, CmdResetPar, CmdDefaultPar, CmdPhasing, CmdEncMarker};

        Fixture fx(release);
        QVERIFY(fx.ok);
        LanguageIndex = language;
        // With the keypad unlocked, the marker command can't be stopped by its own keypad check,
        // so the box must come from the release check.
        KeypadUnlocked = true;
        OpenAll(kWorkingWindows);
        commands[which]();

        VerifyRefusedAfterListA(fx, text, MsgIcon::Critical);
    }

    void autophasingWithoutFaults_data()
    {
        QTest::addColumn<int>("release");
        QTest::addColumn<QStringList>("traffic");
        // Both fault words, 779 and 780, are read before the code is written. Their addresses are
        // the same for the two releases; only the register pair moves.
        QTest::newRow("3203") << 3203 << QStringList{"R 779", "R 780", "W 995=5", "W 996=1"};
        QTest::newRow("5200") << 5200 << QStringList{"R 779", "R 780", "W 973=5", "W 974=1"};
    }
    void autophasingWithoutFaults()
    {
        QFETCH(int, release);
        QFETCH(QStringList, traffic);
        Fixture fx(release);
        QVERIFY(fx.ok);
        OpenAll(kWorkingWindows);
        CmdPhasing();

        QStringList expected = UnloadsOf(kListUtilityA);
        expected << QStringLiteral("load ") + win::FRONT;
        QCOMPARE(g_events, expected);
        QCOMPARE(Traffic(fx.drive()), traffic);
        QCOMPARE(Executed(fx.drive()), QList<int>{5});
        QVERIFY(fx.seam.boxes.isEmpty());
    }

    // The motor must not move unless both fault words were read properly and
    // are 0. A value whose checksum failed is not trusted even when it is 0.
    void autophasingRefused_data()
    {
        QTest::addColumn<int>("fault1");
        QTest::addColumn<int>("fault2");
        QTest::addColumn<int>("badAddress"); // -1: every read answers properly
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("traffic");
        QTest::addColumn<bool>("errorBox");
        // The kind travels through the table as an int and is cast back when the fault is built,
        // so the enum needs no metatype declaration in this file.
        const int checksum = int(hxsim::FaultKind::WrongChecksum);
        const int silent = int(hxsim::FaultKind::Silent);
        const QStringList both{"R 779", "R 780"};
        QTest::newRow("second word 4") << 0 << 4 << -1 << 0 << both << false;
        // The second word is read even though the first already forbids the command, hence the
        // same traffic as in the row above.
        QTest::newRow("first word 1") << 1 << 0 << -1 << 0 << both << false;
        // -32768 is the word with just its top bit set, read as a signed 16-bit number. A test for
        // values above 0 would miss it.
        QTest::newRow("negative") << -32768 << 0 << -1 << 0 << both << false;
        // A read that fails is tried six times in all. When the first word never arrives properly
        // the second isn't asked for; when the second fails, the traffic is one read of 779 and
        // six of 780.
        QTest::newRow("first word checksum") << 0 << 0 << 779 << checksum << QStringList(6, "R 779") << true;
        QTest::newRow("second word checksum") << 0 << 0 << 780 << checksum
                                              << (QStringList{"R 779"} + QStringList(6, "R 780")) << true;
        QTest::newRow("first word silent") << 0 << 0 << 779 << silent << QStringList(6, "R 779") << true;
    }
    void autophasingRefused()
    {
        QFETCH(int, fault1);
        QFETCH(int, fault2);
        QFETCH(int, badAddress);
        QFETCH(int, kind);
        QFETCH(QStringList, traffic);
        QFETCH(bool, errorBox);
        Fixture fx(3200);
        QVERIFY(fx.ok);
        fx.drive().setWord(779, fault1);
        fx.drive().setWord(780, fault2);
        // The fault is tied to one address so that the other fault word still answers properly. It
        // gets no count, and the six expected tries rely on it hitting every one of them.
        if (badAddress >= 0) {
            hxsim::Fault f;
            f.kind = hxsim::FaultKind(kind);
            f.address = badAddress;
            fx.drive().setFault(f);
        }
        LanguageIndex = 1;
        OpenAll(kWorkingWindows);
        CmdPhasing();

        QStringList heard; // a try that got no answer: wait until the drive has it
        QVERIFY(fx.link.heardTraffic(heard));
        QCOMPARE(heard, traffic);
        QVERIFY(Executed(fx.drive()).isEmpty());
        QVERIFY(Opened(g_events).isEmpty());
        // A fault word that was read properly but isn't 0 refuses the command without a box; just
        // a failed read brings one up.
        if (errorBox) {
            QCOMPARE(fx.seam.boxes.size(), 1);
            QCOMPARE(fx.seam.boxes[0].text, QStringLiteral("Communication Error!!"));
            QCOMPARE(fx.seam.boxes[0].title, kTitle);
            QCOMPARE(fx.seam.boxes[0].icon, MsgIcon::Critical);
        } else {
            QVERIFY(fx.seam.boxes.isEmpty());
        }
    }

    void markerCalibration_data()
    {
        QTest::addColumn<int>("release");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("text"); // empty: no confirmation
        QTest::addColumn<QStringList>("traffic");
        QTest::newRow("3200 it") << 3200 << 0
                                 << QString::fromUtf8("La configurazione del 'Marker Offset' proseguirà attraverso l'uso di 'HX4400 Real-Time'.")
                                 << QStringList{"W 995=9", "W 996=1"};
        QTest::newRow("5200 en") << 5200 << 1 << QStringLiteral("Configure 'Marker Offset' using 'HX4400 Real-Time' view.")
                                 << QStringList{"W 973=9", "W 974=1"};
        // French gets no confirmation box, but the calibration itself runs the same: code 9,
        // execute, front panel.
        QTest::newRow("3204 fr") << 3204 << 2 << QString() << QStringList{"W 995=9", "W 996=1"};
    }
    void markerCalibration()
    {
        QFETCH(int, release);
        QFETCH(int, language);
        QFETCH(QString, text);
        QFETCH(QStringList, traffic);
        Fixture fx(release);
        QVERIFY(fx.ok);
        LanguageIndex = language;
        KeypadUnlocked = true;
        OpenAll(kWorkingWindows);
        CmdEncMarker();

        QCOMPARE(Traffic(fx.drive()), traffic);
        QCOMPARE(Executed(fx.drive()), QList<int>{9});
        // List A closes everything; the confirmation comes before list B,
        // which finds nothing left to close; then the front panel opens.
        QStringList expected = UnloadsOf(kListUtilityA);
        if (!text.isEmpty())
            expected << QStringLiteral("box ") + kTitle;
        expected << QStringLiteral("load ") + win::FRONT;
        QCOMPARE(g_events, expected);
        if (text.isEmpty()) {
            QVERIFY(fx.seam.boxes.isEmpty());
        } else {
            QCOMPARE(fx.seam.boxes.size(), 1);
            QCOMPARE(fx.seam.boxes[0].text, text);
            QCOMPARE(fx.seam.boxes[0].icon, MsgIcon::Information);
        }
    }

    // Windows opened while the confirmation is up are closed by list B in
    // its order before the front panel opens anew.
    void markerCalibrationSecondList()
    {
        Fixture fx(3200);
        QVERIFY(fx.ok);
        LanguageIndex = 1;
        KeypadUnlocked = true;
        // This handler takes the place of the fixture's own, which is what logs boxes, so expected
        // has no "box" entry. No window is open before the command, so list A closes nothing and
        // the unload events all come from list B.
        fx.seam.onBox = [](const MsgRecord&) {
            OpenAll({win::FRONT, win::SERIAL_STATE, win::PARAMETER, win::STATUS});
        };
        CmdEncMarker();
        // List B reaches SERIAL_STATE early, then STATUS and FRONT, and meets SERIAL_STATE again
        // at its end, when it's already closed: one unload for it, not two. FRONT must be closed
        // and loaded again rather than kept.
        const QStringList expected{
            "unload " + win::SERIAL_STATE, "unload " + win::STATUS, "unload " + win::FRONT, "load " + win::FRONT};
        QCOMPARE(g_events, expected);
        QVERIFY(Registry::instance().isOpen(win::PARAMETER)); // not in list B
    }

    void markerCalibrationKeypadLocked_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("text");
        QTest::newRow("it") << 0
                            << QString::fromUtf8("Impossibile effettuare modifiche!La tastiera risulta ancora bloccata!\r"
                                                 "Utilizzare il relativo comando da menù!");
        QTest::newRow("en") << 1 << QStringLiteral("Keyboard is Locked!!Is NOT possible to modify the Encoder Marker parameter!");
        QTest::newRow("fr") << 2 << QStringLiteral("Keyboard is Locked!!Is NOT possible to modify the Encoder Marker parameter!");
    }
    void markerCalibrationKeypadLocked()
    {
        QFETCH(int, language);
        QFETCH(QString, text);
        Fixture fx(3200);
        QVERIFY(fx.ok);
        LanguageIndex = language;
        KeypadUnlocked = false;
        OpenAll(kWorkingWindows);
        CmdEncMarker();

        // The locked keypad is shown as information, not as an error, and is found out without
        // opening the port.
        VerifyRefusedAfterListA(fx, text, MsgIcon::Information);
    }

    // A code the drive did not take is never executed: the execute register
    // would run whatever code it still holds.
    void codeWriteFails_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("opens"); // the window the command ends with
        const QString it = QStringLiteral("Errore di comunicazione seriale!!");
        const QString en = QStringLiteral("Communication Error!!");
        QTest::newRow("save it") << 0 << 0 << it << win::SERIAL_STATE;
        QTest::newRow("reset en") << 1 << 1 << en << win::SERIAL_STATE;
        QTest::newRow("default en") << 2 << 1 << en << win::SERIAL_STATE;
        QTest::newRow("phasing it") << 3 << 0 << it << win::FRONT;
        // An empty string means that no window opens: after a failed write the marker calibration
        // stops, while the other four commands still open the window they end with.
        QTest::newRow("marker en") << 4 << 1 << en << QString();
    }
    void codeWriteFails()
    {
        QFETCH(int, which);
        QFETCH(int, language);
        QFETCH(QString, text);
        QFETCH(QString, opens);
        const Command commands[] = {CmdSaveParam, CmdResetPar, CmdDefaultPar, CmdPhasing, CmdEncMarker};
        Fixture fx(3200);
        QVERIFY(fx.ok);
        fx.drive().setWord(996, 0);
        hxsim::Fault f;
        f.kind = hxsim::FaultKind::Silent;
        // Silence on 995 alone lets the phasing row read 779 and 780 normally and get as far as
        // writing its code.
        f.address = 995;
        fx.drive().setFault(f);
        LanguageIndex = language;
        KeypadUnlocked = true;
        commands[which]();

        // Requests of both kinds are looked at, so even a read of 996 would fail the test.
        for (const hxsim::Request& r : fx.drive().requests())
            QVERIFY2(r.address != 996, "the execute register was written");
        QVERIFY(Executed(fx.drive()).isEmpty());
        QCOMPARE(fx.seam.boxes.size(), 1);
        QCOMPARE(fx.seam.boxes[0].text, text);
        QCOMPARE(fx.seam.boxes[0].title, kTitle);
        QCOMPARE(fx.seam.boxes[0].icon, MsgIcon::Critical);
        QVERIFY(LastCommError != kNoError);
        QCOMPARE(Opened(g_events), opens.isEmpty() ? QStringList() : QStringList{"load " + opens});
    }

    // Addresses that are not those of the connected release (no connect has
    // set them yet, or they are another release's): the command writes
    // nothing at all and shows the communication-error box.
    void addressesNotSetWriteNothing_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<int>("release");
        QTest::addColumn<int>("addressesOf"); // 0: none set
        QTest::addColumn<QStringList>("traffic");
        QTest::newRow("save, none set") << 0 << 3200 << 0 << QStringList();
        QTest::newRow("reset, 3200's on a 5200") << 1 << 5200 << 3200 << QStringList();
        QTest::newRow("default, 5200's on a 3205") << 2 << 3205 << 5200 << QStringList();
        // Phasing still reads the fault words, whose addresses don't depend on the release, and is
        // stopped when it comes to write its code.
        QTest::newRow("phasing, none set") << 3 << 5200 << 0 << QStringList{"R 779", "R 780"};
        QTest::newRow("marker, 3200's on a 5200") << 4 << 5200 << 3200 << QStringList();
    }
    void addressesNotSetWriteNothing()
    {
        QFETCH(int, which);
        QFETCH(int, release);
        QFETCH(int, addressesOf);
        QFETCH(QStringList, traffic);
        const Command commands[] = {CmdSaveParam, CmdResetPar, CmdDefaultPar, CmdPhasing, CmdEncMarker};
        Fixture fx(release);
        QVERIFY(fx.ok);
        // Clears what the fixture or an earlier test left in these globals, so that the values
        // under test come from the next call alone.
        CmdCodeAddr = CmdExecAddr = AfwEnableAddr = AfwThresholdAddr = ThermalSelAddr = R101Addr = 0;
        SetReleaseAddresses(addressesOf);
        LanguageIndex = 1;
        KeypadUnlocked = true;
        commands[which]();

        QCOMPARE(Traffic(fx.drive()), traffic);
        QVERIFY(Executed(fx.drive()).isEmpty());
        QCOMPARE(fx.seam.boxes.size(), 1);
        QCOMPARE(fx.seam.boxes[0].text, QStringLiteral("Communication Error!!"));
        QCOMPARE(fx.seam.boxes[0].icon, MsgIcon::Critical);
        // The error is the time-out one although nothing was sent, so to the caller a refused
        // write looks like one the drive never answered.
        QCOMPARE(LastCommError, kTimeoutError);
    }

    // A failed execute write is reported; the marker calibration then stops
    // before its confirmation.
    void executeWriteFails()
    {
        Fixture fx(5200);
        QVERIFY(fx.ok);
        hxsim::Fault f;
        f.kind = hxsim::FaultKind::WrongEcho;
        f.address = 974;
        fx.drive().setFault(f);
        LanguageIndex = 1;
        KeypadUnlocked = true;
        CmdEncMarker();

        QCOMPARE(Traffic(fx.drive()).first(), QStringLiteral("W 973=9"));
        // The code goes out once, since its write succeeds; the execute write is then tried six
        // times.
        QCOMPARE(Traffic(fx.drive()).mid(1), QStringList(6, "W 974=1"));
        QCOMPARE(LastCommError, kEchoError);
        QCOMPARE(fx.seam.boxes.size(), 1);
        QCOMPARE(fx.seam.boxes[0].text, QStringLiteral("Communication Error!!"));
        QVERIFY(Opened(g_events).isEmpty());
    }

    // Save, reset and default throw away what reached the port after their
    // writes before the communication-state window takes the line: here a
    // drive answer that comes in while the error box is up.
    void inputFlushAfterTheCommand_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<int>("failing"); // the register whose write fails
        QTest::newRow("save, execute") << 0 << 996;
        QTest::newRow("reset, execute") << 1 << 996;
        QTest::newRow("default, execute") << 2 << 996;
        QTest::newRow("save, code") << 0 << 995;
    }
    void inputFlushAfterTheCommand()
    {
        QFETCH(int, which);
        QFETCH(int, failing);
        const Command commands[] = {CmdSaveParam, CmdResetPar, CmdDefaultPar};
        Fixture fx(3200);
        QVERIFY(fx.ok);
        hxsim::Fault f;
        f.kind = hxsim::FaultKind::WrongEcho;
        f.address = failing;
        fx.drive().setFault(f);
        int waiting = -1;
        // This handler replaces the logging one, so it adds the box entry itself. It asks for word
        // 512 of drive 1, whose address isn't the failing one, and so gets a proper answer of six
        // bytes: three repeated, two of value, one checksum.
        fx.seam.onBox = [&waiting](const MsgRecord& box) {
            g_events << QStringLiteral("box ") + box.title;
            MSComm1().Output(QByteArray::fromHex("010200"));
            // Waits at most 50 times 100 ms and only counts the bytes without reading them: they
            // have to be still in the buffer when the box closes.
            for (int i = 0; i < 50 && waiting < 6; ++i) {
                MSComm1().waitForInput(100);
                MSComm1().InBufferCount(waiting);
            }
        };
        commands[which]();

        // Without this the final count of 0 would prove nothing, since the answer might not have
        // come before the flush.
        QCOMPARE(waiting, 6);
        QCOMPARE(g_events, (QStringList{"box " + kTitle, "load " + win::SERIAL_STATE}));
        int left = -1;
        QVERIFY(MSComm1().InBufferCount(left));
        QCOMPARE(left, 0);
    }

    // A port that cannot be opened abandons the command after its message.
    void portCannotOpen()
    {
        Fixture fx(3200);
        QVERIFY(fx.ok);
        QTemporaryDir dir;
        // The variable names the device behind port 2 and is set before that port is chosen.
        // Nothing was put into the new temporary folder, so the path leads nowhere.
        qputenv("HXLOADER_COM2", (dir.path() + "/no-such-device").toLocal8Bit());
        QVERIFY(MSComm1().setCommPort(2));
        CmdSaveParam();
        // The environment and the port number are put back before the checks, since a failing
        // check returns at once and would leave them changed for later tests.
        qunsetenv("HXLOADER_COM2");
        MSComm1().setCommPort(1);

        QCOMPARE(fx.seam.boxes.size(), 1);
        QCOMPARE(fx.seam.boxes[0].icon, MsgIcon::Critical);
        QVERIFY(fx.drive().requests().isEmpty());
        QVERIFY(Opened(g_events).isEmpty());
    }
};

QTEST_MAIN(TestUtility)
#include "test_utility.moc"
