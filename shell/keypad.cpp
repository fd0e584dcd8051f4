// Locking and unlocking the drive's own keypad: bit 0x2000 of the control
// word, set means locked. The tool keeps its copy in KeypadUnlocked and in the
// check marks of "Locked" and "UnLocked".
#include "link/closelists.h"
#include "link/drivecmds.h"
#include "link/protocol.h"
#include "link/state.h"
#include "link/steps.h"
#include "platform/menus.h"
#include "platform/registry.h"
#include "platform/messagebox.h"
#include "shell/commands.h"

#include <QtGlobal>

namespace hx {

namespace {

constexpr int kKeypadUnlockMask = 0xDFFF;

// Reads the control word, changes the lock bit and writes the word back; the
// other bits go back as they were read.
void WriteKeypadLock(bool lock)
{
    CloseList(closelist::Keypad);
    if (!OpenPortIfClosed())
        return;
    InputFlush();

    QString value;
    SendReceive(DriveNumber, addr::ControlWord, false, true, value, LastCommError);
    if (LastCommError != kNoError) {
        ShowSerialErrorBox();
        return;
    }
    const qint16 word = WordValue(value);
    const qint16 changed = lock ? static_cast<qint16>(word | kKeypadLockBit)
                                : static_cast<qint16>(word & kKeypadUnlockMask);
    value = QString::number(changed);
    SendReceive(DriveNumber, addr::ControlWord, true, true, value, LastCommError);
    if (LastCommError != kNoError) {
        ShowSerialErrorBox();
        return;
    }
    SetKeypadMarks(!lock);
}

} // namespace

void CmdKeylock() { WriteKeypadLock(true); }
void CmdKeyunlocked() { WriteKeypadLock(false); }

} // namespace hx
