// The shell's windows in the window registry. The main window is not among
// them: it is created once, by the language choice (MainWindow::showMain).
#include "platform/registry.h"
#include "platform/windowids.h"
#include "shell/commands.h"
#include "shell/infowindow.h"
#include "shell/languagewindow.h"
#include "shell/password.h"

namespace hx {

void RegisterShellWindows()
{
    Registry& reg = Registry::instance();
    reg.registerWindow(win::LANGUAGE, [] { return new LanguageWindow; });

    // The information window and the password window.
    reg.registerWindow(win::PSW, [] { return new PasswordWindow; });
    reg.registerWindow(win::INFO, [] { return new InfoWindow; });
}

} // namespace hx
