// The front-panel mirror against the simulated drive: its load, its tick's
// traffic, the display and backlight an all-good tick shows, its link-lost
// steps, and the virtual keypad by mouse, keyboard and accessibility.
#include "monitor/frontwindow.h"

#include "link/captions.h"
#include "monitor/frontdisplay.h"
#include "monitorfixture.h"
#include "shell/commands.h"
#include "support/desktopkeys.h"
#include "support/desktopmouse.h"
#include "sim/frontpanel.h"
#include "widgets/spherebutton.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace hx;
using namespace montest;

namespace {

const QColor kBright(0, 255, 1);
const QColor kDim(0, 128, 1);

QStringList DisplayReads()
{
    QStringList out;
    for (int a = 514; a <= 529; ++a)
        out << QStringLiteral("R %1").arg(a);
    return out;
}

QStringList TickReads()
{
    return DisplayReads() << "R 779" << "R 780";
}

// The values the drive's key word received, in order.
QList<int> KeyWrites(hxsim::Drive& drive)
{
    QList<int> out;
    for (const hxsim::Request& r : drive.requests())
        if (r.write && r.address == 791)
            out << r.value;
    return out;
}

FrontWindow* OpenFront()
{
    auto* w = qobject_cast<FrontWindow*>(Registry::instance().show(win::FRONT));
    if (w)
        w->Timer1->stop(); // ticks are called by the test
    return w;
}

// The front panel open, its first screen read and its window active, so that
// the keyboard's events reach it as a desktop's would; null when it is not.
FrontWindow* OpenActiveFront()
{
    FrontWindow* w = OpenFront();
    if (!w)
        return nullptr;
    w->Timer1_Timer();
    if (!QTest::qWaitForWindowExposed(w->window()))
        return nullptr;
    w->window()->activateWindow();
    return QTest::qWaitForWindowActive(w->window()) ? w : nullptr;
}

void Ticks(FrontWindow* w, int n)
{
    for (int i = 0; i < n && Registry::instance().isOpen(win::FRONT); ++i)
        w->Timer1_Timer();
}

// A PC key of the keypad with its X key code on a US keyboard; "<" and ">"
// are Shift on theirs.
hxtest::DesktopKey PcKey(const QString& which)
{
    if (which == "esc")
        return hxtest::DesktopKey(Qt::Key_Escape, QString(QChar(27)), 9);
    if (which == "space")
        return hxtest::DesktopKey(Qt::Key_Space, " ", 65);
    if (which == "less")
        return hxtest::DesktopKey(Qt::Key_Less, "<", 59, Qt::ShiftModifier);
    return hxtest::DesktopKey(Qt::Key_Greater, ">", 60, Qt::ShiftModifier);
}

void Click(SphereButton* key)
{
    QTest::mouseClick(key, Qt::LeftButton, {}, key->rect().center());
}

} // namespace

