#pragma once
// The drive's resolver-phasing words as the phasing-check window reads them:
// the pole count 737, the current limits 970 and 971, the resolver offset
// 981 and sixteen offset readings at 982 to 997. Attached to a drive, the
// phasing procedure (command code 5 executed through the command registers)
// fills the readings anew around a centre with a spread, leaving the words
// that on this release are the command registers and the sensor-resistor
// word (995 to 997 on 3200 to 3205) as they are.
//
// These addresses are other words of the drive outside this procedure (the
// pole count, the notch check box, the AFW enable on 5200, editor fields),
// so hxsim sets them only with --phasing-demo.
#include "sim/drive.h"

namespace hxsim {

class Phasing : public Behaviour {
public:
    static constexpr int kPoleCount = 737;
    static constexpr int kHighCurrent = 970;
    static constexpr int kLowCurrent = 971;
    static constexpr int kOffset = 981;
    static constexpr int kFirstReading = 982;
    static constexpr int kReadings = 16;
    static constexpr int kPhasingCode = 5;

    explicit Phasing(Drive& drive) : drive_(drive) {}

    // Adds the procedure to the drive (once) and returns it.
    static Phasing& attach(Drive& drive);

    // The centre and spread of the readings; fills them now. Reading k is
    // centre - spread / 2 + spread * k / 15 (whole numbers), so the
    // readings span exactly the spread; each refill rotates them by one.
    void setReadings(int centre, int spread);
    int refills() const;

    // The demo words: pole count 32, currents 12 and 6, offset 512,
    // readings 505 to 519.
    static void ApplyDemo(Drive& drive);

    int lineWrite(Drive& drive, int address, int value) override;

private:
    // Expects the drive's lock to be held.
    void fill();

    Drive& drive_;
    int centre_ = 512;
    int spread_ = 14;
    int refills_ = 0;
};

} // namespace hxsim
