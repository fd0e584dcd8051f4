#pragma once
// Every message box of the program goes through MsgBox. Lines are joined by a
// lone carriage return, as the drive tool always did; the box shows them as
// line breaks. Tests install a seam that records each box and answers it.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace hx {

enum class MsgIcon { None, Information, Exclamation, Critical, Question };
enum class MsgButtons { Ok, YesNo };
enum class MsgAnswer { Ok, Yes, No };

struct MsgRecord {
    QString title;
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::Ok;
    QString text; // lines joined by "\r"
};

// Joins lines with a carriage return.
QString JoinLines(const QStringList& lines);

MsgAnswer MsgBox(const QString& text, MsgIcon icon, MsgButtons buttons, const QString& title);

// Test seam: while installed, no box is shown; every box is recorded and the
// next queued answer is returned (Ok for an Ok box, else No when the queue is
// empty).
class MsgSeam {
public:
    MsgSeam();
    ~MsgSeam();
    MsgSeam(const MsgSeam&) = delete;
    MsgSeam& operator=(const MsgSeam&) = delete;

    QList<MsgRecord> boxes;
    QList<MsgAnswer> answers;
    // Runs inside the box, before it is answered (a test can look at the
    // program's state while the box is up).
    std::function<void(const MsgRecord&)> onBox;
    // While set, a box is also shown as the program shows it, after onBox:
    // this runs once it is up, inside its event loop, with the box, and
    // MsgBox returns the box's own answer (a test answers it by the keys or
    // the mouse). A box still up when this returns is closed unanswered (Ok,
    // or No).
    std::function<void(QWidget* box)> onShown;

    static MsgSeam* current();
};

} // namespace hx
