#pragma once
// The oscilloscope's tables and arithmetic, free of widgets: the time bases
// and volt scales of its knobs, its captions, the axes of its graph, the
// readings of its measure cursors and the number forms it writes them in.
//
// A sample of the drive's stream is an unsigned count 0 to 255 of its
// analog monitor output, one every 1.024 ms. The readings turn a count into
// volts around 127.5 counts, the axes around 127 counts with 128 counts per
// 11.42 V: two rules, each at its own place.
#include <QLocale>
#include <QString>
#include <QtGlobal>

namespace hx::scope {

// The count at 0 V on the axes and at the trigger knob's 0: the axes centre
// on it at a vertical position of 0, and the trigger level and the level
// cursor stand at the knob's value plus this count.
constexpr double kZeroCount = 127;

// The acquisition modes, the values of the mode slide.
enum class Mode { Roll = 0, NoTrigg = 1, Norm = 2 };
extern const char* const kModeNames[3]; // "Roll", "NoTrigg", "Norm"

// A time base of the time-base knob: its name on the knob, the samples of a
// screen (the duration divided by 1.024 ms) and its text under the knob.
struct TimeBase {
    const char* name;
    double samples;
    const char* text;
};
constexpr int kTimeBases = 14;
extern const TimeBase kTimeBaseTable[kTimeBases]; // pairs 1 to 14
// The last pair that NoTrigg and Norm offer; the later ones are Roll's.
constexpr int kLastScreenPair = 8;
// Pair 7, "2 S", where the knob stands at first.
constexpr int kFirstTimePair = 7;
const TimeBase& TimeBaseOfPair(int pair);

// A vertical scale: its name on the knob (and in the volts text) and the
// half-span S of the count axis.
struct VoltScale {
    const char* name;
    double halfSpan;
};
constexpr int kVoltScales = 4;
extern const VoltScale kVoltScaleTable[kVoltScales]; // pairs 1 to 4
constexpr int kFirstVoltPair = 3; // "10 V"

// The window's caption for an analog-output selection 0 to 14; any other
// selection keeps the caption it has.
QString ScopeCaption(int selection, const QString& current);

// The time-base pair that the mode allows: pairs after 8 only in Roll.
int AllowedTimePair(int pair, Mode mode);

// The two vertical axes for a position P (volts) and a half-span S (counts):
// the count axis centred at 127 + P * 128 / 11.42 counts, the volt axis
// showing the same span in volts.
struct VerticalAxes {
    double countMin;
    double countMax;
    double voltMin;
    double voltMax;
};
VerticalAxes AxesFor(double position, double halfSpan);

// A count as a reading in volts: c * 11.42 / 127.5 - 11.42.
double CountToVolts(double count);

// floor(100 x) as a whole number of hundredths, with a tolerance for the
// binary noise of decimal fractions (100 * 0.29 is 28.999... in binary).
qint64 FloorCents(double x);
// The volts of a reading cut to hundredths toward zero: with floor at or
// above 127.5 counts, with floor of the negative below.
qint64 CutCents(double volts, double count);

// A number of hundredths in the grid's form: a blank or a minus sign, no
// zero before the point below 1, no trailing zeros (" .5", "-1.25", " 12",
// "-.04", " 0").
QString GridNumber(qint64 cents);

// The readings of the measure cursors 1 and 2 (X in samples, Y in counts),
// as the grid's row 1 shows them.
struct Readings {
    QString x1;
    QString y1;
    QString x2;
    QString y2;
    QString diffX;
    QString diffY;
};
Readings CursorReadings(double x1, double y1, double x2, double y2);

// The vertical position's text: floor(P * 10) / 10 in the locale's number
// form ("-2.4", "0", "-2,4" in Italian).
QString PositionText(double position, const QLocale& locale);

// The bytes a screen still needs after a block of n: ceil(T - n), 0 or less
// when the block fills the screen.
qint64 ScreenRest(double timeBase, qint64 blockBytes);

} // namespace hx::scope
