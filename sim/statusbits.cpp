/*
 * Keeps the drive's own bits in the control and second status words consistent with its inputs and
 * fault words. Writes from the line pass through lineWrite, which merges them with the stored
 * inputs; the Set functions change inputs or faults and, where a derived bit depends on them, call
 * Settle afterwards within the same atomically() call.
 */
#include "sim/statusbits.h"

namespace hxsim {

using namespace statusword;

namespace {

// The loops bit is left out because it is computed anew, not kept.
constexpr int kOwnedInputs = kDriveEnableIn | kReferenceEnableIn | kBusOk;

// Drops the sign extension: -1 becomes 0xFFFF, so no bits above 15 get into the masks.
int Pattern(int16_t word)
{
    return static_cast<uint16_t>(word);
}

bool NoFault(const Drive& drive)
{
    return drive.word(kFault1) == 0 && drive.word(kFault2) == 0;
}

// Bit 12 of a control word on this drive.
int WithLoops(const Drive& drive, int control)
{
    const int needed = kHxEnable | kDriveEnableIn | kBusOk;
    control &= ~kLoopsEnabled;
    if ((control & needed) == needed && NoFault(drive))
        control |= kLoopsEnabled;
    return control;
}

// Must run after the inputs and fault words are set, since it reads them back from the drive.
void Settle(Drive& drive)
{
    drive.setWord(kControl, WithLoops(drive, Pattern(drive.word(kControl))));
    int second = Pattern(drive.word(kStatus2)) & ~kDriveOk;
    if (NoFault(drive))
        second |= kDriveOk;
    drive.setWord(kStatus2, second);
}

void SetBits(Drive& drive, int address, int mask, bool on)
{
    const int w = Pattern(drive.word(address));
    drive.setWord(address, on ? (w | mask) : (w & ~mask));
}

} // namespace

StatusBits& StatusBits::attach(Drive& drive)
{
    if (StatusBits* present = drive.behaviour<StatusBits>())
        return *present;
    return drive.addBehaviour(std::make_unique<StatusBits>());
}

// With 0x0440 stored and no fault, writing 0x0008 gives 0x0448, and WithLoops makes it 0x1448.
// Writing 0 then leaves 0x0440, loops off.
int StatusBits::lineWrite(Drive& drive, int address, int value)
{
    if (address != kControl)
        return value;
    const int owned = kOwnedInputs | kLoopsEnabled;
    const int kept = Pattern(drive.word(kControl)) & kOwnedInputs;
    const int control = ((value & 0xFFFF) & ~owned) | kept;
    return static_cast<int16_t>(static_cast<uint16_t>(WithLoops(drive, control)));
}

void SetEnableInputs(Drive& drive, bool driveEnable, bool referenceEnable)
{
    drive.atomically([&] {
        SetBits(drive, kControl, kDriveEnableIn, driveEnable);
        SetBits(drive, kControl, kReferenceEnableIn, referenceEnable);
        Settle(drive);
    });
}

void SetBusOk(Drive& drive, bool ok)
{
    drive.atomically([&] {
        SetBits(drive, kControl, kBusOk, ok);
        Settle(drive);
    });
}

void SetFaultWords(Drive& drive, int word779, int word780)
{
    drive.atomically([&] {
        drive.setWord(kFault1, word779);
        drive.setWord(kFault2, word780);
        Settle(drive);
    });
}

// No Settle here: neither derived bit depends on these inputs.
void SetStatusInputs(Drive& drive, bool afwActive, bool i2tActive, bool recovery)
{
    drive.atomically([&] {
        SetBits(drive, kStatus2, kAfwActive, afwActive);
        SetBits(drive, kStatus2, kI2tActive, i2tActive);
        SetBits(drive, kStatus2, kRecovery, recovery);
    });
}

// For use after raw setWord calls, which leave the derived bits as they were.
void SettleStatusBits(Drive& drive)
{
    drive.atomically([&] { Settle(drive); });
}

} // namespace hxsim
