// The keypad lock against the simulated drive: the read-modify-write of the
// control word, the check marks, KeypadUnlocked and the failure paths.
#include "link/protocol.h"
#include "link/serialwindow.h"
#include "link/state.h"
#include "platform/menus.h"
#include "platform/messagebox.h"
#include "platform/registry.h"
#include "platform/windowids.h"
#include "link/drivecmds.h"
#include "shell/commands.h"
#include "shell/mainwindow.h"
#include "shell/shellfixture.h"
#include "support/simlink.h"

#include <QAction>
#include <QtTest>
#include <memory>

using namespace hx;
using namespace shelltest;

namespace {

// Bit 13 of this word (8192, 0x2000) is the lock: set means locked, clear means unlocked. The
// other bits belong to other uses of the word and must survive a change of the lock.
constexpr int kControlWord = 640;

// A working window whose unload re-reads the keypad bit, as the status,
// front-panel, upload and editor windows do.
class RefreshingStandIn : public StandIn {
public:
    using StandIn::StandIn;
    // Runs while a command is still closing its windows, so the refresh makes its own attempt to
    // read the control word before the command that closed the window has finished.
    void onUnload() override
    {
        StandIn::onUnload();
        RefreshKeypadLock();
    }
};

// Three views of one fact. Once a command or refresh has succeeded, locked is the opposite of
// unlocked and flag equals unlocked; after a failure all three must keep their earlier values.
struct Marks {
    bool locked;
    bool unlocked;
    bool flag;
};

Marks marks()
{
    return {MenuChecked("Keylock", 13), MenuChecked("Keyunlocked", 14), KeypadUnlocked};
}

// Seeds the marks without going through a command. Tests mostly seed the state opposite to the
// expected one, so that a check cannot pass on what was there before.
void setMarks(bool locked, bool unlocked, bool flag)
{
    SetMenuChecked("Keylock", 13, locked);
    SetMenuChecked("Keyunlocked", 14, unlocked);
    KeypadUnlocked = flag;
}

} // namespace

// One simulated link serves the whole run, while init and cleanup run around each data row. A test
// seeds the drive's control word and the marks, runs a command or RefreshKeypadLock, then checks
// the drive's request log, the message boxes recorded by MsgSeam and the marks.
class TestKeypad : public QObject {
    Q_OBJECT

    std::unique_ptr<hxtest::SimLink> link_;
    hxsim::Drive& drive() { return link_->drive(); }

    // Returns a copy in the order the drive received the requests, so index 0 is the first and
    // later traffic does not alter the list. Requests to other addresses are left out and do not
    // disturb the counts.
    QList<hxsim::Request> controlWordRequests()
    {
        QList<hxsim::Request> out;
        for (const hxsim::Request& r : drive().requests())
            if (r.address == kControlWord)
                out << r;
        return out;
    }

private slots:
    void initTestCase()
    {
        link_ = std::make_unique<hxtest::SimLink>(1, 3200);
        // If this fails, Qt Test runs none of the test functions, so they can rely on link_ being
        // set and started.
        QVERIFY(link_->start(1));
    }
    void cleanupTestCase() { link_.reset(); }
    void init()
    {
        FreshStart();
        RegisterStandIns();
        MainWindow::showMain();
        DriveNumber = 1;
        // Each row begins with the port closed. The lock commands are expected to reach the drive
        // from there, whereas the refresh tests open the link themselves.
        MSComm1().setPortOpen(false);
        QVERIFY(MSComm1().setCommPort(1));
        drive().clearFault();
        // The tests count requests exactly, so the log is emptied as the last step of the setup.
        drive().clearRequests();
    }
    void cleanup()
    {
        TearDown();
        MSComm1().setPortOpen(false);
        // Qt Test calls cleanup after a failed row too, so a fault set by one row does not reach
        // the next.
        drive().clearFault();
    }

