#pragma once
// The one owner of the serial port control, created by its first use and kept
// for the whole run.
#include "link/serialport.h"

#include <QString>

namespace hx {

class SerialPortWindow {
public:
    static SerialPortWindow& instance();
    static bool exists();

    SerialPortControl MSComm1;
    // Emptied by the download window's drive check; nothing reads it.
    QString error;

private:
    SerialPortWindow() = default;
};

// The serial port control of the program (creates its owner on first use).
inline SerialPortControl& MSComm1() { return SerialPortWindow::instance().MSComm1; }

} // namespace hx
