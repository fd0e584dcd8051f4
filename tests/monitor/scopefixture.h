#pragma once
// What the oscilloscope's tests share: the monitoring fixture with the
// simulated drive's sample stream attached, the requests to its stream word
// and the open oscilloscope window.
#include "link/serialwindow.h"
#include "monitor/scopewindow.h"
#include "monitorfixture.h"
#include "shell/commands.h"
#include "sim/scope.h"

#include <QFile>
#include <QList>
#include <QTemporaryDir>
#include <QtTest>

namespace scopetest {

// A request to the stream word 951, by drive number and value.
struct StreamWrite {
    int drive;
    int value;
    bool operator==(const StreamWrite& o) const { return drive == o.drive && value == o.value; }
};
// How QCOMPARE shows one.
inline char* toString(const StreamWrite& w)
{
    return qstrdup(QByteArray("drive " + QByteArray::number(w.drive) + " = " + QByteArray::number(w.value)).constData());
}

// The start code as the drive gets it (0x5A5A) and the stop (0 to drive 63).
constexpr int kStartValue = 23130;
constexpr int kEveryDrive = 63;

inline hx::ScopeWindow* Scope()
{
    return qobject_cast<hx::ScopeWindow*>(hx::Registry::instance().find(hx::win::OSCILLO));
}

class ScopeFixture : public montest::Fixture {
public:
    explicit ScopeFixture(hxsim::ScopeStream::Case c = hxsim::ScopeStream::Case::AtOnce, int ms = 0,
                          int release = 3200, bool realCommState = false)
        : montest::Fixture(release, realCommState)
        , stream(hxsim::ScopeStream::attach(drive(), link.sim.server()))
    {
        hxsim::ScopeStream::Waveform ramp;
        ramp.wave = hxsim::ScopeStream::Wave::Ramp;
        stream.setWaveform(ramp);
        stream.setCase(c, ms);
        hx::LanguageIndex = 1;
    }
    ~ScopeFixture()
    {
        // The windows go without their unload: the channel is closed here.
        hx::CWSerial1().setPortOpen(false);
    }

    // Every request the drive saw, as writes to 951 (others as drive -1).
    QList<StreamWrite> streamWrites()
    {
        QList<StreamWrite> out;
        for (const hxsim::Request& r : drive().requests())
            out << (r.write && r.address == 951 ? StreamWrite{r.drive, r.value} : StreamWrite{-1, r.address});
        return out;
    }
    // How many frames of one kind the drive saw.
    int count(const StreamWrite& w) { return static_cast<int>(streamWrites().count(w)); }
    int starts() { return count({1, kStartValue}); }
    int stops() { return count({kEveryDrive, 0}); }

    hxsim::ScopeStream& stream;
};

// The Oscilloscope command with the program's port open on the fixture's
// drive; the window once the drive has sent some samples (nullptr when it
// did not open).
inline hx::ScopeWindow* StartStreaming(ScopeFixture& fx)
{
    if (!fx.link.open())
        return nullptr;
    hx::CmdScope();
    if (!Scope() || !QTest::qWaitFor([&] { return fx.stream.sent() > 50; }))
        return nullptr;
    return Scope();
}

// StartStreaming with COM1 named by a link in dir to the drive's line, as
// an adapter's device is named: the link can go, or lead elsewhere, as the
// line does.
inline hx::ScopeWindow* StartStreamingThroughLink(ScopeFixture& fx, const QTemporaryDir& dir, QString* device)
{
    *device = dir.path() + "/ttyUSB0";
    if (!QFile::link(fx.link.sim.devicePath(), *device))
        return nullptr;
    qputenv("HXLOADER_COM1", device->toLocal8Bit());
    return StartStreaming(fx);
}

} // namespace scopetest
