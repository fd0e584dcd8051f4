#include "app/loader.h"

#include "editor/editorwindow.h"
#include "link/commstate.h"
#include "link/serialwindow.h"
#include "monitor/monitor.h"
#include "parfiles/parfiles.h"
#include "platform/registry.h"
#include "platform/system.h"
#include "platform/windowids.h"
#include "shell/commands.h"
#include "shell/mainwindow.h"
#include "transfer/transferform.h"

#include <QApplication>
#include <QTimer>

namespace hx {

void RegisterProgramWindows()
{
    RegisterShellWindows();
    RegisterLinkWindows();
    RegisterMonitorWindows();
    RegisterEditorWindows();
    RegisterParfilesWindows();
    RegisterTransferWindows();
}

int RunLoader(int argc, char** argv, const std::function<void()>& started)
{
    // A file-size limit makes a save fail, never the program end.
    IgnoreFileSizeSignal();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("HX4400 Loader"));

    RegisterProgramWindows();
    Registry::instance().show(win::LANGUAGE);
    if (started)
        QTimer::singleShot(0, &app, started);
    const int rc = QApplication::exec();

    // The serial port is released as the program ends, while the
    // application object still lives; then the windows go.
    SerialPortWindow::release();
    delete MainWindow::instance();
    return rc;
}

} // namespace hx
