/*
 * Decimal arithmetic on scaled integers: a Fixed holds a number times kOne, so decimal fractions
 * up to kPlaces digits are exact. Parse turns text into that form, Format rounds it back to text
 * through RoundDiv, and the other functions divide it or convert whole numbers.
 */
#include "parfiles/decimal.h"

namespace hx::dec {

namespace {

Fixed Pow10(int n)
{
    Fixed p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

Fixed Abs(Fixed v) { return v < 0 ? -v : v; }

QString Digits(Fixed v) // v >= 0
{
    // The loop below would give an empty text for zero.
    if (v == 0)
        return QStringLiteral("0");
    QString s;
    while (v > 0) {
        s.prepend(QChar(static_cast<char16_t>(u'0' + static_cast<int>(v % 10))));
        v /= 10;
    }
    return s;
}

} // namespace

// Writes *out only when it returns Ok.
ParseResult Parse(QStringView text, QChar point, bool allowSign, Fixed* out)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    bool negative = false;
    if (allowSign && i < n && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    Fixed whole = 0;
    Fixed fraction = 0;
    int digits = 0;
    int fractionDigits = 0;
    bool any = false;
    bool tooMany = false;
    while (i < n && text[i] >= u'0' && text[i] <= u'9') {
        const int d = text[i].unicode() - u'0';
        // Leading zeros of the whole part don't count against the limit: "007" is one digit.
        if (digits > 0 || d != 0)
            ++digits;
        // Scanning goes on past the limit, so a long number with a stray letter is still
        // NotANumber.
        if (digits > kMaxDigits)
            tooMany = true;
        else
            whole = whole * 10 + d;
        any = true;
        ++i;
    }
    if (i < n && text[i] == point) {
        ++i;
        while (i < n && text[i] >= u'0' && text[i] <= u'9') {
            ++digits;
            ++fractionDigits;
            if (digits > kMaxDigits || fractionDigits > kPlaces)
                tooMany = true;
            else
                fraction = fraction * 10 + (text[i].unicode() - u'0');
            any = true;
            ++i;
        }
    }
    // Refuses "", "-" and a lone point, but takes "5." and ".5".
    if (!any || i != n)
        return ParseResult::NotANumber;
    if (tooMany)
        return ParseResult::TooManyDigits;
    Fixed v = whole * kOne + fraction * Pow10(kPlaces - fractionDigits);
    *out = negative ? -v : v;
    return ParseResult::Ok;
}

Fixed FromWhole(qint64 whole) { return static_cast<Fixed>(whole) * kOne; }

bool IsWhole(Fixed v) { return v % kOne == 0; }

qint64 ToWhole(Fixed v) { return static_cast<qint64>(v / kOne); }

// For b > 0. Division truncates towards zero, so -7 / 2 gives -3 and is lowered to -4.
Fixed FloorDiv(Fixed a, Fixed b)
{
    Fixed q = a / b;
    if ((a % b != 0) && (a < 0))
        --q;
    return q;
}

Fixed RoundDiv(Fixed a, Fixed b)
{
    const Fixed q = a / b;
    const Fixed r = Abs(a % b);
    // The sign comes from a because q may be 0: -5 by 10 gives -1.
    if (2 * r >= b)
        return a < 0 ? q - 1 : q + 1;
    return q;
}

int Places(Fixed v)
{
    int places = kPlaces;
    Fixed frac = Abs(v) % kOne;
    // Zero must leave here, or the loop below would never end.
    if (frac == 0)
        return 0;
    while (frac % 10 == 0) {
        frac /= 10;
        --places;
    }
    return places;
}

QString Format(Fixed v, int places, QChar point)
{
    if (places < 0)
        places = Places(v);
    if (places > kPlaces)
        places = kPlaces;
    const Fixed unit = Pow10(kPlaces - places);
    // Round to the places shown, halves away from zero.
    Fixed scaled = RoundDiv(v, unit); // v in units of 10^-places
    // Taken after rounding, so -0.4 with no places gives "0", not "-0".
    const bool negative = scaled < 0;
    scaled = Abs(scaled);
    const Fixed div = Pow10(places);
    QString s = Digits(scaled / div);
    if (places > 0) {
        QString frac = Digits(scaled % div);
        // Restores lost leading zeros: 105 at two places is "1.05".
        s += point + QString(places - frac.size(), QLatin1Char('0')) + frac;
    }
    return negative ? QLatin1Char('-') + s : s;
}

} // namespace hx::dec
