#pragma once
// A turn of the mouse wheel as a desktop delivers it: through the window
// system, so that Qt treats the event as spontaneous. Only such a wheel moves
// the keyboard focus to a control that takes it by the wheel, and only such
// a wheel that a control ignores goes on to the controls under it; a wheel
// event sent straight to a widget does neither, so a test of what the wheel
// does sends it through here. Links Qt6::GuiPrivate.
#include <QCoreApplication>
#include <QPoint>
#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

namespace hxtest {

// Turns the wheel by whole notches over a point of a widget (its centre when
// no point is given): up (away from the user) for notches > 0, down for < 0.
// The widget's window must be shown. False when the window has no native
// window to receive it, or the point is not on the widget.
inline bool TurnWheel(QWidget* w, int notches, QPoint at = QPoint(-1, -1))
{
    if (at == QPoint(-1, -1))
        at = w->rect().center();
    QWidget* top = w->window();
    QWindow* handle = top->windowHandle();
    if (!handle || !w->isVisible() || !w->rect().contains(at))
        return false;
    const QPoint local = w->mapTo(top, at);
    QWidget* hit = top->childAt(local);
    if (w != top && hit != w && !(hit && w->isAncestorOf(hit)))
        return false; // another control lies over the point
    if (!QWindowSystemInterface::handleWheelEvent(handle, QPointF(local), QPointF(w->mapToGlobal(at)), QPoint(),
                                                  QPoint(0, 120 * notches)))
        return false;
    QWindowSystemInterface::flushWindowSystemEvents();
    QCoreApplication::processEvents();
    return true;
}

} // namespace hxtest
