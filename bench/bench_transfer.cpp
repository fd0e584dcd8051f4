// The three memory transfers through the real windows against hxsim paced at
// 19200 baud 8N1: the upload, the parameter download and the firmware
// download. The seams answer the dialogs and the prompts, and the prompts
// switch the simulated drive through its control pipe. Each result is
// checked. For each transfer it prints the requests and bytes (the
// simulator's own counters), the time those bytes take on the line, the wall
// time, their ratio and this process's CPU time as a share of the wall time.
//
// Goals: ratio <= 1.05 (run under taskset -c 0), CPU share <= 5 %.
// With --baud 0 the simulator runs unpaced and each transfer also runs
// through the engine alone: the window may add at most 0.05 ms per word.
// Unpaced, each run is made three times and the fastest counts, so that the
// load of a shared machine weighs less.
#include "bench/benchclock.h"
#include "bench/benchsim.h"
#include "link/captions.h"
#include "link/commstate.h"
#include "link/protocol.h"
#include "link/serialwindow.h"
#include "link/state.h"
#include "link/steps.h"
#include "parfiles/imagefile.h"
#include "platform/filedialog.h"
#include "platform/menus.h"
#include "platform/messagebox.h"
#include "platform/registry.h"
#include "platform/windowids.h"
#include "shell/commands.h"
#include "shell/mainwindow.h"
#include "transfer/downloadwindow.h"
#include "transfer/engine.h"
#include "transfer/firmwarefile.h"
#include "transfer/uploadwindow.h"
#include "widgets/linklabel.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <ctime>
#include <functional>

using namespace hx;

namespace {

double cpuSeconds()
{
    return hxbench::CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
}

struct Counters {
    long long requests = 0;
    long long bytes = 0; // heard and sent
};

// hxsim as a process, switched and asked through its control pipe.
class Simulator {
public:
    bool start(int baud, const QString& pipe)
    {
        pipe_ = pipe;
        device_ = hxbench::StartHxsim(proc_, {"--drive", "1", "--release", "3200", "--baud", QString::number(baud),
                                              "--control", pipe});
        return !device_.isEmpty();
    }
    void stop()
    {
        proc_.terminate();
        proc_.waitForFinished(5000);
    }
    QString device() const { return device_; }

    // Writes one line to the control pipe and gives hxsim time to take it.
    void control(const char* line)
    {
        QFile f(pipe_);
        if (f.open(QIODevice::WriteOnly)) {
            f.write(QByteArray(line) + "\n");
            f.close();
        }
        QThread::msleep(150);
    }

    Counters counters()
    {
        control("counters");
        for (int i = 0; i < 50 && !proc_.canReadLine(); ++i)
            proc_.waitForReadyRead(100);
        const QString line = QString::fromLatin1(proc_.readLine()).trimmed();
        Counters c;
        for (const QString& part : line.split(' ')) {
            const QStringList kv = part.split('=');
            if (kv.size() != 2)
                continue;
            if (kv[0] == "requests")
                c.requests = kv[1].toLongLong();
            else
                c.bytes += kv[1].toLongLong();
        }
        return c;
    }

private:
    QProcess proc_;
    QString pipe_;
    QString device_;
};

struct Run {
    Run(const char* n, long long requests, long long bytes) : name(n), lineRequests(requests), lineBytes(bytes) {}
    const char* name;
    long long lineRequests; // of the transfer on the line
    long long lineBytes;
    Counters counted;
    double wall = 0;
    double cpu = 0;
    double engineWall = -1; // the engine alone, unpaced runs only
    bool checked = true;     // every repetition checked
    QString why;

    void fail(const QString& reason)
    {
        checked = false;
        why = reason;
    }
    void engine(double seconds)
    {
        if (engineWall < 0 || seconds < engineWall)
            engineWall = seconds;
    }
};

// Waits, running events, until done() or ms have passed.
bool waitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

class Bench {
public:
    Simulator sim;
    MsgSeam seam;
    FileDialogSeam dialogs;
    QStringList unexpected; // boxes other than the prompts

