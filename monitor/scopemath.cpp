/*
 * Holds the scope's arithmetic: counts to volts, positions to axis limits, and numbers to display
 * text. The functions keep no state and read only constants. Numeric text is made in two steps,
 * first a whole number of hundredths or tenths, then its digits, so the rounding is settled before
 * a character is written.
 */
#include "monitor/scopemath.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace hx::scope {

const char* const kModeNames[3] = {"Roll", "NoTrigg", "Norm"};

// The numbers follow about 976.56 per second of span: 0.02 s gives 19.53 and 60 s gives 58593.7.
// TimeBaseOfPair() picks rows by position, so their order matters.
const TimeBase kTimeBaseTable[kTimeBases] = {
    {"20 mS", 19.53, " 20 mSec "},    {"50 mS", 48.828, " 50 mSec "}, {"100 mS", 97.656, "100 mSec"},
    {"200 mS", 195.31, "200 mSec"},   {"500 mS", 488.28, "500 mSec"}, {"1 S", 976.56, " 1 Sec "},
    {"2 S", 1953.125, " 2 Sec "},     {"5 S", 4882.81, " 5 Sec "},    {"10 S", 9765.62, " 10 Sec "},
    {"1 Min", 58593.7, " 1 Min "},    {"2 Min", 117187, " 2 Min "},   {"5 Min", 292969, " 5 Min "},
    {"10 Min", 585937, " 10 Min "},   {"30 Min", 1757810, " 30 Min "},
};

const VoltScale kVoltScaleTable[kVoltScales] = {
    {"2 V", 32}, {"5 V", 64}, {"10 V", 128}, {"20 V", 256},
};

namespace {

// Volts at full scale, and counts per full scale for the readings and for
// the axes.
constexpr double kFullScaleVolts = 11.42;
constexpr double kReadingHalfCounts = 127.5;
constexpr double kAxisCountsPerFullScale = 128;
constexpr double kAxisTenVoltsPerFullScale = 114.2; // the volt axis: S * 114.2 / 128 / 10

const char* const kCaptions[15] = {
    "HX4400 Loader Scope - Zero Setting Analog Out",
    "HX4400 Loader Scope - Speed Reference [10V/VelMax]",
    "HX4400 Loader Scope - Speed Error [100V/VelMax]",
    "HX4400 Loader Scope - Current Ref. [10V/IMax]",
    "HX4400 Loader Scope - ILimit [10V/100%]",
    "HX4400 Loader Scope - U Phase El. Pos.[20V p.p.]",
    "HX4400 Loader Scope - V Phase El. Pos.[20V p.p.]",
    "HX4400 Loader Scope - U Phase Det. Cur.[10V/IMax]",
    "HX4400 Loader Scope - V Phase Det. Cur.[10V/IMax]",
    "HX4400 Loader Scope - U Phase B.E.M.F. [10/500V]",
    "HX4400 Loader Scope - V Phase B.E.M.F. [10/500V]",
    "HX4400 Loader Scope - U Phase Voltage [10/500V]",
    "HX4400 Loader Scope - V Phase Voltage [10/500V]",
    "HX4400 Loader Scope - Bus Voltage [10/1000V]",
    "HX4400 Loader Scope - Tacho [MaxSpeed/Scale]",
};

// floor(v) with a tolerance: a value a hair below a whole number (binary
// noise of a decimal fraction) counts as that number.
qint64 TolerantFloor(double v)
{
    // In binary, 100 * 0.29 comes out just below 29; a plain floor would cut it to 28, the
    // tolerance gives 29. The second term grows with v, as the noise does.
    return static_cast<qint64>(std::floor(v + 1e-9 + std::abs(v) * 1e-12));
}

} // namespace

const TimeBase& TimeBaseOfPair(int pair)
{
    // Pairs count from 1 and rows from 0; a pair out of range gets the nearest end of the table.
    return kTimeBaseTable[std::clamp(pair, 1, kTimeBases) - 1];
}

QString ScopeCaption(int selection, const QString& current)
{
    if (selection < 0 || selection > 14)
        return current;
    return QString::fromLatin1(kCaptions[selection]);
}

int AllowedTimePair(int pair, Mode mode)
{
    if (pair >= kLastScreenPair && mode != Mode::Roll)
        return kLastScreenPair;
    return pair;
}

VerticalAxes AxesFor(double position, double halfSpan)
{
    const double centre = kZeroCount + position * kAxisCountsPerFullScale / kFullScaleVolts;
    // A halfSpan of 128 gives 11.42, the volts at full scale, so both axes describe the same
    // stretch.
    const double halfVolts = (halfSpan * kAxisTenVoltsPerFullScale / kAxisCountsPerFullScale) / 10;
    return {centre - halfSpan, centre + halfSpan, position - halfVolts, position + halfVolts};
}

double CountToVolts(double count)
{
    // A count of 0 gives -11.42, 127.5 gives 0 and 255 gives 11.42.
    return count * kFullScaleVolts / kReadingHalfCounts - kFullScaleVolts;
}

qint64 FloorCents(double x)
{
    return TolerantFloor(100 * x);
}

qint64 CutCents(double volts, double count)
{
    // Cuts towards zero where FloorCents() cuts downwards: -1.239 V becomes -123 here, not -124.
    return count >= kReadingHalfCounts ? FloorCents(volts) : -FloorCents(-volts);
}

QString GridNumber(qint64 cents)
{
    const qint64 a = std::llabs(cents);
    // The space holds the place of the minus sign. 150 gives " 1.5" and -5 gives "-.05": no zero
    // stands before the point, and a trailing one is dropped.
    QString text = cents < 0 ? QStringLiteral("-") : QStringLiteral(" ");
    if (a / 100 != 0)
        text += QString::number(a / 100);
    if (const qint64 frac = a % 100) {
        text += QLatin1Char('.') + QString::number(frac / 10);
        if (frac % 10)
            text += QString::number(frac % 10);
    }
    if (a == 0)
        text += QLatin1Char('0');
    return text;
}

Readings CursorReadings(double x1, double y1, double x2, double y2)
{
    const double v1 = CountToVolts(y1);
    const double v2 = CountToVolts(y2);
    Readings r;
    r.diffX = GridNumber(FloorCents(std::abs(x1 - x2)));
    r.x1 = GridNumber(FloorCents(x1));
    r.y1 = GridNumber(CutCents(v1, y1));
    r.x2 = GridNumber(FloorCents(x2));
    r.y2 = GridNumber(CutCents(v2, y2));
    r.diffY = GridNumber(std::llabs(FloorCents(v1 - v2)));
    return r;
}

QString PositionText(double position, const QLocale& locale)
{
    // Cuts downwards, so -0.25 becomes -3 tenths and shows as -0.3, while 0.25 shows as 0.2. The
    // sign is added at the end, because -3 / 10 is 0 and would lose it.
    const qint64 tenths = TolerantFloor(position * 10);
    const qint64 a = std::llabs(tenths);
    QString text = locale.toString(a / 10);
    if (a % 10)
        text += locale.decimalPoint() + locale.toString(a % 10);
    return tenths < 0 ? locale.negativeSign() + text : text;
}

qint64 ScreenRest(double timeBase, qint64 blockBytes)
{
    // A time base of 97.656 less a block of 40 leaves 57.656, so 58 bytes. The small subtraction
    // keeps noise just above a whole number from asking for one byte more. Zero or less means the
    // block already fills the screen.
    return static_cast<qint64>(std::ceil(timeBase - double(blockBytes) - 1e-9));
}

} // namespace hx::scope
