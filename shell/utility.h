#pragma once
// The drive's command register pair and the Utility menu's commands.
#include <QString>

namespace hx {

// Drive command codes written to the code register.
namespace drivecmd {
inline const QString SaveParam = QStringLiteral("2");
inline const QString ResetPar = QStringLiteral("3");
inline const QString DefaultPar = QStringLiteral("4");
inline const QString Autophasing = QStringLiteral("5");
inline const QString MarkerCalibration = QStringLiteral("9");
} // namespace drivecmd

// Writes the code to CmdCodeAddr and, only when the drive took it, "1" to
// CmdExecAddr, which makes the drive execute the code. A write that fails
// shows the serial communication-error box. Afterwards LastCommError holds
// the result of the last write made.
void SendDriveCommand(const QString& code);

// The short communication-error box of the drive commands ("Errore di
// comunicazione seriale!!" / "Communication Error!!").
void ShowSerialErrorBox();

} // namespace hx
