#pragma once
// The drive's status bits. Of the control word 640 the drive owns bits 6 and
// 7 (its drive-enable and reference-enable inputs), 10 (bus OK) and 12 (loops
// enabled: on while bit 3 "HX4400 enable", bit 6 and bit 10 are set and no
// fault is active); a write from the line changes only the other bits. Of the
// second status word 643 bit 2 is "drive OK" (no fault) and bits 3, 5 and 7
// are inputs (AFW active, I2T protection active, recovery engaged).
//
// The calls below set the drive's inputs and fault words and keep bit 12 of
// 640 and bit 2 of 643 in line; Drive::setWord stays raw.
#include "sim/drive.h"

namespace hxsim {

namespace statusword {
constexpr int kControl = 640;
constexpr int kStatus2 = 643;
constexpr int kFault1 = 779;
constexpr int kFault2 = 780;

constexpr int kHxEnable = 0x0008;      // 640 bit 3
constexpr int kDriveEnableIn = 0x0040; // 640 bit 6
constexpr int kReferenceEnableIn = 0x0080; // 640 bit 7
constexpr int kBusOk = 0x0400;         // 640 bit 10
constexpr int kLoopsEnabled = 0x1000;  // 640 bit 12
constexpr int kDriveOk = 0x0004;       // 643 bit 2
constexpr int kAfwActive = 0x0008;     // 643 bit 3
constexpr int kI2tActive = 0x0020;     // 643 bit 5
constexpr int kRecovery = 0x0080;      // 643 bit 7
} // namespace statusword

// The line-write rule for word 640.
class StatusBits : public Behaviour {
public:
    // Adds the rule to the drive (once) and returns it.
    static StatusBits& attach(Drive& drive);
    int lineWrite(Drive& drive, int address, int value) override;
};

void SetEnableInputs(Drive& drive, bool driveEnable, bool referenceEnable);
void SetBusOk(Drive& drive, bool ok);
void SetFaultWords(Drive& drive, int word779, int word780);
void SetStatusInputs(Drive& drive, bool afwActive, bool i2tActive, bool recovery);
// Bit 12 of 640 and bit 2 of 643 from the words as they stand.
void SettleStatusBits(Drive& drive);

} // namespace hxsim
