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
    QString filter;          // as the window passed it
    QString defaultSuffix;   // added to a typed name without one ("32d"); empty for none
    bool confirmOverwrite = false; // as the window asked: the dialog asks before an existing file is replaced
};

// The windows write a filter as "display|pattern" pairs joined by "|"
// ("Parametri (*.32d)|*.32d"). Qt matches the parenthesised part of each
// display, so each display gets its own parenthesised part replaced by its
// pattern (or the pattern appended in parentheses); several patterns of a
// pair are written with ";" and given to Qt with blanks. The pairs become
// Qt's ";;"-joined list.
QString QtFileFilter(const QString& filter);

// The extension a save dialog gives a typed name that has none: that of the
// filter's one pattern when the filter holds exactly one and it is "*." and
// an extension without wildcards ("Parametri (*.32d)|*.32d" -> "32d"); empty
// for any other filter.
QString DefaultSuffix(const QString& filter);
// The name with "." and the suffix added when its file name has no point in
// it (as Qt's dialog does); any other name, and any name for an empty
// suffix, as it stands.
QString WithDefaultSuffix(const QString& name, const QString& suffix);

// Shows the dialog with QtFileFilter(filter). A save dialog asks before it
// replaces an existing file only when the window asks for that
// (confirmOverwrite), and gives a typed name without an extension the
// filter's DefaultSuffix before it asks, so the question is about the file
// that will be written. The seam records `filter` and `confirmOverwrite` as
// the window passed them, and its answer, taken as the name the user typed,
// gets the same suffix.
QString FileDialog(FileDialogKind kind, QWidget* parent, const QString& title,
                   const QString& directory, const QString& filter, bool confirmOverwrite = false);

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
