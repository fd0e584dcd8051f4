// The communication-state window and its connect tick against the simulated
// drive, and the painted on/off switch.
#include "link/analogout.h"
#include "link/captions.h"
#include "link/commstate.h"
#include "link/protocol.h"
#include "link/serialwindow.h"
#include "link/state.h"
#include "link/steps.h"
#include "platform/form.h"
#include "platform/menus.h"
#include "platform/messagebox.h"
#include "platform/registry.h"
#include "platform/windowids.h"
#include "support/simlink.h"
#include "widgets/switch.h"
#include "widgets/switchwords.h"

#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

using namespace hx;

namespace {

// What the stand-in working windows saw being closed, in order.
QStringList g_unloads;

// Stands in for a working window that the tick closes.
class StandIn : public Form {
public:
    // The id goes straight to Form, and onUnload() reads it back through formId(), so the entries
    // in g_unloads compare directly with the win:: constants.
    explicit StandIn(const QString& id) : Form(id) {}
    void onUnload() override
    {
        // The id is logged before the hook runs. If a hook closes further windows, they are
        // therefore listed after this one, and the list stays in the order in which closing began.
        g_unloads << formId();
        if (unloadHook)
            unloadHook();
    }
    // Empty unless a test sets it on the loaded window. Several hooks capture locals of the test
    // by reference, so such a window has to close while the test function is still running, as it
    // does inside tick().
    std::function<void()> unloadHook;
};

const QStringList kWorkingWindows{win::PSW,    win::CONV32, win::CONV52,  win::PRG,
                                  win::DOWN,   win::MENUPAR, win::STATUS, win::FRONT,
                                  win::OSCILLO, win::PARAMETER, win::INFO, win::CONV40};

// One menu entry and the state it starts in. Name and index go together: the menu functions are
// called with both, so a pair used in a check has to match the pair registered here.
struct Item {
    const char* name;
    int index;
    bool enabled;
    bool checked;
};

// The main menu as the language window leaves it.
const Item kMenu[] = {
    {"COM", 1, true, false},        {"KeyBoard", 34, false, false}, {"Keylock", 13, true, true},
    {"Keyunlocked", 14, true, true}, {"R101", 36, false, false},     {"NTC_Sensor", 42, true, true},
    {"PTC_Sensor", 43, true, true}, {"UpPar", 2, false, false},     {"Down", 3, true, false},
    {"StaFaul", 4, false, false},   {"Scope", 5, false, false},     {"Param", 6, false, false},
    {"HX4400RT", 7, false, false},  {"AnalogOut", 22, false, false}, {"Utile", 12, false, false},
};

// The drive menus and "Download" with their Index.
const QList<QPair<QString, int>> kDriveMenus{{"UpPar", 2},    {"StaFaul", 4}, {"Scope", 5},
                                            {"Param", 6},    {"HX4400RT", 7}, {"Utile", 12},
                                            {"KeyBoard", 34}, {"R101", 36},   {"AnalogOut", 22}};

// Takes an output number from 0 to 14 without checking it. The entry's menu index is 41 plus that
// number, so output 3 has index 44 and output 9 has index 50; the tests that set or check a mark
// write that sum out.
QString analogName(int n) { return QString::fromLatin1(kAnalogOutItems[static_cast<size_t>(n)].name); }

// The six addresses expected for releases such as 3200, 3201 and 3205, in the order that addrs()
// returns them. The last entry, 997, is the R101 address, which other tests pick out as element 5.
QList<int> col3200() { return {995, 996, 959, 958, 960, 997}; }
// Differs from col3200() in every position, so a comparison also catches a tick that moved only
// some of the addresses. Here R101 is at 975.
QList<int> col5200() { return {973, 974, 971, 970, 972, 975}; }
// The state before a release has set any addresses. R101 is then at 0, and a tick that leaves the
// addresses alone really does read address 0.
QList<int> noAddrs() { return {0, 0, 0, 0, 0, 0}; }
// Copies the six globals at the moment of the call. The order has to match setAddrs() and the
// column functions, because the lists are compared position by position.
QList<int> addrs() { return {CmdCodeAddr, CmdExecAddr, AfwEnableAddr, AfwThresholdAddr, ThermalSelAddr, R101Addr}; }
// Expects exactly six entries, as the column functions give them. Tests use it to put the program
// into the state that an earlier drive would have left.
void setAddrs(const QList<int>& a)
{
    CmdCodeAddr = a[0];
    CmdExecAddr = a[1];
    AfwEnableAddr = a[2];
    AfwThresholdAddr = a[3];
    ThermalSelAddr = a[4];
    R101Addr = a[5];
}

// Looks at the palette's text role, so the colour checks for green (0, 255, 1) and red (255, 1, 0)
// depend on the status box being coloured through its palette.
QColor textColour(QLineEdit* box) { return box->palette().color(QPalette::Text); }

} // namespace

// Qt Test calls init() before and cleanup() after each test function, and for data-driven ones
// around each row. Every test so begins with a fresh simulated drive, menu and registry. Most
// tests call tick() directly rather than wait for the timer, which makes the order of requests
// predictable.
class TestCommState : public QObject {
    Q_OBJECT

    std::unique_ptr<hxtest::SimLink> link;
    // Collects the message boxes raised during a test in boxes, and calls onBox while a box is
    // being raised. Tests use onBox to look at the program, or to call back into it, at that
    // moment.
    std::unique_ptr<MsgSeam> seam;
    // Parent of every QAction that init() creates, so resetting it deletes them together. The menu
    // registry holds pointers to those actions and has to be cleared first, as cleanup() does.
    std::unique_ptr<QObject> menuOwner;

