#pragma once
// What the monitoring windows' tests share: the real main window (its menus
// and work area), the monitoring windows registered, a stand-in
// communication-state window that records its loads, boxes recorded, and a
// simulated drive on COM1 with the release's addresses set as a good connect
// sets them.
#include "link/commstate.h"
#include "link/releases.h"
#include "link/serialwindow.h"
#include "link/state.h"
#include "link/steps.h"
#include "monitor/monitor.h"
#include "platform/form.h"
#include "platform/menus.h"
#include "platform/messagebox.h"
#include "platform/registry.h"
#include "platform/windowids.h"
#include "shell/mainwindow.h"
#include "support/simlink.h"
#include "support/traffic.h"

#include <QDeadlineTimer>
#include <QEvent>
#include <QStringList>
#include <functional>

namespace montest {

using hxtest::Traffic;

// Loads and unloads of the stand-in and the boxes, in order.
inline QStringList g_events;

class StandIn : public hx::Form {
public:
    explicit StandIn(const QString& id) : hx::Form(id) { resize(200, 100); }
    void onLoad() override { g_events << QStringLiteral("load ") + formId(); }
    void onUnload() override { g_events << QStringLiteral("unload ") + formId(); }
};

inline void Clean()
{
    delete hx::MainWindow::instance();
    hx::Registry::instance().reset();
    hx::MenuItems::instance().clear();
    hx::ResetSharedState();
    g_events.clear();
}

// Waits (10 s at most) until n bytes wait in the program's port; *waiting
// gets the count found.
inline void WaitForInput(int n, int* waiting)
{
    QDeadlineTimer bound(10000);
    for (;;) {
        hx::MSComm1().InBufferCount(*waiting);
        if (*waiting >= n || bound.hasExpired())
            return;
        hx::MSComm1().waitForInput(100);
    }
}

// Runs a step once, at the first event of a type that the watched widget
// gets (a window hidden after its unload handler ran, an option greyed by
// an interlock).
class OnEvent : public QObject {
public:
    OnEvent(QObject* watched, QEvent::Type type, std::function<void()> step) : type_(type), step_(std::move(step))
    {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == type_ && step_) {
            auto step = std::move(step_);
            step_ = nullptr;
            step();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QEvent::Type type_;
    std::function<void()> step_;
};

// A checksum (read) or echo (write) fault on the next requests for an
// address: each failed request costs six quick tries.
inline hxsim::Fault FailRequests(int address, int requests)
{
    hxsim::Fault f;
    f.kind = hxsim::FaultKind::WrongChecksum;
    f.address = address;
    f.count = requests * 6;
    return f;
}

class Fixture {
public:
    // realCommState: the real communication-state window (its timer stays
    // off) instead of the recording stand-in.
    explicit Fixture(int release = 3200, bool realCommState = false) : link(1, release)
    {
        Clean();
        hx::RegisterMonitorWindows();
        if (realCommState)
            hx::RegisterLinkWindows();
        else
            hx::Registry::instance().registerWindow(hx::win::SERIAL_STATE,
                                                    [] { return new StandIn(hx::win::SERIAL_STATE); });
        hx::MainWindow::showMain();
        ok = link.start() && link.warmUp();
        hx::DriveNumber = 1;
        hx::DriveRelease = release;
        hx::SetReleaseAddresses(release);
        hx::SetConnectedMenuState();
        seam.onBox = [](const hx::MsgRecord& box) { g_events << QStringLiteral("box ") + box.text; };
    }
    ~Fixture()
    {
        Clean();
        hx::MSComm1().setPortOpen(false);
    }
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;

    hxsim::Drive& drive() { return link.drive(); }
    QStringList traffic() { return Traffic(drive()); }

    bool ok = false;
    hxtest::SimLink link;
    hx::MsgSeam seam;
};

} // namespace montest
