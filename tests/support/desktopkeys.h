#pragma once
// A key held on a desktop, as its window system delivers it: each event goes
// in through the window system's entry (spontaneous, to the focus widget of
// the window, with a time stamp and the key's scan code), not straight to a
// widget. An X server delivers a held key's repeats as a release and a press
// with the same time stamp; Qt flags some of them as auto-repeat and not the
// others.
#include <QKeyEvent>
#include <QString>
#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

namespace hxtest {

class DesktopKey {
public:
    // A key of the keyboard: its Qt key code, its text and modifiers, its
    // scan code (the X server's key code).
    DesktopKey(Qt::Key key, const QString& text, quint32 scanCode, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
        : key_(key), text_(text), scanCode_(scanCode), modifiers_(modifiers)
    {
    }

    // The events go to the window of `to`, whose focus widget gets them.
    // Flagged: as Qt delivers the first press of a key after its repeats
    // when the key came up while another program had the keyboard.
    void press(QWidget* to, bool flagged = false) { send(to, QEvent::KeyPress, next(), flagged); }
    // One repeat of the held key as X11 delivers many: a release and a
    // press with the same time stamp, neither flagged (flagged: as Qt
    // delivers those whose press it saw in time).
    void repeat(QWidget* to, bool flagged = false)
    {
        const ulong at = next();
        send(to, QEvent::KeyRelease, at, flagged);
        send(to, QEvent::KeyPress, at, flagged);
    }
    void release(QWidget* to) { send(to, QEvent::KeyRelease, next(), false); }
    // The press that answers the last release: one time stamp, as a repeat.
    void pressAgain(QWidget* to) { send(to, QEvent::KeyPress, now_, false); }

private:
    ulong next()
    {
        now_ += 33; // an X server's repeat rate, about 30 a second
        return now_;
    }
    void send(QWidget* to, QEvent::Type type, ulong at, bool autoRepeat)
    {
        QWindow* window = to->window()->windowHandle();
        QWindowSystemInterface::handleExtendedKeyEvent(window, at, type, key_, modifiers_, scanCode_, 0, 0, text_,
                                                       autoRepeat);
        QWindowSystemInterface::flushWindowSystemEvents();
    }

    Qt::Key key_;
    QString text_;
    quint32 scanCode_;
    Qt::KeyboardModifiers modifiers_;
    ulong now_ = 500000;
};

} // namespace hxtest
