#pragma once
// The left mouse button as a desktop delivers it: each press and release
// goes in through the window system's entry (spontaneous, with a time
// stamp), to the window under the pointer, or to the open popup while one is
// up (it holds the pointer, as an X server's grab does), which takes it in
// its own coordinates. Links Qt6::GuiPrivate.
#include <QApplication>
#include <QPoint>
#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

namespace hxtest {

class DesktopMouse {
public:
    // The button goes down over a point of a widget. False when no window
    // takes it.
    bool press(QWidget* over, QPoint at)
    {
        pressedAt_ = now_ += 1000;
        return send(over, at, Qt::LeftButton, QEvent::MouseButtonPress, pressedAt_);
    }
    // The button comes up over a point of a widget, held `heldMs` since its
    // press by the events' time stamps.
    bool release(QWidget* over, QPoint at, ulong heldMs)
    {
        now_ = pressedAt_ + heldMs;
        return send(over, at, Qt::NoButton, QEvent::MouseButtonRelease, now_);
    }

private:
    static bool send(QWidget* over, QPoint at, Qt::MouseButtons buttons, QEvent::Type type, ulong stamp)
    {
        const QPoint global = over->mapToGlobal(at);
        QWidget* target = QApplication::activePopupWidget();
        if (!target)
            target = over->window();
        QWindow* handle = target->windowHandle();
        if (!handle)
            return false;
        const QPointF local(target->mapFromGlobal(global));
        const bool taken = QWindowSystemInterface::handleMouseEvent(handle, stamp, local, QPointF(global), buttons,
                                                                    Qt::LeftButton, type);
        QWindowSystemInterface::flushWindowSystemEvents();
        return taken;
    }

    ulong now_ = 700000;
    ulong pressedAt_ = 0;
};

} // namespace hxtest
