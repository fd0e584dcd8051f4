#pragma once
// The one owner of the serial port control, created by its first use. The
// program's end releases it while the application object still lives, so
// the port is closed before anything it relies on goes.
#include "link/serialport.h"

#include <QString>

namespace hx {

class SerialPortWindow {
public:
    // The owner; the first use creates it, with the port closed.
    static SerialPortWindow& instance();
    static bool exists();
    // Closes the port and frees the owner; a later use creates a new one.
    static void release();

    SerialPortControl MSComm1;
    // Emptied by the download window's drive check; nothing reads it.
    QString error;

private:
    SerialPortWindow() = default;
    ~SerialPortWindow() = default;
};

// The serial port control of the program (creates its owner on first use).
inline SerialPortControl& MSComm1() { return SerialPortWindow::instance().MSComm1; }

} // namespace hx
