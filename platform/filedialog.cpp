#include "platform/filedialog.h"

#include <QFileDialog>

namespace hx {

namespace {
FileDialogSeam* g_seam = nullptr;
}

FileDialogSeam::FileDialogSeam() { g_seam = this; }
FileDialogSeam::~FileDialogSeam()
{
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
        if (i + 1 >= parts.size()) {
            filters << display;
            break;
        }
        const QString pattern = parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts).join(QLatin1Char(' ')).simplified();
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

QString FileDialog(FileDialogKind kind, QWidget* parent, const QString& title,
                   const QString& directory, const QString& filter)
{
    if (g_seam) {
        g_seam->requests.append(FileDialogRequest{kind, title, directory, filter});
        return g_seam->answers.isEmpty() ? QString() : g_seam->answers.takeFirst();
    }
    const QString qtFilter = QtFileFilter(filter);
    if (kind == FileDialogKind::Open)
        return QFileDialog::getOpenFileName(parent, title, directory, qtFilter);
    return QFileDialog::getSaveFileName(parent, title, directory, qtFilter);
}

} // namespace hx
