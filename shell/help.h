#pragma once
// How the help file of the chosen language is opened: the desktop's opener
// (xdg-open) runs as a child process; when it cannot start or reports a
// failure, the installed .chm viewer (xchm) is started directly. Only when
// neither can start is the user told, with the viewer's name.
#include <QString>

namespace hx {

struct HelpPrograms {
    QString opener = QStringLiteral("xdg-open");
    QString viewer = QStringLiteral("xchm");
};

// Replaces the programs (tests); HelpPrograms{} brings back the defaults.
void SetHelpPrograms(const HelpPrograms& programs);

// Help files being opened whose outcome is not known yet (tests).
int HelpOpeningsRunning();

} // namespace hx