class TestFront : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { Clean(); }

    // "HX4400 Real Time" opens the mirror; its own timer shows the drive's
    // display.
    void menuOpensAndTimerPolls()
    {
        Fixture fx(3200);
        QVERIFY(fx.ok);
        auto& panel = hxsim::FrontPanel::attach(fx.drive());
        panel.setLines("HX4400 Rel.3.200", "     READY");
        CmdRealTime();
        auto* w = qobject_cast<FrontWindow*>(Registry::instance().find(win::FRONT));
        QVERIFY(w);
        QVERIFY(w->Timer1->isActive());
        QCOMPARE(w->Timer1->interval(), 50);
        QCOMPARE(fx.traffic().mid(0, 2), (QStringList{"R 779", "R 780"}));
        QTRY_COMPARE(w->Shape1->accessibleDescription(), QString("HX4400 Rel.3.200\n     READY      "));
        QCOMPARE(w->Shape1->accessibleName(), QString("Display"));
        QCOMPARE(w->Shape1->backlight(), kBright);
        QCOMPARE(w->windowTitle(), QString("HX 4400 Real Time"));
        QVERIFY(fx.seam.boxes.isEmpty());
    }

    // A tick without a key reads the display and the fault words; with a
    // key pending it writes the key first.
    void tickTraffic()
    {
        Fixture fx(3200);
        QVERIFY(fx.ok);
        FrontWindow* w = OpenFront();
        QVERIFY(w);
        QCOMPARE(fx.traffic(), (QStringList{"R 779", "R 780"}));
        fx.drive().clearRequests();
        w->Timer1_Timer();
        QCOMPARE(fx.traffic(), TickReads());
        fx.drive().clearRequests();
        Click(w->CandySphere1[3]); // Esc
        QVERIFY(fx.traffic().isEmpty()); // the key waits for the tick
        w->Timer1_Timer();
        QCOMPARE(fx.traffic(), QStringList{"W 791=2"} + TickReads());
    }

    // The backlight of an all-good tick: bright only when both fault texts
    // are "0".
    void backlight_data()
    {
        QTest::addColumn<int>("fault779");
        QTest::addColumn<int>("fault780");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("0, 0") << 0 << 0 << kBright;
        QTest::newRow("0, 1") << 0 << 1 << kDim;
        QTest::newRow("-1, 0") << -1 << 0 << kDim;
    }
    void backlight()
    {
        QFETCH(int, fault779);
        QFETCH(int, fault780);
        QFETCH(QColor, colour);
        Fixture fx(3200);
        QVERIFY(fx.ok);
        // The load starts from the other light.
        fx.drive().setWord(779, colour == kBright ? 1 : 0);
        FrontWindow* w = OpenFront();
        QCOMPARE(w->Shape1->backlight(), colour == kBright ? kDim : kBright);
        fx.drive().setWord(779, fault779);
        fx.drive().setWord(780, fault780);
        w->Timer1_Timer();
        QCOMPARE(w->Shape1->backlight(), colour);
        QCOMPARE(w->Text4, QString::number(fault779));
        QCOMPARE(w->Text3, QString::number(fault780));
    }

    // The drive's bytes reach the cells through the display-code table.
    void displayCodes()
    {
        Fixture fx(3200);
        QVERIFY(fx.ok);
        auto& panel = hxsim::FrontPanel::attach(fx.drive());
        const char bytes[] = {0x02, 0x41, 0x00, 0x00, char(0xFF), char(0xFD), 0x7E, char(0xF4), 0x04, 0x05,
                              char(0x80), char(0x81), 0x01, 0x20, 'A', 'B', 'C', 'D'};
        QByteArray raw(bytes, sizeof bytes);
        raw += QByteArray(14, ' ');
        panel.setRaw(raw);
        FrontWindow* w = OpenFront();
        w->Timer1_Timer();
        QCOMPARE(w->Shape1->cells().lineText(0), QString::fromUtf8("<AééÿýΩΩ©®€   AB"));
        QCOMPARE(w->Shape1->cells().lineText(1), QString("CD" + QString(14, ' ')));
        QList<bool> symbols;
        for (int i = 0; i < 16; ++i)
            symbols << w->Shape1->cells().cell(0, i).symbol;
        QList<bool> expected(16, false);
        for (int i : {6, 7, 8, 9})
            expected[i] = true;
        QCOMPARE(symbols, expected);
        QCOMPARE(w->Shape1->cellFont().pointSize(), 10);
        QVERIFY(w->Shape1->cellFont().bold());
        QCOMPARE(w->Shape1->symbolFont().pointSize(), 8);
        QVERIFY(w->Shape1->symbolFont().bold());
    }

    // The load's fault reads fail: one Italian box in every language, the
    // dim light, the result on line 1, no polling; the window stays.
    void loadFailure_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("failing");
        QTest::addColumn<QStringList>("traffic");
        QTest::newRow("779, italian") << 0 << 779 << QStringList(6, "R 779");
        QTest::newRow("780, english") << 1 << 780 << QStringList{"R 779"} + QStringList(6, "R 780");
    }
    void loadFailure()
    {
        QFETCH(int, language);
        QFETCH(int, failing);
        QFETCH(QStringList, traffic);
        Fixture fx(3200);
        QVERIFY(fx.ok);
        LanguageIndex = language;
        fx.drive().setFault(FailRequests(failing, 1));
        auto* w = qobject_cast<FrontWindow*>(Registry::instance().show(win::FRONT));
        QVERIFY(w);
        QCOMPARE(fx.seam.boxes.size(), 1);
        QCOMPARE(fx.seam.boxes[0].text, QString("Problemi di Comunicazione tra Pc e Hx4400!!"));
        QCOMPARE(fx.seam.boxes[0].title, QString("HX4400 Loader"));
        QCOMPARE(fx.seam.boxes[0].icon, MsgIcon::Critical);
        QVERIFY(!w->Timer1->isActive());
        QCOMPARE(w->Label1, QString("Checksum error"));
        QCOMPARE(w->Shape1->cells().lineText(0), QString("Checksum error  "));
        QCOMPARE(w->Shape1->backlight(), kDim);
        QVERIFY(w->Text4.isEmpty()); // no fault text from a failed load is kept
        QVERIFY(w->Text3.isEmpty());
        QCOMPARE(fx.traffic(), traffic);
        // Keys wait for a tick that never comes.
        Click(w->CandySphere1[3]);
        QCOMPARE(w->keypadState().pending(), 2);
        QCOMPARE(fx.traffic(), traffic);
    }

    // A port that cannot be opened: the load's reads fail at once; one box.
    void portNotOpenable()
    {
        Fixture fx(3200);
        QTemporaryDir dir;
        qputenv("HXLOADER_COM1", QFile::encodeName(dir.filePath("no-such-device")));
        auto* w = qobject_cast<FrontWindow*>(Registry::instance().show(win::FRONT));
        qputenv("HXLOADER_COM1", fx.link.sim.devicePath().toLocal8Bit());
        QVERIFY(w);
        QCOMPARE(fx.seam.boxes.size(), 1);
        QCOMPARE(w->Label1, QString("Timeout error"));
        QVERIFY(!w->Timer1->isActive());
    }

    // Any failed request of a tick ends the window: line 1 shows the result,
    // nothing the tick read is shown, no box, the menus stay, the
    // communication-state window opens with its drive list enabled.
    void linkLost_data()
    {
        QTest::addColumn<int>("failing");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QStringList>("traffic");
        QTest::newRow("key write") << 791 << "Echo error" << QStringList(6, "W 791=2");
        QStringList display = DisplayReads().mid(0, 6);
        display << QStringList(6, "R 520");
        QTest::newRow("display read") << 520 << "Checksum error" << display;
        QTest::newRow("779") << 779 << "Checksum error" << DisplayReads() + QStringList(6, "R 779");
        QTest::newRow("780") << 780 << "Checksum error" << DisplayReads() + QStringList{"R 779"} + QStringList(6, "R 780");
    }
    void linkLost()
    {
        QFETCH(int, failing);
        QFETCH(QString, result);
        QFETCH(QStringList, traffic);
        Fixture fx(3200, true);
        QVERIFY(fx.ok);
        auto& panel = hxsim::FrontPanel::attach(fx.drive());
        panel.setLines("first line one 1", "second line two2");
        Registry::instance().show(win::SERIAL_STATE);
        auto* commState = qobject_cast<CommStateWindow*>(Registry::instance().find(win::SERIAL_STATE));
        QVERIFY(commState);
        commState->setDriveListEnabled(false);
        SetKeypadMarks(true);
        fx.drive().setWord(640, 0x2000);

        QPointer<FrontWindow> w = OpenFront();
        w->Timer1_Timer();
        QCOMPARE(w->Shape1->cells().lineText(0), QString("first line one 1"));
        // What this tick would read must never be shown.
        panel.setLines("XXXXXXXXXXXXXXXX", "YYYYYYYYYYYYYYYY");
        fx.drive().setWord(779, 1);
        fx.drive().clearRequests();
        Click(w->CandySphere1[3]);
        fx.drive().setFault(FailRequests(failing, 1));
        w->Timer1_Timer();

        QVERIFY(w); // deleted later, from the event loop
        QCOMPARE(w->Label1, result);
        QCOMPARE(w->Label2, QString());
        QCOMPARE(w->Shape1->cells().lineText(0), QString(result + QString("first line one 1").mid(result.size())));
        QCOMPARE(w->Shape1->cells().lineText(1), QString("second line two2"));
        QCOMPARE(w->Shape1->backlight(), kBright);
        QStringList expected = failing == 791 ? traffic : QStringList{"W 791=2"} + traffic;
        expected << "R 640"; // the keypad read of the unload
        QCOMPARE(fx.traffic(), expected);
        QVERIFY(!Registry::instance().isOpen(win::FRONT));
        QVERIFY(Registry::instance().isOpen(win::SERIAL_STATE));
        QVERIFY(commState->driveListEnabled());
        QVERIFY(fx.seam.boxes.isEmpty());
        QVERIFY(MenuEnabled("HX4400RT", 7));
        QVERIFY(MenuEnabled("StaFaul", 4));
        QVERIFY(MenuChecked("Keylock", 13)); // from the unload's read
        QTRY_VERIFY(!w);
    }

    // The link-lost steps throw away what waits on the line after the
    // window has closed (its unload drained the port and read word 640),
    // before the communication-state window opens.
    void linkLostFlushesTheInput()
    {
        Fixture fx(3200);
        QVERIFY(fx.ok);
        QPointer<FrontWindow> w = OpenFront();
        w->Timer1_Timer();
        int waiting = -1;
        OnEvent arrive(w, QEvent::Hide, [&] {
            // Bytes that come in once the unload is done.
            if (!fx.link.sim.server().sendUnasked(QByteArray(3, '\x55')))
                return;
            WaitForInput(3, &waiting);
        });
        fx.drive().setFault(FailRequests(780, 1));
        w->Timer1_Timer();
        QCOMPARE(waiting, 3);
        QVERIFY(!Registry::instance().isOpen(win::FRONT));
        QCOMPARE(g_events.last(), QString("load HX_LOADER_SERIAL_STATE"));
        int left = -1;
        QVERIFY(MSComm1().InBufferCount(left));
        QCOMPARE(left, 0);
    }

    // A silent drive: "Timeout error" (13 characters) on the first 13 cells;
    // the last three and line 2 keep what they showed.
    void silentDrive()
    {
        Fixture fx(3200);
        QVERIFY(fx.ok);
        auto& panel = hxsim::FrontPanel::attach(fx.drive());
        panel.setLines("ABCDEFGHIJKLMNOP", "second line two2");
        QPointer<FrontWindow> w = OpenFront();
        w->Timer1_Timer();
        fx.drive().setSilent(true);
        w->Timer1_Timer();
        QVERIFY(w);
        QCOMPARE(w->Shape1->cells().lineText(0), QString("Timeout errorNOP"));
        QCOMPARE(w->Shape1->cells().lineText(1), QString("second line two2"));
        QVERIFY(!Registry::instance().isOpen(win::FRONT));
        QCOMPARE(g_events.last(), QString("load HX_LOADER_SERIAL_STATE"));
        QVERIFY(fx.seam.boxes.isEmpty());
        fx.drive().setSilent(false);
    }

    // Minus and plus repeat while held by the mouse and carry 0x4000 from
    // the eleventh tick; a quick click still goes out once.
    void heldByTheMouse()
    {
        Fixture fx(3200);
        QVERIFY(fx.ok);
        FrontWindow* w = OpenFront();
        fx.drive().clearRequests();
        SphereButton* minus = w->CandySphere1[0];
        QTest::mousePress(minus, Qt::LeftButton, {}, minus->rect().center());
        Ticks(w, 15);
        QTest::mouseRelease(minus, Qt::LeftButton, {}, minus->rect().center());
        Ticks(w, 2);
        QCOMPARE(KeyWrites(fx.drive()), QList<int>(10, 128) + QList<int>(5, 16512));

        fx.drive().clearRequests();
        Click(w->CandySphere1[1]); // quick click of plus
        Ticks(w, 3);
        QCOMPARE(KeyWrites(fx.drive()), QList<int>{8});
        fx.drive().clearRequests();
        Click(w->CandySphere1[6]); // the contrast key does nothing
        Ticks(w, 2);
        QCOMPARE(KeyWrites(fx.drive()), QList<int>{});
    }

    // The keys answer the left button only; a key held by the mouse ends as
    // the pointer leaves it, and a release off the key sends nothing more.
    void mouseButtonsAndLeaving_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QList<int>>("writes");
        QTest::newRow("left button") << "left" << QList<int>{128, 128, 128, 128};
        QTest::newRow("right button") << "right" << QList<int>{};
        QTest::newRow("middle button") << "middle" << QList<int>{};
        QTest::newRow("pointer leaves the key") << "leave" << QList<int>{128, 128};
    }
    void mouseButtonsAndLeaving()
    {
        QFETCH(QString, how);
        QFETCH(QList<int>, writes);
        Fixture fx(3200);
        QVERIFY(fx.ok);
        FrontWindow* w = OpenFront();
        fx.drive().clearRequests();
        SphereButton* minus = w->CandySphere1[0];
        const Qt::MouseButton button = how == "right" ? Qt::RightButton
                                       : how == "middle" ? Qt::MiddleButton
                                                         : Qt::LeftButton;
        const QPoint off(minus->width() + 40, minus->height() / 2);
        QTest::mousePress(minus, button, {}, minus->rect().center());
        Ticks(w, 2);
        if (how == "leave")
            QTest::mouseMove(minus, off);
        Ticks(w, 2);
        QTest::mouseRelease(minus, button, {}, how == "leave" ? off : minus->rect().center());
        Ticks(w, 2);
        QCOMPARE(KeyWrites(fx.drive()), writes);
        QCOMPARE(w->keypadState().pending(), 0);
    }

    // A held key ends when its key loses the focus, when the window hides or
    // is no longer active, and when Enter is pressed. But for the first, the
    // key held is not the one with the focus, so that no focus change ends
    // it first. While minus goes out tick after tick no display read after
    // it is known, so Enter, even on the phasing title, is not judged: it
    // sends nothing and shows no box.
    void heldKeyEnds_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("focus moves") << "focus";
        QTest::newRow("window hides") << "hide";
        QTest::newRow("another window activated") << "deactivate";
        QTest::newRow("Enter pressed meanwhile") << "box";
    }
    void heldKeyEnds()
    {
        QFETCH(QString, how);
        Fixture fx(3200);
        QVERIFY(fx.ok);
        auto& panel = hxsim::FrontPanel::attach(fx.drive());
        panel.setLines("  Autophasing   ", "");
        FrontWindow* w = OpenActiveFront();
        QVERIFY(w);
        QWidget other;
        if (how == "deactivate") {
            other.show();
            QVERIFY(QTest::qWaitForWindowExposed(&other));
            w->window()->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(w->window()));
        }
        // Minus held by Return (a key held by the mouse is also let go by the
        // button itself); the focus on minus or on ">".
        SphereButton* minus = w->CandySphere1[0];
        SphereButton* greater = w->CandySphere1[5];
        (how == "focus" ? minus : greater)->setFocus();
        QTest::keyPress(minus, Qt::Key_Return);
        Ticks(w, 2);
        QCOMPARE(KeyWrites(fx.drive()), (QList<int>{128, 128}));
        if (how == "focus")
            greater->setFocus();
        else if (how == "hide")
            w->hide();
        else if (how == "deactivate")
            other.activateWindow();
        else
            QTest::keyClick(greater, Qt::Key_Space); // Enter on the phasing title
        if (how == "deactivate")
            QVERIFY(QTest::qWaitForWindowActive(&other));
        fx.drive().clearRequests();
        Ticks(w, 2);
        QCOMPARE(KeyWrites(fx.drive()), QList<int>{});
        if (how == "box")
            QVERIFY(fx.seam.boxes.isEmpty());
    }

    // One press sends its key once: a held pointer that slips off the key
    // and comes back presses nothing again (a minus whose hold ended on
    // leaving does not resume), and a PC key or Return held down sends once,
    // its repeats ignored: those Qt flags as auto-repeat, and those an X
    // server delivers as a release and a press with the same time stamp,
    // unflagged. Return held on minus holds minus, through the repeats,
    // until its last release.
    void onePressSendsOnce_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("key");
        QTest::addColumn<QList<int>>("writes");
        QTest::newRow("Enter: leaves and comes back") << "mouse" << 2 << QList<int>{4};
        QTest::newRow("Esc: leaves and comes back") << "mouse" << 3 << QList<int>{2};
        QTest::newRow("greater-than: leaves and comes back") << "mouse" << 5 << QList<int>{32};
        QTest::newRow("minus: leaves and comes back") << "mouse" << 0 << QList<int>{128, 128};
        QTest::newRow("Space held") << "space" << 2 << QList<int>{4};
        QTest::newRow("Esc held") << "esc" << 3 << QList<int>{2};
        QTest::newRow("greater-than held") << "greater" << 5 << QList<int>{32};
        QTest::newRow("Space held, X11 repeats") << "x11 space" << 2 << QList<int>{4};
        QTest::newRow("Esc held, X11 repeats") << "x11 esc" << 3 << QList<int>{2};
        QTest::newRow("greater-than held, X11 repeats") << "x11 greater" << 5 << QList<int>{32};
        QTest::newRow("less-than held, X11 repeats") << "x11 less" << 4 << QList<int>{64};
        QTest::newRow("greater-than held, some repeats flagged") << "x11 greater flagged" << 5 << QList<int>{32};
        QTest::newRow("Return on Enter held, X11 repeats") << "x11 return" << 2 << QList<int>{4};
        QTest::newRow("Return on Esc held, X11 repeats") << "x11 return" << 3 << QList<int>{2};
        QTest::newRow("Return on minus held, X11 repeats")
            << "x11 return" << 0 << QList<int>{128, 128, 128, 128, 128, 128, 128, 128};
    }
    void onePressSendsOnce()
    {
        QFETCH(QString, how);
        QFETCH(int, key);
        QFETCH(QList<int>, writes);
        Fixture fx(3200);
        QVERIFY(fx.ok);
        auto& panel = hxsim::FrontPanel::attach(fx.drive());
        panel.setLines("HX4400 Rel.3.200", "     READY");
        FrontWindow* w = OpenFront();
        w->Timer1_Timer();
        fx.drive().clearRequests();
        SphereButton* sphere = w->CandySphere1[static_cast<size_t>(key)];
        if (how == "mouse") {
            const QPoint on = sphere->rect().center();
            const QPoint off(sphere->width() + 40, sphere->height() / 2);
            QTest::mousePress(sphere, Qt::LeftButton, {}, on);
            Ticks(w, 2);
            for (int i = 0; i < 2; ++i) {
                QTest::mouseMove(sphere, off);
                Ticks(w, 2);
                QTest::mouseMove(sphere, on);
                QVERIFY(sphere->isDown()); // the button shows itself held again
                Ticks(w, 2);
            }
            QTest::mouseRelease(sphere, Qt::LeftButton, {}, on);
        } else if (how.startsWith("x11")) {
            // The window shown, the focus on a key: Return acts on it, the
            // PC keys on their own keys.
            QVERIFY(QTest::qWaitForWindowExposed(w->window()));
            SphereButton* focused = how == "x11 return" ? sphere : w->CandySphere1[0];
            focused->setFocus();
            QCOMPARE(w->window()->focusWidget(), focused);
            hxtest::DesktopKey held = how == "x11 return" ? hxtest::DesktopKey(Qt::Key_Return, "\r", 36)
                                                          : PcKey(how.section(' ', 1, 1));
            held.press(focused);
            Ticks(w, 2);
            for (int i = 0; i < 3; ++i) {
                held.repeat(focused, how.endsWith("flagged") && i == 1);
                Ticks(w, 2);
            }
            held.release(focused);
        } else {
            const Qt::Key pcKey = how == "space" ? Qt::Key_Space : how == "esc" ? Qt::Key_Escape : Qt::Key_Greater;
            const QString text = how == "space" ? QString(" ") : how == "esc" ? QString(QChar(27)) : QString(">");
            SphereButton* focused = w->CandySphere1[0];
            QKeyEvent press(QEvent::KeyPress, pcKey, Qt::NoModifier, text);
            QCoreApplication::sendEvent(focused, &press);
            Ticks(w, 2);
            for (int i = 0; i < 3; ++i) {
                QKeyEvent repeat(QEvent::KeyPress, pcKey, Qt::NoModifier, text, true);
                QCoreApplication::sendEvent(focused, &repeat);
                Ticks(w, 2);
            }
            QKeyEvent release(QEvent::KeyRelease, pcKey, Qt::NoModifier, text);
            QCoreApplication::sendEvent(focused, &release);
        }
        Ticks(w, 2);
        QCOMPARE(KeyWrites(fx.drive()), writes);
        QVERIFY(fx.seam.boxes.isEmpty());
    }

    // A PC key pressed again sends its key again: the front panel sees its
    // release between the presses. A key let go while another window has
    // the keyboard is up when the front panel has it again: its next press
    // sends, also when Qt flags that press as a repeat (X11 flags a key's
    // presses from its repeats on until the program sees it come up, which it
    // never does when another program's window took the release). A key still
    // held when the front panel has the keyboard again goes on repeating
    // there: its repeats press nothing, flagged or not, and its release ends
    // it.
    void pcKeyPressedAgain_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<int>("repeats");     // before it is let go or the focus leaves
        QTest::addColumn<bool>("flagged");    // Qt flags the repeats and the press after them
        QTest::addColumn<QString>("release"); // "front": on the front panel; "window": in another
                                              // window of this program; "unseen"; "held": not yet
        QTest::addColumn<QList<int>>("writes");
        QTest::newRow("Esc pressed twice") << "esc" << 0 << false << "front" << QList<int>{2, 2};
        QTest::newRow("Space pressed twice") << "space" << 0 << false << "front" << QList<int>{4, 4};
        QTest::newRow("less-than pressed twice") << "less" << 0 << false << "front" << QList<int>{64, 64};
        QTest::newRow("greater-than pressed twice") << "greater" << 0 << false << "front" << QList<int>{32, 32};
        QTest::newRow("Esc repeating, let go and pressed again") << "esc" << 3 << true << "front" << QList<int>{2, 2};
        QTest::newRow("greater-than, let go in another window")
            << "greater" << 0 << false << "window" << QList<int>{32, 32};
        QTest::newRow("Esc repeating, let go unseen") << "esc" << 3 << false << "unseen" << QList<int>{2, 2};
        QTest::newRow("Esc repeating flagged, let go unseen") << "esc" << 3 << true << "unseen" << QList<int>{2, 2};
        QTest::newRow("Space repeating flagged, let go unseen")
            << "space" << 3 << true << "unseen" << QList<int>{4, 4};
        QTest::newRow("Esc repeating, still held on return") << "esc" << 3 << false << "held" << QList<int>{2};
        QTest::newRow("Esc repeating flagged, still held on return")
            << "esc" << 3 << true << "held" << QList<int>{2};
    }
    void pcKeyPressedAgain()
    {
        QFETCH(QString, which);
        QFETCH(int, repeats);
        QFETCH(bool, flagged);
        QFETCH(QString, release);
        QFETCH(QList<int>, writes);
        Fixture fx(3200);
        QVERIFY(fx.ok);
        auto& panel = hxsim::FrontPanel::attach(fx.drive());
        panel.setLines("HX4400 Rel.3.200", "     READY");
        FrontWindow* w = OpenActiveFront();
        QVERIFY(w);
        SphereButton* focused = w->CandySphere1[0];
        focused->setFocus();
        fx.drive().clearRequests();
        hxtest::DesktopKey key = PcKey(which);
        key.press(focused);
        Ticks(w, 2);
        for (int i = 0; i < repeats; ++i) {
            key.repeat(focused, flagged);
            Ticks(w, 1);
        }
        if (release == "front") {
            key.release(focused);
        } else {
            QWidget other;
            other.setFocusPolicy(Qt::StrongFocus);
            other.show();
            other.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&other));
            if (release == "window")
                key.release(&other);
            w->window()->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(w->window()));
            QCOMPARE(w->window()->focusWidget(), focused);
        }
        if (release == "held") {
            for (int i = 0; i < 3; ++i) {
                key.repeat(focused, flagged);
                Ticks(w, 1);
            }
        } else {
            // Qt flags the press after flagged repeats unless it saw the release.
            key.press(focused, flagged && release != "front");
        }
        key.release(focused);
        Ticks(w, 2);
        QCOMPARE(KeyWrites(fx.drive()), writes);
    }

    // Enter refused on the phasing title: the refusal box, shown as the
    // program shows it, takes only a fresh key press. Space (the PC key of
    // Enter, the focus on minus) or Return on the focused Enter key, held
    // down as the box opens, goes on repeating into it as an X server
    // repeats a key (releases and presses of one time stamp, flagged by Qt
    // or not) and leaves it up; let go and pressed again, it closes it.
    // After the box the panel judges the key by its presses and releases
    // wherever they came: a key held through the box (the mouse closes it)
    // and let go on the panel sends nothing and shows no second box, also
    // when the box's close splits one of its repeats (the release in the
    // box, the press on the panel); a key let go in the box and pressed on
    // the panel is a new press (a second box on the same title). Once the
    // drive shows another screen, the next press sends Enter once.
    void keyHeldThroughTheBox_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("flagged"); // Qt flags the repeats
        QTest::addColumn<QString>("end");  // "again": let go and pressed again in the box; "mouse": held
                                           // through the box, which the mouse closes; "split": as
                                           // "mouse", a repeat's release in the box and its press after
                                           // it; "after": let go in the box, pressed again after it
        QTest::addColumn<int>("boxes");
        QTest::newRow("Space, X11 repeats, pressed again in the box") << "space" << false << "again" << 1;
        QTest::newRow("Return, X11 repeats, pressed again in the box") << "return" << false << "again" << 1;
        QTest::newRow("Return, repeats flagged, pressed again in the box") << "return" << true << "again" << 1;
        QTest::newRow("Space held through the box") << "space" << false << "mouse" << 1;
        QTest::newRow("Return held through the box") << "return" << false << "mouse" << 1;
        QTest::newRow("Return held through the box, repeats flagged") << "return" << true << "mouse" << 1;
        QTest::newRow("Space held, a repeat split by the box's close") << "space" << false << "split" << 1;
        QTest::newRow("Space let go in the box, pressed again after it") << "space" << false << "after" << 2;
        QTest::newRow("Return let go in the box, pressed again after it") << "return" << false << "after" << 2;
    }
    void keyHeldThroughTheBox()
    {
        QFETCH(QString, key);
        QFETCH(bool, flagged);
        QFETCH(QString, end);
        QFETCH(int, boxes);
        Fixture fx(3200);
        QVERIFY(fx.ok);
        LanguageIndex = 1;
        auto& panel = hxsim::FrontPanel::attach(fx.drive());
        panel.setLines("  Autophasing   ", "");
        FrontWindow* w = OpenActiveFront();
        QVERIFY(w);
        const bool space = key == "space";
        SphereButton* focused = w->CandySphere1[space ? 0 : 2];
        focused->setFocus();
        QCOMPARE(QApplication::focusWidget(), focused);
        fx.drive().clearRequests();
        hxtest::DesktopKey held = space ? PcKey("space") : hxtest::DesktopKey(Qt::Key_Return, "\r", 36);
        bool upAfterRepeats = false;
        bool closed = false;
        fx.seam.onShown = [&](QWidget* box) {
            if (fx.seam.boxes.size() > 1)
                return; // a second box goes unanswered
            QVERIFY(QTest::qWaitForWindowActive(box));
            for (int i = 0; i < 6; ++i)
                held.repeat(box, flagged);
            QCoreApplication::processEvents();
            upAfterRepeats = box->isVisible();
            if (end == "again") {
                held.release(box);
                held.press(box);
                if (space)
                    held.release(box); // Space clicks as it comes up
            } else {
                if (end != "mouse")
                    held.release(box); // let go, or the first half of a repeat
                auto* message = qobject_cast<QMessageBox*>(box);
                QAbstractButton* ok = message ? message->button(QMessageBox::Ok) : nullptr;
                QVERIFY(ok);
                hxtest::DesktopMouse mouse;
                QVERIFY(mouse.press(ok, ok->rect().center()));
                QVERIFY(mouse.release(ok, ok->rect().center(), 120));
            }
            QCoreApplication::processEvents();
            closed = !box->isVisible();
        };
        held.press(focused);
        QVERIFY(upAfterRepeats);
        QVERIFY(closed);
        QCOMPARE(fx.seam.boxes.size(), 1);
        QCOMPARE(fx.seam.boxes[0].text, QString("Not avaible."));
        // The panel has the keyboard again: the press that answers the
        // release in the box, a new press, or the key still held (Return
        // that closed the box too) repeating there; then it is let go.
        w->window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w->window()));
        QCOMPARE(QApplication::focusWidget(), focused);
        if (end == "after") {
            held.press(focused);
            held.release(focused);
        } else if (!(end == "again" && space)) { // Space that closed the box came up in it
            if (end == "split")
                held.pressAgain(focused);
            for (int i = 0; i < 3; ++i)
                held.repeat(focused, flagged);
            held.release(focused);
        }
        Ticks(w, 2);
        QCOMPARE(fx.seam.boxes.size(), boxes);
        QCOMPARE(KeyWrites(fx.drive()), QList<int>{});

        // Another screen: the next press sends Enter once.
        panel.setLines("HX4400 Rel.3.200", "     READY");
        Ticks(w, 2);
        held.press(focused);
        for (int i = 0; i < 3; ++i) {
            held.repeat(focused);
            Ticks(w, 1);
        }
        held.release(focused);
        Ticks(w, 2);
        QCOMPARE(KeyWrites(fx.drive()), QList<int>{4});
        QCOMPARE(fx.seam.boxes.size(), boxes);
    }

    // Enter is judged by a display read after the last key: before the
    // first tick the screen is not known and Enter sends nothing, even on
    // the drive's autophasing screen; once it is shown, the refusal speaks.
    void enterBeforeTheFirstTick()
    {
        Fixture fx(3200);
        QVERIFY(fx.ok);
        LanguageIndex = 1;
        auto& panel = hxsim::FrontPanel::attach(fx.drive());
        panel.setMenu(true, hxsim::FrontPanel::Language::English);
        fx.drive().atomically([&] { panel.lineWrite(fx.drive(), 791, 32); }); // ">" on the drive's own keypad
        QCOMPARE(panel.screen(), hxsim::FrontPanel::Screen::Phasing);
        panel.clearKeys();
        FrontWindow* w = OpenFront();
        fx.drive().clearRequests();
        Click(w->CandySphere1[2]);
        QCOMPARE(w->keypadState().pending(), 0);
        Ticks(w, 2);
        QCOMPARE(KeyWrites(fx.drive()), QList<int>{});
        QVERIFY(panel.started().isEmpty());
        QVERIFY(fx.seam.boxes.isEmpty());
        QCOMPARE(w->Label1.trimmed().toUpper(), QString("PHASING"));
        Click(w->CandySphere1[2]);
        QCOMPARE(fx.seam.boxes.size(), 1);
        QCOMPARE(fx.seam.boxes[0].text, QString("Not avaible."));
        Ticks(w, 1);
        QCOMPARE(KeyWrites(fx.drive()), QList<int>{});
        QVERIFY(panel.started().isEmpty());
    }

    // The PC keys of a focused key: "<", ">", Space (Enter) and Esc; Return
    // presses and releases the focused key, its auto-repeat ignored. Space
    // does not also press the focused key.
    void pcKeys()
    {
        Fixture fx(3200);
        QVERIFY(fx.ok);
        FrontWindow* w = OpenFront();
        fx.drive().clearRequests();
        SphereButton* minus = w->CandySphere1[0];
        for (Qt::Key key : {Qt::Key_Less, Qt::Key_Greater, Qt::Key_Space, Qt::Key_Escape, Qt::Key_A}) {
            QTest::keyClick(minus, key);
            Ticks(w, 2); // a key, then an idle tick that shows the screen after it
        }
        QCOMPARE(KeyWrites(fx.drive()), (QList<int>{64, 32, 4, 2}));

        fx.drive().clearRequests();
        QTest::keyPress(minus, Qt::Key_Return);
        Ticks(w, 3);
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString("\r"), true);
        QCoreApplication::sendEvent(minus, &repeat);
        QTest::keyRelease(minus, Qt::Key_Return);
        Ticks(w, 2);
        QCOMPARE(KeyWrites(fx.drive()), (QList<int>{128, 128, 128}));
    }

    // The accessibility press of a key presses and releases it: it goes
    // out once.
    void accessibilityPress()
    {
        Fixture fx(3200);
        QVERIFY(fx.ok);
        FrontWindow* w = OpenFront();
        fx.drive().clearRequests();
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w->CandySphere1[0]);
        QVERIFY(iface && iface->actionInterface());
        QCOMPARE(iface->text(QAccessible::Name), QString("Minus"));
        iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(!w->CandySphere1[0]->isDown());
        Ticks(w, 2);
        QCOMPARE(KeyWrites(fx.drive()), QList<int>{128});
    }

    // Enter is judged on a screen the drive drew after the last key: against
    // a drive that redraws its display a while after a key's echo, the
    // display read in the tick that wrote ">" still shows home, and Enter
    // pressed after that tick sends nothing; once a tick that wrote no key
    // has read the redrawn screen, Enter on the phasing title is refused.
    void enterJudgedAfterTheRedraw()
    {
        Fixture fx(3200);
        QVERIFY(fx.ok);
        LanguageIndex = 1;
        auto& panel = hxsim::FrontPanel::attach(fx.drive());
        panel.setMenu(true, hxsim::FrontPanel::Language::English);
        panel.setRedrawDelayMs(800);
        FrontWindow* w = OpenFront();
        w->Timer1_Timer();
        QCOMPARE(w->Label1, QString("HX4400 Rel.3.200"));
        fx.drive().clearRequests();
        Click(w->CandySphere1[5]); // ">"
        w->Timer1_Timer();
        QVERIFY(panel.redrawPending()); // so the tick read the screen before ">"
        QCOMPARE(w->Label1, QString("HX4400 Rel.3.200"));
        Click(w->CandySphere1[2]); // Enter
        Ticks(w, 1);
        QCOMPARE(KeyWrites(fx.drive()), QList<int>{32});
        QVERIFY(panel.started().isEmpty());
        QVERIFY(fx.seam.boxes.isEmpty());

        QTRY_VERIFY_WITH_TIMEOUT(!panel.redrawPending(), 3000);
        Ticks(w, 1);
        QCOMPARE(w->Label1, QString("    Phasing     "));
        Click(w->CandySphere1[2]);
        QCOMPARE(fx.seam.boxes.size(), 1);
        QCOMPARE(fx.seam.boxes[0].text, QString("Not avaible."));
        Ticks(w, 1);
        QCOMPARE(KeyWrites(fx.drive()), QList<int>{32});
        QVERIFY(panel.started().isEmpty());
    }

    // Enter is refused on the procedure titles in every language, whatever
    // the tool's language; the box speaks the tool's language.
    void enterRefused_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("line1");
        QTest::addColumn<QString>("line2");
        QTest::addColumn<QString>("box");
        QTest::newRow("italian tool, italian title") << 0 << "  autophasing   " << "" << "Funzione non disponibile.";
        QTest::newRow("italian tool, english title") << 0 << "    Phasing     " << "" << "Funzione non disponibile.";
        QTest::newRow("english tool, italian title") << 1 << " Taratura offset" << "" << "Not avaible.";
        QTest::newRow("english tool, split title") << 1 << "Variabili<    Vo" << "rn" << "Not avaible.";
        QTest::newRow("french tool, english title") << 2 << " Current offset " << "" << "Fonction non disponible.";
        QTest::newRow("english tool, home screen") << 1 << "HX4400 Rel.3.200" << "     READY" << QString();
    }
    void enterRefused()
    {
        QFETCH(int, language);
        QFETCH(QString, line1);
        QFETCH(QString, line2);
        QFETCH(QString, box);
        Fixture fx(3200);
        QVERIFY(fx.ok);
        LanguageIndex = language;
        auto& panel = hxsim::FrontPanel::attach(fx.drive());
        panel.setLines(line1, line2);
        FrontWindow* w = OpenFront();
        w->Timer1_Timer();
        fx.drive().clearRequests();
        Click(w->CandySphere1[2]);
        Ticks(w, 1);
        if (box.isEmpty()) {
            QVERIFY(fx.seam.boxes.isEmpty());
            QCOMPARE(KeyWrites(fx.drive()), QList<int>{4});
        } else {
            QCOMPARE(fx.seam.boxes.size(), 1);
            QCOMPARE(fx.seam.boxes[0].text, box);
            QCOMPARE(fx.seam.boxes[0].icon, MsgIcon::Exclamation);
            QCOMPARE(fx.seam.boxes[0].title, QString("HX4400 Loader"));
            QCOMPARE(KeyWrites(fx.drive()), QList<int>{});
        }
    }

    // Against the drive's own menu: the mirror follows ">" and "<", minus
    // changes the value screen by 10 from the eleventh tick, and Enter on
    // the phasing screen starts nothing.
    void driveMenu()
    {
        Fixture fx(3200);
        QVERIFY(fx.ok);
        auto& panel = hxsim::FrontPanel::attach(fx.drive());
        panel.setMenu(true, hxsim::FrontPanel::Language::Italian);
        FrontWindow* w = OpenFront();
        w->Timer1_Timer();
        QCOMPARE(w->Label1, QString("HX4400 Rel.3.200"));
        Click(w->CandySphere1[5]);
        Ticks(w, 2); // a key, then an idle tick
        QCOMPARE(w->Label1, QString("  Autophasing   "));
        Click(w->CandySphere1[2]);
        Ticks(w, 2); // a key, then an idle tick
        QCOMPARE(fx.seam.boxes.size(), 1);
        QVERIFY(panel.started().isEmpty());
        Click(w->CandySphere1[4]);
        Ticks(w, 2); // a key, then an idle tick
        QCOMPARE(w->Label1, QString("HX4400 Rel.3.200"));
        for (int i = 0; i < 4; ++i) {
            Click(w->CandySphere1[5]);
            Ticks(w, 2); // a key, then an idle tick
        }
        QCOMPARE(w->Label1.trimmed(), QString("Rif. velocita'"));
        QCOMPARE(w->Label2, QString("   1500 rpm     "));
        SphereButton* minus = w->CandySphere1[0];
        QTest::mousePress(minus, Qt::LeftButton, {}, minus->rect().center());
        Ticks(w, 12);
        QTest::mouseRelease(minus, Qt::LeftButton, {}, minus->rect().center());
        Ticks(w, 2); // a key, then an idle tick
        QCOMPARE(w->Label2, QString("   1470 rpm     "));
        QCOMPARE(panel.value(), 1470);
    }

    // Closing stops the timer, forgets the key and re-reads the keypad lock.
    void unload()
    {
        Fixture fx(3200);
        QVERIFY(fx.ok);
        FrontWindow* w = OpenFront();
        w->Timer1->start();
        Click(w->CandySphere1[3]);
        SetKeypadMarks(false);
        fx.drive().setWord(640, -8193);
        fx.drive().clearRequests();
        Registry::instance().unload(win::FRONT);
        QVERIFY(!w->Timer1->isActive());
        QCOMPARE(w->keypadState().pending(), 0);
        QCOMPARE(fx.traffic(), QStringList{"R 640"});
        QVERIFY(KeypadUnlocked);
        QVERIFY(MenuChecked("Keyunlocked", 14));
    }
};

QTEST_MAIN(TestFront)
#include "test_front.moc"
