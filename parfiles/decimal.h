#pragma once
// Exact decimal numbers for the parameter-file editor: values typed with a
// decimal comma, the templates' limits, steps and scales with a decimal
// point, and the shown values. A number is held as a whole count of 10^-15,
// so 0.1 and 0.01 are exact and no binary noise reaches a cell.
#include <QString>
#include <QStringView>

namespace hx::dec {

using Fixed = __int128;
constexpr int kPlaces = 15;
constexpr Fixed kOne = static_cast<Fixed>(1'000'000'000'000'000LL); // 10^15
constexpr int kMaxDigits = 15;

enum class ParseResult { Ok, NotANumber, TooManyDigits };

// Reads the whole text as a number: an optional sign (when allowed), digits,
// an optional separator `point` and digits; at least one digit; no blanks.
// More than 15 digits (leading zeros of the whole part not counted) gives
// TooManyDigits.
ParseResult Parse(QStringView text, QChar point, bool allowSign, Fixed* out);

Fixed FromWhole(qint64 whole);
// The whole part (toward zero) and whether there is a fraction.
bool IsWhole(Fixed v);
qint64 ToWhole(Fixed v); // v must be whole and fit
// Largest whole number not above a / b (b > 0).
Fixed FloorDiv(Fixed a, Fixed b);
// a / b to the nearest whole number, halves away from zero (b > 0).
Fixed RoundDiv(Fixed a, Fixed b);
// Decimal places of a number without trailing zeros (0.10 -> 1, 10 -> 0).
int Places(Fixed v);
// The number with exactly `places` decimals (rounded half away from zero
// when it has more), at least one digit before the separator; places -1:
// as many as it has, trailing zeros dropped.
QString Format(Fixed v, int places, QChar point);

} // namespace hx::dec
