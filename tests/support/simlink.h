#pragma once
// A simulated drive on a pseudo-terminal, reached by the program as COM1.
#include "link/serialwindow.h"
#include "sim/pty.h"

#include <QtGlobal>

namespace hxtest {

class SimLink {
public:
    explicit SimLink(int driveNumber = 1, int release = 3200) : sim(driveNumber, release) {}
    ~SimLink()
    {
        hx::MSComm1().setPortOpen(false);
        sim.stop();
    }

    // Starts the drive and maps COM<port> to it; the program's port is left
    // closed on that number.
    bool start(int port = 1)
    {
        if (!sim.start())
            return false;
        const QByteArray var = "HXLOADER_COM" + QByteArray::number(port);
        qputenv(var.constData(), sim.devicePath().toLocal8Bit());
        hx::MSComm1().setPortOpen(false);
        return hx::MSComm1().setCommPort(port);
    }

    bool open() { return hx::MSComm1().setPortOpen(true); }

    hxsim::Drive& drive() { return sim.drive(); }

    hxsim::Simulator sim;
};

} // namespace hxtest
