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

QString FileDialog(FileDialogKind kind, QWidget* parent, const QString& title,
                   const QString& directory, const QString& filter)
{
    if (g_seam) {
        g_seam->requests.append(FileDialogRequest{kind, title, directory, filter});
        return g_seam->answers.isEmpty() ? QString() : g_seam->answers.takeFirst();
    }
    if (kind == FileDialogKind::Open)
        return QFileDialog::getOpenFileName(parent, title, directory, filter);
    return QFileDialog::getSaveFileName(parent, title, directory, filter);
}

} // namespace hx
