#pragma once
// The virtual keypad of the front-panel mirror without its window: the codes
// of its seven keys, the pending key with its hold counter, and the test that
// refuses Enter on the screens that start drive procedures.
#include <QString>
#include <QStringList>

namespace hx {

namespace keypad {
constexpr int kMinus = 0;
constexpr int kPlus = 1;
constexpr int kEnter = 2;
constexpr int kEsc = 3;
constexpr int kLess = 4;
constexpr int kGreater = 5;
constexpr int kContrast = 6;
constexpr int kKeys = 7;
// From this many consecutive ticks on, the code carries the long-hold bit.
constexpr int kLongHoldAfter = 10;
constexpr int kLongHoldBit = 0x4000;
} // namespace keypad

// The code a key writes to the drive's key word; 0 for the contrast key and
// any other index.
int KeyCode(int index);
// Whether a key repeats while it is held (minus and plus).
bool KeyRepeats(int index);
// The key a PC key selects: "<", ">", space (Enter) and Esc; -1 otherwise.
int PcKeyIndex(int character);

class KeypadState {
public:
    // A key goes down: its code replaces whatever is pending. The window
    // presses Enter only after the Enter test let it.
    void press(int index);
    // The held key comes up: a pending minus or plus ends, but one that has
    // not been written yet still goes out once, at the next tick. A
    // one-press key stays pending until it is written.
    void release();
    // The key step of a tick: the value to write to the key word now (0:
    // nothing to write; the hold counter starts again). From the eleventh
    // consecutive tick with a key pending on, the value carries 0x4000.
    int step();
    // The step's value was written: a one-press key (and a released minus or
    // plus) is done; a held minus or plus stays pending.
    void written();
    // Nothing pending, nothing held (load and unload).
    void reset();

    int pending() const { return pending_; }
    int holdTicks() const { return holdTicks_; }

private:
    int pending_ = 0;
    int holdTicks_ = 0;
    bool sent_ = false;            // the pending code went out since its press
    bool endAfterWrite_ = false;   // released before its first write
};

// Enter is refused when line 1 (upper case, blanks trimmed) is one of the
// line titles, or when one of the split titles occurs in the upper-case
// join of the trimmed lines 1 and 2. Only blanks are trimmed.
bool EnterRefused(const QString& line1, const QString& line2, const QStringList& lineTitles,
                  const QStringList& splitTitles);

} // namespace hx
