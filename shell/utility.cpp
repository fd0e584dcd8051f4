// The Utility menu: save, reset and default parameters, autophasing and the
// encoder/output marker calibration, each sent through the drive's command
// register pair.
#include "link/drivecmds.h"

#include "link/closelists.h"
#include "link/protocol.h"
#include "link/state.h"
#include "link/steps.h"
#include "platform/messagebox.h"
#include "platform/registry.h"
#include "platform/windowids.h"
#include "shell/commands.h"

namespace hx {

namespace {

const QString kTitle = QStringLiteral("HX4400 Loader");

// The steps before a drive command: close list A, the release gate, the
// port and the input flush. False when the command must stop.
bool PrepareDriveCommand()
{
    CloseList(closelist::UtilityA);
    if (!ReleaseGate())
        return false;
    if (!OpenPortIfClosed())
        return false;
    InputFlush();
    return true;
}

// Save, reset and default: sent, then the user is handed over to the
// communication-state window whatever the drive answered.
void SendAndShowCommState(const QString& code)
{
    if (!PrepareDriveCommand())
        return;
    SendDriveCommand(code);
    InputFlush();
    Registry::instance().show(win::SERIAL_STATE);
}

} // namespace

void CmdSaveParam()
{
    SendAndShowCommState(drivecmd::SaveParam);
}

void CmdResetPar()
{
    SendAndShowCommState(drivecmd::ResetPar);
}

void CmdDefaultPar()
{
    SendAndShowCommState(drivecmd::DefaultPar);
}

void CmdPhasing()
{
    if (!PrepareDriveCommand())
        return;

    // Autophasing turns the motor: it is sent only when the drive reports,
    // through two good reads, that it has no fault at all.
    if (!DriveHasNoFault())
        return;

    SendDriveCommand(drivecmd::Autophasing);
    Registry::instance().show(win::FRONT);
}

void CmdEncMarker()
{
    CloseList(closelist::UtilityA);
    if (!ReleaseGate())
        return;
    if (!KeypadUnlocked) {
        const QString text = LanguageIndex == 0
            ? JoinLines({QStringLiteral("Impossibile effettuare modifiche!La tastiera risulta ancora bloccata!"),
                         QString::fromUtf8("Utilizzare il relativo comando da menù!")})
            : QStringLiteral("Keyboard is Locked!!Is NOT possible to modify the Encoder Marker parameter!");
        MsgBox(text, MsgIcon::Information, MsgButtons::Ok, kTitle);
        return;
    }
    if (!OpenPortIfClosed())
        return;
    InputFlush();
    SendDriveCommand(drivecmd::MarkerCalibration);
    if (LastCommError != kNoError)
        return;

    if (LanguageIndex == 0)
        MsgBox(QString::fromUtf8("La configurazione del 'Marker Offset' proseguirà attraverso l'uso di 'HX4400 Real-Time'."),
               MsgIcon::Information, MsgButtons::Ok, kTitle);
    else if (LanguageIndex == 1)
        MsgBox(QStringLiteral("Configure 'Marker Offset' using 'HX4400 Real-Time' view."),
               MsgIcon::Information, MsgButtons::Ok, kTitle);

    CloseList(closelist::UtilityB);
    InputFlush();
    Registry::instance().show(win::FRONT);
}

} // namespace hx
