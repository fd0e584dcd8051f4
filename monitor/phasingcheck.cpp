/*
 * Reduces a full set of readings to one verdict in a single pass, without touching the drive or
 * the window. The caller asks PhasingReadingsOf() first whether the set is full, since
 * CheckReadings() divides by sixteen regardless.
 */
#include "monitor/phasingcheck.h"

#include "link/protocol.h"

namespace hx {

int PhasingReadingsOf(int release)
{
    return release >= 3200 && release <= 3205 ? kPhasingReadings - 3 : kPhasingReadings;
}

PhasingVerdict CheckReadings(const std::array<int, kPhasingReadings>& readings, double allowedDifference)
{
    PhasingVerdict v;
    v.maximum = 0;
    v.minimum = 2000;
    long sum = 0;
    for (int r : readings) {
        if (r > v.maximum)
            v.maximum = r;
        if (r < v.minimum)
            v.minimum = r;
        sum += r;
    }
    v.spread = v.maximum - v.minimum;
    v.abort = v.spread > allowedDifference;
    // A sum of 8200 gives 512.5, which becomes 512.
    v.average = static_cast<int>(RoundHalfEven(static_cast<double>(sum) / kPhasingReadings));
    v.accepted = v.average >= kOffsetMin && v.average <= kOffsetMax;
    return v;
}

} // namespace hx