    void lockAndUnlock_data()
    {
        QTest::addColumn<bool>("lock");
        QTest::addColumn<int>("word");
        QTest::addColumn<int>("written");
        QTest::newRow("lock 0") << true << 0 << 8192;
        QTest::newRow("lock keeps the other bits") << true << 0x1234 << 0x3234;
        // Words are signed 16-bit values here: -32768 is 0x8000, and setting 0x2000 gives 0xA000,
        // which is -24576. Unlocking -1 (0xFFFF) likewise clears one bit and gives 0xDFFF, or
        // -8193.
        QTest::newRow("lock bit 15 only") << true << -32768 << -24576;
        QTest::newRow("lock an already locked keypad") << true << 8192 << 8192;
        QTest::newRow("unlock back to bit 15 only") << false << -24576 << -32768;
        QTest::newRow("unlock all bits set") << false << -1 << -8193;
        QTest::newRow("unlock an unlocked keypad") << false << 0 << 0;
    }
    void lockAndUnlock()
    {
        QFETCH(bool, lock);
        QFETCH(int, word);
        QFETCH(int, written);
        MsgSeam seam;
        drive().setWord(kControlWord, word);
        setMarks(!lock, lock, lock); // the opposite state before
        for (const QString& id : {win::STATUS, win::SERIAL_STATE, win::PARAMETER, win::INFO, win::CONV40})
            Registry::instance().show(id);
        // Drops what opening the windows recorded, leaving only the unloads caused by the command.
        g_events.clear();

        // Goes through the menu item, so the connection from item to command is tested along with
        // the command.
        if (lock)
            trigger("Keylock", 13);
        else
            trigger("Keyunlocked", 14);

        QVERIFY(seam.boxes.isEmpty());
        QCOMPARE(int(drive().word(kControlWord)), written);
        const QList<hxsim::Request> reqs = controlWordRequests();
        // Exactly one read followed by one write, even when the bit already has the wanted value;
        // there is no read back. The write must not carry the non-volatile mark.
        QCOMPARE(reqs.size(), 2);
        QVERIFY(!reqs[0].write);
        QVERIFY(reqs[1].write);
        QVERIFY(!reqs[1].nonVolatile);
        QCOMPARE(reqs[1].value, written);
        QCOMPARE(reqs[1].drive, 1);
        const Marks m = marks();
        QCOMPARE(m.locked, lock);
        QCOMPARE(m.unlocked, !lock);
        QCOMPARE(m.flag, !lock);
        QCOMPARE(LastCommError, kNoError);
        // the keypad's close list; the parameter-file editor, the information
        // window and the 3.0-to-4.0 converter stay open
        QCOMPARE(g_events, QStringList({win::STATUS + ":unload", win::SERIAL_STATE + ":unload"}));
        QVERIFY(Registry::instance().isOpen(win::PARAMETER));
        QVERIFY(Registry::instance().isOpen(win::INFO));
        QVERIFY(Registry::instance().isOpen(win::CONV40));
    }

    void failedRead_data()
    {
        QTest::addColumn<bool>("lock");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("text");
        QTest::newRow("lock, Italian") << true << 0 << "Errore di comunicazione seriale!!";
        QTest::newRow("unlock, English") << false << 1 << "Communication Error!!";
        QTest::newRow("lock, French index gets English") << true << 2 << "Communication Error!!";
    }
    // The drive does not answer: one message, nothing written, the marks and
    // the flag as they were.
    void failedRead()
    {
        QFETCH(bool, lock);
        QFETCH(int, language);
        QFETCH(QString, text);
        LanguageIndex = language;
        // Bit 13 is clear in 0x0101, so a lock that got through would turn the word into 0x2101
        // and show in the last check on the drive.
        drive().setWord(kControlWord, 0x0101);
        hxsim::Fault f;
        f.kind = hxsim::FaultKind::Silent;
        drive().setFault(f);
        setMarks(false, true, true);
        MsgSeam seam;
        if (lock)
            CmdKeylock();
        else
            CmdKeyunlocked();
        QCOMPARE(seam.boxes.size(), 1);
        QCOMPARE(seam.boxes[0].text, text);
        QCOMPARE(seam.boxes[0].title, QString("HX4400 Loader"));
        QCOMPARE(seam.boxes[0].icon, MsgIcon::Critical);
        QCOMPARE(seam.boxes[0].buttons, MsgButtons::Ok);
        QCOMPARE(LastCommError, kTimeoutError);
        for (const hxsim::Request& r : controlWordRequests())
            QVERIFY(!r.write);
        QCOMPARE(int(drive().word(kControlWord)), 0x0101);
        const Marks m = marks();
        QVERIFY(!m.locked);
        QVERIFY(m.unlocked);
        QVERIFY(m.flag);
    }

