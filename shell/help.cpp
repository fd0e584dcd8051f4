// The Help command: opens the help file of the chosen language, then closes
// the working windows.
#include "shell/help.h"

#include "link/closelists.h"
#include "link/state.h"
#include "platform/messagebox.h"
#include "platform/registry.h"
#include "shell/commands.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

namespace hx {

namespace {

HelpOpener& Opener()
{
    static HelpOpener opener;
    return opener;
}

bool OpenHelpFile(const QString& path)
{
    const QUrl url = QUrl::fromLocalFile(path);
    if (Opener())
        return Opener()(url);
    return QDesktopServices::openUrl(url);
}

void ShowHelpProblem(const QString& italian, const QString& english, const QString& path)
{
    const QString shown = QDir::toNativeSeparators(path);
    MsgBox(JoinLines({LanguageIndex == 0 ? italian : english, shown}), MsgIcon::Critical, MsgButtons::Ok,
           QStringLiteral("HX4400 Loader"));
}

} // namespace

void SetHelpOpener(HelpOpener opener)
{
    Opener() = std::move(opener);
}

void CmdHelp()
{
    if (LanguageIndex == 0 || LanguageIndex == 1) {
        const QString path = HelpFilePath;
        if (path.isEmpty() || !QFileInfo(path).isFile())
            ShowHelpProblem(QStringLiteral("File della guida non trovato:"),
                            QStringLiteral("The help file was not found:"), path);
        else if (!OpenHelpFile(path))
            ShowHelpProblem(QStringLiteral("Impossibile aprire la guida: nessun programma installato apre i file .chm."),
                            QStringLiteral("The help cannot be opened: no installed program opens .chm files."), path);
    }
    CloseList(closelist::Help);
}

} // namespace hx
