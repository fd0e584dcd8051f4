#pragma once
// A simulated drive on a pseudo-terminal, reached by the program as COM1.
#include "link/serialwindow.h"
#include "sim/pty.h"
#include "support/traffic.h"

#include <QDeadlineTimer>
#include <QList>
#include <QStringList>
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

    // Lets the drive answer once before a test's own traffic and forgets that
    // request; the program's port is left closed. A simulator thread that has
    // just started may get its first turn late on a busy machine (later turns
    // come at once), late enough for a first request to time out; a real
    // drive is always running. Waits 10 s at most; false when no answer came.
    bool warmUp()
    {
        if (!open())
            return false;
        QList<hxsim::Request> log;
        const bool answered = heardRequests(log);
        hx::MSComm1().setPortOpen(false);
        drive().clearRequests();
        return answered;
    }

    // The requests the drive has heard, once it has taken every frame that
    // the program sent so far. A drive that stays silent gives the program
    // no sign of having heard its last frame, so a read of word 65535 goes
    // to the drive straight through the program's open port and its answer
    // is waited for (10 s at most): the drive takes one frame after another.
    // That read is not put into log; no fault may hit it. False when its
    // answer did not come.
    bool heardRequests(QList<hxsim::Request>& log)
    {
        hx::SerialPortControl& port = hx::MSComm1();
        QByteArray frame;
        frame.append(static_cast<char>(drive().driveNumber()));
        frame.append('\xFF');
        frame.append('\xFF');
        QByteArray discard;
        port.Input(discard);
        if (!port.Output(frame))
            return false;
        QByteArray got;
        const QDeadlineTimer bound(10000);
        while (got.size() < 6 || !got.right(6).startsWith(frame)) {
            if (bound.hasExpired() || !port.PortOpen())
                return false;
            port.waitForInput(100);
            QByteArray chunk;
            port.Input(chunk);
            got.append(chunk);
        }
        log = drive().requests();
        if (log.isEmpty() || log.last().address != 0xFFFF || log.last().write)
            return false;
        log.removeLast();
        return true;
    }

    // The same, written short (traffic.h).
    bool heardTraffic(QStringList& traffic)
    {
        QList<hxsim::Request> log;
        if (!heardRequests(log))
            return false;
        traffic.clear();
        for (const hxsim::Request& r : log)
            traffic << Describe(r);
        return true;
    }

    hxsim::Drive& drive() { return sim.drive(); }

    hxsim::Simulator sim;
};

} // namespace hxtest
