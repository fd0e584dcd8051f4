// The oscilloscope window, offscreen, against hxsim: what it costs to keep
// up with the drive's stream and to draw it. It prints, with the goals:
//
//   1. history: Roll on "30 Min" fills to 1 757 810 samples from a drive
//      streamed faster (one sample every 20 us, unpaced): the growth of
//      the loader's peak RSS (goal <= 8 MB);
//   2. frame cost: one frame of the graph on each time base with the
//      history full (goal: "30 Min" <= 2 x "1 S");
//   3. at 19200 baud, a sample every 1.024 ms: Roll on "30 Min" with the
//      history full, Roll on "2 S", NoTrigg on "20 mS": frames drawn per
//      second (goal >= 40 on "2 S" and "20 mS", the cap is 50) and the
//      loader's CPU share (goal <= 3 %);
//   4. samples lost over a Roll run of the ramp at 19200 baud (default
//      10 min): 0, by ramp continuity over every sample charted and by
//      count against what hxsim reports it sent and dropped.
//
//     bench_scope [--minutes M] [--seconds S] [--skip-history]
//
// S (default 20) is each phase of 3; M is the run of 4. --skip-history
// leaves out 1 and 2 (3 then starts with what the paced drive has sent).
#include "benchclock.h"
#include "benchsim.h"
#include "link/serialwindow.h"
#include "link/state.h"
#include "monitor/monitor.h"
#include "monitor/scopestream.h"
#include "monitor/scopewindow.h"
#include "platform/messagebox.h"
#include "platform/registry.h"
#include "platform/windowids.h"
#include "widgets/chart.h"
#include "widgets/knob.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace hx;

namespace {

constexpr qint64 kHistory = 1757810;

double ProcessCpu()
{
    return hxbench::CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
}

// A line of /proc/self/status in kB.
long StatusKb(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(strlen(key))).trimmed().split(' ').first().toLong();
    return -1;
}

const char* Verdict(bool ok)
{
    return ok ? "met" : "NOT met";
}

void Wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until done() or ms have passed; false on time-out.
bool WaitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        Wait(20);
    }
    return true;
}

// A simulated drive of its own, mapped to COM<port>.
class Sim {
public:
    Sim(int port, const QStringList& args) : port_(port)
    {
        const QString device = hxbench::StartHxsim(process_, args);
        qputenv(QByteArray("HXLOADER_COM") + QByteArray::number(port), device.toLocal8Bit());
        ok = !device.isEmpty();
    }
    ~Sim() { end(); }
    // Ends the simulator and returns what it reports it sent and dropped.
    std::pair<qint64, qint64> end()
    {
        if (process_.state() == QProcess::NotRunning)
            return counts_;
        process_.terminate();
        process_.waitForFinished(5000);
        const QString err = QString::fromLocal8Bit(process_.readAllStandardError());
        const auto m = QRegularExpression(QStringLiteral("sent (\\d+), dropped (\\d+)")).match(err);
        if (m.hasMatch())
            counts_ = {m.captured(1).toLongLong(), m.captured(2).toLongLong()};
        return counts_;
    }
    int port() const { return port_; }
    bool ok = false;

private:
    int port_;
    QProcess process_;
    std::pair<qint64, qint64> counts_{-1, -1};
};

// The Oscilloscope command's steps on a port: the window shown, the stream
// started through the program's port.
ScopeWindow* OpenScope(int port)
{
    MSComm1().setPortOpen(false);
    MSComm1().setCommPort(port);
    if (!MSComm1().setPortOpen(true))
        return nullptr;
    ScopeComPort = port;
    Registry::instance().show(win::OSCILLO);
    StartScopeStream();
    return qobject_cast<ScopeWindow*>(Registry::instance().find(win::OSCILLO));
}

// Moves the open window's channel to another drive's stream.
bool SwitchStream(ScopeWindow* w, int port)
{
    CWSerial1().setPortOpen(false);
    CWSerial1().setCommPort(port);
    MSComm1().setPortOpen(false);
    MSComm1().setCommPort(port);
    if (!MSComm1().setPortOpen(true))
        return false;
    StartScopeStream();
    return CWSerial1().PortOpen() && w->Timer1->isActive();
}

