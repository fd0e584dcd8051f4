// Drive link throughput against the simulated drive paced at the real line
// rate: 1024 reads and 1024 writes. Prints the wall time, the time the same
// bytes take on a 19200 baud 8N1 line, their ratio, and the CPU time of this
// process as a share of the wall time.
//
// Goal: ratio <= 1.05 and CPU share <= 5 %.
#include "benchclock.h"
#include "benchsim.h"
#include "link/protocol.h"
#include "link/serialwindow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>

using namespace hx;

namespace {
double cpuSeconds()
{
    return hxbench::CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // "--baud 0" runs the simulator unpaced: what is left is the cost of the
    // program and the pseudo-terminal alone.
    int baud = 19200;
    const QStringList args = QCoreApplication::arguments();
    const int at = static_cast<int>(args.indexOf(QStringLiteral("--baud")));
    if (at > 0 && at + 1 < args.size())
        baud = args.at(at + 1).toInt();
    const int count = 1024;

    QProcess sim;
    const QString device = hxbench::StartHxsim(sim, {"--drive", "1", "--baud", QString::number(baud)});
    if (device.isEmpty()) {
        std::fprintf(stderr, "bench_link: the drive simulator did not start\n");
        return 1;
    }
    qputenv("HXLOADER_COM1", device.toLocal8Bit());

    SerialPortControl& port = MSComm1();
    port.setCommPort(1);
    if (!port.setPortOpen(true)) {
        std::fprintf(stderr, "bench_link: %s\n", qPrintable(port.errorText()));
        return 1;
    }

    int failures = 0;
    QString result;
    QElapsedTimer wall;
    const double cpu0 = cpuSeconds();
    wall.start();
    for (int i = 0; i < count; ++i) {
        QString value;
        SendReceive(1, 1024 + i, false, true, value, result);
        failures += result != kNoError;
    }
    for (int i = 0; i < count; ++i) {
        QString value = QString::number(i);
        SendReceive(1, 1024 + i, true, true, value, result);
        failures += result != kNoError;
    }
    const double wallS = double(wall.nsecsElapsed()) / 1e9;
    const double cpuS = cpuSeconds() - cpu0;

    port.setPortOpen(false);
    sim.terminate();
    sim.waitForFinished(5000);

    // A read is 3 bytes out and 6 back, a write 6 and 6; 10 bits a byte.
    const double lineS = double(count) * (9 + 12) * 10.0 / 19200;
    const double ratio = wallS / lineS;
    const double cpuShare = 100.0 * cpuS / wallS;
    std::printf("requests        : %d reads + %d writes (%d failed)\n", count, count, failures);
    std::printf("wall time       : %.3f s\n", wallS);
    std::printf("simulator pace  : %s\n", baud > 0 ? qPrintable(QString::number(baud) + " baud") : "unpaced");
    std::printf("per request     : %.3f ms\n", 1000.0 * wallS / (2 * count));
    std::printf("line time       : %.3f s (19200 baud 8N1)\n", lineS);
    std::printf("ratio           : %.3f (goal <= 1.05)\n", ratio);
    std::printf("cpu time        : %.3f s = %.2f %% of wall (goal <= 5 %%)\n", cpuS, cpuShare);
    return failures == 0 ? 0 : 1;
}
