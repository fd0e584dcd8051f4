#pragma once
// Program-wide state shared by the windows for the whole run. Everything
// starts at 0, false or the empty text; nothing survives from one run to the
// next.
#include <QString>

namespace hx {

// Drive link
inline int DriveNumber = 0;
inline int DriveRelease = 0;
inline QString LastCommError;
inline bool CommEnabled = false;
inline bool ReconnectPending = false;
inline int ComPortNumber = 0;
inline int ScopeComPort = 0;

// Release-dependent drive addresses; 0 until a connect to a supported
// release sets them.
inline int CmdCodeAddr = 0;
inline int CmdExecAddr = 0;
inline int AfwEnableAddr = 0;
inline int AfwThresholdAddr = 0;
inline int ThermalSelAddr = 0;
inline int R101Addr = 0;

// User interface and menus
inline int LanguageIndex = 0;
inline bool KeypadUnlocked = false;
inline bool PasswordOk = false;
inline int AnalogOutSelection = 0;

// Variables of single windows or subsystems
inline QString HelpFilePath;
inline QString DatabasePath;
inline QString DataTextPath;
inline QString StatusTextPath;
inline QString NewTextPath;
inline QString LastDialogFileName;
inline int ParamLineCount = 0;
inline int ParamFileType = 0; // release digits of a parameter-file filter, set right before use
inline bool TriggerKnobActive = false;

// The fixed drive words that several windows use.
namespace addr {
constexpr int Release = 512;
constexpr int ControlWord = 640;
constexpr int StatusWord2 = 643;
constexpr int FaultWord1 = 779;
constexpr int FaultWord2 = 780;
constexpr int AnalogOut = 790;
constexpr int FrontKey = 791;
constexpr int DisplayFirst = 514;
constexpr int DisplayLast = 529;
constexpr int DownloadCommit = 789;
constexpr int ScopeStream = 951;
} // namespace addr

// Back to the start values (used by tests between cases).
void ResetSharedState();

} // namespace hx
