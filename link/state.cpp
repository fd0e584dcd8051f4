/*
 * Repeats by hand the start value of each shared variable, so one added to the header needs a line
 * here too.
 */
#include "link/state.h"

namespace hx {

void ResetSharedState()
{
    DriveNumber = 0;
    DriveRelease = 0;
    LastCommError.clear();
    CommEnabled = false;
    ReconnectPending = false;
    // Clears only the remembered number; a port that is open stays open.
    ComPortNumber = 0;
    ScopeComPort = 0;
    CmdCodeAddr = CmdExecAddr = AfwEnableAddr = AfwThresholdAddr = ThermalSelAddr = R101Addr = 0;
    LanguageIndex = 0;
    KeypadUnlocked = false;
    PasswordOk = false;
    AnalogOutSelection = 0;
    HelpFilePath.clear();
    DatabasePath.clear();
    DataTextPath.clear();
    StatusTextPath.clear();
    NewTextPath.clear();
    LastDialogFileName.clear();
    ParamLineCount = 0;
    ParamFileType = 0;
    TriggerKnobActive = false;
}

} // namespace hx
