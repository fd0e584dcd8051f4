#pragma once
// The one owner of the serial port controls, created by its first use: the
// program's control MSComm1 and the oscilloscope's own channel CWSerial1,
// two instances of one class with the same line settings, COM names,
// failure rules and held-device guard (one device, one holder). The
// program's end releases them while the application object still lives, so
// the ports are closed before anything they rely on goes.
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
    // The oscilloscope's channel: holds the port while the drive streams
    // samples, with MSComm1 closed.
    SerialPortControl CWSerial1;
    // Emptied by the download window's drive check; nothing reads it.
    QString error;

private:
    SerialPortWindow() = default;
    ~SerialPortWindow() = default;
};

// The serial port control of the program (creates its owner on first use).
inline SerialPortControl& MSComm1() { return SerialPortWindow::instance().MSComm1; }
// The oscilloscope's serial channel (creates the owner on first use).
inline SerialPortControl& CWSerial1() { return SerialPortWindow::instance().CWSerial1; }

} // namespace hx