    // The registry owns the window, so tests must not delete the pointer. The cast gives null if
    // the id yields another type of window.
    CommStateWindow* open()
    {
        return qobject_cast<CommStateWindow*>(Registry::instance().load(win::SERIAL_STATE));
    }
    // Dereferences link, so it may not be called once a test has reset the link, as firstOpening()
    // does.
    hxsim::Drive& drive() { return link->drive(); }
    // Addresses of the requests the drive received, in order.
    QList<int> traffic() const
    {
        QList<int> a;
        for (const hxsim::Request& r : link->drive().requests())
            a << r.address;
        return a;
    }
    // Counts tries, not reads. A read that is repeated after a silent try adds one for each
    // request the drive logged, so six lost tries and one answered try count as 7.
    int requestsFor(int address) const { return static_cast<int>(traffic().count(address)); }
    // A failing check returns from this helper only. The test is marked as failed, but the calling
    // function carries on with its next statement; goodTick() behaves the same way.
    void verifyDriveMenus(bool enabled)
    {
        for (const auto& m : kDriveMenus)
            QVERIFY2(MenuEnabled(m.first, m.second) == enabled, qPrintable(m.first));
        // "Down" has to stay enabled whichever state is being checked: connecting or disconnecting
        // the drive menus must not touch it.
        QVERIFY(MenuEnabled("Down", 3));
    }
    QList<int> checkedAnalogItems()
    {
        QList<int> n;
        // Walks the outputs upwards, so the result is in ascending order and expected lists have
        // to be sorted too. With outputs 9 and 3 marked it returns 3, 9.
        for (int i = 0; i < 15; ++i)
            if (MenuChecked(analogName(i), 41 + i))
                n << i;
        return n;
    }
    // A tick that found the drive.
    void goodTick(CommStateWindow* w)
    {
        // Called directly, so the timer need not be running. The calling test has to leave the
        // drive reachable under DriveNumber and the port box naming the simulated port.
        w->tick();
        QCOMPARE(w->Stato->text(), kNoError);
    }

private slots:
    void init()
    {
        // Shared globals are put back before any window is registered or opened, because an
        // opening window takes its captions, drive number and switch state from them.
        ResetSharedState();
        InitCaptionTables();
        Registry::instance().reset();
        RegisterLinkWindows();
        // Registered after the link windows. Tests cast what find() returns for these ids to
        // StandIn, so these factories have to be the ones in force. Each lambda keeps its own copy
        // of the id, since the loop's reference ends with the iteration.
        for (const QString& id : kWorkingWindows)
            Registry::instance().registerWindow(id, [id] { return new StandIn(id); });
        g_unloads.clear();

        MenuItems::instance().clear();
        menuOwner = std::make_unique<QObject>();
        for (const Item& m : kMenu) {
            auto* a = new QAction(QString::fromLatin1(m.name), menuOwner.get());
            // Has to come before setChecked(): a QAction that is not checkable does not report
            // itself as checked, and the entries that start out marked would lose their mark.
            a->setCheckable(true);
            a->setEnabled(m.enabled);
            a->setChecked(m.checked);
            MenuItems::instance().add(QString::fromLatin1(m.name), m.index, a);
        }
        // Built from the program's own table, so names and indexes cannot drift apart from it. The
        // entries start enabled and without a mark.
        for (const AnalogOutItem& item : kAnalogOutItems) {
            auto* a = new QAction(QString::fromUtf8(item.italian), menuOwner.get());
            a->setCheckable(true);
            MenuItems::instance().add(QString::fromLatin1(item.name), item.index, a);
        }

        seam = std::make_unique<MsgSeam>();
        // A drive that answers as number 1 and reports release 3200. Tests that set neither expect
        // "3.200" and the addresses of col3200().
        link = std::make_unique<hxtest::SimLink>(1, 3200);
        // If the line cannot be started, the check fails in init() and Qt Test skips the test
        // function, so the tests do not run against a dead port.
        QVERIFY(link->start(1));
        // Matches the number of the simulated drive; with another number the requests would be
        // addressed to a drive that is not on the line.
        DriveNumber = 1;
    }

    void cleanup()
    {
        // Windows go first, while the port, the message seam and the menu entries they may use
        // still exist. The rest is taken down after them.
        Registry::instance().reset();
        // Closed windows are deleted through deleteLater(), which needs event processing. Sending
        // the deferred deletes here destroys them now instead of during the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        link.reset();
        seam.reset();
        MenuItems::instance().clear();
        menuOwner.reset();
        // The port-failure tests point COM2 at a device that does not exist. The variable belongs
        // to the process, so it would otherwise carry over into later tests.
        qunsetenv("HXLOADER_COM2");
        // The port control is shared by the whole process, and a test may leave it on another
        // number; the "missing device" row ends on port 2, for example.
        MSComm1().setCommPort(1);
    }

    // ---- the window ----------------------------------------------------

