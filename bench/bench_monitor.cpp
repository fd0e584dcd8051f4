// The monitoring windows' polls against the simulated drive paced at the
// real line rate: the status window, then the front panel, each for a while
// (20 s by default), offscreen. For each it prints the ticks per second, the
// requests per second against what the line can carry (a read is 9 bytes of
// 10 bits: 213.3 reads/s at 19200 baud), the busy time of a tick, the
// failures (any failure fails the bench) and the loader's CPU time as a share
// of the wall time.
//
// Goals: front panel >= 0.90 of the line (>= 192 requests/s, 10.7 refreshes
// per second) with CPU <= 5 %; status window >= 4.9 ticks/s (11.7 % of the
// line) with CPU <= 2 %. "--baud 0" runs the simulator unpaced: the busy time
// of a tick is then the program's own cost (with the pseudo-terminal's).
//
//     bench_monitor [--baud B] [--seconds S]
#include "link/protocol.h"
#include "link/releases.h"
#include "link/serialwindow.h"
#include "link/state.h"
#include "monitor/monitor.h"
#include "platform/form.h"
#include "platform/messagebox.h"
#include "platform/registry.h"
#include "platform/windowids.h"

#include "benchclock.h"
#include "benchsim.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <cstdio>

using namespace hx;

namespace {

double CpuSeconds()
{
    return hxbench::CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
}

// Times each tick of a window's timer: from its timer event to the end of
// the window's own handler (connected before this one, so it runs first).
class TickClock : public QObject {
public:
    explicit TickClock(QTimer* timer) : timer_(timer)
    {
        timer->installEventFilter(this);
        connect(timer, &QTimer::timeout, this, [this] {
            ++ticks;
            busyNs += clock_.nsecsElapsed() - startNs_;
        });
        clock_.start();
    }
    ~TickClock() override
    {
        if (timer_)
            timer_->removeEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Timer)
            startNs_ = clock_.nsecsElapsed();
        return false;
    }

    long ticks = 0;
    qint64 busyNs = 0;

private:
    QPointer<QTimer> timer_;
    QElapsedTimer clock_;
    qint64 startNs_ = 0;
};

struct Phase {
    const char* name;
    QString window;
    int requestsPerTick;
    double minTicksPerSecond;
    double minLineShare;
    double maxCpuPercent;
};

bool RunPhase(const Phase& phase, int seconds, int baud)
{
    MsgSeam seam;
    Form* w = Registry::instance().show(phase.window);
    auto* timer = w ? w->findChild<QTimer*>(QStringLiteral("Timer1")) : nullptr;
    if (!timer || !timer->isActive()) {
        std::printf("%s: the window did not start polling (%lld boxes)\n", phase.name,
                    static_cast<long long>(seam.boxes.size()));
        return false;
    }
    TickClock ticks(timer);
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    QElapsedTimer wall;
    const double cpu0 = CpuSeconds();
    wall.start();
    loop.exec();
    const double wallS = double(wall.nsecsElapsed()) / 1e9;
    const double cpuS = CpuSeconds() - cpu0;

    const bool open = Registry::instance().isOpen(phase.window);
    const long failures = static_cast<long>(seam.boxes.size()) + (open ? 0 : 1);
    Registry::instance().unload(phase.window);

    // A read: 3 bytes out, 6 back, 10 bits a byte.
    const double lineLimit = 19200.0 / (9 * 10);
    const double ticksPerS = double(ticks.ticks) / wallS;
    const double requestsPerS = ticksPerS * phase.requestsPerTick;
    const double share = requestsPerS / lineLimit;
    const double cpuPercent = 100.0 * cpuS / wallS;
    const double busyMs = ticks.ticks ? double(ticks.busyNs) / 1e6 / double(ticks.ticks) : 0;
    const auto verdict = [](bool ok) { return ok ? "met" : "NOT met"; };

    std::printf("%s (%d s, simulator %s)\n", phase.name, seconds,
                baud > 0 ? qPrintable(QString::number(baud) + " baud") : "unpaced");
    std::printf("  ticks          : %ld = %.2f/s", ticks.ticks, ticksPerS);
    if (phase.minTicksPerSecond > 0)
        std::printf(" (goal >= %.1f: %s)", phase.minTicksPerSecond, verdict(ticksPerS >= phase.minTicksPerSecond));
    std::printf("\n  requests       : %.1f/s = %.3f of the line's %.1f reads/s", requestsPerS, share, lineLimit);
    if (phase.minLineShare > 0)
        std::printf(" (goal >= %.2f: %s)", phase.minLineShare, verdict(share >= phase.minLineShare));
    std::printf("\n  busy per tick  : %.2f ms (%d requests)\n", busyMs, phase.requestsPerTick);
    std::printf("  cpu            : %.3f s = %.2f %% of wall (goal <= %.0f %%: %s); %.3f ms a tick\n", cpuS,
                cpuPercent, phase.maxCpuPercent, verdict(cpuPercent <= phase.maxCpuPercent),
                ticks.ticks ? 1000.0 * cpuS / double(ticks.ticks) : 0.0);
    std::printf("  failures       : %ld\n", failures);
    return failures == 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int baud = 19200;
    int seconds = 20;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--baud"))
            baud = args.at(i + 1).toInt();
        else if (args.at(i) == QLatin1String("--seconds"))
            seconds = qMax(1, args.at(i + 1).toInt());
    }

    QProcess sim;
    const QString device = hxbench::StartHxsim(sim, {"--drive", "1", "--baud", QString::number(baud)});
    if (device.isEmpty()) {
        std::fprintf(stderr, "bench_monitor: the drive simulator did not start\n");
        return 1;
    }
    qputenv("HXLOADER_COM1", device.toLocal8Bit());
    MSComm1().setCommPort(1);

    DriveNumber = 1;
    DriveRelease = 3200;
    SetReleaseAddresses(DriveRelease);
    RegisterMonitorWindows();

    // The front panel's tick: 16 display words and 2 fault words.
    const Phase phases[] = {
        {"status window", win::STATUS, 5, 4.9, 0, 2},
        {"front panel", win::FRONT, 18, 0, 0.90, 5},
    };
    bool ok = true;
    for (const Phase& phase : phases)
        ok = RunPhase(phase, seconds, baud) && ok;

    MSComm1().setPortOpen(false);
    sim.terminate();
    sim.waitForFinished(5000);
    return ok ? 0 : 1;
}
