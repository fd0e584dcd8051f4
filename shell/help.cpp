// The Help command: opens the help file of the chosen language, then closes
// the working windows.
#include "shell/help.h"

#include "link/closelists.h"
#include "link/state.h"
#include "platform/messagebox.h"
#include "platform/registry.h"
#include "shell/commands.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace hx {

namespace {

HelpPrograms& Programs()
{
    static HelpPrograms programs;
    return programs;
}

int g_running = 0;

void ShowHelpProblem(int language, const QString& italian, const QString& english, const QString& path)
{
    const QString shown = QDir::toNativeSeparators(path);
    MsgBox(JoinLines({language == 0 ? italian : english, shown}), MsgIcon::Critical, MsgButtons::Ok,
           QStringLiteral("HX4400 Loader"));
}

// One opening of a help file. The desktop's opener tells by its exit status
// whether a program took the file; it may also stay running for as long as
// the viewer it started, which the program neither waits for nor closes.
class HelpOpening : public QObject {
public:
    HelpOpening(const QString& path, int language, const HelpPrograms& programs)
        : QObject(QCoreApplication::instance())
        , path_(path)
        , language_(language)
        , viewer_(programs.viewer)
    {
        ++g_running;
        setObjectName(QStringLiteral("HelpOpening"));
        opener_.setProgram(programs.opener);
        opener_.setArguments({path_});
        opener_.setProcessChannelMode(QProcess::ForwardedChannels);
        connect(&opener_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                startViewer();
        });
        connect(&opener_, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
            if (status == QProcess::NormalExit && code == 0)
                finish();
            else
                startViewer();
        });
        opener_.start();
    }

    ~HelpOpening() override
    {
        // The program ends while the opener still waits for its viewer: the
        // opener goes, the viewer stays open, and nothing else is started.
        disconnect(&opener_, nullptr, this, nullptr);
        if (opener_.state() != QProcess::NotRunning) {
            opener_.kill();
            opener_.waitForFinished(1000);
        }
        if (!done_)
            --g_running;
    }

private:
    void startViewer()
    {
        if (done_)
            return;
        if (!QProcess::startDetached(viewer_, {path_}))
            ShowHelpProblem(language_,
                            QString::fromUtf8("Impossibile aprire la guida: non si può avviare il visualizzatore %1.")
                                .arg(viewer_),
                            QStringLiteral("The help cannot be opened: the viewer %1 cannot be started.").arg(viewer_),
                            path_);
        finish();
    }

    void finish()
    {
        if (done_)
            return;
        done_ = true;
        --g_running;
        deleteLater();
    }

    QString path_;
    int language_;
    QString viewer_;
    QProcess opener_;
    bool done_ = false;
};

} // namespace

void SetHelpPrograms(const HelpPrograms& programs)
{
    Programs() = programs;
}

int HelpOpeningsRunning()
{
    return g_running;
}

void CmdHelp()
{
    if (LanguageIndex == 0 || LanguageIndex == 1) {
        const QString path = HelpFilePath;
        if (path.isEmpty() || !QFileInfo(path).isFile())
            ShowHelpProblem(LanguageIndex, QStringLiteral("File della guida non trovato:"),
                            QStringLiteral("The help file was not found:"), path);
        else
            // Both files open at their default topic with the viewer's table
            // of contents beside it; the English file's default topic is its
            // contents page.
            new HelpOpening(path, LanguageIndex, Programs());
    }
    CloseList(closelist::Help);
}

} // namespace hx
