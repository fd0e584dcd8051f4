/*
 * Keeps a rotating ramp of readings in the drive's words. setReadings sets its shape, and
 * lineWrite refills it when 1 is written to the execute register while the code register holds 5.
 */
#include "sim/phasing.h"

namespace hxsim {

Phasing& Phasing::attach(Drive& drive)
{
    if (Phasing* present = drive.behaviour<Phasing>())
        return *present;
    return drive.addBehaviour(std::make_unique<Phasing>(drive));
}

void Phasing::fill()
{
    const int code = Drive::codeRegister(drive_.release());
    for (int k = 0; k < kReadings; ++k) {
        const int address = kFirstReading + k;
        // The command registers and the sensor-resistor word of 32xx.
        if (code >= 0 && address >= code && address <= code + 2)
            continue;
        // With centre 512 and spread 14, step 0 gives 505, step 8 gives 512 and step 15 gives 519.
        const int step = (k + refills_) % kReadings;
        drive_.setWord(address, centre_ - spread_ / 2 + spread_ * step / (kReadings - 1));
    }
}

void Phasing::setReadings(int centre, int spread)
{
    drive_.atomically([&] {
        centre_ = centre;
        spread_ = spread;
        fill();
    });
}

int Phasing::refills() const
{
    int n = 0;
    drive_.atomically([&] { n = refills_; });
    return n;
}

void Phasing::ApplyDemo(Drive& drive)
{
    // setReadings enters atomically again inside this call, so the lock has to allow nesting.
    drive.atomically([&] {
        drive.setWord(kPoleCount, 32);
        drive.setWord(kHighCurrent, 12);
        drive.setWord(kLowCurrent, 6);
        drive.setWord(kOffset, 512);
        attach(drive).setReadings(512, 14);
    });
}

int Phasing::lineWrite(Drive& drive, int address, int value)
{
    const int exec = Drive::executeRegister(drive.release());
    if (exec >= 0 && address == exec && value == 1 && drive.word(Drive::codeRegister(drive.release())) == kPhasingCode) {
        // Counted before fill, which rotates by this count; otherwise a run would repeat the
        // previous rotation.
        ++refills_;
        fill();
    }
    return value;
}

} // namespace hxsim
