#pragma once
// What the tests of the menu commands share: stand-in working windows that
// record their loads and unloads, stand-in menu items under their real
// (name, Index) pairs, the drive's release and command addresses as a good
// connect sets them, and a simulated drive on COM1.
#include "link/analogout.h"
#include "link/closelists.h"
#include "link/releases.h"
#include "link/serialwindow.h"
#include "link/state.h"
#include "platform/form.h"
#include "platform/menus.h"
#include "platform/messagebox.h"
#include "platform/registry.h"
#include "platform/windowids.h"
#include "support/simlink.h"
#include "support/traffic.h"

#include <QAction>
#include <QObject>
#include <QStringList>
#include <memory>

namespace cmdtest {

// Loads and unloads of the stand-ins, and whatever a test adds, in order.
inline QStringList g_events;

class StandIn : public hx::Form {
public:
    explicit StandIn(const QString& id) : hx::Form(id) {}
    void onLoad() override { g_events << QStringLiteral("load ") + formId(); }
    void onUnload() override { g_events << QStringLiteral("unload ") + formId(); }
};

// Every working window that a close list can name, and the two that no list
// closes.
inline const QStringList kWorkingWindows{
    hx::win::PSW,    hx::win::CONV32,  hx::win::CONV52,    hx::win::PRG,          hx::win::DOWN,
    hx::win::MENUPAR, hx::win::STATUS, hx::win::FRONT,     hx::win::OSCILLO,      hx::win::PARAMETER,
    hx::win::SERIAL_STATE, hx::win::CONV40, hx::win::INFO,
};

inline void RegisterStandIns(const QStringList& ids)
{
    for (const QString& id : ids)
        hx::Registry::instance().registerWindow(id, [id] { return new StandIn(id); });
}

// Opens every registered stand-in, then forgets the loads.
inline void OpenAll(const QStringList& ids)
{
    for (const QString& id : ids)
        hx::Registry::instance().load(id);
    g_events.clear();
}

// The unloads that a close list makes when every window is open: each window
// once, at its first place in the list.
inline QStringList UnloadsOf(const QStringList& list)
{
    QStringList out;
    for (const QString& id : list) {
        const QString e = QStringLiteral("unload ") + id;
        if (!out.contains(e))
            out << e;
    }
    return out;
}

// The release-dependent addresses as the connect tick sets them.
inline void SetRelease(int release)
{
    hx::DriveRelease = release;
    hx::SetReleaseAddresses(release);
}


// The main window's items that the commands switch.
class MenuStandIns {
public:
    MenuStandIns()
    {
        add(QStringLiteral("NTC_Sensor"), 42);
        add(QStringLiteral("PTC_Sensor"), 43);
        add(QStringLiteral("Keylock"), 13);
        add(QStringLiteral("Keyunlocked"), 14);
        for (const hx::AnalogOutItem& item : hx::kAnalogOutItems)
            add(QString::fromLatin1(item.name), item.index);
    }
    ~MenuStandIns() { hx::MenuItems::instance().clear(); }

    // The fifteen analog-output check marks, item 41 first.
    static QList<bool> analogMarks()
    {
        QList<bool> marks;
        for (const hx::AnalogOutItem& item : hx::kAnalogOutItems)
            marks << hx::MenuChecked(QString::fromLatin1(item.name), item.index);
        return marks;
    }
    static QList<bool> onlyMark(int n)
    {
        QList<bool> marks;
        for (int i = 0; i < 15; ++i)
            marks << (i == n);
        return marks;
    }

private:
    void add(const QString& name, int index)
    {
        auto* a = new QAction(name, &owner_);
        a->setCheckable(true);
        hx::MenuItems::instance().add(name, index, a);
    }
    QObject owner_;
};

using hxtest::Describe;
using hxtest::Traffic;

inline QList<int> Executed(hxsim::Drive& drive)
{
    QList<int> codes;
    for (const hxsim::ExecutedCommand& c : drive.executedCommands())
        codes << c.code;
    return codes;
}

// The per-test frame: shared state reset, message boxes recorded, stand-ins
// registered, a drive on COM1 (port closed), the menu items present.
class Fixture {
public:
    explicit Fixture(int release = 3200, const QStringList& standIns = kWorkingWindows)
        : link(1, release)
    {
        hx::ResetSharedState();
        hx::Registry::instance().reset();
        g_events.clear();
        RegisterStandIns(standIns);
        ok = link.start();
        hx::DriveNumber = 1;
        SetRelease(release);
        seam.onBox = [](const hx::MsgRecord& box) { g_events << QStringLiteral("box ") + box.title; };
    }
    ~Fixture()
    {
        hx::Registry::instance().reset();
        hx::ResetSharedState();
    }

    hxsim::Drive& drive() { return link.drive(); }

    bool ok = false;
    hxtest::SimLink link;
    hx::MsgSeam seam;
    MenuStandIns menus;
};

} // namespace cmdtest
