// hxloader: the HX4400 Loader. The first window is the language choice; the
// main window follows it.
#include "editor/editorwindow.h"
#include "link/commstate.h"
#include "monitor/monitor.h"
#include "parfiles/parfiles.h"
#include "platform/registry.h"
#include "platform/windowids.h"
#include "shell/commands.h"
#include "shell/mainwindow.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("HX4400 Loader"));

    hx::RegisterShellWindows();
    hx::RegisterLinkWindows();
    hx::RegisterMonitorWindows();
    hx::RegisterEditorWindows();
    hx::RegisterParfilesWindows();

    hx::Registry::instance().show(hx::win::LANGUAGE);
    const int rc = QApplication::exec();
    delete hx::MainWindow::instance();
    return rc;
}
