// bench_parfiles: how long the parameter-file editor takes to open a file
// (check a 256-line template and the image, fill the table) and to save it,
// through the real window with the dialog seam answering. Goals: open
// 100 ms, save 20 ms. Also the strict check of a whole 1024-line image, one
// conversion of example30 into a 3.2 file (goal 10 ms), and the example32
// report built from the opened editor and rendered into an A4 PDF (goal
// 500 ms).
#include "link/captions.h"
#include "link/state.h"
#include "parfiles/converter.h"
#include "parfiles/converterwindow.h"
#include "parfiles/editorwindow.h"
#include "parfiles/imagefile.h"
#include "platform/filedialog.h"
#include "platform/messagebox.h"
#include "platform/system.h"
#include "platform/windowids.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTableWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The file is closed as f goes out of scope, so all the bytes are handed over before the caller
// lets the editor open the path. An existing file is overwritten from the start.
void Write(const QString& path, const QByteArray& data)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(data);
}

// v is a copy, so sorting leaves the caller's runs in the order they were taken. It must hold at
// least one value; with 21 runs the result is v[10], ten runs on either side, while an even count
// would give the upper of the two middle ones.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin as QApplication is constructed, so the variable has to be set
    // before that. A value already in the environment wins, which lets the bench run on a real
    // screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    hx::InitCaptionTables();
    hx::LanguageIndex = 1;

    QTemporaryDir dir;
    // The template is tab-separated with CRLF line ends: one heading, the *STATUS row and 255
    // parameter rows, so 256 entries in all.
    QByteArray data = "#Parameter\tValue\tUnit\tRaw value\tMinimum\tMaximum\tStep\tScale\r\n";
    data += "*STATUS\t0\t-\t0\t0\t65535\t1\t1\r\n";
    for (int i = 1; i < 256; ++i)
        data += "*Parameter " + QByteArray::number(i) + "\t0\tV\t0\t-30000\t30000\t0.01\t0.01\r\n";
    QByteArray status = "Bit\tState\tIf 0\tIf 1\tValue\r\n";
    for (int b = 0; b < 16; ++b)
        status += "Bit " + QByteArray::number(b) + "\t\tOff\tOn\t0\r\n";
    Write(dir.filePath("dataRel32eng.txt"), data);
    Write(dir.filePath("statusRel32eng.txt"), status);
    QByteArray image;
    // The first 768 lines are three blocks of 256 that differ by one from block to block: k = 0
    // gives -12000, k = 255 gives 13500, k = 256 gives -11999 and k = 767 gives 13502. These stay
    // inside the -30000 to 30000 of the parameter rows. The last 256 lines are all -1.
    for (int k = 0; k < 1024; ++k)
        image += hx::image::PrintForm(k < 768 ? (k % 256) * 100 - 12000 + k / 256 : -1).toLatin1() + "\r\n";
    const QString path = dir.filePath("bench.32d");
    Write(path, image);
    // The editor has to find the two templates written above, so the folder is set before the
    // window is made.
    hx::SetProgramFolder(dir.path());

    hx::MsgSeam boxes;
    hx::FileDialogSeam dialogs;
    auto* w = new hx::ParameterEditor;
    // The window is made directly and not shown through the registry, so its load step is called
    // by hand before the first click.
    w->onLoad();
    // An odd count makes the median a run that was really measured.
    constexpr int kRuns = 21;
    std::vector<double> open;
    std::vector<double> save;
    std::vector<double> check;
    for (int i = 0; i < kRuns; ++i) {
        // The file name is queued before the clock starts, one answer for each click that asks for
        // a file.
        dialogs.answers << path;
        QElapsedTimer t;
        t.start();
        w->btnOpen_Click();
        open.push_back(t.nsecsElapsed() / 1e6);
        // 256 template entries and the heading make 257 rows. The test comes after the time is
        // taken, so it adds nothing to the figure.
        if (w->MSFlexGrid1->rowCount() != 257 || !boxes.boxes.isEmpty()) {
            std::fprintf(stderr, "bench_parfiles: the open failed\n");
            return 1;
        }
        // Saving under another name leaves bench.32d as written, so each run opens and checks the
        // same image.
        dialogs.answers << dir.filePath("saved.32d");
        t.restart();
        w->btnSave_Click();
        save.push_back(t.nsecsElapsed() / 1e6);
        // The outcome of the save is read from the window's salva, where "1" counts as saved.
        if (w->salva != QLatin1String("1")) {
            std::fprintf(stderr, "bench_parfiles: the save failed\n");
            return 1;
        }
        hx::image::ImageLines lines;
        hx::image::ReadError error;
        t.restart();
        const bool ok = hx::image::ReadImageFile(path, 1024, 1, &lines, &error);
        check.push_back(t.nsecsElapsed() / 1e6);
        if (!ok)
            return 1;
    }
    delete w;

    // One conversion: read and check example30, write 1024 lines atomically.
    const hx::conv::Table& table = hx::ConverterRowOf(hx::win::CONV32).table;
    std::vector<double> convert;
    for (int i = 0; i < kRuns; ++i) {
        QStringList message;
        QElapsedTimer t;
        t.start();
        const bool ok = hx::conv::ConvertFile(HX_EXAMPLES "/example30.30d", dir.filePath("converted.32d"), QStringLiteral("32"), table, 1, &message);
        convert.push_back(t.nsecsElapsed() / 1e6);
        if (!ok) {
            std::fprintf(stderr, "bench_parfiles: the conversion failed: %s\n", qPrintable(message.join(' ')));
            return 1;
        }
    }

    // The same conversion without the files: the program's own share.
    QFile sourceFile(HX_EXAMPLES "/example30.30d");
    // The source is read once, ahead of the loop, so the timed part covers only splitting the
    // lines and converting them.
    sourceFile.open(QIODevice::ReadOnly);
    const QByteArray sourceData = sourceFile.readAll();
    std::vector<double> inMemory;
    for (int i = 0; i < kRuns; ++i) {
        QStringList lines;
        hx::image::ReadError error;
        QElapsedTimer t;
        t.start();
        hx::conv::Convert(hx::conv::SplitLines(sourceData, hx::image::kValueLines), table, &lines, &error);
        inMemory.push_back(t.nsecsElapsed() / 1e6);
    }

    // The example32 report: records from the editor, pages, PDF.
    hx::SetProgramFolder(QString()); // the shipped templates beside the program
    auto* editor = new hx::ParameterEditor;
    editor->onLoad();
    dialogs.answers << HX_EXAMPLES "/example32.32d";
    editor->btnOpen_Click();
    if (editor->MSFlexGrid1->rowCount() != 49 || !boxes.boxes.isEmpty()) {
        std::fprintf(stderr, "bench_parfiles: example32 did not open\n");
        return 1;
    }
    // The rows are taken from the editor once, outside the timing; their release selects the
    // procedure, and the procedure names the report layout.
    const hx::print::Source source = editor->printSource();
    const hx::print::Procedure& procedure = hx::print::ProcedureFor(source.release);
    const hx::report::Layout* layout = hx::report::FindLayout(QString::fromLatin1(procedure.report));
    std::vector<double> report;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer t;
        t.start();
        // Each run sets up its own printer and builds the records again, so both are part of the
        // reported time.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setOutputFileName(dir.filePath("example32.pdf"));
        const bool ok = hx::report::PrintReport(&printer, hx::print::BuildRecords(source.rows, source.bits, procedure),
                                                *layout, procedure.margins, source.source);
        report.push_back(t.nsecsElapsed() / 1e6);
        if (!ok)
            return 1;
    }
    delete editor;

    std::printf("open (256-line template, image, 257-row table): median %.2f ms, worst %.2f ms (goal 100 ms)\n",
                Median(open), *std::max_element(open.begin(), open.end()));
    std::printf("save (1024 lines through QSaveFile):             median %.2f ms, worst %.2f ms (goal 20 ms)\n",
                Median(save), *std::max_element(save.begin(), save.end()));
    std::printf("check of a whole 1024-line image:                median %.2f ms\n", Median(check));
    std::printf("conversion of example30 to release 3.2:          median %.2f ms, worst %.2f ms (goal 10 ms)\n",
                Median(convert), *std::max_element(convert.begin(), convert.end()));
    std::printf("  of which the conversion in memory:            median %.2f ms (the rest is the file system's write and sync)\n",
                Median(inMemory));
    std::printf("example32 report built and rendered to an A4 PDF: median %.2f ms, worst %.2f ms (goal 500 ms)\n",
                Median(report), *std::max_element(report.begin(), report.end()));
    // The goals are judged on medians, so one slow run shows up as "worst" without failing the
    // bench. The image check and the in-memory conversion are printed for information and have no
    // goal.
    const bool met = Median(open) <= 100 && Median(save) <= 20 && Median(convert) <= 10 && Median(report) <= 500;
    std::printf("%s\n", met ? "goals met" : "goals NOT met");
    return met ? 0 : 1;
}
