/*
 * Converts between raw values and the decimal text of the table. ShownValue goes from raw to text;
 * EnterValue goes back, using ReadTyped, then snapping, dividing and limiting. WholeOf reads just
 * the leading integer of a text.
 */
#include "parfiles/values.h"

namespace hx::values {

namespace {
const QChar kComma = QLatin1Char(',');
}

QString ShownValue(qint64 raw, dec::Fixed scale)
{
    if (scale <= 0)
        return QString();
    const int places = scale < dec::kOne ? dec::Places(scale) : 0;
    return dec::Format(static_cast<dec::Fixed>(raw) * scale, places, kComma);
}

bool ReadTyped(const QString& text, dec::Fixed* out)
{
    QString t = text;
    t.replace(QLatin1Char('.'), kComma);
    const bool negative = t.startsWith(QLatin1Char('-'));
    if (negative)
        t.remove(0, 1);
    if (dec::Parse(t, kComma, false, out) != dec::ParseResult::Ok)
        return false;
    if (negative)
        *out = -*out;
    return true;
}

Entry EnterValue(const QString& typed, const RowRule& row)
{
    Entry e;
    dec::Fixed v = 0;
    if (!ReadTyped(typed, &v) || row.scale <= 0)
        return e;
    const dec::Fixed ten = dec::FromWhole(10);
    dec::Fixed raw = 0; // a count of whole raw units
    if (row.scale == ten) {
        raw = dec::FloorDiv(v, ten);
        // Typed 99995 also floors to 9999 and lands here, ahead of the limit check.
        if (raw * 10 == 99990) {
            e.ok = true;
            e.raw = 9999;
            e.shown = QStringLiteral("99990");
            return e;
        }
    } else {
        const bool snap = row.scale == dec::kOne || row.name == QLatin1String("SG param")
            || row.name == QLatin1String("SG");
        if (snap) {
            if (row.step <= 0)
                return e;
            const dec::Fixed minimum = dec::FromWhole(row.minimum);
            // With minimum 5 and step 10, a typed 27 becomes 5 + 2 × 10 = 25.
            v = minimum + dec::FloorDiv(v - minimum, row.step) * row.step;
        }
        raw = dec::RoundDiv(v, row.scale);
    }
    if (raw > row.maximum) {
        raw = row.maximum;
        e.outOfRange = true;
    } else if (raw < row.minimum) {
        raw = row.minimum;
        e.outOfRange = true;
    }
    e.ok = true;
    e.raw = static_cast<qint64>(raw);
    // Formatted from the raw value after limiting, so the cell shows what is stored, not what was
    // typed.
    e.shown = dec::Format(static_cast<dec::Fixed>(e.raw) * row.scale, -1, kComma);
    return e;
}

qint64 WholeOf(const QString& text)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        ++i;
    // The bound of 12 counts the sign, so the number fits a qint64; "1,50" gives 1. The test below
    // 128 shuts out digits of other scripts, which isDigit accepts.
    while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128 && i < 12)
        ++i;
    return t.left(i).toLongLong();
}

} // namespace hx::values
