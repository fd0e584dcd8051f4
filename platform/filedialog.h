#pragma once
// Open and save dialogs. An empty result means the user cancelled. Tests
// install a seam that records each request and answers it.
#include <QList>
#include <QString>
#include <functional>

class QWidget;

namespace hx {

enum class FileDialogKind { Open, Save };

struct FileDialogRequest {
    FileDialogKind kind = FileDialogKind::Open;
    QString title;
    QString directory;
    QString filter;
};

QString FileDialog(FileDialogKind kind, QWidget* parent, const QString& title,
                   const QString& directory, const QString& filter);

class FileDialogSeam {
public:
    FileDialogSeam();
    ~FileDialogSeam();
    FileDialogSeam(const FileDialogSeam&) = delete;
    FileDialogSeam& operator=(const FileDialogSeam&) = delete;

    QList<FileDialogRequest> requests;
    QList<QString> answers; // taken in order; empty queue answers "cancelled"

    static FileDialogSeam* current();
};

} // namespace hx
