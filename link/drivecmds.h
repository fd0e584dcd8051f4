#pragma once
// Drive services that several windows share: the command register pair, the
// keypad-lock read-back, the fault-word check before a drive procedure, the
// short communication-error boxes and the steps a working window takes when it
// loses the drive.
#include <QString>

namespace hx {

class Form;

// Drive command codes written to the code register.
namespace drivecmd {
inline const QString SaveParam = QStringLiteral("2");
inline const QString ResetPar = QStringLiteral("3");
inline const QString DefaultPar = QStringLiteral("4");
inline const QString Autophasing = QStringLiteral("5");
inline const QString MarkerCalibration = QStringLiteral("9");
} // namespace drivecmd

// Keypad-lock bit of the control word: set means the drive's keypad is locked.
constexpr int kKeypadLockBit = 0x2000;

// A value text as the signed 16-bit word it stands for: the text read as a
// number, rounded (a half to even), its low 16 bits, the very word that a
// write of the text sends. A text whose number lies beyond the signed 32-bit
// range, which the link refuses to send, gives 0, as a text without a
// number. Every value text that a read leaves gives its value.
qint16 WordValue(const QString& text);

// True when the release-dependent addresses are those of the connected
// release (DriveRelease). Otherwise a request to one of them would reach a
// word of another meaning: nothing is sent, LastCommError becomes "Timeout
// error" as for a request that got no answer, and the caller shows its
// communication-error box.
bool DriveAddressesReady();

// Writes the code to CmdCodeAddr and, only when the drive took it, "1" to
// CmdExecAddr, which makes the drive execute the code. A write that fails,
// or addresses not set for the connected release (nothing is written then),
// show the serial communication-error box. Afterwards LastCommError holds
// the result of the last write made.
void SendDriveCommand(const QString& code);

// The short communication-error box of the drive commands ("Errore di
// comunicazione seriale!!" / "Communication Error!!").
void ShowSerialErrorBox();

// Reads both fault words; true only when both reads answered properly and
// both words are 0. A failed read shows the serial error box.
bool DriveHasNoFault();

// Flushes the input, reads the control word and sets the "Locked" and
// "UnLocked" check marks and KeypadUnlocked from its lock bit; a failed read
// changes nothing. Run by the working windows as they close.
void RefreshKeypadLock();

// The one-line communication-error box of the working windows: "ERRORE di
// comunicazione tra HX4400 e personal computer!!" (index 0) or
// "Communication error between HX4400 and PC!!" (index 1); no box for any
// other language index.
void ShowLinkErrorBox();
// The same box with a detail on a line of its own, in the language shown.
void ShowLinkErrorBoxWith(const QString& italianDetail, const QString& englishDetail);

// The steps of a working window that has lost the drive: the one-line box,
// the window unloads itself (its unload handler runs), the main menu goes
// into the disconnected state and the communication-state window is shown,
// whose timer reconnects. The caller touches no control of its window after
// this call.
void LinkLostSteps(Form& window);

} // namespace hx
