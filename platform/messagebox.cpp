/*
 * Shows a modal box and turns its result into a MsgAnswer, or hands the box to the installed
 * MsgSeam. With a seam, the box is recorded and onBox runs; then onShown, a queued answer or the
 * default settles the answer, in that order of precedence.
 */
#include "platform/messagebox.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

namespace hx {

namespace {
MsgSeam* g_seam = nullptr;
}

QString JoinLines(const QStringList& lines)
{
    return lines.join(QLatin1Char('\r'));
}

MsgSeam::MsgSeam() { g_seam = this; }
MsgSeam::~MsgSeam()
{
    // An older seam destroyed after a newer one was installed leaves the newer one in place.
    if (g_seam == this)
        g_seam = nullptr;
}
MsgSeam* MsgSeam::current() { return g_seam; }

namespace {

// The box as the program shows it; `shown`, when given, runs once it is up.
MsgAnswer ShowBox(const QString& text, MsgIcon icon, MsgButtons buttons, const QString& title,
                  const std::function<void(QWidget*)>& shown)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(title);
    QString lines = text;
    // Pairs go first: replacing lone returns first would turn "a\r\nb" into "a\n\nb", with an
    // extra blank line.
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    box.setText(lines);
    switch (icon) {
    case MsgIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MsgIcon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Critical: box.setIcon(QMessageBox::Critical); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    }
    if (buttons == MsgButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    // The zero timer is queued before exec() and fires inside its event loop, since exec() blocks
    // until the box closes.
    if (shown)
        QTimer::singleShot(0, &box, [&box, shown] {
            shown(&box);
            if (box.isVisible())
                box.reject();
        });
    const int answer = box.exec();
    // Any result but Yes counts as No, including the Escape key and the reject() above.
    if (buttons == MsgButtons::YesNo)
        return answer == QMessageBox::Yes ? MsgAnswer::Yes : MsgAnswer::No;
    return MsgAnswer::Ok;
}

} // namespace

MsgAnswer MsgBox(const QString& text, MsgIcon icon, MsgButtons buttons, const QString& title)
{
    if (g_seam) {
        MsgRecord rec{title, icon, buttons, text};
        g_seam->boxes.append(rec);
        if (g_seam->onBox)
            g_seam->onBox(rec);
        // This path leaves the queued answers untouched.
        if (g_seam->onShown)
            return ShowBox(text, icon, buttons, title, g_seam->onShown);
        if (!g_seam->answers.isEmpty())
            return g_seam->answers.takeFirst();
        return buttons == MsgButtons::Ok ? MsgAnswer::Ok : MsgAnswer::No;
    }
    return ShowBox(text, icon, buttons, title, {});
}

} // namespace hx
