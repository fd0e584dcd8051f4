/*
 * Gives the registry a factory for each of the two transfer windows, under its window id.
 */
#include "platform/registry.h"
#include "platform/windowids.h"
#include "transfer/downloadwindow.h"
#include "transfer/uploadwindow.h"

namespace hx {

void RegisterTransferWindows()
{
    Registry& reg = Registry::instance();
    // DOWN is the id of the upload window and PRG that of the download window; the two are easily
    // swapped.
    reg.registerWindow(win::DOWN, [] { return new UploadWindow; });
    reg.registerWindow(win::PRG, [] { return new DownloadWindow; });
}

} // namespace hx
