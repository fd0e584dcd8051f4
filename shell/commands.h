#pragma once
// The main menu's commands. The main window wires each menu item to its
// handler here; each handler is written beside the windows it opens.

namespace hx {

// Navigation (navigation.cpp)
void CmdCom();
void CmdUpPar();
void CmdDown();
void CmdStaFaul();
void CmdScope();
void CmdParam();
void CmdRealTime();
void CmdEditPar();
void CmdPar32d();
void CmdPar40d();
void CmdPar52d();
void CmdInformation();
void CmdExit();

// Utility commands (utility.cpp)
void CmdSaveParam();
void CmdResetPar();
void CmdDefaultPar();
void CmdPhasing();
void CmdEncMarker();

// The phasing-check window and whether its item is offered
// (phasingitem.cpp).
bool PhasingCheckConfigured();
void ShowPhasingCheck();

// Keypad lock (keypad.cpp)
void CmdKeylock();
void CmdKeyunlocked();

// Sensor-resistor items (password.cpp)
void CmdSensor();

// Analog-output items, index 41 to 55 (analogoutcmd.cpp)
void CmdAnalogOut(int index);

// Help (help.cpp)
void CmdHelp();

// Registers the shell's windows (language, password, information) with the
// window registry.
void RegisterShellWindows();

} // namespace hx
