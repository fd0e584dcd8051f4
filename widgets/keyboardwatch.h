#pragma once
// Follows the keyboard's presses and releases into a record of held keys
// (HeldKeys) wherever they go while it lives: a message box that has the
// keyboard meanwhile takes the events, and its owner's record still learns
// which keys came up and went down there. It sees every key event of the
// program (an application event filter), each one once.
//
// A watch that lets only fresh presses through also stops every press that
// the record takes for a repeat of a key held down: a box shown under such
// a watch, with the record of the keys that were down as it opened, is not
// answered by a key held since before it (an X server sends a held key's
// repeats as new presses), only by one let go and pressed again.
#include "widgets/heldkeys.h"

#include <QEvent>
#include <QObject>

namespace hx {

class KeyboardWatch : public QObject {
public:
    enum class Presses {
        All,   // every event goes on as it came
        Fresh, // a press that the record takes for a repeat goes nowhere
    };
    explicit KeyboardWatch(HeldKeys& keys, Presses presses = Presses::All);
    ~KeyboardWatch() override;
    KeyboardWatch(const KeyboardWatch&) = delete;
    KeyboardWatch& operator=(const KeyboardWatch&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A key event by what it is: it reaches the filter once for each object
    // it is offered to (its window, the focus widget, its parents), and one
    // object's events may reuse one address.
    struct Seen {
        QEvent::Type type = QEvent::None;
        quint64 at = 0;
        quint32 scanCode = 0;
        int key = 0;
        bool autoRepeat = false;
        bool operator==(const Seen& o) const
        {
            return type == o.type && at == o.at && scanCode == o.scanCode && key == o.key && autoRepeat == o.autoRepeat;
        }
    };
    HeldKeys& keys_;
    Presses presses_;
    Seen last_;
};

} // namespace hx
