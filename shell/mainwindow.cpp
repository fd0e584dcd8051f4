#include "shell/mainwindow.h"

#include "link/analogout.h"
#include "link/state.h"
#include "platform/form.h"
#include "platform/menus.h"
#include "platform/registry.h"
#include "shell/commands.h"
#include "shell/programicon.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProxyStyle>
#include <QScreen>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStyleOptionMenuItem>
#include <vector>

namespace hx {

namespace {

QPointer<MainWindow> g_main;
std::function<void()> g_endProgramHook;

// One entry of the menu tree: an item with its design state, or a submenu
// (parent empty for the items of the menu bar itself).
struct MenuDef {
    QString name;
    int index;
    QString caption;
    QString parent;
    bool submenu;
    bool enabled;
    bool checked;
    bool checkable;
    std::function<void()> command;
};

MenuDef item(const char* name, int index, const char* caption, const char* parent, bool enabled,
             bool checked, bool checkable, std::function<void()> command)
{
    return MenuDef{QString::fromLatin1(name), index, QString::fromUtf8(caption), QString::fromLatin1(parent),
                   false, enabled, checked, checkable, std::move(command)};
}

MenuDef submenu(const char* name, int index, const char* caption, bool enabled)
{
    return MenuDef{QString::fromLatin1(name), index, QString::fromUtf8(caption), QString(), true, enabled,
                   false, false, {}};
}

// The menu bar's keys whatever the desktop's style offers: Alt pressed and
// released alone puts the focus on the menu bar (its first item lit), the
// arrows move along it and open its menus, Enter runs the lit command and
// Escape gives the focus back. The item lit from the keyboard shows as an
// open menu's item does (some styles light only that); otherwise the look
// stays the style's.
class MenuKeysStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_MenuBar_AltKeyNavigation)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (element == CE_MenuBarItem && item && (item->state & State_Selected) && widget && widget->hasFocus()) {
            QStyleOptionMenuItem lit(*item);
            lit.state |= State_Sunken;
            QProxyStyle::drawControl(element, &lit, painter, widget);
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

// The menu tree in menu-bar order, each submenu followed by its items.
std::vector<MenuDef> menuTree()
{
    std::vector<MenuDef> t;
    t.push_back(item("COM", 1, "COM Setting", "", true, false, false, CmdCom));
    t.push_back(submenu("KeyBoard", 34, "KeyBoard", false));
    t.push_back(item("Keylock", 13, "Locked", "KeyBoard", true, true, true, CmdKeylock));
    t.push_back(item("Keyunlocked", 14, "UnLocked", "KeyBoard", true, true, true, CmdKeyunlocked));
    t.push_back(submenu("R101", 36, "R101", false));
    t.push_back(item("NTC_Sensor", 42, "47K - PTC or NTC Sensor", "R101", true, true, true, CmdSensor));
    t.push_back(item("PTC_Sensor", 43, "5.6K - PTC Sensor", "R101", true, true, true, CmdSensor));
    t.push_back(item("UpPar", 2, "Upload Par", "", true, false, false, CmdUpPar));
    t.push_back(item("Down", 3, "Download", "", true, false, false, CmdDown));
    t.push_back(item("StaFaul", 4, "Status/Faults", "", true, false, false, CmdStaFaul));
    t.push_back(item("Scope", 5, "Oscilloscope", "", true, false, false, CmdScope));
    t.push_back(item("Param", 6, "Parameter", "", true, false, false, CmdParam));
    t.push_back(item("HX4400RT", 7, "HX4400 Real Time", "", true, false, false, CmdRealTime));
    t.push_back(submenu("AnalogOut", 22, "Conf. Analog Out", false));
    for (const AnalogOutItem& a : kAnalogOutItems) {
        const int index = a.index;
        t.push_back(item(a.name, a.index, a.italian, "AnalogOut", true, false, true,
                         [index] { CmdAnalogOut(index); }));
    }
    t.push_back(submenu("Utile", 12, "Utility", false));
    t.push_back(item("saveparam", -1, "Save Param", "Utile", true, true, true, CmdSaveParam));
    t.push_back(item("ripri", -1, "Reset Par.", "Utile", true, true, true, CmdResetPar));
    t.push_back(item("phasing", -1, "Autophasing", "Utile", true, true, true, CmdPhasing));
    t.push_back(item("EncMarker", -1, "Enc/Out Marker Calibration", "Utile", true, true, true, CmdEncMarker));
    t.push_back(item("default", -1, "Default Par.", "Utile", true, true, true, CmdDefaultPar));
    if (PhasingCheckConfigured())
        t.push_back(item("PhasingCheck", -1, "Orvelle Phasing Procedure", "Utile", true, false, false,
                         ShowPhasingCheck));
    t.push_back(submenu("ConvFile", 30, "Conversion File", true));
    t.push_back(item("Par40d", 35, "File Par 40d", "ConvFile", true, true, true, CmdPar40d));
    t.push_back(item("Par32d", 32, "File Par 32d", "ConvFile", true, true, true, CmdPar32d));
    t.push_back(item("Par52d", 33, "File Par 52d", "ConvFile", true, true, true, CmdPar52d));
    t.push_back(item("EditPar", 8, "Editor", "", true, false, false, CmdEditPar));
    t.push_back(item("Information", 9, "Info", "", true, false, false, CmdInformation));
    t.push_back(item("Help", 10, "Help", "", true, false, false, CmdHelp));
    t.push_back(item("Out", 11, "Exit", "", true, false, false, CmdExit));
    return t;
}

} // namespace

MainWindow* MainWindow::instance()
{
    return g_main.data();
}

MainWindow* MainWindow::showMain()
{
    if (!g_main) {
        g_main = new MainWindow;
        g_main->onLoad();
    }
    g_main->show();
    g_main->raise();
    g_main->activateWindow();
    return g_main.data();
}

MainWindow::MainWindow() : mdi_(new QMdiArea(this))
{
    InstallProgramIcon();
    setObjectName(QStringLiteral("HX_LOADER_MAINNEW"));
    setWindowTitle(QStringLiteral("HX4400 Loader "));
    setAccessibleName(QStringLiteral("HX4400 Loader"));
    mdi_->setObjectName(QStringLiteral("MDIArea"));
    setCentralWidget(mdi_);
    buildMenus();

    // The menus from the keyboard: Alt through the menu bar's own handling,
    // F10 as a press and release of Alt. Created after the menu bar, the
    // style goes after it.
    auto* keys = new MenuKeysStyle;
    keys->setParent(this);
    menuBar()->setStyle(keys);
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
    f10->setContext(Qt::WindowShortcut);
    connect(f10, &QShortcut::activated, this, [this] { focusMenuBar(); });

    // Wide enough to show the whole menu bar, within the screen.
    QSize first(qMax(1024, menuBar()->sizeHint().width() + 16), 720);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        first = first.boundedTo(screen->availableGeometry().size());
    resize(first);

    Registry::instance().setHost([this](Form* f) { attach(f); }, [this](Form* f) { activate(f); });

    connect(mdi_, &QMdiArea::subWindowActivated, this, [](QMdiSubWindow* sub) {
        if (!sub)
            return;
        auto* form = qobject_cast<Form*>(sub->widget());
        if (!form)
            return;
        Registry& reg = Registry::instance();
        if (reg.find(form->formId()) != form || reg.isUnloading(form->formId()))
            return;
        form->onActivate();
    });
}

MainWindow::~MainWindow()
{
    Registry::instance().clearHost();
    MenuItems::instance().clear();
}

void MainWindow::buildMenus()
{
    QHash<QString, QMenu*> menus;
    for (const MenuDef& def : menuTree()) {
        QAction* action = nullptr;
        if (def.submenu) {
            QMenu* menu = menuBar()->addMenu(def.caption);
            menus.insert(def.name, menu);
            action = menu->menuAction();
        } else {
            QMenu* parent = def.parent.isEmpty() ? nullptr : menus.value(def.parent);
            action = parent ? parent->addAction(def.caption) : menuBar()->addAction(def.caption);
            if (def.checkable) {
                action->setCheckable(true);
                action->setChecked(def.checked);
            }
            const auto command = def.command;
            connect(action, &QAction::triggered, this, [action, command](bool checked) {
                // A click leaves the check mark as it is: only the program
                // moves it.
                if (action->isCheckable()) {
                    const QSignalBlocker block(action);
                    action->setChecked(!checked);
                }
                if (command)
                    command();
            });
        }
        action->setObjectName(def.name);
        action->setEnabled(def.enabled);
        MenuItems::instance().add(def.name, def.index, action);
    }
}

void MainWindow::focusMenuBar()
{
    // The menu bar watches its window for a press of Alt alone (seen as a
    // shortcut override) and its release: the pair toggles its keyboard
    // mode. A key event of Alt itself reports Alt among its modifiers.
    QKeyEvent press(QEvent::ShortcutOverride, Qt::Key_Alt, Qt::NoModifier);
    QCoreApplication::sendEvent(this, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    QCoreApplication::sendEvent(this, &release);
}

void MainWindow::onLoad()
{
    KeypadUnlocked = false;
    PasswordOk = false;
}

QMdiSubWindow* MainWindow::subWindowOf(const Form* form) const
{
    if (!form)
        return nullptr;
    auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget());
    return sub && sub->mdiArea() == mdi_ ? sub : nullptr;
}

void MainWindow::attach(Form* form)
{
    QMdiSubWindow* sub = subWindowOf(form);
    if (!sub) {
        form->ensurePolished();
        if (QLayout* l = form->layout())
            l->activate();
        const bool fixed = form->minimumSize() == form->maximumSize();
        Qt::WindowFlags flags = Qt::SubWindow;
        if (fixed)
            flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                | Qt::WindowCloseButtonHint;
        sub = mdi_->addSubWindow(form, flags);
        // The sub-window's hint is the frame around the form's own hint; a
        // form without a hint keeps the size it was given.
        QSize size = sub->sizeHint();
        if (!form->sizeHint().isValid())
            size += form->size();
        sub->resize(size);
        if (fixed)
            sub->setFixedSize(sub->size());
    }
    form->show();
    sub->show();
}

void MainWindow::activate(Form* form)
{
    if (QMdiSubWindow* sub = subWindowOf(form)) {
        mdi_->setActiveSubWindow(sub);
        sub->raise();
    } else {
        form->raise();
    }
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // A window may keep the program open (a transfer under way whose abort
    // the user refused).
    if (!Registry::instance().queryClose()) {
        event->ignore();
        return;
    }
    ShutDown();
    event->accept();
}

void ShutDown()
{
    Registry::instance().unloadAll();
    EndProgram();
}

void EndProgram()
{
    if (g_endProgramHook) {
        g_endProgramHook();
        return;
    }
    QCoreApplication::quit();
}

void SetEndProgramHook(std::function<void()> hook)
{
    g_endProgramHook = std::move(hook);
}

} // namespace hx
