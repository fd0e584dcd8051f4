#pragma once
// The close lists of the program's commands: the working windows that each
// command unloads, in order, before it does its work. Duplicates are part of
// the lists as the commands have always run them.
#include "platform/windowids.h"

#include <QStringList>

namespace hx::closelist {

using namespace hx::win;

// COM Setting.
inline const QStringList COM{PSW, CONV32, CONV52, PRG, DOWN, MENUPAR, STATUS, FRONT, OSCILLO, PARAMETER};
// The connect tick's closing of the working windows after a good connect.
inline const QStringList AfterConnect{PSW, CONV32, CONV52, PRG, DOWN, MENUPAR, STATUS, FRONT, OSCILLO, PARAMETER};
inline const QStringList UpPar{CONV32, CONV52, SERIAL_STATE, STATUS, FRONT, OSCILLO, PRG, MENUPAR, PSW};
inline const QStringList Down{SERIAL_STATE, CONV32, CONV52, FRONT, OSCILLO, DOWN, MENUPAR, STATUS, PSW};
inline const QStringList StaFaul{PSW, CONV32, CONV52, STATUS, SERIAL_STATE, MENUPAR, DOWN, PRG, OSCILLO, FRONT};
inline const QStringList Scope{SERIAL_STATE, FRONT, DOWN, PRG, MENUPAR, STATUS, CONV32, CONV52, PSW};
inline const QStringList Param{PSW, CONV32, CONV52, MENUPAR, SERIAL_STATE, STATUS, FRONT, DOWN, PRG, STATUS, OSCILLO};
inline const QStringList RealTime{PSW, CONV32, CONV52, SERIAL_STATE, DOWN, PRG, MENUPAR, OSCILLO, STATUS, FRONT, SERIAL_STATE};
inline const QStringList EditPar{PSW, SERIAL_STATE, DOWN, PRG, MENUPAR, OSCILLO, STATUS, FRONT, CONV32, CONV52};
inline const QStringList Par32d{PSW, SERIAL_STATE, DOWN, PRG, MENUPAR, OSCILLO, STATUS, FRONT, PARAMETER, CONV52};
inline const QStringList Par40d{PSW, SERIAL_STATE, DOWN, PRG, MENUPAR, OSCILLO, STATUS, FRONT, PARAMETER, CONV32, CONV52};
inline const QStringList Par52d{PSW, SERIAL_STATE, DOWN, PRG, MENUPAR, OSCILLO, STATUS, FRONT, PARAMETER, CONV32};
// Help.
inline const QStringList Help{PSW, CONV32, CONV52, PRG, DOWN, MENUPAR, STATUS, FRONT, OSCILLO, PARAMETER, SERIAL_STATE};
// The analog-output items.
inline const QStringList AnalogOut{PSW, CONV32, CONV52, PRG, DOWN, MENUPAR, STATUS, FRONT, OSCILLO, PARAMETER, SERIAL_STATE};
// The utility commands; the marker calibration runs UtilityB after it is sent.
inline const QStringList UtilityA{PSW, CONV32, CONV52, MENUPAR, SERIAL_STATE, STATUS, FRONT, DOWN, PRG, STATUS, OSCILLO, PARAMETER};
inline const QStringList UtilityB{PSW, CONV32, CONV52, SERIAL_STATE, DOWN, PRG, MENUPAR, OSCILLO, STATUS, FRONT, SERIAL_STATE};
// Locked and UnLocked.
inline const QStringList Keypad{PSW, CONV32, CONV52, STATUS, SERIAL_STATE, MENUPAR, DOWN, PRG, OSCILLO, FRONT};
// The two sensor-resistor items (the password window stays open).
inline const QStringList Sensor{CONV32, CONV52, MENUPAR, SERIAL_STATE, STATUS, FRONT, DOWN, PRG, STATUS, OSCILLO, PARAMETER};

} // namespace hx::closelist