    // The write's echo comes back wrong: the message, and the marks stay.
    void failedWrite()
    {
        drive().setWord(kControlWord, 0);
        hxsim::Fault f;
        f.kind = hxsim::FaultKind::WrongEcho;
        drive().setFault(f);
        setMarks(false, true, true);
        MsgSeam seam;
        CmdKeylock();
        QCOMPARE(LastCommError, kEchoError);
        QCOMPARE(seam.boxes.size(), 1);
        QCOMPARE(seam.boxes[0].text, QString("Errore di comunicazione seriale!!"));
        // The last request being the write shows that the read before it got through and that the
        // command failed at its second step.
        QVERIFY(controlWordRequests().last().write);
        const Marks m = marks();
        QVERIFY(!m.locked);
        QVERIFY(m.unlocked);
        QVERIFY(m.flag);
    }

    // With the link down the closing status window's refresh fails without a
    // word; the lock itself then shows its message once.
    void linkDownShowsOneMessage()
    {
        Registry::instance().registerWindow(win::STATUS, [] { return new RefreshingStandIn(win::STATUS); });
        Registry::instance().show(win::STATUS);
        // The refresh does not open a closed port, so the link is opened here to let it get as far
        // as asking the silent drive.
        QVERIFY(link_->open());
        hxsim::Fault f;
        f.kind = hxsim::FaultKind::Silent;
        drive().setFault(f);
        setMarks(true, false, false);
        MsgSeam seam;
        CmdKeyunlocked();
        QVERIFY(!Registry::instance().isOpen(win::STATUS));
        QCOMPARE(seam.boxes.size(), 1);
        for (const hxsim::Request& r : controlWordRequests())
            QVERIFY(!r.write);
        const Marks m = marks();
        QVERIFY(m.locked);
        QVERIFY(!m.unlocked);
        QVERIFY(!m.flag);
    }

    void refresh_data()
    {
        QTest::addColumn<int>("word");
        QTest::addColumn<bool>("unlocked");
        QTest::newRow("locked") << 8192 << false;
        QTest::newRow("unlocked") << 0 << true;
        QTest::newRow("locked, negative word") << -24576 << false;
        QTest::newRow("unlocked, negative word") << -32768 << true;
        QTest::newRow("unlocked, all other bits") << -8193 << true;
    }
    void refresh()
    {
        QFETCH(int, word);
        QFETCH(bool, unlocked);
        QVERIFY(link_->open());
        drive().setWord(kControlWord, word);
        // Starts from the reverse of the drive's state, so all three values have to change.
        setMarks(unlocked, !unlocked, !unlocked);
        MsgSeam seam;
        RefreshKeypadLock();
        QVERIFY(seam.boxes.isEmpty());
        const Marks m = marks();
        QCOMPARE(m.locked, !unlocked);
        QCOMPARE(m.unlocked, unlocked);
        QCOMPARE(m.flag, unlocked);
        const QList<hxsim::Request> reqs = controlWordRequests();
        QCOMPARE(reqs.size(), 1);
        QVERIFY(!reqs[0].write);
    }

    void refreshThatCannotRead_data()
    {
        QTest::addColumn<bool>("portOpen");
        QTest::newRow("drive silent") << true;
        QTest::newRow("port closed") << false;
    }
    // Silent, changes nothing, and never opens the port.
    void refreshThatCannotRead()
    {
        QFETCH(bool, portOpen);
        if (portOpen)
            QVERIFY(link_->open());
        // The drive says locked while the marks say unlocked; a refresh that took over the word in
        // spite of the failure would flip them.
        drive().setWord(kControlWord, 8192);
        hxsim::Fault f;
        f.kind = hxsim::FaultKind::Silent;
        drive().setFault(f);
        setMarks(false, true, true);
        MsgSeam seam;
        RefreshKeypadLock();
        QVERIFY(seam.boxes.isEmpty());
        QCOMPARE(MSComm1().PortOpen(), portOpen);
        QVERIFY(LastCommError != kNoError);
        const Marks m = marks();
        QVERIFY(!m.locked);
        QVERIFY(m.unlocked);
        QVERIFY(m.flag);
    }

private:
    static void trigger(const QString& name, int index)
    {
        // A failed QVERIFY returns from this helper only, before the null action is used; the
        // calling test goes on but is recorded as failed.
        QAction* a = MenuItems::instance().item(name, index);
        QVERIFY(a);
        a->trigger();
    }
};

// Supplies main() with the application object. The moc include after it is needed because a
// Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestKeypad)
#include "test_keypad.moc"
