// The monitoring windows in the window registry.
#include "monitor/monitor.h"

#include "monitor/frontwindow.h"
#include "monitor/phasingwindow.h"
#include "monitor/statuswindow.h"
#include "platform/registry.h"
#include "platform/windowids.h"

namespace hx {

// Gives the registry one factory for each window id. No window is built here: a factory makes its
// window when it is called, and a new one each time.
void RegisterMonitorWindows()
{
    Registry& reg = Registry::instance();
    reg.registerWindow(win::STATUS, [] { return new StatusWindow; });
    reg.registerWindow(win::FRONT, [] { return new FrontWindow; });
    reg.registerWindow(win::ORVELLE, [] { return new PhasingWindow; });
}

} // namespace hx
