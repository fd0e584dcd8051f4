#pragma once
// What the editor's tests share: a simulated drive on COM1 with the
// parameter set of its release, the main menu's items under their (name,
// Index), a stand-in communication-state window, message boxes recorded,
// and the editor opened through the registry.
#include "editor/editorwindow.h"
#include "link/analogout.h"
#include "link/releases.h"
#include "link/serialwindow.h"
#include "link/state.h"
#include "platform/form.h"
#include "platform/menus.h"
#include "platform/messagebox.h"
#include "platform/registry.h"
#include "platform/windowids.h"
#include "sim/paramset.h"
#include "shell/cmdfixture.h"
#include "support/simlink.h"
#include "widgets/numedit.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QTimer>
#include <QTreeWidget>

namespace edtest {

// Loads and unloads of the stand-in communication-state window (the shell
// tests' stand-in).
using cmdtest::g_events;
using cmdtest::StandIn;

// The main window's items that the editor reads and switches.
class Menus {
public:
    Menus()
    {
        const QList<QPair<QString, int>> items{
            {"UpPar", 2},    {"Down", 3},       {"StaFaul", 4},     {"Scope", 5},  {"Param", 6},
            {"HX4400RT", 7}, {"Utile", 12},     {"KeyBoard", 34},   {"R101", 36},  {"AnalogOut", 22},
            {"COM", 1},      {"Keylock", 13},   {"Keyunlocked", 14}, {"NTC_Sensor", 42}, {"PTC_Sensor", 43},
        };
        for (const auto& [name, index] : items)
            add(name, index, true);
        for (const hx::AnalogOutItem& item : hx::kAnalogOutItems)
            add(QString::fromLatin1(item.name), item.index, true);
    }
    ~Menus() { hx::MenuItems::instance().clear(); }

private:
    void add(const QString& name, int index, bool enabled)
    {
        auto* a = new QAction(name, &owner_);
        a->setCheckable(true);
        a->setEnabled(enabled);
        hx::MenuItems::instance().add(name, index, a);
    }
    QObject owner_;
};

// One request as the drive saw it: "R 619", "W 583=1".
using cmdtest::Describe;

class Fixture {
public:
    explicit Fixture(int release = 3200, bool parameterSet = true) : link(1, release)
    {
        hx::ResetSharedState();
        hx::Registry::instance().reset();
        g_events.clear();
        hx::RegisterEditorWindows();
        hx::Registry::instance().registerWindow(hx::win::SERIAL_STATE, [] { return new StandIn(hx::win::SERIAL_STATE); });
        ok = link.start();
        if (parameterSet)
            hxsim::LoadParameterSet(link.drive());
        hx::DriveNumber = 1;
        hx::DriveRelease = release;
        hx::SetReleaseAddresses(release);
        hx::KeypadUnlocked = true;
        hx::LanguageIndex = 1;
        hx::DatabasePath = QStringLiteral(HX_DATABASE_PATH);
        seam.onBox = [](const hx::MsgRecord& box) { g_events << QStringLiteral("box ") + box.title; };
    }
    ~Fixture()
    {
        hx::Registry::instance().reset();
        hx::ResetSharedState();
    }

    hxsim::Drive& drive() { return link.drive(); }

    // Opens the editor as the Parameter command does (load, then show).
    hx::EditorWindow* open()
    {
        return qobject_cast<hx::EditorWindow*>(hx::Registry::instance().show(hx::win::MENUPAR));
    }
    hx::EditorWindow* editor() const
    {
        return qobject_cast<hx::EditorWindow*>(hx::Registry::instance().find(hx::win::MENUPAR));
    }

    QStringList traffic() const
    {
        QStringList out;
        for (const hxsim::Request& r : link.sim.drive().requests())
            out << Describe(r);
        return out;
    }
    void clearTraffic() { link.drive().clearRequests(); }

    // A fault that fails every try of the matching requests quickly: a
    // wrong checksum for reads, a wrong echo for writes.
    static hxsim::Fault failing(QList<int> addresses, int requests, bool write = false, int passFrames = 0)
    {
        hxsim::Fault f;
        f.kind = write ? hxsim::FaultKind::WrongEcho : hxsim::FaultKind::WrongChecksum;
        f.addresses = addresses;
        f.count = requests * 6; // every try of each request
        f.pass = passFrames;
        return f;
    }

    bool ok = false;
    mutable hxtest::SimLink link;
    hx::MsgSeam seam;
    Menus menus;
};

} // namespace edtest
