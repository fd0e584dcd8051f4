#pragma once
// The phasing check's arithmetic without its window: the largest and the
// smallest of the sixteen resolver-offset readings, their spread against the
// allowed difference, and their average against the accepted range.
#include <array>

namespace hx {

constexpr int kPhasingReadings = 16;
// The readings at 982 + k that a release really holds: on 3200 to 3205 the
// last three words, 995 to 997, are the command-code, command-execute and
// sensor-resistor words, so only the first thirteen are readings there.
int PhasingReadingsOf(int release);
// The resolver offset the drive accepts.
constexpr int kOffsetMin = 0;
constexpr int kOffsetMax = 1024;

struct PhasingVerdict {
    int maximum = 0;
    int minimum = 0;
    int spread = 0;
    bool abort = false;    // spread greater than the allowed difference
    int average = 0;       // nearest whole number, a half to the even one
    bool accepted = false; // kOffsetMin <= average <= kOffsetMax
};

// The maximum starts from 0 and the minimum from 2000, as the procedure
// always did: readings all below 0 give a maximum of 0, readings all above
// 2000 a minimum of 2000.
PhasingVerdict CheckReadings(const std::array<int, kPhasingReadings>& readings, double allowedDifference);

} // namespace hx
