/*
 * Shows open and save dialogs, translating the windows' "|" filters into Qt's form. FileDialog
 * works out the default suffix for a save, then either lets an installed seam answer or runs Qt's
 * dialog. Both save paths end in WithDefaultSuffix, so a test sees the name a user would get. The
 * current seam is a plain global pointer without locking.
 */
#include "platform/filedialog.h"

#include <QFileDialog>
#include <QFileInfo>

namespace hx {

namespace {
FileDialogSeam* g_seam = nullptr;
}

// The seam constructed last is the current one.
FileDialogSeam::FileDialogSeam() { g_seam = this; }
FileDialogSeam::~FileDialogSeam()
{
    // An older seam destroyed after a newer one was installed must not clear the newer one's
    // pointer.
    if (g_seam == this)
        g_seam = nullptr;
}
FileDialogSeam* FileDialogSeam::current() { return g_seam; }

QString QtFileFilter(const QString& filter)
{
    if (filter.isEmpty())
        return QString();
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i < parts.size(); i += 2) {
        QString display = parts.at(i).trimmed();
        // A display without a pattern, left over at the end, is passed on as it stands.
        if (i + 1 >= parts.size()) {
            filters << display;
            break;
        }
        const QString pattern = parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts).join(QLatin1Char(' ')).simplified();
        // The last parentheses are the ones replaced: "Dati (x)|*.a;*.b" becomes "Dati (*.a *.b)".
        const qsizetype open = display.lastIndexOf(QLatin1Char('('));
        const qsizetype close = display.lastIndexOf(QLatin1Char(')'));
        if (open >= 0 && close > open)
            display.replace(open, close - open + 1, QLatin1Char('(') + pattern + QLatin1Char(')'));
        else
            display += QLatin1String(" (") + pattern + QLatin1Char(')');
        filters << display;
    }
    return filters.join(QLatin1String(";;"));
}

QString DefaultSuffix(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    if (parts.size() != 2)
        return QString();
    const QStringList patterns = parts.at(1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (patterns.size() != 1)
        return QString();
    const QString pattern = patterns.at(0).trimmed();
    if (!pattern.startsWith(QLatin1String("*.")))
        return QString();
    const QString suffix = pattern.mid(2);
    // A further point rules the suffix out too, so "*.tar.gz" gives none, and neither does "*.*".
    for (const QChar c : suffix) {
        if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('[') || c == QLatin1Char('.')
            || c == QLatin1Char('/') || c.isSpace())
            return QString();
    }
    return suffix;
}

QString WithDefaultSuffix(const QString& name, const QString& suffix)
{
    if (name.isEmpty() || suffix.isEmpty() || name.endsWith(QLatin1Char('/')))
        return name;
    // Only the file name is searched, so a point in a folder does not count: "/a.b/motor" with
    // "32d" becomes "/a.b/motor.32d".
    if (QFileInfo(name).fileName().contains(QLatin1Char('.')))
        return name;
    return name + QLatin1Char('.') + suffix;
}

QString FileDialog(FileDialogKind kind, QWidget* parent, const QString& title,
                   const QString& directory, const QString& filter, bool confirmOverwrite)
{
    const bool save = kind == FileDialogKind::Save;
    const QString suffix = save ? DefaultSuffix(filter) : QString();
    if (g_seam) {
        g_seam->requests.append(FileDialogRequest{kind, title, directory, filter, suffix, confirmOverwrite});
        // The request is recorded before the answer is taken, so a cancelled dialog is recorded
        // too. An empty answer stays empty and gets no suffix.
        return g_seam->answers.isEmpty() ? QString() : WithDefaultSuffix(g_seam->answers.takeFirst(), suffix);
    }
    const QString qtFilter = QtFileFilter(filter);
    if (!save)
        return QFileDialog::getOpenFileName(parent, title, directory, qtFilter);

    QFileDialog dialog(parent, title, QString(), qtFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !confirmOverwrite);
    // A proposed name is shown in its folder.
    const QFileInfo proposed(directory);
    // directory may be a folder or a full proposed name; a path that is no existing folder is
    // split, so "/d/x.32d" opens /d with x.32d filled in.
    if (!directory.isEmpty() && !proposed.isDir()) {
        dialog.setDirectory(proposed.absolutePath());
        dialog.selectFile(proposed.fileName());
    } else if (!directory.isEmpty()) {
        dialog.setDirectory(directory);
    }
    if (!suffix.isEmpty()) {
        dialog.setDefaultSuffix(suffix);
        // Qt's own dialog adds the suffix before it asks about replacing a
        // file; a desktop's dialog may ask about the name as typed.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    // A name the dialog has already extended contains a point and passes unchanged, so the suffix
    // is not added twice.
    return WithDefaultSuffix(dialog.selectedFiles().first(), suffix);
}

} // namespace hx
