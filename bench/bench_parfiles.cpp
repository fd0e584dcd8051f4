// bench_parfiles: how long the parameter-file editor takes to open a file
// (check a 256-line template and the image, fill the table) and to save it,
// through the real window with the dialog seam answering. Goals: open
// 100 ms, save 20 ms. Also the strict check of a whole 1024-line image.
#include "link/captions.h"
#include "link/state.h"
#include "parfiles/editorwindow.h"
#include "parfiles/imagefile.h"
#include "platform/filedialog.h"
#include "platform/messagebox.h"
#include "platform/system.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTableWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

void Write(const QString& path, const QByteArray& data)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(data);
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    hx::InitCaptionTables();
    hx::LanguageIndex = 1;

    QTemporaryDir dir;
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
    for (int k = 0; k < 1024; ++k)
        image += hx::image::PrintForm(k < 768 ? (k % 256) * 100 - 12000 + k / 256 : -1).toLatin1() + "\r\n";
    const QString path = dir.filePath("bench.32d");
    Write(path, image);
    hx::SetProgramFolder(dir.path());

    hx::MsgSeam boxes;
    hx::FileDialogSeam dialogs;
    auto* w = new hx::ParameterEditor;
    w->onLoad();
    constexpr int kRuns = 21;
    std::vector<double> open;
    std::vector<double> save;
    std::vector<double> check;
    for (int i = 0; i < kRuns; ++i) {
        dialogs.answers << path;
        QElapsedTimer t;
        t.start();
        w->btnOpen_Click();
        open.push_back(t.nsecsElapsed() / 1e6);
        if (w->MSFlexGrid1->rowCount() != 257 || !boxes.boxes.isEmpty()) {
            std::fprintf(stderr, "bench_parfiles: the open failed\n");
            return 1;
        }
        dialogs.answers << dir.filePath("saved.32d");
        t.restart();
        w->btnSave_Click();
        save.push_back(t.nsecsElapsed() / 1e6);
        if (w->salva != QLatin1String("1")) {
            std::fprintf(stderr, "bench_parfiles: the save failed\n");
            return 1;
        }
        hx::image::ImageLines lines;
        hx::image::ReadError error;
        t.restart();
        const bool ok = hx::image::ReadImageFile(path, 1024, &lines, &error);
        check.push_back(t.nsecsElapsed() / 1e6);
        if (!ok)
            return 1;
    }
    delete w;
    std::printf("open (256-line template, image, 257-row table): median %.2f ms, worst %.2f ms (goal 100 ms)\n",
                Median(open), *std::max_element(open.begin(), open.end()));
    std::printf("save (1024 lines through QSaveFile):             median %.2f ms, worst %.2f ms (goal 20 ms)\n",
                Median(save), *std::max_element(save.begin(), save.end()));
    std::printf("check of a whole 1024-line image:                median %.2f ms\n", Median(check));
    const bool met = Median(open) <= 100 && Median(save) <= 20;
    std::printf("%s\n", met ? "goals met" : "goals NOT met");
    return met ? 0 : 1;
}
