// The connect tick of the communication-state window: every second it
// reconnects to the drive, reads its release and, on success, mirrors the
// drive's state into the main menu.
#include "link/analogout.h"
#include "link/closelists.h"
#include "link/commstate.h"
#include "link/drivecmds.h"
#include "link/protocol.h"
#include "link/releases.h"
#include "link/serialwindow.h"
#include "link/state.h"
#include "link/steps.h"
#include "platform/menus.h"
#include "platform/registry.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace hx {

namespace {

const QColor kFailureColour(255, 1, 0); // Windows colour &H1FF
const QColor kSuccessColour(0, 255, 1); // Windows colour &H1FF00

// Clears the running flag when the tick ends, unless the window has gone,
// and lets the next tick come one whole interval after this one: a tick that
// waited seconds for a silent drive leaves the user a second to switch off
// or pick another drive before the next one starts. A timer that was stopped
// during the tick (the switch turned off) stays stopped. (The monitoring
// windows' polls have a guard of another kind, monitor/tickscope.h: it drops
// a tick that falls due while one runs and keeps the window alive, and it
// leaves the timer alone.)
class ConnectTickScope {
public:
    ConnectTickScope(QPointer<CommStateWindow>& self, bool& flag, QTimer* timer)
        : self_(self), flag_(flag), timer_(timer)
    {
        flag_ = true;
    }
    ~ConnectTickScope()
    {
        if (!self_)
            return;
        flag_ = false;
        if (timer_->isActive())
            timer_->start();
    }
    ConnectTickScope(const ConnectTickScope&) = delete;
    ConnectTickScope& operator=(const ConnectTickScope&) = delete;

private:
    QPointer<CommStateWindow>& self_;
    bool& flag_;
    QTimer* timer_;
};

} // namespace

void CommStateWindow::change_addr()
{
    // Other releases keep the addresses of the last supported one.
    SetReleaseAddresses(DriveRelease);
}


void CommStateWindow::showFailure(const QString& resultText)
{
    QPointer<CommStateWindow> self(this);
    setStatoColour(kFailureColour);
    numcom->setText(QString::number(tickPort_));
    Stato->setText(resultText);
    if (!self || !alive())
        return;
    SOFTREL->setText(QStringLiteral("X"));
}

void CommStateWindow::tick()
{
    if (ticking_)
        return;
    QPointer<CommStateWindow> self(this);
    ConnectTickScope running(self, ticking_, Timer1);
    // The tick belongs to its window: once the window has been closed (by a
    // handler that ran inside the tick) it goes no further.
    auto closed = [&] { return !self || !alive(); };

    // Port choice: a text that names no port keeps the previous number.
    if (const int port = portFromList())
        tickPort_ = port;

    SerialPortControl& port = MSComm1();
    QString value; // the release value text of this tick

    // Reopen the port and read the release. Any failure here (the port cannot
    // be closed, numbered or opened; the read gives no value text) goes
    // straight to the second read.
    bool trapped = false;
    bool ok = true;
    if (port.PortOpen())
        ok = port.setPortOpen(false);
    if (ok)
        ok = port.setCommPort(tickPort_);
    if (ok) {
        // The port is open again before other handlers get their turn: a
        // menu command that waited while the program was held up runs here,
        // and its window (or the command itself) talks to the drive at once.
        const bool opened = port.PortOpen() || port.setPortOpen(true);
        QCoreApplication::processEvents();
        if (closed())
            return;
        ok = opened;
    }
    if (ok && !port.PortOpen())
        ok = port.setPortOpen(true);
    if (ok) {
        QByteArray discard;
        ok = port.Input(discard);
    }
    if (ok) {
        SendReceive(DriveNumber, addr::Release, false, true, value, LastCommError);
        DriveRelease = WordValue(value);
        if (value.trimmed().isEmpty()) {
            ok = false;
        } else {
            SOFTREL->setText(ReleaseDisplay(value));
            change_addr();
        }
    }
    if (!ok)
        trapped = true;

    bool secondRead = trapped || LastCommError != kNoError;
    for (;;) {
        if (secondRead) {
            SendReceive(DriveNumber, addr::Release, false, true, value, LastCommError);
            if (LastCommError != kNoError) {
                showFailure(LastCommError);
                return;
            }
        }

        // Success display.
        numcom->setText(QString::number(tickPort_));
        setStatoColour(kSuccessColour);
        Stato->setText(kNoError);
        if (closed())
            return;
        // The release and its addresses always go together, also when only
        // the second read got the release: the commands never write to the
        // addresses of another release, nor to none.
        DriveRelease = WordValue(value);
        change_addr();
        SOFTREL->setText(ReleaseDisplay(value));

        SetConnectedMenuState();

        // Keypad lock from bit 0x2000 of the control word.
        SendReceive(DriveNumber, addr::ControlWord, false, true, value, LastCommError);
        if (LastCommError == kNoError) {
            SetKeypadMarks((WordValue(value) & 0x2000) == 0);
        }

        // Sensor resistor: 0 = 47 kOhm (PTC or NTC), 1 = 5.6 kOhm (PTC).
        SendReceive(DriveNumber, R101Addr, false, true, value, LastCommError);
        if (LastCommError == kNoError) {
            const int r101 = WordValue(value);
            const QString ntc = QStringLiteral("NTC_Sensor");
            const QString ptc = QStringLiteral("PTC_Sensor");
            if (r101 == 0) {
                SetMenuEnabled(ptc, 43, false);
                SetMenuChecked(ptc, 43, false);
                SetMenuEnabled(ntc, 42, true);
                SetMenuChecked(ntc, 42, true);
            } else if (r101 == 1) {
                SetMenuEnabled(ptc, 43, true);
                SetMenuChecked(ptc, 43, true);
                SetMenuEnabled(ntc, 42, false);
                SetMenuChecked(ntc, 42, false);
            }
        }

        // The sensor items ask for the service password again.
        PasswordOk = false;

        switch (ReadAnalogOutSel()) {
        case AnalogOutRead::Done:
        case AnalogOutRead::WindowClosed:
            return;
        case AnalogOutRead::PortFailed:
            if (!trapped) {
                trapped = true;
                secondRead = true;
                continue;
            }
            // A second failure in one tick: a request on the closed port
            // would only time out.
            showFailure(kTimeoutError);
            return;
        }
    }
}

CommStateWindow::AnalogOutRead CommStateWindow::ReadAnalogOutSel()
{
    QPointer<CommStateWindow> self(this);
    CloseList(closelist::AfterConnect);
    if (!self || !alive())
        return AnalogOutRead::WindowClosed;

    SerialPortControl& port = MSComm1();
    if (!port.PortOpen() && !port.setPortOpen(true))
        return AnalogOutRead::PortFailed;
    QByteArray discard;
    if (!port.Input(discard))
        return AnalogOutRead::PortFailed;

    QString value;
    SendReceive(DriveNumber, addr::AnalogOut, false, true, value, LastCommError);
    if (LastCommError != kNoError) {
        ShowCommError(LanguageIndex);
        return AnalogOutRead::Done;
    }
    const int n = WordValue(value);
    if (n >= 0 && n <= 14) {
        const AnalogOutItem& item = kAnalogOutItems[static_cast<size_t>(n)];
        SetMenuChecked(QString::fromLatin1(item.name), item.index, true);
        AnalogOutSelection = n;
    }
    return AnalogOutRead::Done;
}

} // namespace hx
