#pragma once
// What the transfer windows' tests share: the real main window with its
// menus, the communication-state and transfer windows registered, a simulated
// drive on COM1, and the prompts of the download window switching that drive
// as a user would when the box asks.
#include "link/captions.h"
#include "link/commstate.h"
#include "link/state.h"
#include "link/steps.h"
#include "platform/filedialog.h"
#include "platform/menus.h"
#include "platform/messagebox.h"
#include "platform/registry.h"
#include "platform/system.h"
#include "platform/windowids.h"
#include "shell/commands.h"
#include "shell/mainwindow.h"
#include "support/simlink.h"
#include "transfer/transferform.h"
#include "widgets/linklabel.h"

#include <QAction>
#include <QFile>
#include <QKeyEvent>
#include <QStringList>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

namespace transfertest {

inline int g_endProgramCalls = 0;

// The switch-off and switch-on prompts by their English texts.
inline const QString kTurnOff = QStringLiteral("The customer must be TURN-OFF the drive HX4400.");
inline const QString kTurnOn =
    QStringLiteral("The customer must be TURN-ON the drive HX4400 in Download mode operation.");
// The same prompts in Italian.
inline const QString kTurnOffIt = QString::fromUtf8("Il cliente è pregato di SPEGNERE l'azionamento HX4400.");
inline const QString kTurnOnIt =
    QString::fromUtf8("Il cliente è pregato di ACCENDERE l'azionamento HX4400 in modalità DOWNLOAD.");
inline const QString kCommErrorEn = QStringLiteral(
    "Communication error between HX4400 and PC.\r"
    "Check PINouts of the connection cable.\r"
    "Follow again the procedure,if always in error see the Help on Line.");

class Fixture {
public:
    // A drive numbered 1 of the release, its parameter area filled; English;
    // the main window up with the drive menus on, as after a connect.
    explicit Fixture(int release = 3200) : link(1, release)
    {
        delete hx::MainWindow::instance();
        hx::Registry::instance().reset();
        hx::MenuItems::instance().clear();
        hx::ResetSharedState();
        g_endProgramCalls = 0;
        hx::SetEndProgramHook([] { ++g_endProgramCalls; });
        hx::RegisterShellWindows();
        hx::RegisterLinkWindows();
        hx::RegisterTransferWindows();
        hx::LanguageIndex = 1;
        hx::InitCaptionTables();
        hx::MainWindow::showMain();
        hx::SetConnectedMenuState();
        ok = link.start();
        link.drive().loadParameterArea();
        link.drive().setRequestLogLimit(40000); // several transfers' requests
        hx::DriveNumber = 1;
        hx::DriveRelease = release;

        // The user does what the prompts ask.
        seam.onBox = [this](const hx::MsgRecord& box) {
            boxes.append(box);
            if (box.text == kTurnOff || box.text == kTurnOffIt)
                link.drive().setPower(hxsim::Power::Off);
            else if (box.text == kTurnOn || box.text == kTurnOnIt)
                link.drive().setPower(onMeans);
            if (onBox)
                onBox(box);
        };
    }
    ~Fixture()
    {
        delete hx::MainWindow::instance();
        hx::Registry::instance().reset();
        hx::MenuItems::instance().clear();
        hx::SetEndProgramHook({});
    }

    hxsim::Drive& drive() { return link.drive(); }

    // A menu item's command, as a click on it runs it.
    static void trigger(const char* name, int index)
    {
        if (QAction* a = hx::MenuItems::instance().item(QString::fromLatin1(name), index))
            a->trigger();
    }

    template <typename W>
    static W* window(const QString& id)
    {
        return qobject_cast<W*>(hx::Registry::instance().find(id));
    }

    // The boxes other than the two prompts.
    QList<hx::MsgRecord> otherBoxes() const
    {
        QList<hx::MsgRecord> out;
        for (const hx::MsgRecord& b : boxes)
            if (b.text != kTurnOff && b.text != kTurnOn && b.text != kTurnOffIt && b.text != kTurnOnIt)
                out.append(b);
        return out;
    }

    // Requests that wrote, or that reached the given address range.
    int writes() const
    {
        int n = 0;
        for (const hxsim::Request& r : const_cast<hxtest::SimLink&>(link).drive().requests())
            n += r.write;
        return n;
    }

    // Runs action once, from an event pass, as soon as the drive has seen
    // more than count requests since now (a transfer under way).
    void whenRequests(int count, std::function<void()> action)
    {
        const int base = static_cast<int>(drive().requests().size());
        when([this, base, count] { return drive().requests().size() - base > count; }, std::move(action));
    }

    // Runs action once, from an event pass, as soon as condition holds.
    static void when(std::function<bool()> condition, std::function<void()> action)
    {
        auto* t = new QTimer;
        t->setInterval(1);
        QObject::connect(t, &QTimer::timeout, t, [t, condition, action] {
            if (!condition())
                return;
            t->stop();
            t->deleteLater();
            action();
        });
        t->start();
    }

    hxtest::SimLink link;
    bool ok = false;
    hx::MsgSeam seam;
    hx::FileDialogSeam dialogs;
    QList<hx::MsgRecord> boxes;
    std::function<void(const hx::MsgRecord&)> onBox;
    hxsim::Power onMeans = hxsim::Power::Download; // what "switch on" does
};

// The background the start label draws (its corner, clear of the text and of
// the focus frame).
inline QColor DrawnBackground(QWidget* label)
{
    return label->grab().toImage().pixelColor(0, 0);
}

// Records the key presses that reach a widget.
class KeySpy : public QObject {
public:
    explicit KeySpy(QWidget* w) { w->installEventFilter(this); }
    QList<int> keys;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress)
            keys << static_cast<QKeyEvent*>(e)->key();
        return false;
    }
};

// The start label of a transfer window that allows a start: the mouse over
// it underlines it on (192, 192, 192), the mouse on the window's free area
// takes both back to (224, 224, 224), the text stays (128, 0, 0); a key the
// label does not handle goes on to the window.
inline void CheckStartLabel(hx::LinkLabel* label, QWidget* window)
{
    const QColor rest(224, 224, 224);
    const QColor hover(192, 192, 192);
    const QColor text(128, 0, 0);
    QVERIFY(label->isEnabled() && label->isVisible());
    // The window's corner lies outside every frame.
    const QPoint free(1, 1);
    QCOMPARE(window->childAt(free), nullptr);
    for (int pass = 0; pass < 2; ++pass) {
        QTest::mouseMove(window, free);
        QTRY_VERIFY(!label->font().underline());
        QCOMPARE(DrawnBackground(label), rest);
        QCOMPARE(label->palette().color(QPalette::WindowText), text);

        QTest::mouseMove(label, label->rect().center());
        QTRY_VERIFY(label->font().underline());
        QCOMPARE(DrawnBackground(label), hover);
        QCOMPARE(label->palette().color(QPalette::WindowText), text);
    }
    QTest::mouseMove(window, free);
    QTRY_VERIFY(!label->font().underline());
    QCOMPARE(DrawnBackground(label), rest);

    // Keys that are not the label's own reach the window.
    KeySpy spy(window);
    label->setFocus();
    for (int key : {int(Qt::Key_Escape), int(Qt::Key_A), int(Qt::Key_F5)})
        QTest::keyClick(label, Qt::Key(key));
    QCOMPARE(spy.keys, QList<int>({Qt::Key_Escape, Qt::Key_A, Qt::Key_F5}));
}

inline QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace transfertest
