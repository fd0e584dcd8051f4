#include "link/serialwindow.h"

namespace hx {

namespace {
bool g_created = false;
}

SerialPortWindow& SerialPortWindow::instance()
{
    static SerialPortWindow window;
    g_created = true;
    return window;
}

bool SerialPortWindow::exists()
{
    return g_created;
}

} // namespace hx
