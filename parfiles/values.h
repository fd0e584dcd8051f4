#pragma once
// Values of the parameter-file editor's table: the shown value of a raw
// value (scale applied, decimal comma), and a typed value made into a whole
// raw value by the row's step, scale and limits. Exact decimal arithmetic.
#include "parfiles/decimal.h"

#include <QString>

namespace hx::values {

// What the editor knows of a row for these rules.
struct RowRule {
    QString name;            // column 0
    qint64 minimum = 0;      // raw units
    qint64 maximum = 0;
    dec::Fixed step = 0;     // units of the typed value
    dec::Fixed scale = 0;    // value in units = raw × scale
};

// The shown value after an open: raw × scale with as many decimals as the
// scale has (trailing zeros of the scale not counted), all of them shown,
// decimal comma ("1,50" for raw 150 at scale 0.01). Empty for a scale that is
// not above 0 (the cell then keeps what it held).
QString ShownValue(qint64 raw, dec::Fixed scale);

// A typed value: an optional leading minus, digits with at most one decimal
// separator, a comma or a point (",5" and ".5" are 0,5), at least one digit,
// at most 15 digits. False for anything else.
bool ReadTyped(const QString& text, dec::Fixed* out);

struct Entry {
    bool ok = false;        // false: the failure message, cells unchanged
    qint64 raw = 0;         // column 3
    QString shown;          // column 1: raw × scale as a plain number with comma
    bool outOfRange = false; // "OUT of RANGE" once
};

// Enter on a typed value: snapped (scale 1, or a row named "SG" or
// "SG param", down to the step grid counted from the minimum), divided by the
// scale and rounded to the nearest whole raw value (halves away from zero),
// then held within the limits. Scale 10: raw = floor(value / 10), shown
// 10 × raw, and 99990 accepted unchecked.
Entry EnterValue(const QString& typed, const RowRule& row);

// A whole number from a cell: its leading numeric part (blanks around the
// text ignored, an optional sign, at most 11 more characters of digits), 0
// for none.
qint64 WholeOf(const QString& text);

} // namespace hx::values