    void firstOpening_data()
    {
        QTest::addColumn<int>("commPort");
        QTest::addColumn<int>("driveNumber");
        QTest::addColumn<QString>("portText");
        QTest::addColumn<QString>("digit");
        QTest::addColumn<QString>("driveText");
        // Drive number 0 stands for no choice yet: the box opens empty instead of showing "0".
        QTest::newRow("start") << 1 << 0 << "COM1" << "1" << "";
        QTest::newRow("COM3, drive 5") << 3 << 5 << "COM3" << "3" << "5";
        // The list ends at COM4, so port 7 has no entry to show. The box and the digit stay at
        // COM1 and 1, while drive number 62, the last one allowed, is still shown.
        QTest::newRow("port 7 keeps the design text") << 7 << 62 << "COM1" << "1" << "62";
    }
    void firstOpening()
    {
        QFETCH(int, commPort);
        QFETCH(int, driveNumber);
        QFETCH(QString, portText);
        QFETCH(QString, digit);
        QFETCH(QString, driveText);
        link.reset(); // the port number is what counts here, not the line
        QVERIFY(MSComm1().setCommPort(commPort));
        DriveNumber = driveNumber;

        CommStateWindow* w = open();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QString("HX 4400 Serial State"));
        QCOMPARE(w->Combo2->currentText(), portText);
        QCOMPARE(w->numcom->text(), digit);
        QCOMPARE(w->Combo1->currentText(), driveText);
        // Filling the box on opening must not write the number back. With 0, where the box is
        // empty, it would be easy to change the global by accident.
        QCOMPARE(DriveNumber, driveNumber);
        QVERIFY(!w->CWButton1->value());
        QCOMPARE(w->CWButton1->toolTip(), QString("Disable"));
        QVERIFY(!w->timerEnabled());
        QCOMPARE(w->Timer1->interval(), 1000);
        QCOMPARE(w->Stato->text(), QString(" "));
        QCOMPARE(w->SOFTREL->text(), QString("0"));
        QCOMPARE(w->Frame1->title(), QString("Numero drive:"));
        QCOMPARE(w->Frame5->title(), QString("Stato comunicazione"));
        QCOMPARE(w->Frame2->title(), QString("Release Program"));
        QCOMPARE(w->Frame3->title(), QString("Com"));
        QCOMPARE(w->Combo1->count(), 62);
        QCOMPARE(w->Combo1->itemText(0), QString("1"));
        QCOMPARE(w->Combo1->itemText(61), QString("62"));
        QCOMPARE(w->Combo2->count(), 4);
        QCOMPARE(w->Combo2->itemText(3), QString("COM4"));
        // Found by their names, as the rest of the program finds them.
        for (const char* name : {"Combo1", "CWButton1", "SOFTREL", "Combo2", "numcom", "Stato", "Timer1"})
            QVERIFY2(w->findChild<QObject*>(name), name);
        QVERIFY(!w->CWButton1->accessibleName().isEmpty());
    }

    // What a screen reader gets: the release label's caption as its name and
    // the release it shows as its description; the status box's text as its
    // value.
    void accessibleValues()
    {
        CommStateWindow* w = open();
        // Goes through Qt's accessibility interface rather than the widget's own getters, so it
        // sees the text a screen reader would be given. Qt manages the returned interface, and the
        // lambda does not delete it.
        auto exposed = [](QWidget* widget, QAccessible::Text t) {
            return QAccessible::queryAccessibleInterface(widget)->text(t);
        };
        QCOMPARE(exposed(w->SOFTREL, QAccessible::Name), QString("Release Program"));
        QCOMPARE(exposed(w->SOFTREL, QAccessible::Description), QString("0"));
        goodTick(w);
        QCOMPARE(exposed(w->SOFTREL, QAccessible::Name), QString("Release Program"));
        QCOMPARE(exposed(w->SOFTREL, QAccessible::Description), QString("3.200"));
        QCOMPARE(exposed(w->Stato, QAccessible::Name), QString("Stato comunicazione"));
        QCOMPARE(exposed(w->Stato, QAccessible::Value), QString("No error"));
        hxsim::Fault f;
        f.kind = hxsim::FaultKind::Silent;
        // The fault takes effect on the next tick. The description then has to change from "3.200"
        // to "X", which shows that it follows the label and is not set just once.
        drive().setFault(f);
        w->tick();
        QCOMPARE(exposed(w->SOFTREL, QAccessible::Description), QString("X"));
        QCOMPARE(exposed(w->Stato, QAccessible::Value), QString("Timeout error"));
    }

    void englishCaptions()
    {
        // Set before opening, since the window is checked straight after it has loaded. Index 1 is
        // English and 0 is Italian, as in the rows of analogReadErrorBox_data().
        LanguageIndex = 1;
        CommStateWindow* w = open();
        QCOMPARE(w->Frame1->title(), QString("Address drive:"));
        QCOMPARE(w->Frame5->title(), QString("Communication Error"));
    }

    void reopenWithTheSwitchOn()
    {
        // CommEnabled is where the switch position survives between openings. The window reads it
        // on loading, turns the switch on and starts the timer without a click.
        CommEnabled = true;
        CommStateWindow* w = open();
        QVERIFY(w->CWButton1->value());
        QVERIFY(w->timerEnabled());
        QCOMPARE(w->CWButton1->toolTip(), QString("Enable"));
        QCOMPARE(w->Stato->text(), QString(" "));
        QVERIFY(CommEnabled);
        QVERIFY(traffic().isEmpty()); // the first tick is a second away

        Registry::instance().unload(win::SERIAL_STATE);
        // Unloading leaves the object to a deferred delete, and no events have been processed
        // since, so w can still be asked for its timer state.
        QVERIFY(!w->timerEnabled());
        QVERIFY(CommEnabled); // kept for the next opening
    }

    void theSwitchRunsAndStopsTheTimer()
    {
        CommStateWindow* w = open();
        w->show();
        QTest::keyClick(w->CWButton1, Qt::Key_Space);
        QVERIFY(w->CWButton1->value());
        QVERIFY(w->timerEnabled());
        QCOMPARE(w->CWButton1->toolTip(), QString("Enable"));
        QVERIFY(CommEnabled);
        QTest::keyClick(w->CWButton1, Qt::Key_Space);
        QVERIFY(!w->timerEnabled());
        QCOMPARE(w->CWButton1->toolTip(), QString("Disable"));
        QVERIFY(!CommEnabled);

        // Another window starts the timer with the switch off; switching on
        // and off again stops it.
        w->setTimerEnabled(true);
        QVERIFY(w->timerEnabled());
        // The first click turns the switch on and the second turns it off. It takes a real change
        // to off to stop the timer, because the switch was already off when the timer was started
        // from outside.
        w->CWButton1->click();
        w->CWButton1->click();
        QVERIFY(!w->timerEnabled());
    }

    // A click on the switch's "On" word switches the link on, one on its
    // "Off" word switches it off again, as clicks on its track do.
    void theSwitchsWordsTurnTheLinkOnAndOff()
    {
        CommStateWindow* w = open();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->CWButton1->clearFocus();
        const switchtest::Words words = switchtest::FindWords(*w->CWButton1);
        // The words have to lie apart, "On" to the right of "Off", or the two clicks below would
        // land on nearly the same spot and prove nothing about which word was hit.
        QVERIFY(words.on.x() - words.off.x() > 20);

        QTest::mouseClick(w->CWButton1, Qt::LeftButton, Qt::NoModifier, words.on);
        QVERIFY(w->CWButton1->value());
        QVERIFY(w->timerEnabled());
        QCOMPARE(w->CWButton1->toolTip(), QString("Enable"));
        QVERIFY(CommEnabled);

        QTest::mouseClick(w->CWButton1, Qt::LeftButton, Qt::NoModifier, words.off);
        QVERIFY(!w->CWButton1->value());
        QVERIFY(!w->timerEnabled());
        QCOMPARE(w->CWButton1->toolTip(), QString("Disable"));
        QVERIFY(!CommEnabled);
    }

    void pickingAnEntry()
    {
        CommStateWindow* w = open();
        // The simulated drive has to answer under the new number, or the tick below would time
        // out.
        drive().setDriveNumber(5);
        w->Combo1->setCurrentIndex(4);
        // QComboBox emits activated() for a choice made by the user, not for setCurrentIndex(), so
        // the test emits it by hand. Index 4 is the fifth entry, which is drive 5.
        emit w->Combo1->activated(4);
        QCOMPARE(DriveNumber, 5);
        goodTick(w);
        for (const hxsim::Request& r : drive().requests())
            QCOMPARE(r.drive, 5);

        // Index 2 is COM3, so the digit becomes 3 at once. The port control itself is left alone
        // until a tick takes the port from the box's text.
        w->Combo2->setCurrentIndex(2);
        emit w->Combo2->activated(2);
        QCOMPARE(w->numcom->text(), QString("3"));
        QCOMPARE(MSComm1().CommPort(), 1); // the port changes at the next tick
    }

    void typedDriveNumbers_data()
    {
        QTest::addColumn<bool>("byReturn");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("driveNumber");
        QTest::addColumn<QString>("shown");
        struct Case {
            const char* name;
            const char* typed;
            int number;
            const char* shown;
        };
        // The number is read from the start of the text, past leading blanks, so "7x" gives 7.
        // Text without a leading number, such as "abc", "-3" or nothing, is accepted as 0 and
        // stays in the box. A number that is read but lies outside 1 to 62, such as "0" or "63",
        // is refused: the old number stays and the box goes back to "5".
        const Case cases[] = {
            {"12", "12", 12, "12"},
            {"62", "62", 62, "62"},
            {"digits then text", "7x", 7, "7x"},
            {"leading blank", " 9", 9, " 9"},
            {"63 does not fit", "63", 5, "5"},
            {"0", "0", 5, "5"},
            {"huge", "99999999999999999999", 5, "5"},
            {"no digits", "abc", 0, "abc"},
            {"empty", "", 0, ""},
            {"minus", "-3", 0, "-3"},
        };
        for (const Case& c : cases) {
            // Each case runs twice: once by calling onActivate() directly, and once by pressing
            // Return in the edit field, so both ways in have to give the same result.
            QTest::addRow("activate/%s", c.name) << false << c.typed << c.number << c.shown;
            QTest::addRow("return/%s", c.name) << true << c.typed << c.number << c.shown;
        }
    }
    void typedDriveNumbers()
    {
        QFETCH(bool, byReturn);
        QFETCH(QString, typed);
        QFETCH(int, driveNumber);
        QFETCH(QString, shown);
        // Set before opening, so the box starts with "5". That is the text and number a refused
        // entry falls back to.
        DriveNumber = 5;
        CommStateWindow* w = open();
        w->show();
        QCOMPARE(w->Combo1->currentText(), QString("5"));
        w->Combo1->setEditText(typed);
        if (byReturn)
            QTest::keyClick(w->Combo1->lineEdit(), Qt::Key_Return);
        else
            w->onActivate();
        QCOMPARE(DriveNumber, driveNumber);
        QCOMPARE(w->Combo1->currentText(), shown);
        // A typed text never becomes an entry of the list.
        QCOMPARE(w->Combo1->count(), 62);
        QCOMPARE(w->Combo1->itemText(61), QString("62"));
    }

    void typedPortTextsAreNotAdded_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("digit");
        // "COM7" is no entry of the list, so the digit keeps its 1 and the typed text stays.
        // "COM3" equals an entry's text, so Return picks that entry and the digit becomes 3.
        QTest::newRow("COM7") << "COM7" << "1";
        QTest::newRow("COM3, an entry's name") << "COM3" << "3"; // picks the entry
        QTest::newRow("5") << "5" << "1";
    }
    void typedPortTextsAreNotAdded()
    {
        QFETCH(QString, typed);
        QFETCH(QString, digit);
        CommStateWindow* w = open();
        w->show();
        w->Combo2->setEditText(typed);
        QTest::keyClick(w->Combo2->lineEdit(), Qt::Key_Return);
        QCOMPARE(w->Combo2->count(), 4);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(w->Combo2->itemText(i), QString("COM%1").arg(i + 1));
        QCOMPARE(w->Combo2->currentText(), typed);
        QCOMPARE(w->numcom->text(), digit);
    }

    // Tab walks the window's controls in their order: drive number, switch,
    // port, status.
    void tabOrder()
    {
        CommStateWindow* w = open();
        w->show();
        QApplication::setActiveWindow(w);
        // Keyboard focus needs an active window. Without this wait focusWidget() could be null,
        // and the key click below would have no target.
        QVERIFY(QTest::qWaitForWindowActive(w));
        w->Combo1->setFocus();
        QVERIFY(w->Combo1->hasFocus());
        // Focus starts on the drive number, and the list ends there again, so four presses of Tab
        // also show that the order closes into a ring.
        const QList<QWidget*> order{w->CWButton1, w->Combo2, w->Stato, w->Combo1};
        for (QWidget* next : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY2(next->hasFocus(), qPrintable(next->objectName()));
        }
    }

    void badTextGoesBackToTheLastGoodOne()
    {
        DriveNumber = 5;
        CommStateWindow* w = open();
        // Text without a number counts as good and sets 0, so "abc" becomes the text to go back
        // to. The refused "70" then restores "abc", not "5". After "8" is accepted, the refused
        // "64" restores "8".
        w->Combo1->setEditText("abc");
        w->onActivate();
        QCOMPARE(DriveNumber, 0);
        w->Combo1->setEditText("70");
        w->onActivate();
        QCOMPARE(DriveNumber, 0);
        QCOMPARE(w->Combo1->currentText(), QString("abc"));
        w->Combo1->setEditText("8");
        w->onActivate();
        QCOMPARE(DriveNumber, 8);
        w->Combo1->setEditText("64");
        w->onActivate();
        QCOMPARE(w->Combo1->currentText(), QString("8"));
        QCOMPARE(DriveNumber, 8);
    }

    // ---- the connect tick ---------------------------------------------

    void connectMirrorsTheDrive_data()
    {
        QTest::addColumn<int>("release");
        QTest::addColumn<QList<int>>("before");
        QTest::addColumn<int>("controlWord");
        QTest::addColumn<int>("r101");
        QTest::addColumn<int>("analog");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QList<int>>("after");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<int>("sensor"); // 0 NTC, 1 PTC, -1 items unchanged
        QTest::addColumn<int>("selection"); // -1: no item checked, selection kept
        // A control word of 0 has no lock bit. R101 value 0 selects the NTC item and 1 the PTC
        // item, and output 3 lies in the range 0 to 14, so it becomes the selection.
        QTest::newRow("3200 unlocked, 47k, output 3")
            << 3200 << noAddrs() << 0x0000 << 0 << 3 << "3.200" << col3200() << false << 0 << 3;
        // 0x2000 is bit 13, the one bit of the control word that means locked. Output 14 is the
        // highest valid one.
        QTest::newRow("3200 locked, 5.6k, output 14")
            << 3200 << noAddrs() << 0x2000 << 1 << 14 << "3.200" << col3200() << true << 1 << 14;
        // The value -8192 is 0xE000 as a 16-bit word, so bit 13 is set and the keypad counts as
        // locked even though the number is negative. R101 value 2 names neither sensor, and output
        // 15 is one past the last, so sensor items and selection stay as they were.
        QTest::newRow("5200 after 3200, negative word, R101 2, output 15")
            << 5200 << col3200() << -8192 << 2 << 15 << "5.200" << col5200() << true << -1 << -1;
        // 0x1FFF sets bits 0 to 12 and leaves bit 13 clear, so the result has to be unlocked
        // whatever the other bits say. Output -1 is out of range at the low end.
        QTest::newRow("3205 all bits but the lock, output -1")
            << 3205 << noAddrs() << 0x1FFF << 0 << -1 << "3.205" << col3200() << false << 0 << -1;
        QTest::newRow("3201 output 0") << 3201 << noAddrs() << 0 << 1 << 0 << "3.201" << col3200() << false << 1 << 0;
        // Release 3202 does not load any addresses. Those of the 5200 stay in force, and R101 is
        // therefore read at 975.
        QTest::newRow("3202 keeps the addresses")
            << 3202 << col5200() << 0 << 1 << 5 << "3.202" << col5200() << false << 1 << 5;
        QTest::newRow("1700 reads R101 at address 0")
            << 1700 << noAddrs() << 0 << 1 << 2 << "1.700" << noAddrs() << false << 1 << 2;
        // The text is made by putting a dot after the first digit. With the single digit "0"
        // nothing follows the dot, which gives "0.".
        QTest::newRow("release 0") << 0 << noAddrs() << 0x2000 << 0 << 7 << "0." << noAddrs() << true << 0 << 7;
    }
    void connectMirrorsTheDrive()
    {
        QFETCH(int, release);
        QFETCH(QList<int>, before);
        QFETCH(int, controlWord);
        QFETCH(int, r101);
        QFETCH(int, analog);
        QFETCH(QString, shown);
        QFETCH(QList<int>, after);
        QFETCH(bool, locked);
        QFETCH(int, sensor);
        QFETCH(int, selection);

        drive().setRelease(release);
        drive().setWord(640, controlWord);
        // Element 5 of the expected addresses is the R101 address once the release has been read.
        // The value is stored where the tick has to look, which is address 0 for the rows that
        // expect noAddrs().
        drive().setWord(after[5], r101);
        drive().setWord(790, analog);
        setAddrs(before);
        KeypadUnlocked = locked; // the opposite of what the drive says
        PasswordOk = true;
        AnalogOutSelection = 9;
        SetMenuChecked(analogName(9), 50, true); // a mark from an earlier selection

        CommStateWindow* w = open();
        drive().clearRequests();
        w->tick();

        QCOMPARE(w->Stato->text(), kNoError);
        QCOMPARE(textColour(w->Stato), QColor(0, 255, 1));
        QCOMPARE(w->SOFTREL->text(), shown);
        QCOMPARE(w->numcom->text(), QString("1"));
        QCOMPARE(DriveRelease, release);
        QCOMPARE(addrs(), after);
        QCOMPARE(LastCommError, kNoError);
        // A good tick makes exactly these four reads in this order: release, control word, R101,
        // analog output. R101 has to come after the release, because the release can move its
        // address.
        QCOMPARE(traffic(), (QList<int>{512, 640, after[5], 790}));
        verifyDriveMenus(true);

        QCOMPARE(MenuChecked("Keylock", 13), locked);
        QCOMPARE(MenuChecked("Keyunlocked", 14), !locked);
        QCOMPARE(KeypadUnlocked, !locked);

        // Sensor 0 leaves only the NTC item on, and 1 only the PTC item. For -1 both conditions
        // are true, which matches the state init() gave the two items.
        const bool ntc = sensor != 1;
        const bool ptc = sensor != 0;
        QCOMPARE(MenuEnabled("NTC_Sensor", 42), ntc);
        QCOMPARE(MenuChecked("NTC_Sensor", 42), ntc);
        QCOMPARE(MenuEnabled("PTC_Sensor", 43), ptc);
        QCOMPARE(MenuChecked("PTC_Sensor", 43), ptc);

        QVERIFY(!PasswordOk);
        // The tick adds a mark for the output it read but does not remove the older one, so output
        // 9 stays marked beside it. For selection 3 the expected list is 3, 9 after sorting.
        QList<int> checked{9};
        if (selection >= 0 && selection != 9)
            checked << selection;
        std::sort(checked.begin(), checked.end());
        QCOMPARE(checkedAnalogItems(), checked);
        // An output outside 0 to 14 must not reach the global, so the earlier selection 9 stays.
        QCOMPARE(AnalogOutSelection, selection >= 0 ? selection : 9);
        QVERIFY(seam->boxes.isEmpty());
        QVERIFY(MSComm1().PortOpen());
    }

    void releaseChangeMovesEveryAddress()
    {
        CommStateWindow* w = open();
        goodTick(w);
        QCOMPARE(addrs(), col3200());
        drive().setRelease(5200);
        goodTick(w);
        QCOMPARE(addrs(), col5200());
        QCOMPARE(w->SOFTREL->text(), QString("5.200"));
        // The release shown and the addresses can belong to different drives: 3202 becomes the
        // release, but it brings no addresses of its own, so those of the 5200 remain.
        drive().setRelease(3202);
        goodTick(w);
        QCOMPARE(addrs(), col5200());
        QCOMPARE(DriveRelease, 3202);
    }

    void failedTick_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("release");
        QTest::addColumn<QList<int>>("after");
        // A silent drive: no value text, so the addresses stay.
        QTest::newRow("silent") << int(hxsim::FaultKind::Silent) << kTimeoutError << 0 << col5200();
        // A bad checksum leaves the unchecked value, and the addresses follow
        // it before the second read.
        QTest::newRow("checksum") << int(hxsim::FaultKind::WrongChecksum) << kChecksumError << 3200 << col3200();
    }
    void failedTick()
    {
        QFETCH(int, kind);
        QFETCH(QString, result);
        QFETCH(int, release);
        QFETCH(QList<int>, after);

        // As a good 5200 tick left it.
        DriveRelease = 5200;
        setAddrs(col5200());
        // Puts the menus into the connected state first. Since init() leaves them disabled, the
        // later check that they are enabled would otherwise not show that a failed tick leaves
        // them alone.
        SetConnectedMenuState();
        SetMenuChecked(analogName(4), 45, true);

        CommStateWindow* w = open();
        hxsim::Fault f;
        f.kind = static_cast<hxsim::FaultKind>(kind);
        // Ties the fault to the release read, the first thing a tick asks for. With no count set
        // it hits the tries of both release reads.
        f.address = 512;
        drive().setFault(f);
        drive().clearRequests();
        w->tick();

        QCOMPARE(w->Stato->text(), result);
        QCOMPARE(textColour(w->Stato), QColor(255, 1, 0));
        QCOMPARE(w->SOFTREL->text(), QString("X"));
        QCOMPARE(w->numcom->text(), QString("1"));
        QCOMPARE(LastCommError, result);
        // A silent drive gives no value, and the release becomes 0 rather than keeping the old
        // 5200. With a wrong checksum the received 3200 is stored although the tick reports the
        // error.
        QCOMPARE(DriveRelease, release);
        QCOMPARE(addrs(), after);
        verifyDriveMenus(true); // untouched
        QCOMPARE(checkedAnalogItems(), QList<int>{4});
        // Two reads of six tries each, and nothing after them (a try that got
        // no answer may not have reached the drive yet).
        QList<hxsim::Request> log;
        QVERIFY(link->heardRequests(log));
        QList<int> heard;
        for (const hxsim::Request& r : log)
            heard << r.address;
        // Twelve entries of 512, from two reads of six tries. The round brackets matter: with
        // braces this would be a list of the two numbers 12 and 512.
        QCOMPARE(heard, QList<int>(12, 512));
        QVERIFY(seam->boxes.isEmpty());
    }

    void firstReadFailsSecondSucceeds()
    {
        setAddrs(col5200());
        CommStateWindow* w = open();
        hxsim::Fault f;
        f.kind = hxsim::FaultKind::Silent;
        f.address = 512;
        // A read gives up after six tries, so six silent answers use up exactly the first read.
        // The seventh request is the first try of the second read, and it is answered.
        f.count = 6; // every try of the first read
        drive().setFault(f);
        drive().clearRequests();
        w->tick();

        QCOMPARE(w->Stato->text(), kNoError);
        QCOMPARE(w->SOFTREL->text(), QString("3.200"));
        QCOMPARE(DriveRelease, 3200);
        // The release and its addresses go together, also when only the
        // second read got the release: the 5200's addresses are gone.
        QCOMPARE(addrs(), col3200());
        QCOMPARE(requestsFor(512), 7);
        // A read at 997 shows that the new release's addresses were already in place when R101 was
        // read; with the old ones the request would have gone to 975.
        QCOMPARE(requestsFor(997), 1);
        verifyDriveMenus(true);
    }

    void portFailures_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("digit");
        // The digit tells how far the tick got. A port that is held or missing was still selected,
        // so its number shows. When the text names no port and none was named before, the digit is
        // 0.
        QTest::newRow("held by another opener") << "held" << "1";
        QTest::newRow("missing device") << "missing" << "2";
        QTest::newRow("no port named yet") << "unnamed" << "0";
    }
    void portFailures()
    {
        QFETCH(QString, how);
        QFETCH(QString, digit);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Makes COM2 stand for a path in the temporary directory where nothing is created, so
        // opening it fails on any machine, whatever serial ports it has.
        qputenv("HXLOADER_COM2", dir.filePath("ttyNone").toLocal8Bit());
        // Gives the globals values that a failed read would destroy: a silent release read sets
        // the release to 0, as failedTick() shows. Finding 3200 afterwards means the first read
        // was not attempted.
        DriveRelease = 3200;
        setAddrs(col3200());

        CommStateWindow* w = open();
        SerialPortControl other;
        if (how == "held") {
            // Holds the device of port 1 before the tick starts, so the tick's own attempt to open
            // it is refused.
            QVERIFY(other.setCommPort(1));
            QVERIFY(other.setPortOpen(true));
        } else if (how == "missing") {
            w->Combo2->setEditText("COM2");
        } else {
            w->Combo2->setEditText("com1"); // case counts: no port
        }
        w->tick();

        QCOMPARE(w->Stato->text(), kTimeoutError);
        QCOMPARE(textColour(w->Stato), QColor(255, 1, 0));
        QCOMPARE(w->SOFTREL->text(), QString("X"));
        QCOMPARE(w->numcom->text(), digit);
        QCOMPARE(DriveRelease, 3200); // the first read was not made
        QCOMPARE(addrs(), col3200());
        QVERIFY(!MenuEnabled("UpPar", 2));
        QVERIFY(!MSComm1().PortOpen());
        QVERIFY(seam->boxes.isEmpty());
        if (how == "held") // nothing reached the line
            QVERIFY(traffic().isEmpty());
    }

    void portTextThatNamesNoPortKeepsThePreviousOne()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        qputenv("HXLOADER_COM2", dir.filePath("ttyNone").toLocal8Bit());
        CommStateWindow* w = open();
        goodTick(w);
        w->Combo2->setEditText("COM2");
        // COM2 is a valid name, so the port number changes to 2 even though the device cannot be
        // opened.
        w->tick();
        QCOMPARE(w->Stato->text(), kTimeoutError);
        QCOMPARE(w->numcom->text(), QString("2"));
        w->Combo2->setEditText("com1");
        // "com1" matches no port name because of its case. The control stays on port 2 and fails
        // there again, instead of going back to the working port 1.
        w->tick();
        QCOMPARE(w->Stato->text(), kTimeoutError);
        QCOMPARE(w->numcom->text(), QString("2"));
        QCOMPARE(MSComm1().CommPort(), 2);
        w->Combo2->setEditText("COM1");
        // Two failures in a row must not leave anything behind: as soon as the text names the
        // working port, the next tick connects.
        goodTick(w);
    }

    void switchingOffAfterAGoodConnect()
    {
        // Values that differ from the zeros of a plain drive: locked, PTC sensor and output 5.
        // That way the checks after switching off can tell "kept" from "set back".
        drive().setWord(640, 0x2000);
        drive().setWord(997, 1);
        drive().setWord(790, 5);
        CommStateWindow* w = open();
        w->show();
        QTest::keyClick(w->CWButton1, Qt::Key_Space);
        goodTick(w);
        verifyDriveMenus(true);

        // Switching off sets back what the window shows and disconnects the drive menus. The
        // release, the addresses, the keypad state and the selection stay, and so does the open
        // port.
        QTest::keyClick(w->CWButton1, Qt::Key_Space);
        QVERIFY(!CommEnabled);
        QVERIFY(!w->timerEnabled());
        QCOMPARE(w->Stato->text(), QString(" "));
        QCOMPARE(w->SOFTREL->text(), QString("0"));
        QCOMPARE(w->numcom->text(), QString("0"));
        verifyDriveMenus(false);
        QVERIFY(checkedAnalogItems().isEmpty());
        // What the tick read stays.
        QVERIFY(MenuChecked("Keylock", 13));
        QVERIFY(!MenuChecked("Keyunlocked", 14));
        QVERIFY(MenuChecked("PTC_Sensor", 43));
        QVERIFY(!MenuEnabled("NTC_Sensor", 42));
        QCOMPARE(DriveRelease, 3200);
        QCOMPARE(addrs(), col3200());
        QVERIFY(!KeypadUnlocked);
        QCOMPARE(AnalogOutSelection, 5);
        QVERIFY(MSComm1().PortOpen());
    }

    void reconnectPending()
    {
        // A download set it; a good tick had connected the menus.
        ReconnectPending = true;
        // The menus have to be connected before the window opens, since the point is that opening
        // with a pending reconnect disconnects them and clears the marks while the switch is off.
        SetConnectedMenuState();
        SetMenuChecked(analogName(2), 43, true);
        CommStateWindow* w = open();
        verifyDriveMenus(false);
        QVERIFY(checkedAnalogItems().isEmpty());

        // Only a real change of the status text runs the switch handler.
        SetConnectedMenuState();
        w->Stato->setText(" ");
        verifyDriveMenus(true);
        w->Stato->setText("Seriale");
        verifyDriveMenus(false);

        // The upload window started the timer: a good tick's status text
        // runs the switch handler (off) inside the tick, and the tick then
        // connects the menus again.
        w->setTimerEnabled(true);
        w->tick();
        QVERIFY(!w->timerEnabled());
        // The handler blanks the status after the tick has written it, and the release text comes
        // later in the tick. That is why the status is blank while the release still reads
        // "3.200".
        QCOMPARE(w->Stato->text(), QString(" "));
        QCOMPARE(w->SOFTREL->text(), QString("3.200"));
        verifyDriveMenus(true);

        Registry::instance().unload(win::SERIAL_STATE);
        // Closing the window ends the pending reconnect, so the next opening does not run the
        // switch handler on status changes.
        QVERIFY(!ReconnectPending);
    }

    void reconnectPendingWithTheSwitchOn()
    {
        ReconnectPending = true;
        CommEnabled = true;
        SetConnectedMenuState();
        CommStateWindow* w = open();
        QVERIFY(w->timerEnabled());
        QCOMPARE(w->CWButton1->toolTip(), QString("Enable"));
        // The same opening with the switch on: the handler then takes its other branch and leaves
        // the menus connected.
        verifyDriveMenus(true);
    }

    void theTickClosesTheWorkingWindows()
    {
        // Loaded in an order unlike the one the tick uses, so the sequence in g_unloads can only
        // come from the tick and not from the order of opening.
        for (const QString& id : {win::PARAMETER, win::INFO, win::FRONT, win::PSW, win::CONV40, win::PRG,
                                  win::OSCILLO, win::CONV52, win::MENUPAR, win::DOWN, win::STATUS, win::CONV32})
            Registry::instance().load(id);
        CommStateWindow* w = open();
        // The program-download window shows this window when it closes.
        auto* prg = static_cast<StandIn*>(Registry::instance().find(win::PRG));
        // Showing the window during its own tick must not create a second one; the check below
        // compares the registry's instance with w.
        prg->unloadHook = [] { QVERIFY(Registry::instance().show(win::SERIAL_STATE)); };
        // Every window is closed before the analog-output read.
        QList<int> readsSeen;
        auto* front = static_cast<StandIn*>(Registry::instance().find(win::FRONT));
        front->unloadHook = [&] { readsSeen << requestsFor(790); };
        drive().setWord(790, 1);
        w->tick();

        QCOMPARE(g_unloads, (QStringList{win::PSW, win::CONV32, win::CONV52, win::PRG, win::DOWN, win::MENUPAR,
                                         win::STATUS, win::FRONT, win::OSCILLO, win::PARAMETER}));
        QCOMPARE(readsSeen, QList<int>{0});
        QCOMPARE(requestsFor(790), 1);
        // The ids come in the order of loading, so INFO precedes CONV40, and the state window,
        // opened last, comes at the end.
        QCOMPARE(Registry::instance().openIds(), (QStringList{win::INFO, win::CONV40, win::SERIAL_STATE}));
        QCOMPARE(Registry::instance().find(win::SERIAL_STATE), w);
        QVERIFY(MenuChecked(analogName(1), 42));
    }

    void analogReadErrorBox_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("Italian") << 0 << "Errore di comunicazione"
                                 << "ERRORE di comunicazione tra HX4400 e personal computer.\r"
                                    "Controllare che il cavo di collegamento sia cablato correttamente\r"
                                    "Ripetere la procedura; se l'errore persiste consultare la Guida in Linea (F1)";
        QTest::newRow("English") << 1 << "Communication Error"
                                 << "Communication error between HX4400 and PC.\r"
                                    "Check PINouts of the connection cable.\r"
                                    "Follow again the procedure,if always in error see the Help on Line.";
    }
    void analogReadErrorBox()
    {
        QFETCH(int, language);
        QFETCH(QString, title);
        QFETCH(QString, text);
        LanguageIndex = language;
        AnalogOutSelection = 6;
        SetMenuChecked(analogName(6), 47, true);
        Registry::instance().load(win::STATUS);
        // The drive holds 2 while the program has 6 selected. Had the failed read been used after
        // all, the selection and the mark would show it.
        drive().setWord(790, 2);
        hxsim::Fault f;
        f.kind = hxsim::FaultKind::Silent;
        f.address = 790;
        drive().setFault(f);

        CommStateWindow* w = open();
        // The box comes after the working windows have gone.
        QStringList openAtBox;
        // The list is taken while the box is being raised, because afterwards it could not be told
        // whether the windows closed before or after it.
        seam->onBox = [&](const MsgRecord&) { openAtBox = Registry::instance().openIds(); };
        w->tick();

        QCOMPARE(seam->boxes.size(), 1);
        QCOMPARE(seam->boxes[0].title, title);
        QCOMPARE(seam->boxes[0].text, text);
        QCOMPARE(seam->boxes[0].icon, MsgIcon::Critical);
        QCOMPARE(seam->boxes[0].buttons, MsgButtons::Ok);
        QCOMPARE(openAtBox, QStringList{win::SERIAL_STATE});
        QCOMPARE(AnalogOutSelection, 6);
        QCOMPARE(checkedAnalogItems(), QList<int>{6});
        QCOMPARE(w->Stato->text(), kNoError); // the link itself is good
        // LastCommError belongs to the most recent read, the failed one at 790, while the status
        // box keeps the result of the release read. The two may differ, as they do here.
        QCOMPARE(LastCommError, kTimeoutError);
        verifyDriveMenus(true);
    }

    // The port fails after a good release read, when the analog-output read
    // is to open it (a closing window closed it, and another program holds
    // the device now): the tick goes back to the second release read, which
    // gets nothing on the closed port, and shows the failure.
    void portFailureBeforeTheAnalogOutputReadIsTrapped()
    {
        CommStateWindow* w = open();
        SerialPortControl other;
        Registry::instance().load(win::STATUS);
        auto* status = static_cast<StandIn*>(Registry::instance().find(win::STATUS));
        status->unloadHook = [&other] {
            // The order counts: the program has to give up the device before the other control can
            // take it.
            MSComm1().setPortOpen(false);
            QVERIFY(other.setPortOpen(true));
        };
        drive().clearRequests();
        w->tick();

        QCOMPARE(w->Stato->text(), kTimeoutError);
        QCOMPARE(textColour(w->Stato), QColor(255, 1, 0));
        QCOMPARE(w->SOFTREL->text(), QString("X"));
        QCOMPARE(LastCommError, kTimeoutError);
        // The second release read leaves no 512 in the log, because the port is closed by then;
        // nor is there a request at 790.
        QCOMPARE(traffic(), (QList<int>{512, 640, 997}));
        QVERIFY(!MSComm1().PortOpen());
        QVERIFY(seam->boxes.isEmpty());
        other.setPortOpen(false);
        // Once the device is free the next tick opens it again, so the failure does not block
        // later connections.
        goodTick(w);
    }

    void aTickDueDuringATickIsSkipped()
    {
        CommStateWindow* w = open();
        Registry::instance().load(win::MENUPAR);
        auto* editor = static_cast<StandIn*>(Registry::instance().find(win::MENUPAR));
        // Calls tick() again from inside the running one, which is what a timer event during a
        // long tick would do. The inner call has to return without any request.
        editor->unloadHook = [w] { w->tick(); };
        drive().clearRequests();
        w->tick();
        QCOMPARE(requestsFor(512), 1);
        QCOMPARE(requestsFor(790), 1);
        // The next tick runs again.
        goodTick(w);
        // One more release read than before: the mark that a tick is running has been taken away
        // at its end.
        QCOMPARE(requestsFor(512), 2);
    }

    void aTickDueInsideAMessageBoxIsSkipped()
    {
        CommStateWindow* w = open();
        hxsim::Fault f;
        f.kind = hxsim::FaultKind::Silent;
        f.address = 790;
        drive().setFault(f);
        // The box is raised inside the tick, so this is a nested call as well. If it were not
        // skipped, it would run into the same silent read and raise another box, which would call
        // it yet again.
        seam->onBox = [w](const MsgRecord&) { w->tick(); };
        drive().clearRequests();
        w->tick();
        QCOMPARE(seam->boxes.size(), 1);
        QCOMPARE(requestsFor(512), 1);
    }

    // The next tick comes a whole interval after a tick ends, however long
    // the tick took (a silent drive costs seconds), so the user always has
    // time to switch off before it starts.
    void theIntervalCountsFromTheEndOfATick()
    {
        CommStateWindow* w = open();
        w->setTimerEnabled(true);
        // The release comes after 1.2 s: the tick outlasts the interval.
        hxsim::Fault late;
        late.kind = hxsim::FaultKind::Delay;
        // 1200 ms is longer than the timer's interval of 1000 ms. With count 1 only the first
        // answer is late, so the tick still ends well.
        late.delayMs = 1200;
        late.count = 1;
        late.address = 512;
        drive().setFault(late);
        goodTick(w);
        QVERIFY(w->timerEnabled());
        // Started at the tick's start, the timer would be overdue now (0).
        QVERIFY2(w->Timer1->remainingTime() > 0, qPrintable(QString::number(w->Timer1->remainingTime())));
    }

    // Switched off during the tick (in a closing window's handler): the tick
    // does not start the timer again.
    void aTimerStoppedDuringTheTickStaysStopped()
    {
        CommEnabled = true;
        CommStateWindow* w = open();
        // The timer has to be running before the tick, or finding it stopped afterwards would
        // prove nothing.
        QVERIFY(w->timerEnabled());
        Registry::instance().load(win::STATUS);
        auto* status = static_cast<StandIn*>(Registry::instance().find(win::STATUS));
        status->unloadHook = [w] { w->CWButton1->setValue(false); };
        w->tick();
        QVERIFY(!CommEnabled);
        QVERIFY(!w->timerEnabled());
    }

    // What the user did while the program was held up (a menu command that
    // was waiting when the tick began) runs in the tick's event processing.
    // It finds the port open on the tick's port and the drive answering, on
    // a first tick (the port closed before it) as on a later one, whether it
    // closes this window (the commands' close lists) or not.
    void handlersInsideTheTickFindThePortOpen_data()
    {
        // Whether a good tick ran before decides the port's state at the start: open after one,
        // closed on a first tick. The rows cross this with whether the command closes the window.
        QTest::addColumn<bool>("earlierTick");
        QTest::addColumn<bool>("closesWindow");
        QTest::newRow("first tick, a command closes the window") << false << true;
        QTest::newRow("first tick, the window stays") << false << false;
        QTest::newRow("later tick, a command closes the window") << true << true;
        QTest::newRow("later tick, the window stays") << true << false;
    }
    void handlersInsideTheTickFindThePortOpen()
    {
        QFETCH(bool, earlierTick);
        QFETCH(bool, closesWindow);
        CommStateWindow* w = open();
        if (earlierTick) {
            goodTick(w);
            QVERIFY(MSComm1().PortOpen());
        } else {
            QVERIFY(!MSComm1().PortOpen());
        }
        drive().clearRequests();

        bool ran = false;
        bool portOpen = false;
        int portNumber = 0;
        QString result;
        QString value;
        // The call is queued on the application object, so it runs when the tick next processes
        // events and not here. It captures the test's locals by reference, which holds because
        // tick() below runs it before the function returns.
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                ran = true;
                if (closesWindow)
                    Registry::instance().unload(win::SERIAL_STATE);
                // Read after the window may have been unloaded, so the check also covers that
                // closing the window leaves the port open for the command that follows.
                portOpen = MSComm1().PortOpen();
                portNumber = MSComm1().CommPort();
                SendReceive(DriveNumber, 640, false, true, value, result);
            },
            Qt::QueuedConnection);
        w->tick();

        QVERIFY(ran);
        QVERIFY(portOpen);
        QCOMPARE(portNumber, 1);
        QCOMPARE(result, kNoError);
        QCOMPARE(value, QString::number(drive().word(640)));
        // Its request is the one the drive heard first: nothing of the tick's
        // own went before it.
        QVERIFY(!traffic().isEmpty());
        QCOMPARE(traffic().first(), 640);
        QVERIFY(MSComm1().PortOpen());
        if (closesWindow) {
            // With its window gone, the tick must stop without making its own reads; the command's
            // request at 640 is then the only traffic expected from this test.
            QCOMPARE(requestsFor(512), 0);
            QCOMPARE(requestsFor(790), 0);
        } else {
            QCOMPARE(w->Stato->text(), kNoError);
            QCOMPARE(requestsFor(790), 1);
        }
    }

    void aWindowClosedInsideTheTickEndsIt()
    {
        CommStateWindow* w = open();
        Registry::instance().load(win::MENUPAR);
        auto* editor = static_cast<StandIn*>(Registry::instance().find(win::MENUPAR));
        // A closing window's handler closes this window too.
        editor->unloadHook = [] { Registry::instance().unload(win::SERIAL_STATE); };
        // A QPointer turns null when its object is destroyed. It shows that the window is really
        // deleted, and not merely taken out of the registry.
        QPointer<CommStateWindow> guard(w);
        w->tick();
        QVERIFY(!Registry::instance().isOpen(win::SERIAL_STATE));
        // The analog output is read after the working windows have closed. No request at 790 means
        // the tick noticed that its own window had gone and stopped there.
        QCOMPARE(requestsFor(790), 0);
        QVERIFY(!ReconnectPending);
        // The deletion is deferred, so the object outlives the tick that is still running in it.
        // It is destroyed here, once the posted deletes are delivered.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!guard);
    }

    // ---- the switch ----------------------------------------------------

    // The window closed by an event that the switch handler's event
    // processing runs: the switch's new state is kept all the same.
    void switchStateKeptWhenTheWindowClosesMeanwhile()
    {
        CommStateWindow* w = open();
        w->show();
        // Queued before the key press and therefore waiting when the switch handler processes
        // events, so the window closes in the middle of that handler.
        QMetaObject::invokeMethod(
            qApp, [] { Registry::instance().unload(win::SERIAL_STATE); }, Qt::QueuedConnection);
        QTest::keyClick(w->CWButton1, Qt::Key_Space);
        QVERIFY(!Registry::instance().isOpen(win::SERIAL_STATE));
        QVERIFY(CommEnabled);

        // The second window is a new one and knows the switch state only from CommEnabled. Its
        // switch and timer being on shows that the interrupted handler had stored the state.
        w = open();
        QVERIFY(w->CWButton1->value());
        QVERIFY(w->timerEnabled());
    }

    // After a download (ReconnectPending), switching off blanks the status
    // box, which runs the switch handler again: that run sees the switch
    // off too, and the timer stays off.
    void switchingOffWhileAReconnectIsPending()
    {
        ReconnectPending = true;
        CommEnabled = true;
        CommStateWindow* w = open();
        w->show();
        QVERIFY(w->timerEnabled());
        goodTick(w);
        // The good tick changed the status text, which runs the switch handler while a reconnect
        // is pending. With the switch on, that run has to leave the timer going.
        QVERIFY(w->timerEnabled());

        QTest::keyClick(w->CWButton1, Qt::Key_Space);
        QVERIFY(!w->CWButton1->value());
        QVERIFY(!CommEnabled);
        QVERIFY(!w->timerEnabled());
        QCOMPARE(w->Stato->text(), QString(" "));
        verifyDriveMenus(false);
    }

    void switchWidget()
    {
        Switch s;
        s.setAccessibleName("Link");
        s.setToolTip("Disable");
        QCOMPARE(s.offText(), QString("Off"));
        QCOMPARE(s.onText(), QString("On"));
        QCOMPARE(s.focusPolicy(), Qt::StrongFocus);
        QCOMPARE(s.accessibleName(), QString("Link"));
        QCOMPARE(s.toolTip(), QString("Disable"));
        QSignalSpy spy(&s, &Switch::valueChanged);
        s.show();
        QTest::keyClick(&s, Qt::Key_Space);
        QVERIFY(s.value());
        // Without a position the click lands in the middle of the widget. It toggles the switch,
        // so the value goes back to off.
        QTest::mouseClick(&s, Qt::LeftButton);
        QVERIFY(!s.value());
        s.setValue(true);
        s.setValue(true); // no change, no signal
        // Three changes make three signals: the key turns it on, the click turns it off, and the
        // first setValue(true) turns it on again.
        QCOMPARE(spy.size(), 3);
        QCOMPARE(spy.at(0).at(0).toBool(), true);
        QCOMPARE(spy.at(1).at(0).toBool(), false);
        QCOMPARE(spy.at(2).at(0).toBool(), true);
        // grab() renders the widget into a pixmap, so the painting code runs even where no screen
        // shows it.
        QVERIFY(!s.grab().isNull());
        s.setEnabled(false);
        // A disabled widget gets no key input, so the value stays on, as setValue(true) left it.
        QTest::keyClick(&s, Qt::Key_Space);
        QVERIFY(s.value());
    }
};

// Creates the QApplication that the widgets need and runs the test slots. The generated moc source
// is included after it because the class with Q_OBJECT is defined in a source file and not in a
// header.
QTEST_MAIN(TestCommState)
#include "test_commstate.moc"
