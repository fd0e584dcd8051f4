#pragma once
// HX_LOADER_SERIAL_STATE, the communication-state window: the user picks the
// COM port and the drive number and switches the link on. While its timer
// runs, every second the connect tick closes and reopens the port, reads the
// drive's release, sets the release-dependent addresses and, on success, puts
// the main menu into the connected state and mirrors the drive's keypad lock,
// sensor resistor and analog-output selection into it.
#include "platform/form.h"
#include "widgets/valuelabel.h"

#include <QString>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTimer;

namespace hx {

class Switch;

class CommStateWindow : public Form {
    Q_OBJECT
public:
    CommStateWindow();
    ~CommStateWindow() override;

    void onLoad() override;
    // Fills its sub-window.
    void onPlaced() override;
    void onUnload() override;
    // DriveNumber from the drive-number list's text.
    void onActivate() override;

    // Event handlers, callable as the window's events would call them.
    void Combo1_Click();
    void Combo2_Click();
    void CWButton1_ValueChanged(bool value);
    void Stato_Change();
    // The connect tick (Timer1's handler). A tick that comes due while one is
    // still running (inside its event processing, a message box or a closing
    // window's unload handler) is skipped. When a tick ends with Timer1 still
    // enabled, the timer starts its interval anew.
    void tick();

    // What other windows switch on this window.
    void setTimerEnabled(bool enabled);
    bool timerEnabled() const;
    void setDriveListEnabled(bool enabled);
    bool driveListEnabled() const;

    // The controls, also found by objectName.
    QGroupBox* Frame1 = nullptr;
    QComboBox* Combo1 = nullptr;
    Switch* CWButton1 = nullptr;
    QGroupBox* Frame2 = nullptr;
    ValueLabel* SOFTREL = nullptr; // the release shown; exposed as its accessible description
    QGroupBox* Frame3 = nullptr;
    QComboBox* Combo2 = nullptr;
    QLabel* numcom = nullptr;
    QGroupBox* Frame5 = nullptr;
    QLineEdit* Stato = nullptr;
    QTimer* Timer1 = nullptr;

private:
    // The port list's text as a port number 1 to 4, 0 when it names none.
    int portFromList() const;
    // numcom shows the digit of the port list's text when it names a port.
    void showListPort();
    // Takes the drive-number text into DriveNumber: 1 to 62 is taken, a text
    // without leading digits gives 0, any other number puts the last good
    // text back and keeps DriveNumber.
    void takeDriveText();
    void setStatoColour(const QColor& colour);
    // False once the window has been closed (its handlers then stop).
    bool alive() const { return !unloaded_; }

    // Connect tick helpers (connecttick.cpp).
    void change_addr();
    // Closes the working windows and reads the analog-output selection.
    enum class AnalogOutRead { Done, PortFailed, WindowClosed };
    AnalogOutRead ReadAnalogOutSel();
    void showFailure(const QString& resultText);

    int tickPort_ = 0;      // the tick's port number, kept between ticks
    bool ticking_ = false;  // a tick is running
    bool unloaded_ = false;
    QString statoText_;     // the status text as last seen by the change handler
    QString lastGoodDrive_; // the last drive-number text taken
};

// Registers the link's windows with the window registry.
void RegisterLinkWindows();

} // namespace hx