struct Run {
    double seconds = 0;
    double fps = 0;
    double cpuPercent = 0;
};

Run Measure(ScopeWindow* w, int seconds)
{
    const qint64 frames0 = w->CWGraph1->frames();
    const double cpu0 = ProcessCpu();
    QElapsedTimer wall;
    wall.start();
    Wait(seconds * 1000);
    Run r;
    r.seconds = double(wall.nsecsElapsed()) / 1e9;
    r.fps = double(w->CWGraph1->frames() - frames0) / r.seconds;
    r.cpuPercent = 100 * (ProcessCpu() - cpu0) / r.seconds;
    return r;
}

// The cost of one frame of the graph, the median of n.
double FrameMs(Chart* chart, int n)
{
    QImage image(chart->size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> ms;
    for (int i = 0; i < n; ++i) {
        QElapsedTimer t;
        t.start();
        chart->render(&image);
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

// 1. Roll on "30 Min" filled from the fast drive: the peak RSS growth.
bool FillHistory(ScopeWindow* w)
{
    w->CWSlide1->setValue(0); // Roll
    w->Xscale->setPairIndex(14);
    w->CWGraph1->clearData();
    const long rss0 = StatusKb("VmRSS:");
    QElapsedTimer fill;
    fill.start();
    const bool filled = WaitFor([&] { return w->CWGraph1->trace().count() >= kHistory; }, 300000);
    const double growthMb = double(StatusKb("VmHWM:") - rss0) / 1024;
    std::printf("history: %lld samples in %.1f s (%s)\n", static_cast<long long>(w->CWGraph1->trace().count()),
                double(fill.elapsed()) / 1000, filled ? "full" : "NOT full");
    std::printf("  peak RSS growth: %.2f MB (goal <= 8 MB: %s)\n", growthMb, Verdict(filled && growthMb <= 8));
    return filled && growthMb <= 8;
}

// 2. One frame per time base, held with the history full.
bool FrameCosts(ScopeWindow* w)
{
    w->CWButton1->setChecked(true);
    std::printf("frame cost, history full (median of 40 frames):\n");
    double oneSecond = 0;
    double thirtyMinutes = 0;
    for (int pair = 1; pair <= 14; ++pair) {
        w->Xscale->setPairIndex(pair);
        const double ms = FrameMs(w->CWGraph1, 40);
        std::printf("  %-7s %.3f ms\n", qPrintable(w->Xscale->valueText()), ms);
        if (pair == 6)
            oneSecond = ms;
        if (pair == 14)
            thirtyMinutes = ms;
    }
    const bool costOk = thirtyMinutes <= 2 * oneSecond;
    std::printf("  30 Min / 1 S: %.2f (goal <= 2: %s)\n", oneSecond > 0 ? thirtyMinutes / oneSecond : 0,
                Verdict(costOk));
    w->CWButton1->setChecked(false); // Run
    return costOk;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int minutes = 10;
    int seconds = 20;
    const QStringList args = QCoreApplication::arguments();
    const bool skipHistory = args.contains(QStringLiteral("--skip-history"));
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--minutes"))
            minutes = std::max(1, args.at(i + 1).toInt());
        else if (args.at(i) == QLatin1String("--seconds"))
            seconds = std::max(1, args.at(i + 1).toInt());
    }
    MsgSeam seam;
    DriveNumber = 1;
    DriveRelease = 3200;
    RegisterMonitorWindows();
    bool ok = true;

    // 1. The history filled from a fast drive.
    Sim fast(1, {"--blank", "--scope", "triangle:50:120:134", "--sample-us", "20"});
    Sim paced(2, {"--blank", "--baud", "19200", "--scope", "ramp"});
    if (!fast.ok || !paced.ok) {
        std::fprintf(stderr, "bench_scope: the drive simulator did not start\n");
        return 1;
    }
    ScopeWindow* w = OpenScope(fast.port());
    if (!w) {
        std::fprintf(stderr, "bench_scope: the oscilloscope did not start (%lld boxes)\n",
                     static_cast<long long>(seam.boxes.size()));
        return 1;
    }
    w->resize(980, 640);
    if (!skipHistory)
        ok = FillHistory(w) && FrameCosts(w);

    // 3. At the drive's own rate.
    w->CWButton1->setChecked(false); // Run
    if (!SwitchStream(w, paced.port())) {
        std::fprintf(stderr, "bench_scope: the paced drive's stream did not start\n");
        return 1;
    }
    struct Phase {
        const char* name;
        int mode;
        int pair;
        double minFps;
    };
    const Phase phases[] = {
        {"Roll, 30 Min, history full", 0, 14, 0},
        {"Roll, 2 S", 0, 7, 40},
        {"NoTrigg, 20 mS", 1, 1, 40},
    };
    for (const Phase& p : phases) {
        w->CWSlide1->setValue(p.mode);
        w->Xscale->setPairIndex(p.pair);
        Wait(500);
        const Run r = Measure(w, seconds);
        const bool fpsOk = r.fps >= p.minFps;
        const bool cpuOk = r.cpuPercent <= 3;
        std::printf("%s (%d s at 19200 baud):\n", p.name, seconds);
        if (p.minFps > 0)
            std::printf("  frames: %.1f/s (goal >= %.0f, cap 50: %s)\n", r.fps, p.minFps, Verdict(fpsOk));
        else
            std::printf("  frames: %.1f/s\n", r.fps);
        std::printf("  cpu   : %.2f %% (goal <= 3 %%: %s)\n", r.cpuPercent, Verdict(cpuOk));
        ok = ok && fpsOk && cpuOk;
    }
    Registry::instance().unload(win::OSCILLO);
    paced.end();
    fast.end();

    // 4. A long Roll run of the ramp on a fresh drive and window.
    Sim ramp(3, {"--blank", "--baud", "19200", "--scope", "ramp"});
    w = ramp.ok ? OpenScope(ramp.port()) : nullptr;
    if (!w) {
        std::fprintf(stderr, "bench_scope: the ramp's stream did not start\n");
        return 1;
    }
    w->CWSlide1->setValue(0);
    w->Xscale->setPairIndex(14);
    w->CWGraph1->clearData();
    Wait(minutes * 60 * 1000);
    const TraceBuffer& trace = w->CWGraph1->trace();
    qint64 breaks = 0;
    for (qint64 x = trace.firstHeld() + 1; x < trace.count(); ++x)
        if (trace.at(x) != (trace.at(x - 1) + 1) % 256)
            ++breaks;
    const qint64 charted = trace.count();
    Registry::instance().unload(win::OSCILLO);
    const auto [sent, dropped] = ramp.end();
    // The samples that the start and the stop read on the program's port,
    // or that were on their way as the ports changed hands, are the only
    // ones sent and not charted: a few, or up to the start's look past late
    // echoes (at most six answer times of 0.3 s) when its write was tried
    // again.
    const qint64 unseen = sent - charted;
    const bool lostOk = breaks == 0 && dropped == 0 && sent >= 0 && unseen >= 0 && unseen < 2000;
    std::printf("lost samples, Roll with the ramp (%d min at 19200 baud):\n", minutes);
    std::printf("  charted %lld, hxsim sent %lld and dropped %lld; not charted %lld (the start and the stop)\n",
                static_cast<long long>(charted), static_cast<long long>(sent), static_cast<long long>(dropped),
                static_cast<long long>(unseen));
    std::printf("  breaks in the ramp: %lld; lost: %lld (goal 0: %s)\n", static_cast<long long>(breaks),
                static_cast<long long>(breaks + dropped), Verdict(lostOk));
    ok = ok && lostOk;

    MSComm1().setPortOpen(false);
    std::printf("boxes shown: %lld\n", static_cast<long long>(seam.boxes.size()));
    return ok && seam.boxes.isEmpty() ? 0 : 1;
}
