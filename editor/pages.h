#pragma once
// The editor's pages, groups and captions as data: every field with its kind,
// its label and the label's Italian caption (the design) and English caption
// (or none: unchanged in English), in the order the page shows them.
#include <QString>

namespace hx::editor {

enum class Kind {
    Numeric,      // a numeric entry field
    Check,        // a check box named by its label
    Options,      // a captionless group of option buttons named by its label
    Display,      // a text box that only shows a value read from the drive
    TextBox,      // a text box the user edits
    List,         // a drop-down list
    Unit,         // a label right of the previous field ("msec")
};

// Where a block of rows stands on its page.
enum class Place { Left, Right, BelowLeft, BelowRight, Bottom };

struct PageDef {
    const char* name;
    const char* caption;
    const char* node; // the tree node that shows it
};
// In the order of the tree.
extern const PageDef kPages[7];

struct GroupDef {
    const char* name;
    const char* italian;
    const char* english; // nullptr: the same in English
    bool oneRow;         // its fields side by side in one row
};
extern const GroupDef kGroups[10];
const GroupDef* GroupOf(const QString& name);

struct CaptionRow {
    const char* page;
    Place place;
    const char* group; // nullptr: no group
    const char* field;
    Kind kind;
    const char* label;
    const char* italian;
    const char* english; // nullptr: unchanged
};
extern const CaptionRow kCaptions[];
extern const int kCaptionCount;

// The option buttons of an option group, in order.
struct OptionGroup {
    const char* group;
    const char* buttons[5];
};
extern const OptionGroup kOptionGroups[3];

// The motor series of the motor table, in the order of the list.
extern const char* const kMotorSeries[10];

} // namespace hx::editor
