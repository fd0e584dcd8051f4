// The on-line editor against the simulated drive paced at 19200 baud: 20
// read passes on a 3.200 and on a 5.200 drive, and 100 live ticks. For each
// it prints the wall time, the time the requests that the drive logged take
// on the line (10 bits a byte: a read 9 bytes, a write 12), their ratio and
// the CPU time of the program's thread as a share of the wall time.
//
// Goal: ratio <= 1.05 (run under taskset -c 0, as bench_link), CPU <= 10 %.
// A failed request (its retries change the count), or a request count other
// than the pass's or the tick's, fails the bench.
#include "benchclock.h"
#include "editor/editorwindow.h"
#include "link/serialwindow.h"
#include "link/state.h"
#include "platform/messagebox.h"
#include "platform/registry.h"
#include "platform/windowids.h"
#include "sim/paramset.h"
#include "sim/pty.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>

using namespace hx;

namespace {

// The simulator serves from its own thread of this process: only the
// program's thread counts.
double threadCpuSeconds()
{
    return hxbench::CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
}

constexpr double kBitsPerByte = 10;
constexpr double kBaud = 19200;

struct Phase {
    const char* name;
    int runs;
    int readsPerRun;
    int writesPerRun;
};

// Runs one phase and prints its figures; false when it failed.
bool Measure(const Phase& phase, hxsim::Drive& drive, EditorWindow* editor, bool ticks)
{
    drive.clearRequests();
    LastCommError.clear();
    QElapsedTimer wall;
    const double cpu0 = threadCpuSeconds();
    wall.start();
    int failures = 0;
    for (int i = 0; i < phase.runs; ++i) {
        editor->PollErrorCount = 0;
        if (ticks)
            editor->Timer1_Timer();
        else
            editor->Command2_Click();
        editor->Timer1->stop();
        failures += editor->PollErrorCount;
    }
    const double wallS = double(wall.nsecsElapsed()) / 1e9;
    const double cpuS = threadCpuSeconds() - cpu0;

    int reads = 0;
    int writes = 0;
    int silent = 0;
    for (const hxsim::Request& r : drive.requests()) {
        (r.write ? writes : reads)++;
        silent += !r.answered;
    }
    const double lineS = (reads * 9 + writes * 12) * kBitsPerByte / kBaud;
    const bool countOk = reads == phase.runs * phase.readsPerRun && writes == phase.runs * phase.writesPerRun;
    const bool ok = countOk && failures == 0 && silent == 0 && LastCommError == QStringLiteral("No error");
    std::printf("%s\n", phase.name);
    std::printf("  requests      : %d reads + %d writes in %d runs%s\n", reads, writes, phase.runs,
                countOk ? "" : "  (WRONG COUNT)");
    std::printf("  per run       : %.1f ms wall, %.1f ms on the line\n", 1000 * wallS / phase.runs,
                1000 * lineS / phase.runs);
    std::printf("  wall time     : %.3f s\n", wallS);
    std::printf("  line time     : %.3f s (19200 baud 8N1)\n", lineS);
    std::printf("  ratio         : %.3f (goal <= 1.05)\n", wallS / lineS);
    std::printf("  cpu time      : %.3f s = %.2f %% of wall (goal <= 10 %%)\n", cpuS, 100 * cpuS / wallS);
    if (!ok)
        std::printf("  FAILED: %d failed reads, %d unanswered requests, last result \"%s\"\n", failures, silent,
                    qPrintable(LastCommError));
    return ok;
}

bool Run(int release, bool withTicks)
{
    hxsim::Simulator sim(1, release);
    hxsim::LoadParameterSet(sim.drive());
    sim.server().setBaud(int(kBaud));
    if (!sim.start()) {
        std::fprintf(stderr, "bench_editor: the drive simulator did not start\n");
        return false;
    }
    qputenv("HXLOADER_COM1", sim.devicePath().toLocal8Bit());
    MSComm1().setPortOpen(false);
    MSComm1().setCommPort(1);

    ResetSharedState();
    DriveNumber = 1;
    DriveRelease = release;
    KeypadUnlocked = true;
    LanguageIndex = 1;
    auto* editor = qobject_cast<EditorWindow*>(Registry::instance().load(win::MENUPAR));
    if (!editor) {
        std::fprintf(stderr, "bench_editor: the editor did not open\n");
        return false;
    }
    editor->Timer1->stop();

    const bool is5200 = release == 5200;
    const QByteArray pass = QStringLiteral("read pass, %1").arg(is5200 ? "5.200" : "3.200").toLatin1();
    bool ok = Measure({pass.constData(), 20, is5200 ? 76 : 66, is5200 ? 6 : 0}, sim.drive(), editor, false);
    if (withTicks)
        ok = Measure({"live ticks", 100, 13, 0}, sim.drive(), editor, true) && ok;
    Registry::instance().unload(win::MENUPAR);
    MSComm1().setPortOpen(false);
    sim.stop();
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    MsgSeam noBoxes; // a box would wait for a hand
    RegisterEditorWindows();
    bool ok = Run(3200, true);
    ok = Run(5200, false) && ok;
    if (!noBoxes.boxes.isEmpty()) {
        std::printf("FAILED: %d message boxes\n", int(noBoxes.boxes.size()));
        ok = false;
    }
    return ok ? 0 : 1;
}
