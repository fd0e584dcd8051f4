#pragma once
// How the help file of the chosen language is opened.
#include <QUrl>
#include <functional>

namespace hx {

// Opens the help file in the desktop's viewer; false when none could open it.
using HelpOpener = std::function<bool(const QUrl&)>;

// Replaces the opener (tests); an empty function brings back the desktop's
// own, QDesktopServices::openUrl.
void SetHelpOpener(HelpOpener opener);

} // namespace hx
