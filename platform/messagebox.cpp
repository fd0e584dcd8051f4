#include "platform/messagebox.h"

#include <QApplication>
#include <QMessageBox>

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
    if (g_seam == this)
        g_seam = nullptr;
}
MsgSeam* MsgSeam::current() { return g_seam; }

MsgAnswer MsgBox(const QString& text, MsgIcon icon, MsgButtons buttons, const QString& title)
{
    if (g_seam) {
        MsgRecord rec{title, icon, buttons, text};
        g_seam->boxes.append(rec);
        if (g_seam->onBox)
            g_seam->onBox(rec);
        if (!g_seam->answers.isEmpty())
            return g_seam->answers.takeFirst();
        return buttons == MsgButtons::Ok ? MsgAnswer::Ok : MsgAnswer::No;
    }

    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(title);
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    box.setText(shown);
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
        return box.exec() == QMessageBox::Yes ? MsgAnswer::Yes : MsgAnswer::No;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return MsgAnswer::Ok;
}

} // namespace hx
