/*
 * Turns key presses into the value to be written at each tick. press() sets the pending code,
 * step() gives the value to send, and written() must follow each write, because it retires a
 * one-press code and marks a repeating one as sent. release() relies on that mark. EnterRefused()
 * stands apart and keeps no state.
 */
#include "monitor/keypadstate.h"

#include "monitor/displaycodes.h"

#include <climits>

namespace hx {

namespace {
// Key index -> code written to the drive's key word.
constexpr int kCodes[keypad::kKeys] = {128, 8, 4, 2, 64, 32, 0};
} // namespace

int KeyCode(int index)
{
    return index >= 0 && index < keypad::kKeys ? kCodes[index] : 0;
}

bool KeyRepeats(int index)
{
    return index == keypad::kMinus || index == keypad::kPlus;
}

int PcKeyIndex(int character)
{
    switch (character) {
    case '<':
        return keypad::kLess;
    case '>':
        return keypad::kGreater;
    case ' ':
        return keypad::kEnter;
    case 27:
        return keypad::kEsc;
    default:
        return -1;
    }
}

void KeypadState::press(int index)
{
    // The contrast key and an index out of range leave here, so neither disturbs a code that is
    // still pending.
    const int code = KeyCode(index);
    if (code == 0)
        return;
    pending_ = code;
    sent_ = false;
    endAfterWrite_ = false;
}

void KeypadState::release()
{
    if (pending_ != KeyCode(keypad::kMinus) && pending_ != KeyCode(keypad::kPlus))
        return;
    if (sent_)
        pending_ = 0;
    else
        endAfterWrite_ = true;
}

int KeypadState::step()
{
    if (pending_ == 0) {
        holdTicks_ = 0;
        return 0;
    }
    if (holdTicks_ < INT_MAX)
        ++holdTicks_;
    return holdTicks_ > keypad::kLongHoldAfter ? (pending_ | keypad::kLongHoldBit) : pending_;
}

void KeypadState::written()
{
    sent_ = true;
    const bool repeating = pending_ == KeyCode(keypad::kMinus) || pending_ == KeyCode(keypad::kPlus);
    if (!repeating || endAfterWrite_) {
        pending_ = 0;
        endAfterWrite_ = false;
    }
}

void KeypadState::reset()
{
    pending_ = 0;
    sent_ = false;
    endAfterWrite_ = false;
}

bool EnterRefused(const QString& line1, const QString& line2, const QStringList& lineTitles,
                  const QStringList& splitTitles)
{
    const QString first = TrimBlanks(line1).toUpper();
    // The titles are compared as they stand, so they must already be upper case to match.
    for (const QString& title : lineTitles)
        if (first == title)
            return true;
    const QString joined = (TrimBlanks(line1) + TrimBlanks(line2)).toUpper();
    // contains() is true for an empty string, so without the first test an empty title would
    // refuse Enter on every screen.
    for (const QString& title : splitTitles)
        if (!title.isEmpty() && joined.contains(title))
            return true;
    return false;
}

} // namespace hx