    void setUp()
    {
        RegisterShellWindows();
        RegisterLinkWindows();
        RegisterTransferWindows();
        LanguageIndex = 1;
        InitCaptionTables();
        MainWindow::showMain();
        SetConnectedMenuState();
        DriveNumber = 1;
        DriveRelease = 3200;
        seam.onBox = [this](const MsgRecord& box) {
            if (box.text.contains(QStringLiteral("TURN-OFF")))
                sim.control("off");
            else if (box.text.contains(QStringLiteral("TURN-ON")))
                sim.control("on download");
            else
                unexpected << box.text;
        };
    }

    // Times the start of a transfer window: wall, CPU and the simulator's
    // counters around it.
    // The fastest repetition counts.
    void timed(Run& run, const std::function<void()>& start)
    {
        const Counters c0 = sim.counters();
        QElapsedTimer wall;
        const double cpu0 = cpuSeconds();
        wall.start();
        start();
        const double seconds = double(wall.nsecsElapsed()) / 1e9;
        const double cpu = cpuSeconds() - cpu0;
        const Counters c1 = sim.counters();
        if (run.wall > 0 && seconds >= run.wall)
            return;
        run.wall = seconds;
        run.cpu = cpu;
        run.counted.requests = c1.requests - c0.requests;
        run.counted.bytes = c1.bytes - c0.bytes;
    }

    static double timeEngine(const std::function<void()>& job)
    {
        QElapsedTimer t;
        t.start();
        job();
        return double(t.nsecsElapsed()) / 1e9;
    }

    void upload(Run& run, const QString& path, bool engineToo)
    {
        MenuItems::instance().item("UpPar", 2)->trigger();
        auto* w = qobject_cast<UploadWindow*>(Registry::instance().find(win::DOWN));
        if (!w || !waitFor([w] { return w->Label2->isEnabled(); }, 5000)) {
            run.fail("the upload window found no drive");
            return;
        }
        dialogs.answers << path;
        timed(run, [w] { w->Label2_Click(); });
        image::ImageLines lines;
        image::ReadError error;
        if (!unexpected.isEmpty() || !image::ReadImageFile(path, image::kLines, 1, &lines, &error))
            run.fail("no good file");
        Registry::instance().unload(win::DOWN);
        if (engineToo) {
            QVector<qint16> words;
            run.engine(timeEngine([&] { RunUpload(1, words, {}); }));
        }
    }

    // Port, Verify, the choice, then the start with the file.
    void download(Run& run, const QString& path, bool firmware)
    {
        MenuItems::instance().item("Down", 3)->trigger();
        auto* w = qobject_cast<DownloadWindow*>(Registry::instance().find(win::PRG));
        if (!w) {
            run.fail("no download window");
            return;
        }
        w->Combo2->setCurrentIndex(0);
        emit w->Combo2->activated(0);
        w->Command2->click();
        if (w->errorcom->text() != kNoError) {
            run.fail("Verify: " + w->errorcom->text());
            return;
        }
        w->opzione[firmware ? 0 : 1]->click();
        dialogs.answers << path;
        timed(run, [w] { w->Label2_Click(); });
        if (!unexpected.isEmpty() || Registry::instance().isOpen(win::PRG))
            run.fail(unexpected.isEmpty() ? "the window stayed" : unexpected.join(" / "));
        Registry::instance().unload(win::SERIAL_STATE);
    }

