#pragma once
// The tables of the status and faults window: its fault lamps and their
// labels (drive words 779 and 780), its option pairs (control word 640 and
// second status word 643), its frames and groups with their captions, and the
// interlocks between options. Captions are given as designed (mostly
// Italian) and in English; an empty English text keeps the design caption.
#include <QString>
#include <vector>

namespace hx::status {

// Releases whose second status word carries the AFW, I2T and recovery bits.
bool ShowsStatusBits32(int release);

// A fault lamp, lit while (word & mask) != 0. A latching lamp is switched on
// by its bits and never off by the poll; a lamp with mask 0 follows no bit.
struct FaultLamp {
    const char* name;
    int address;
    int mask;
    bool latching;
    int column; // 1 to 3
    int row;    // 1 to 10
};
const std::vector<FaultLamp>& FaultLamps();

// A label beside a fault lamp.
enum class LabelRelease { Any, Not5200, Only5200 };
struct FaultLabel {
    const char* name;
    const char* lamp;
    const char* design;
    const char* english;
    LabelRelease shownFor;
};
const std::vector<FaultLabel>& FaultLabels();

// The frames and groups of the status page. parent is empty for the page's
// own frames.
struct Group {
    const char* name;
    const char* parent;
    const char* design;
    const char* english;
    int gridRow; // place inside the parent frame
    int gridColumn;
};
const std::vector<Group>& Groups();

// One option pair: one bit of a word shown as two options.
enum class OptionUse {
    Write,    // a click sets or clears the bit in the drive
    Shown,    // greyed, shown only
    Hidden,   // the pair and its group are hidden
};
enum class OptionRelease { All, Only32xx };
struct Option {
    const char* name;
    const char* design;
    const char* english;
};
struct OptionPair {
    int address;
    int mask;
    const char* group;
    Option zero; // the option for 0
    Option one;  // the option for 1
    bool zeroLeft;
    OptionUse use;
    OptionRelease release;
};
const std::vector<OptionPair>& OptionPairs();

// The recovery lamp of word 643: lit for 1, with its texts.
struct RecoveryLamp {
    const char* name;
    const char* group;
    int address;
    int mask;
    const char* onDesign;
    const char* onEnglish;
    const char* offDesign;
    const char* offEnglish;
};
const RecoveryLamp& RecoveryLampDef();

// An interlock on one bit of word 640: while the bit is set the targets are
// greyed. A click on the bit's option for 1 greys them and one on its option
// for 0 gives them back (before the click's requests when before is true,
// after them otherwise); every decode of the word sets them by the drive's
// bit.
struct Interlock {
    int mask;
    bool before;
    std::vector<const char*> targets;
};
const std::vector<Interlock>& Interlocks();

// A caption in the window's language: the English text when languageIndex is
// 1 and an English text is given, the design text otherwise.
QString CaptionFor(const char* design, const char* english, int languageIndex);

} // namespace hx::status
