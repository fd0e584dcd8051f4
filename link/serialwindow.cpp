#include "link/serialwindow.h"

namespace hx {

namespace {
// Freed only by release(): a program that ends without it leaves the port to
// the system rather than closing it after the rest of the program is gone.
SerialPortWindow* g_window = nullptr;
} // namespace

SerialPortWindow& SerialPortWindow::instance()
{
    if (!g_window)
        g_window = new SerialPortWindow;
    return *g_window;
}

bool SerialPortWindow::exists()
{
    return g_window != nullptr;
}

void SerialPortWindow::release()
{
    delete g_window;
    g_window = nullptr;
}

} // namespace hx
