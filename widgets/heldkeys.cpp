#include "widgets/heldkeys.h"

#include <QKeyEvent>

namespace hx {

quint32 HeldKeys::IdOf(const QKeyEvent& event)
{
    // Scan codes and Qt key codes apart: the top bit marks a Qt key code.
    if (event.nativeScanCode() != 0)
        return event.nativeScanCode() & 0x7FFFFFFFu;
    return 0x80000000u | (static_cast<quint32>(event.key()) & 0x7FFFFFFFu);
}

HeldKeys::Key& HeldKeys::entry(const QKeyEvent& event)
{
    const quint32 id = IdOf(event);
    for (Key& k : keys_)
        if (k.id == id)
            return k;
    Key k;
    k.id = id;
    k.qtKey = event.key();
    keys_.append(k);
    return keys_.last();
}

bool HeldKeys::press(const QKeyEvent& event)
{
    Key& k = entry(event);
    // Qt's auto-repeat flag is not looked at: the record knows the key.
    const quint64 at = event.timestamp();
    if (at != 0 && at == k.releasedAt) {
        // The press that answers the key's last release: the key never came up.
        k.down = true;
        k.releaseMarked = false;
        return false;
    }
    if (k.down && !k.releaseMarked)
        return false;
    // Up, or down with a release that a press of another time answers: that
    // release ended the hold, and this is a press of its own.
    k.down = true;
    k.releaseMarked = false;
    k.qtKey = event.key();
    return true;
}

bool HeldKeys::release(const QKeyEvent& event)
{
    Key& k = entry(event);
    const quint64 at = event.timestamp();
    if (event.isAutoRepeat()) {
        // A press of this time stamp follows: the key stays down.
        if (at != 0)
            k.releasedAt = at;
        return false;
    }
    if (at == 0) {
        k.down = false;
        k.releaseMarked = false;
        k.releasedAt = 0;
        return true;
    }
    k.releasedAt = at;
    if (k.down)
        k.releaseMarked = true;
    return false;
}

QList<int> HeldKeys::settle()
{
    QList<int> up;
    for (Key& k : keys_) {
        if (!k.releaseMarked)
            continue;
        k.down = false;
        k.releaseMarked = false;
        up.append(k.qtKey);
    }
    return up;
}

void HeldKeys::reset()
{
    keys_.clear();
}

} // namespace hx
