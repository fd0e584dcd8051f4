// The typed-value reader and the entry rule on any text and any row: a value
// is refused, or becomes a whole raw value within the row's limits (or the
// scale-10 exception 9999) shown as raw x scale.
#include "parfiles/values.h"

#include "fuzzcheck.h"

#include <cstdint>
#include <cstring>

using namespace hx;
using fuzzcheck::Check;

namespace {
const char* const kScales[] = {"10", "1", "0.1", "0.01", "0.001", "0.5", "2.5", "0.000000000000001", "999999999999999"};
const char* const kSteps[] = {"1", "5", "0.1", "0.5", "180", "0.001", "0", "0.000000000000001"};
const char* const kNames[] = {"P", "SG", "SG param", "STATUS"};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 5)
        return 0;
    // The first bytes choose the row, the rest is the typed text.
    const int scale = data[0] % 9;
    const int step = data[1] % 8;
    const int name = data[2] % 4;
    const qint64 minimum = static_cast<qint64>(data[3]) * 257 - 32768;
    const qint64 maximum = minimum + static_cast<qint64>(data[4]) * 400;
    dec::Fixed s = 0;
    dec::Fixed st = 0;
    dec::Parse(QString::fromLatin1(kScales[scale]), QLatin1Char('.'), true, &s);
    dec::Parse(QString::fromLatin1(kSteps[step]), QLatin1Char('.'), true, &st);
    const values::RowRule rule{QString::fromLatin1(kNames[name]), minimum, maximum, st, s};
    const QString typed = QString::fromLatin1(reinterpret_cast<const char*>(data + 5), static_cast<qsizetype>(size - 5));

    dec::Fixed v = 0;
    const bool readable = values::ReadTyped(typed, &v);
    const values::Entry e = values::EnterValue(typed, rule);
    Check(!e.ok || readable);
    if (!e.ok)
        return 0;
    Check((e.raw >= minimum && e.raw <= maximum) || (scale == 0 && e.raw == 9999));
    Check(!e.shown.isEmpty());
    // The shown text reads back as raw x scale (a huge scale can give more
    // digits than a typed value may have).
    dec::Fixed shown = 0;
    const dec::ParseResult back = dec::Parse(e.shown, QLatin1Char(','), true, &shown);
    Check(back != dec::ParseResult::NotANumber);
    Check(back == dec::ParseResult::TooManyDigits || shown == static_cast<dec::Fixed>(e.raw) * s);
    Check(values::ShownValue(e.raw, s).size() > 0);
    return 0;
}
