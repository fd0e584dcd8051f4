#pragma once
// The on-line editor's tables, written once as data and shared by the read
// pass, the live refresh and the field writes: which drive word each field
// shows, how a raw word becomes the shown value and back, the design ranges
// of the numeric fields, and what each writable field writes. No widgets here.
#include <QList>
#include <QString>
#include <QStringList>

namespace hx::editor {

// Release groups: 32xx (3200, 3201, 3203, 3204, 3205) and 5200.
bool Is5200(int release);

// A drive word, fixed or depending on the release.
enum class WordKind {
    Fixed,        // word32 on every release
    ByGroup,      // word32 on 32xx, word5200 on 5200
    ThermalSel,   // the thermal-sensor selection of the release
    AfwEnable,    // the AFW enable word of the release
    AfwThreshold, // the AFW threshold word of the release
};
struct WordRef {
    WordKind kind = WordKind::Fixed;
    int word32 = 0;
    int word5200 = 0;
};
// The address of a word on a release; 0 when the release has none. The
// release-dependent words come from the release's own addresses, never from
// those a connect left behind.
int AddressOf(const WordRef& word, int release);

// How a raw drive word is shown.
enum class Conv {
    Raw,     // the number
    Times10, // ten times the number, beyond 16 bits
    Div10,   // exact quotients
    Div100,
    Div1000,
    Text,    // the decimal text as read
    Check,   // check box state: 0, 1, anything else the grey third state
    Pair,    // 0 selects selptc, anything else selntc
    Carrier, // the carrier box's text, which selects an option button
};
double ShownValue(Conv conv, int raw);

// One row of the read pass.
struct ReadRow {
    int row;
    WordRef word;
    const char* field;
    Conv conv;
};
// Rows 1 to 66 for every release, 67 to 76 for 5200 only.
extern const ReadRow kReadRows[];
extern const int kReadRowCount;
constexpr int kRowsFor32xx = 66;

// The steps of a read pass on a release: the reads in row order, and after
// row 40 the copy of lwmot into ind_mot and rwmot into res_mot.
struct ReadStep {
    const ReadRow* row = nullptr; // nullptr: the mirror copies
    int address = 0;
};
QList<ReadStep> ReadPassPlan(int release);

// The live refresh: 13 reads, the same on every release.
struct LiveRead {
    int word;
    const char* field;
    Conv conv;
};
extern const LiveRead kLiveReads[13];

// Design data of a numeric field.
struct NumericDesign {
    const char* field;
    double minimum;
    double maximum;
    double step;
    double value;      // shown before any read
    const char* format; // display format; decimals by NumEdit::DecimalsOfFormat
    double further;    // the further increment (Page Up/Down)
    bool displayOnly;  // no handler writes it
};
extern const NumericDesign kNumericDesign[44];
const NumericDesign* NumericDesignOf(const QString& field);

// The shown value to the raw value written.
enum class Factor { AsShown, Times10, Times100, Div10 };
double RawOf(Factor factor, double shown);
// A raw value as the value text of a write: C locale, 15 significant digits
// (0.29 x 100 gives "29").
QString ValueText(double raw);
// True when the raw value, rounded as the link rounds it, is a 16-bit word.
bool FitsWord(double raw);

// What a change of a writable numeric field writes: its word and the factor
// of the value text, the mirror twin that takes its value before each write,
// the fields whose maximum follows its value after each write, and whether
// it writes on 32xx drives only.
struct NumericWrite {
    const char* field;
    WordRef word;
    Factor factor;
    const char* mirror;   // the twin that shows the same word, or nullptr
    const char* links[2]; // fields whose maximum follows this one's value
    bool only32xx;        // gated off on 5200: never writes there
};
extern const NumericWrite kNumericWrites[40];
const NumericWrite* NumericWriteOf(const QString& field);

// The check boxes; each writes "0" or "1".
struct CheckWrite {
    const char* field;
    WordRef word;
    bool only32xx;
};
extern const CheckWrite kCheckWrites[5];
const CheckWrite* CheckWriteOf(const QString& field);

// The option buttons; each writes its fixed value, those of the resolver
// page after putting it into their carrier box.
struct OptionWrite {
    const char* field;
    const char* caption;
    WordRef word;
    const char* value;
    const char* carrier; // nullptr for the thermal-sensor pair
};
extern const OptionWrite kOptionWrites[10];
const OptionWrite* OptionWriteOf(const QString& field);

// The exchange variables of 5200 that the user edits, with their words.
struct VarWrite {
    const char* field;
    int word;
};
extern const VarWrite kVarWrites[6];

// The option buttons that a carrier box selects, in index order.
QList<const OptionWrite*> OptionsOfCarrier(const QString& carrier);

// The fields that show a drive word on a release: the read rows of the
// word, and the mirror fields that copy one of them (ind_mot, res_mot).
QStringList FieldsShowing(int address, int release);

} // namespace hx::editor