    // Reads a word of the drive switched on normally (drive 1).
    static QString read(int address, bool workingMemory)
    {
        QString value;
        QString result;
        SendReceive(1, address, false, workingMemory, value, result);
        return result == kNoError ? value : result;
    }
};

void print(const Run& r, int baud)
{
    const double lineS = double(r.counted.bytes) * 10.0 / 19200;
    std::printf("%-20s requests %5lld (line %5lld)  bytes %6lld (line %6lld)  line %7.3f s  wall %7.3f s",
                r.name, r.counted.requests, r.lineRequests, r.counted.bytes, r.lineBytes, lineS, r.wall);
    if (baud > 0)
        std::printf("  ratio %.3f", r.wall / lineS);
    std::printf("  cpu %5.2f %%", 100.0 * r.cpu / r.wall);
    if (r.engineWall >= 0)
        std::printf("  window adds %.4f ms/word", 1000.0 * (r.wall - r.engineWall) / double(r.lineRequests));
    std::printf("  %s\n", r.checked ? "checked" : qPrintable("FAILED: " + r.why));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int baud = 19200;
    const QStringList args = QCoreApplication::arguments();
    const int at = static_cast<int>(args.indexOf(QStringLiteral("--baud")));
    if (at > 0 && at + 1 < args.size())
        baud = args.at(at + 1).toInt();
    const bool engineToo = baud == 0;

    QTemporaryDir dir;
    const QString fw = dir.filePath("fw5200.hex");
    if (QProcess::execute(QStringLiteral(HXSIM_PATH), {"--release", "5200", "--save-firmware", fw}) != 0) {
        std::fprintf(stderr, "bench_transfer: hxsim --save-firmware failed\n");
        return 1;
    }

    Bench b;
    if (!b.sim.start(baud, dir.filePath("power"))) {
        std::fprintf(stderr, "bench_transfer: the drive simulator did not start\n");
        return 1;
    }
    qputenv("HXLOADER_COM1", b.sim.device().toLocal8Bit());
    MSComm1().setCommPort(1);
    b.setUp();

    Run up("upload", 1024, 9216);
    // The downloads' words, the spot check's reads (one word of 64
    // written, 9 bytes each) and the commit.
    Run par("parameter download", 3072 + 32 + 1, 33804 + 32 * 9);
    Run firm("firmware download", 10240 + 160 + 1, 122892 + 160 * 9);

    const int repetitions = engineToo ? 3 : 1;

    // Upload; the file goes back with one line changed.
    const QString image = dir.filePath("drive.32d");
    for (int i = 0; i < repetitions; ++i)
        b.upload(up, image, engineToo);
    QFile f(image);
    QByteArray text = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    f.close();
    const QByteArray changedLine = " 4321 \r\n";
    const qsizetype line2 = text.indexOf('\n') + 1;
    text.replace(line2, text.indexOf('\n', line2) + 1 - line2, changedLine);
    const QString changed = dir.filePath("changed.32d");
    QFile out(changed);
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size())
        return 1;
    out.close();

    image::ImageLines lines;
    image::ReadImageFile(changed, image::kLines, 1, &lines, nullptr);
    const QVector<int> values(lines.values.cbegin(), lines.values.cend());
    for (int i = 0; i < repetitions; ++i) {
        b.download(par, changed, false);
        if (Bench::read(0x3801, false) != QLatin1String("4321"))
            par.fail("word 0x3801 is not the file's");
        if (engineToo) {
            b.sim.control("on download");
            par.engine(Bench::timeEngine([&] { RunParameterDownload(0, values, {}); }));
        }
    }

    const FirmwareRead program = ReadFirmwareFile(fw);
    for (int i = 0; i < repetitions; ++i) {
        b.download(firm, fw, true);
        if (Bench::read(512, true) != QLatin1String("5200"))
            firm.fail("the drive does not run the new firmware");
        if (engineToo) {
            b.sim.control("on download");
            firm.engine(Bench::timeEngine([&] { RunFirmwareDownload(0, program.words, {}); }));
        }
    }

    MSComm1().setPortOpen(false);
    b.sim.stop();

    std::printf("simulator pace: %s\n", baud > 0 ? qPrintable(QString::number(baud) + " baud 8N1") : "unpaced");
    for (const Run* r : {&up, &par, &firm})
        print(*r, baud);
    std::printf("goals: ratio <= 1.05 (taskset -c 0), cpu <= 5 %%; unpaced: the window adds <= 0.05 ms per word\n");
    const bool ok = up.checked && par.checked && firm.checked;
    delete MainWindow::instance();
    return ok ? 0 : 1;
}
