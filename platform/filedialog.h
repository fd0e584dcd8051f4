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
    QString filter; // as the window passed it
};

// The windows write a filter as "display|pattern" pairs joined by "|"
// ("Parametri (*.32d)|*.32d"). Qt matches the parenthesised part of each
// display, so each display gets its own parenthesised part replaced by its
// pattern (or the pattern appended in parentheses); several patterns of a
// pair are written with ";" and given to Qt with blanks. The pairs become
// Qt's ";;"-joined list.
QString QtFileFilter(const QString& filter);

// Shows the dialog with QtFileFilter(filter); the seam records `filter` as
// the window passed it.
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
