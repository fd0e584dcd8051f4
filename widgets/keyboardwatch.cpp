#include "widgets/keyboardwatch.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace hx {

KeyboardWatch::KeyboardWatch(HeldKeys& keys, Presses presses) : keys_(keys), presses_(presses)
{
    QCoreApplication::instance()->installEventFilter(this);
}

KeyboardWatch::~KeyboardWatch()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

bool KeyboardWatch::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        const auto& ke = *static_cast<QKeyEvent*>(event);
        const Seen seen{event->type(), ke.timestamp(), ke.nativeScanCode(), ke.key(), ke.isAutoRepeat()};
        if (!(seen == last_)) {
            last_ = seen;
            if (event->type() == QEvent::KeyRelease) {
                keys_.release(ke);
            } else if (!keys_.press(ke) && presses_ == Presses::Fresh) {
                // A repeat goes nowhere; the first sight of an event is its
                // first delivery, so no object gets it.
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace hx
