#include "monitor/scopestream.h"

#include "link/drivecmds.h"
#include "link/protocol.h"
#include "link/serialwindow.h"
#include "link/state.h"
#include "link/steps.h"
#include "monitor/scopewindow.h"
#include "platform/messagebox.h"
#include "platform/registry.h"
#include "platform/windowids.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

namespace hx {

namespace {

// The drive number every drive answers to: the stop reaches the drive
// whatever number the link was set to.
constexpr int kEveryDrive = 63;
// How long the start drains the line and waits for the first samples.
constexpr qint64 kStartMs = 500;
// How long the stop goes on while the drive keeps sending.
constexpr qint64 kStopMs = 2000;
// How long the start and the stop look for samples after each request. The
// look ends at the first byte, so a drive that streams at once costs no
// more than its first sample. It must outlast the gaps in which a line
// brings nothing although the drive sends: a USB serial adapter hands its
// input over in packets (16 ms apart with a common latency timer), a UART's
// FIFO every 8 to 14 bytes, and a busy machine runs the simulator's or the
// driver's thread late. A shorter look lets the start miss a stream that is
// running and the stop hand back a drive that never stopped.
constexpr int kLookMs = 100;

const QString kTitle = QStringLiteral("HX4400 Loader");

void ShowNoSamples()
{
    MsgBox(LanguageIndex == 0
               ? QStringLiteral("Il drive non ha inviato campioni: l'oscilloscopio non può partire.")
               : QStringLiteral("The drive sent no samples: the oscilloscope cannot start."),
           MsgIcon::Critical, MsgButtons::Ok, kTitle);
}

void ShowStillSending()
{
    MsgBox(LanguageIndex == 0
               ? QStringLiteral("Il drive continua a inviare campioni.\rSpegnere e riaccendere il drive.")
               : QStringLiteral("The drive keeps sending samples.\rSwitch the drive off and on again."),
           MsgIcon::Critical, MsgButtons::Ok, kTitle);
}

// A write of the start code that went out more than once was tried again
// while the drive streamed, and the drive echoes every try, one after the
// other, each within its answer time: an echo may still be on its way, and
// would come in the middle of the samples on the oscilloscope's channel.
// Whatever the result: a later try may have taken an earlier try's echo for
// its own and ended "No error" while its own echo was still to come.
// Reads the line, dropping what it reads, until no echo of the start request
// came for the answer time (at most for the tries' answer times).
void DropLateEchoes(SerialPortControl& port, const QByteArray& readSoFar)
{
    QString value = ScopeStartCodeText;
    const QByteArray echo = BuildFrame(DriveNumber, addr::ScopeStream, true, true, value);
    const qint64 answerMs = kAnswerTimeoutNs / 1'000'000;
    QElapsedTimer total;
    total.start();
    QElapsedTimer quiet;
    quiet.start();
    QByteArray seen = readSoFar.right(echo.size() - 1);
    while (quiet.elapsed() <= answerMs && total.elapsed() <= kMaxTries * answerMs && port.PortOpen()) {
        port.waitForInput(static_cast<int>(answerMs - quiet.elapsed()) + 1);
        QByteArray bytes;
        port.Input(bytes);
        seen += bytes;
        if (seen.contains(echo))
            quiet.restart();
        // Keep the tail an echo may begin in.
        seen = seen.right(echo.size() - 1);
    }
}

// The line hung up under the started channel: what waits is read and
// dropped until a read brings nothing (the read that looks for a hang-up),
// for at most a look's time, as the held display's slow look reads it.
bool ChannelHungUp(SerialPortControl& channel)
{
    QElapsedTimer t;
    t.start();
    QByteArray dropped;
    while (channel.PortOpen() && channel.Input(dropped) && !dropped.isEmpty() && t.elapsed() < kLookMs) {
    }
    return channel.lineClosed();
}

// The window leaves the screen at once (its unload, under way, hides it
// only afterwards): the lost link's steps then show their box and place the
// communication-state window as they do when the running display loses the
// line.
void HideNow(QWidget& window)
{
    QWidget* outer = &window;
    if (auto* frame = qobject_cast<QMdiSubWindow*>(window.parentWidget()))
        outer = frame;
    outer->hide();
}

} // namespace

void StartScopeStream()
{
    auto* window = qobject_cast<ScopeWindow*>(Registry::instance().find(win::OSCILLO));
    if (!window)
        return;
    Form::HandlerGuard guard(window);
    SerialPortControl& port = MSComm1();

    if (port.PortOpen()) {
        QByteArray s;
        QElapsedTimer t;
        t.start();
        // Drain the line; a drive that is streaming already never leaves it
        // empty, so the drain gives up after the start's time.
        do {
            port.Input(s);
        } while (!s.isEmpty() && t.elapsed() < kStartMs);

        t.restart();
        bool retried = false;
        do {
            QString value = ScopeStartCodeText;
            SendReceive(DriveNumber, addr::ScopeStream, true, true, value, LastCommError);
            retried = retried || TriesOfLastCall() > 1;
            port.waitForInput(kLookMs);
            port.Input(s);
        } while (s.isEmpty() && t.elapsed() < kStartMs);

        if (s.isEmpty()) {
            Registry::instance().unload(win::OSCILLO);
            ShowNoSamples();
            return;
        }
        if (retried)
            DropLateEchoes(port, s);
        port.setPortOpen(false);
    }

    SerialPortControl& channel = CWSerial1();
    if (!channel.PortOpen() && !channel.setPortOpen(true)) {
        Registry::instance().unload(win::OSCILLO);
        if (!window->portMessageShown && !window->linkLost)
            ShowPortOpenError(channel);
        return;
    }
    channel.setInBufferCount(0);
    QByteArray stale;
    channel.Input(stale);
    window->engine().discard();
    window->channelStarted = true;
    window->Timer1->start();
}

void ScopeHandBack(ScopeWindow& window)
{
    Form::HandlerGuard guard(&window);
    window.ScopeClosing = true;
    window.engine().setClosing(true);
    window.CWButton1->setChecked(true); // held: its handling stops the timer
    window.CWSlide1->setValue(int(scope::Mode::NoTrigg));
    window.CWSlide1->update();
    if (window.Timer1->isActive())
        window.Timer1->stop();

    // A line that hung up under a held display before its slow look came
    // round is found here: the window ends as it would have ended a moment
    // later (the running display's tick finds a hang-up at once).
    SerialPortControl& channel = CWSerial1();
    const bool heldTheLine = window.channelStarted;
    bool lost = !window.linkLost && heldTheLine && ChannelHungUp(channel);
    channel.setPortOpen(false);
    window.channelStarted = false;

    // The program's port back. A reopen that fails because the line has gone
    // (the device the channel held is no more: an adapter pulled, the
    // drive's end of the line gone) is a lost link; one that fails for
    // another reason shows why. Either way the program does not hold the
    // port, so the drive menus go.
    SerialPortControl& port = MSComm1();
    if (!port.PortOpen() && !port.setPortOpen(true) && !window.linkLost && !lost) {
        if (heldTheLine && !QFileInfo::exists(port.deviceName())) {
            lost = true;
        } else {
            window.portMessageShown = true;
            ShowPortOpenError(port);
            SetDisconnectedMenuState();
        }
    }
    if (lost)
        window.linkLost = true;

    // Stop the stream: again and again while the drive still sends.
    QElapsedTimer t;
    t.start();
    QByteArray s;
    bool stillSending = false;
    do {
        QString zero = QStringLiteral("0");
        SendReceive(kEveryDrive, addr::ScopeStream, true, true, zero, LastCommError);
        port.waitForInput(kLookMs);
        port.Input(s);
        stillSending = !s.isEmpty() && t.elapsed() >= kStopMs;
    } while (!s.isEmpty() && !stillSending);
    if (stillSending)
        ShowStillSending();

    ComPortNumber = port.CommPort();
    // The lost link's steps, as the running display's tick takes them: the
    // box, the menus disconnected and the communication-state window (the
    // window's own unload is this one, under way).
    if (lost) {
        HideNow(window);
        LinkLostSteps(window);
    }
}

} // namespace hx
