#pragma once
// What the shell's tests share: stand-in working windows that record their
// load, unload and activate handlers, and a clean start for every case.
#include "link/state.h"
#include "platform/form.h"
#include "platform/menus.h"
#include "platform/registry.h"
#include "platform/system.h"
#include "platform/windowids.h"
#include "shell/mainwindow.h"

#include <QStringList>
#include <functional>

namespace shelltest {

// Every handler run by a stand-in window, in order: "<id>:load",
// "<id>:unload". Activations are kept apart, since the work area activates
// windows whenever another one closes.
inline QStringList g_events;
inline QStringList g_activations;
inline int g_endProgramCalls = 0;
// Runs at the end of each stand-in's unload handler, with its id: what a
// real window does as it closes (the program-transfer window shows the
// communication-state window).
inline std::function<void(const QString&)> g_afterUnload;

class StandIn : public hx::Form {
public:
    explicit StandIn(const QString& id) : hx::Form(id) { resize(200, 120); }
    void onLoad() override { g_events << formId() + ":load"; }
    void onUnload() override
    {
        g_events << formId() + ":unload";
        if (g_afterUnload)
            g_afterUnload(formId());
    }
    void onActivate() override { g_activations << formId(); }
};

// The working windows that the menu commands open and close.
inline const QStringList kWorkingWindows{
    hx::win::SERIAL_STATE, hx::win::PSW, hx::win::CONV32, hx::win::CONV40, hx::win::CONV52,
    hx::win::PRG, hx::win::DOWN, hx::win::MENUPAR, hx::win::STATUS, hx::win::FRONT,
    hx::win::OSCILLO, hx::win::PARAMETER, hx::win::INFO,
};

inline void RegisterStandIns(const QStringList& ids = kWorkingWindows)
{
    for (const QString& id : ids)
        hx::Registry::instance().registerWindow(id, [id] { return new StandIn(id); });
}

// No window, no menu, no shared state, nothing logged; ending the program is
// only counted.
inline void FreshStart()
{
    delete hx::MainWindow::instance();
    hx::Registry::instance().reset();
    hx::MenuItems::instance().clear();
    hx::ResetSharedState();
    g_events.clear();
    g_activations.clear();
    g_afterUnload = nullptr;
    g_endProgramCalls = 0;
    hx::SetEndProgramHook([] { ++g_endProgramCalls; });
}

inline void TearDown()
{
    g_afterUnload = nullptr;
    delete hx::MainWindow::instance();
    hx::Registry::instance().reset();
    hx::MenuItems::instance().clear();
    hx::SetEndProgramHook({});
    hx::SetProgramFolder(QString());
}

} // namespace shelltest
