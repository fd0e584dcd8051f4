/*
 * Switches off the menu actions, the menu bars and the open windows but one on construction, and
 * restores them on destruction. Each target is kept as a QPointer beside its earlier state, so one
 * deleted meanwhile is skipped.
 */
#include "platform/worklock.h"

#include "platform/form.h"
#include "platform/menus.h"
#include "platform/registry.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMenuBar>

namespace hx {

namespace {

// The widget that holds a window: its sub-window in the work area, or itself.
QWidget* outerOf(Form* f)
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(f->parentWidget()))
        return sub;
    return f;
}

} // namespace

WorkLock::WorkLock(const Form* keep, const QList<QWidget*>& keepOff)
{
    for (QAction* a : MenuItems::instance().all()) {
        actions_.append({a, a->isEnabled()});
        a->setEnabled(false);
    }
    QList<QWidget*> off;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* main = qobject_cast<QMainWindow*>(top))
            for (QMenuBar* bar : main->findChildren<QMenuBar*>())
                off.append(bar);
    Registry& reg = Registry::instance();
    for (const QString& id : reg.openIds()) {
        // A null keep matches no window, so every open one goes off.
        Form* f = reg.find(id);
        if (f && f != keep)
            off.append(outerOf(f));
    }
    off.append(keepOff);
    for (QWidget* w : off) {
        // isEnabled() is also false when only a parent is disabled; this attribute tells whether
        // the widget itself was switched off. A button in a disabled group is saved as true and
        // follows its group again afterwards.
        widgets_.append({w, !w->testAttribute(Qt::WA_ForceDisabled)});
        w->setEnabled(false);
    }
}

WorkLock::~WorkLock()
{
    for (const auto& [w, enabled] : widgets_)
        if (w)
            w->setEnabled(enabled);
    for (const auto& [a, enabled] : actions_)
        if (a)
            a->setEnabled(enabled);
}

} // namespace hx
