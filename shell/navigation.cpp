// The main menu's navigation commands: each closes its list of working
// windows, takes the port steps it needs and opens its own window.
#include "link/closelists.h"
#include "link/captions.h"
#include "link/scopestart.h"
#include "link/serialwindow.h"
#include "link/state.h"
#include "link/steps.h"
#include "platform/registry.h"
#include "platform/windowids.h"
#include "shell/commands.h"
#include "shell/mainwindow.h"

namespace hx {

namespace {

enum class Gate { None, Release20x, Release200 };

struct Navigation {
    const QStringList& closeList;
    bool portSteps; // open the port if closed, then flush its input
    Gate gate;
    const QString& window;
};

// A window that the program does not have yet stays closed: the command
// ends after its steps.
void Run(const Navigation& nav)
{
    CloseList(nav.closeList);
    if (nav.portSteps) {
        if (!OpenPortIfClosed())
            return;
        InputFlush();
    }
    if (nav.gate == Gate::Release20x && !ReleaseGate(GateText::Release20x))
        return;
    if (nav.gate == Gate::Release200 && !ReleaseGate(GateText::Release200))
        return;
    Registry::instance().show(nav.window);
}

const QStringList kNothing;

} // namespace

void CmdCom() { Run({closelist::COM, false, Gate::None, win::SERIAL_STATE}); }
void CmdUpPar() { Run({closelist::UpPar, true, Gate::None, win::DOWN}); }
void CmdDown() { Run({closelist::Down, false, Gate::None, win::PRG}); }
void CmdStaFaul() { Run({closelist::StaFaul, true, Gate::Release20x, win::STATUS}); }
void CmdParam() { Run({closelist::Param, true, Gate::Release200, win::MENUPAR}); }
void CmdRealTime() { Run({closelist::RealTime, true, Gate::None, win::FRONT}); }
void CmdEditPar() { Run({closelist::EditPar, false, Gate::None, win::PARAMETER}); }
void CmdPar32d() { Run({closelist::Par32d, false, Gate::None, win::CONV32}); }
void CmdPar40d() { Run({closelist::Par40d, false, Gate::None, win::CONV40}); }
void CmdPar52d() { Run({closelist::Par52d, false, Gate::None, win::CONV52}); }
void CmdInformation() { Run({kNothing, false, Gate::None, win::INFO}); }

void CmdScope()
{
    if (DriveRelease < 1700) {
        ShowScopeReleaseMsg(LanguageIndex);
        return;
    }
    ScopeComPort = static_cast<qint16>(MSComm1().CommPort());
    CloseList(closelist::Scope);
    Registry::instance().show(win::OSCILLO);
    // Once the oscilloscope window is open, the drive's sample stream is
    // started and the port handed over to it.
    CallScopeStartHook();
}

// Ends the program as closing the main window does: the open working windows
// close first, each by its own unload handling (the parameter-file editor
// asks about an unsaved file, the oscilloscope stops the drive's stream).
void CmdExit() { ShutDown(); }

} // namespace hx
