#pragma once
// The steps that the main menu's commands share, the menu states of the link,
// and the communication-error message.
#include <QString>

namespace hx {

class SerialPortControl;

// Opens the serial port when it is closed, on the port number it holds. When
// the port cannot be opened (missing device, held by another program) it shows
// the port-open message and returns false: the command is then abandoned.
bool OpenPortIfClosed();

// The port-open message: a critical box naming the port that could not be
// opened and why (its errorText), in the user's language.
void ShowPortOpenError(const SerialPortControl& port);

// Reads the serial port's input once and throws it away.
void InputFlush();

// The releases for which the drive commands are offered.
bool IsGatedRelease(int release);

// Which English refusal a gated command shows.
enum class GateText {
    Release20x, // "Function is available for 3.20x version and 5.200 version."
    Release200, // "Function is available for 3.200 version and 5.200 version."
};
// True when DriveRelease passes; otherwise shows the refusal and returns false.
bool ReleaseGate(GateText english = GateText::Release20x);
QString ReleaseGateText(int languageIndex, GateText english);

// Main-menu states of the link.
void SetConnectedMenuState();
void SetDisconnectedMenuState();

// The keypad state as last read from the drive: the check marks of "Locked"
// and "UnLocked", and KeypadUnlocked.
void SetKeypadMarks(bool unlocked);

// The communication-error message (three lines, critical icon), titled per
// language: "Errore di comunicazione", "Communication Error", "Erreur de
// Communication". Another index shows nothing.
void ShowCommError(int& languageIndex);

// The release as the communication-state window shows it: "3200" -> "3.200".
QString ReleaseDisplay(const QString& valueText);

} // namespace hx
