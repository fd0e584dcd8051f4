// The main menu's navigation: close lists, port steps, release gates, the
// oscilloscope command, Exit and closing the main window. The working windows
// are stand-ins that record their handlers, but for the oscilloscope, which
// is the real one on a streaming drive; the port is the real serial port
// class on a simulated drive.
#include "link/closelists.h"
#include "link/commstate.h"
#include "link/drivecmds.h"
#include "link/scopestart.h"
#include "link/releases.h"
#include "link/serialwindow.h"
#include "link/steps.h"
#include "link/state.h"
#include "monitor/scopestream.h"
#include "monitor/scopewindow.h"
#include "platform/menus.h"
#include "platform/messagebox.h"
#include "platform/registry.h"
#include "platform/windowids.h"
#include "shell/commands.h"
#include "shell/mainwindow.h"
#include "shell/help.h"
#include "shell/shellfixture.h"
#include "shell/windowlists.h"
#include "sim/scope.h"
#include "support/simlink.h"

#include <QAction>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace hx;
using namespace shelltest;

namespace {

constexpr int kSimPort = 2; // the simulated drive answers on COM2

using expected::CONV32;
using expected::CONV40;
using expected::CONV52;
using expected::DOWN;
using expected::FRONT;
using expected::INFO;
using expected::MENUPAR;
using expected::OSCILLO;
using expected::PARAMETER;
using expected::PRG;
using expected::PSW;
using expected::SERIAL_STATE;
using expected::STATUS;

void trigger(const QString& name, int index)
{
    QAction* a = MenuItems::instance().item(name, index);
    QVERIFY2(a, qPrintable(name));
    a->trigger();
}

// The windows in the order their unload handlers ran.
QStringList unloads()
{
    QStringList ids;
    for (const QString& e : g_events)
        if (e.endsWith(":unload"))
            ids << e.left(e.size() - int(strlen(":unload")));
    return ids;
}

// A drive answer waiting in the port's input, left from earlier traffic.
bool leaveAnswerWaiting()
{
    if (!MSComm1().PortOpen() && !MSComm1().setPortOpen(true))
        return false;
    if (!MSComm1().Output(QByteArray::fromHex("010200")))
        return false;
    int waiting = 0;
    for (int i = 0; i < 50 && waiting < 6; ++i) {
        MSComm1().waitForInput(100);
        MSComm1().InBufferCount(waiting);
    }
    return waiting == 6;
}

int inputWaiting()
{
    int count = -1;
    MSComm1().InBufferCount(count);
    return count;
}

void openAll(const QStringList& ids = kWorkingWindows)
{
    for (const QString& id : ids)
        Registry::instance().show(id);
    g_events.clear();
}

} // namespace

class TestShellNavigation : public QObject {
    Q_OBJECT

    std::unique_ptr<hxtest::SimLink> link_;

    void start(const QStringList& standIns = kWorkingWindows)
    {
        FreshStart();
        RegisterStandIns(standIns);
        MainWindow::showMain();
        DriveRelease = 3200;
        DriveNumber = 1;
        MSComm1().setPortOpen(false);
        QVERIFY(MSComm1().setCommPort(kSimPort));
    }

    // The oscilloscope's stream was started: the start code went to word 951
    // first and the port is the oscilloscope's channel's; the window's close
    // hands it back.
    void verifyStreamStarted()
    {
        const QList<hxsim::Request> requests = link_->drive().requests();
        QVERIFY(!requests.isEmpty());
        QCOMPARE(requests.first().address, 951);
        QCOMPARE(requests.first().value, 0x5A5A);
        QVERIFY(!MSComm1().PortOpen());
        QVERIFY(CWSerial1().PortOpen());
        QCOMPARE(CWSerial1().CommPort(), kSimPort);
        Registry::instance().unload(OSCILLO);
        QVERIFY(MSComm1().PortOpen());
        QVERIFY(!CWSerial1().PortOpen());
    }

private slots:
    void initTestCase()
    {
        link_ = std::make_unique<hxtest::SimLink>(1, 3200);
        hxsim::ScopeStream::attach(link_->drive(), link_->sim.server());
        QVERIFY(link_->start(kSimPort));
    }
    void cleanupTestCase() { link_.reset(); }

    // A working window that lost the drive: one box in the user's language
    // while it is still open, then it unloads, the drive menus go into the
    // disconnected state and the communication-state window opens.
    void linkLostSteps_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("italian") << 0 << "Errore di comunicazione"
                                 << "ERRORE di comunicazione tra HX4400 e personal computer!!";
        QTest::newRow("english") << 1 << "Communication Error" << "Communication error between HX4400 and PC!!";
        QTest::newRow("french: no box") << 2 << QString() << QString();
    }
    void linkLostSteps()
    {
        QFETCH(int, language);
        QFETCH(QString, title);
        QFETCH(QString, text);
        start();
        SetConnectedMenuState();
        SetMenuChecked("AzzAnalogOut", 41, true);
        SetMenuChecked("Tacho", 55, true);
        SetMenuChecked("Keylock", 13, true);
        SetMenuEnabled("NTC_Sensor", 42, true);
        Registry::instance().show(STATUS);
        g_events.clear();
        LanguageIndex = language;

        MsgSeam seam;
        bool openDuringBox = false;
        seam.onBox = [&](const MsgRecord&) { openDuringBox = Registry::instance().isOpen(STATUS); };
        LinkLostSteps(*Registry::instance().find(STATUS));

        if (title.isEmpty()) {
            QCOMPARE(seam.boxes.size(), 0);
        } else {
            QCOMPARE(seam.boxes.size(), 1);
            QCOMPARE(seam.boxes[0].title, title);
            QCOMPARE(seam.boxes[0].text, text);
            QCOMPARE(seam.boxes[0].icon, MsgIcon::Critical);
            QVERIFY(openDuringBox);
        }
        QCOMPARE(g_events, (QStringList{"HX_LOADER_STATUS:unload", "HX_LOADER_SERIAL_STATE:load"}));
        QVERIFY(Registry::instance().isOpen(SERIAL_STATE));
        QVERIFY(MenuEnabled("Down", 3));
        for (const auto& [name, index] : std::initializer_list<std::pair<const char*, int>>{
                 {"UpPar", 2}, {"StaFaul", 4}, {"Scope", 5}, {"Param", 6}, {"HX4400RT", 7},
                 {"Utile", 12}, {"KeyBoard", 34}, {"R101", 36}, {"AnalogOut", 22}})
            QVERIFY2(!MenuEnabled(name, index), name);
        QVERIFY(!MenuChecked("AzzAnalogOut", 41));
        QVERIFY(!MenuChecked("Tacho", 55));
        // Left as they were.
        QVERIFY(MenuChecked("Keylock", 13));
        QVERIFY(MenuEnabled("NTC_Sensor", 42));
        QVERIFY(MenuEnabled("COM", 1));
    }
    void init() { start(); }
    void cleanup()
    {
        TearDown();
        MSComm1().setPortOpen(false);
    }

    void closeLists_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("closeList");
        QTest::addColumn<QString>("own");
        QTest::addColumn<bool>("portSteps");
        QTest::newRow("COM Setting") << "COM" << 1 << kListCOM << SERIAL_STATE << false;
        QTest::newRow("Upload Par") << "UpPar" << 2 << kListUpPar << DOWN << true;
        QTest::newRow("Download") << "Down" << 3 << kListDown << PRG << false;
        QTest::newRow("Status/Faults") << "StaFaul" << 4 << kListStaFaul << STATUS << true;
        QTest::newRow("Oscilloscope") << "Scope" << 5 << kListScope << OSCILLO << false;
        QTest::newRow("Parameter") << "Param" << 6 << kListParam << MENUPAR << true;
        QTest::newRow("HX4400 Real Time") << "HX4400RT" << 7 << kListRealTime << FRONT << true;
        QTest::newRow("Editor") << "EditPar" << 8 << kListEditPar << PARAMETER << false;
        QTest::newRow("File Par 32d") << "Par32d" << 32 << kListPar32d << CONV32 << false;
        QTest::newRow("File Par 40d") << "Par40d" << 35 << kListPar40d << CONV40 << false;
        QTest::newRow("File Par 52d") << "Par52d" << 33 << kListPar52d << CONV52 << false;
        QTest::newRow("Info") << "Information" << 9 << QStringList{} << INFO << false;
    }

    // Every window open: the listed windows close, the others stay; a
    // command whose own window is in its list opens it anew, the others only
    // bring it forward.
    void closeLists()
    {
        QFETCH(QString, item);
        QFETCH(int, index);
        QFETCH(QStringList, closeList);
        QFETCH(QString, own);
        QFETCH(bool, portSteps);
        MsgSeam seam;
        openAll();
        Form* before = Registry::instance().find(own);

        trigger(item, index);

        QVERIFY(seam.boxes.isEmpty());
        Form* after = Registry::instance().find(own);
        QVERIFY(after);
        QCOMPARE(after == before, !closeList.contains(own));
        if (closeList.contains(own))
            QCOMPARE(g_events.value(g_events.size() - 1), own + ":load");
        else
            QVERIFY(!g_events.contains(own + ":unload") && !g_events.contains(own + ":load"));
        for (const QString& id : kWorkingWindows)
            QVERIFY2(Registry::instance().isOpen(id) == (id == own || !closeList.contains(id)), qPrintable(id));
        // the own window is the front window of the work area
        MainWindow* main = MainWindow::instance();
        QCOMPARE(main->mdiArea()->activeSubWindow(), main->subWindowOf(after));
        QCOMPARE(MSComm1().PortOpen(), portSteps);
        QCOMPARE(g_endProgramCalls, 0);
    }

    // The commands that take the port steps throw away what waits in the
    // port's input before their window opens; the others leave the port alone.
    void inputFlush_data() { closeLists_data(); }
    void inputFlush()
    {
        QFETCH(QString, item);
        QFETCH(int, index);
        QFETCH(bool, portSteps);
        MsgSeam seam;
        QVERIFY(leaveAnswerWaiting());
        trigger(item, index);
        QCOMPARE(inputWaiting(), portSteps ? 0 : 6);
    }

    // Each command's close list runs entry by entry, in its order, repeated
    // entries included. The stand-ins here put back the window closed just
    // before them as they close, so every entry finds its window open.
    void closeListsRunAsWritten_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("unloaded");
        QTest::newRow("COM Setting") << "COM" << 1 << kListCOM;
        QTest::newRow("Upload Par") << "UpPar" << 2 << kListUpPar;
        QTest::newRow("Download") << "Down" << 3 << kListDown;
        QTest::newRow("Status/Faults") << "StaFaul" << 4 << kListStaFaul;
        QTest::newRow("Oscilloscope") << "Scope" << 5 << kListScope;
        QTest::newRow("Parameter") << "Param" << 6 << kListParam;
        QTest::newRow("HX4400 Real Time") << "HX4400RT" << 7 << kListRealTime;
        QTest::newRow("Editor") << "EditPar" << 8 << kListEditPar;
        QTest::newRow("File Par 32d") << "Par32d" << 32 << kListPar32d;
        QTest::newRow("File Par 40d") << "Par40d" << 35 << kListPar40d;
        QTest::newRow("File Par 52d") << "Par52d" << 33 << kListPar52d;
        QTest::newRow("Info") << "Information" << 9 << QStringList{};
        QTest::newRow("Help") << "Help" << 10 << kListHelp;
        QTest::newRow("Save Param") << "saveparam" << -1 << kListUtilityA;
        QTest::newRow("Reset Par.") << "ripri" << -1 << kListUtilityA;
        QTest::newRow("Default Par.") << "default" << -1 << kListUtilityA;
        QTest::newRow("Autophasing") << "phasing" << -1 << kListUtilityA;
        QTest::newRow("Enc/Out Marker Calibration") << "EncMarker" << -1 << kListUtilityA + kListRealTime;
        QTest::newRow("Locked") << "Keylock" << 13 << kListKeypad;
        QTest::newRow("UnLocked") << "Keyunlocked" << 14 << kListKeypad;
        QTest::newRow("47K - PTC or NTC Sensor") << "NTC_Sensor" << 42 << kListSensor;
        QTest::newRow("5.6K - PTC Sensor") << "PTC_Sensor" << 43 << kListSensor;
        QTest::newRow("Azzeramento Analog out") << "AzzAnalogOut" << 41 << kListHelp;
        QTest::newRow("Tachimetrica") << "Tacho" << 55 << kListHelp;
    }
    void closeListsRunAsWritten()
    {
        QFETCH(QString, item);
        QFETCH(int, index);
        QFETCH(QStringList, unloaded);
        SetReleaseAddresses(DriveRelease);
        KeypadUnlocked = true;
        HelpFilePath.clear(); // Help says the file is missing and opens nothing
        MsgSeam seam;
        openAll();
        QString previous;
        g_afterUnload = [&previous](const QString& id) {
            if (!previous.isEmpty())
                Registry::instance().load(previous);
            previous = id;
        };

        trigger(item, index);

        g_afterUnload = nullptr;
        QCOMPARE(unloads(), unloaded);
    }

    // The lists that run the same windows as another command's list are each
    // written out in full, in their own order: the connect tick's closing of
    // the working windows, the analog-output items and the marker
    // calibration's second list.
    void listsWrittenOutInFull_data()
    {
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QStringList>("windows");
        QTest::newRow("after a good connect")
            << closelist::AfterConnect
            << QStringList{PSW, CONV32, CONV52, PRG, DOWN, MENUPAR, STATUS, FRONT, OSCILLO, PARAMETER};
        QTest::newRow("analog-output items")
            << closelist::AnalogOut
            << QStringList{PSW, CONV32, CONV52, PRG, DOWN, MENUPAR, STATUS, FRONT, OSCILLO, PARAMETER, SERIAL_STATE};
        QTest::newRow("marker calibration, second list")
            << closelist::UtilityB
            << QStringList{PSW, CONV32, CONV52, SERIAL_STATE, DOWN, PRG, MENUPAR, OSCILLO, STATUS, FRONT,
                           SERIAL_STATE};
    }
    void listsWrittenOutInFull()
    {
        QFETCH(QStringList, list);
        QFETCH(QStringList, windows);
        QCOMPARE(list, windows);
    }

    // The program-transfer window shows the communication-state window as it
    // closes: a list that names the communication-state window again after
    // it closes it for good; one that does not leaves it open.
    void programWindowShowsCommunicationState_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<bool>("stateOpen"); // the communication-state window at the end
        const QString closed = PRG + ":unload";
        QTest::newRow("HX4400 Real Time")
            << "HX4400RT" << 7
            << QStringList{SERIAL_STATE + ":unload", closed, SERIAL_STATE + ":load", SERIAL_STATE + ":unload",
                           FRONT + ":load"}
            << false;
        QTest::newRow("Enc/Out Marker Calibration")
            << "EncMarker" << -1
            << QStringList{SERIAL_STATE + ":unload", closed, SERIAL_STATE + ":load", SERIAL_STATE + ":unload",
                           FRONT + ":load"}
            << false;
        QTest::newRow("Status/Faults")
            << "StaFaul" << 4 << QStringList{SERIAL_STATE + ":unload", closed, SERIAL_STATE + ":load", STATUS + ":load"}
            << true;
        QTest::newRow("Parameter")
            << "Param" << 6 << QStringList{SERIAL_STATE + ":unload", closed, SERIAL_STATE + ":load", MENUPAR + ":load"}
            << true;
        QTest::newRow("File Par 32d")
            << "Par32d" << 32 << QStringList{SERIAL_STATE + ":unload", closed, SERIAL_STATE + ":load", CONV32 + ":load"}
            << true;
        QTest::newRow("Upload Par")
            << "UpPar" << 2 << QStringList{SERIAL_STATE + ":unload", closed, SERIAL_STATE + ":load", DOWN + ":load"}
            << true;
    }
    void programWindowShowsCommunicationState()
    {
        QFETCH(QString, item);
        QFETCH(int, index);
        QFETCH(QStringList, events);
        QFETCH(bool, stateOpen);
        SetReleaseAddresses(DriveRelease);
        KeypadUnlocked = true;
        MsgSeam seam;
        openAll({SERIAL_STATE, PRG});
        g_afterUnload = [](const QString& id) {
            if (id == PRG)
                Registry::instance().show(SERIAL_STATE);
        };

        trigger(item, index);

        g_afterUnload = nullptr;
        QCOMPARE(g_events, events);
        QCOMPARE(Registry::instance().isOpen(SERIAL_STATE), stateOpen);
    }

    // Nothing open: the command opens its own window, inside the work area.
    void commandOpensItsWindow_data() { closeLists_data(); }
    void commandOpensItsWindow()
    {
        QFETCH(QString, item);
        QFETCH(int, index);
        QFETCH(QString, own);
        MsgSeam seam;
        trigger(item, index);
        QCOMPARE(g_events, QStringList{own + ":load"});
        QVERIFY(MainWindow::instance()->subWindowOf(Registry::instance().find(own)));
        QCOMPARE(g_activations.value(g_activations.size() - 1), own);
    }

    // A window that the program does not have: the command runs its steps
    // and ends there.
    void commandWithoutItsWindow_data() { closeLists_data(); }
    void commandWithoutItsWindow()
    {
        QFETCH(QString, item);
        QFETCH(int, index);
        QFETCH(QStringList, closeList);
        QFETCH(QString, own);
        QFETCH(bool, portSteps);
        QStringList others = kWorkingWindows;
        others.removeAll(own);
        start(others);
        MsgSeam seam;
        openAll(others);
        trigger(item, index);
        QVERIFY(!g_events.contains(own + ":load"));
        QVERIFY(!Registry::instance().isOpen(own));
        for (const QString& id : others)
            QVERIFY2(Registry::instance().isOpen(id) == !closeList.contains(id), qPrintable(id));
        QVERIFY(seam.boxes.isEmpty());
        QCOMPARE(MSComm1().PortOpen(), portSteps);
    }

    void releaseGate_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("release");
        QTest::addColumn<QString>("text"); // empty: the gate lets the command through
        const QString it = QString::fromUtf8("Modalità disponibile SOLO nelle versioni 3.20x e 5.2000");
        const QString en20x = "Function is available for 3.20x version and 5.200 version.";
        const QString en200 = "Function is available for 3.200 version and 5.200 version.";
        QTest::newRow("Status/Faults, Italian, 3202") << "StaFaul" << 4 << 0 << 3202 << it;
        QTest::newRow("Status/Faults, English, 1700") << "StaFaul" << 4 << 1 << 1700 << en20x;
        QTest::newRow("Status/Faults, French index, before connect") << "StaFaul" << 4 << 2 << 0 << en20x;
        QTest::newRow("Parameter, Italian, before connect") << "Param" << 6 << 0 << 0 << it;
        QTest::newRow("Parameter, English, 3202") << "Param" << 6 << 1 << 3202 << en200;
        QTest::newRow("Parameter, French index, 1700") << "Param" << 6 << 2 << 1700 << en200;
        QTest::newRow("Status/Faults, 3201") << "StaFaul" << 4 << 1 << 3201 << QString();
        QTest::newRow("Status/Faults, 3205") << "StaFaul" << 4 << 0 << 3205 << QString();
        QTest::newRow("Parameter, 5200") << "Param" << 6 << 1 << 5200 << QString();
        QTest::newRow("Parameter, 3203") << "Param" << 6 << 0 << 3203 << QString();
    }
    // A refused gate shows its message after the close list and the port
    // steps; what they did stays done.
    void releaseGate()
    {
        QFETCH(QString, item);
        QFETCH(int, index);
        QFETCH(int, language);
        QFETCH(int, release);
        QFETCH(QString, text);
        const QString own = item == "Param" ? MENUPAR : STATUS;
        LanguageIndex = language;
        DriveRelease = release;
        MsgSeam seam;
        openAll();
        trigger(item, index);
        QVERIFY(MSComm1().PortOpen());
        QVERIFY(!Registry::instance().isOpen(SERIAL_STATE));
        QVERIFY(!Registry::instance().isOpen(PSW));
        QVERIFY(Registry::instance().isOpen(PARAMETER));
        if (text.isEmpty()) {
            QVERIFY(seam.boxes.isEmpty());
            QVERIFY(Registry::instance().isOpen(own));
            QCOMPARE(g_events.last(), own + ":load");
            return;
        }
        QCOMPARE(seam.boxes.size(), 1);
        QCOMPARE(seam.boxes[0].title, QString("HX4400 Loader"));
        QCOMPARE(seam.boxes[0].icon, MsgIcon::Critical);
        QCOMPARE(seam.boxes[0].buttons, MsgButtons::Ok);
        QCOMPARE(seam.boxes[0].text, text);
        QVERIFY(!Registry::instance().isOpen(own)); // closed by its own list, not reopened
        QVERIFY(!g_events.contains(own + ":load"));
    }

    void portThatCannotOpen_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("own");
        QTest::newRow("Upload Par") << "UpPar" << 2 << DOWN;
        QTest::newRow("Status/Faults") << "StaFaul" << 4 << STATUS;
        QTest::newRow("Parameter") << "Param" << 6 << MENUPAR;
        QTest::newRow("HX4400 Real Time") << "HX4400RT" << 7 << FRONT;
    }
    // The port number names a device that is not there: a message naming the
    // port, and the command goes no further. The program carries on.
    void portThatCannotOpen()
    {
        QFETCH(QString, item);
        QFETCH(int, index);
        QFETCH(QString, own);
        QTemporaryDir dir;
        qputenv("HXLOADER_COM3", QFile::encodeName(dir.filePath("no-such-device")));
        QVERIFY(MSComm1().setCommPort(3));
        LanguageIndex = 1;
        MsgSeam seam;
        QStringList others = kWorkingWindows;
        others.removeAll(own);
        openAll(others);
        trigger(item, index);
        qunsetenv("HXLOADER_COM3");
        QCOMPARE(seam.boxes.size(), 1);
        QCOMPARE(seam.boxes[0].icon, MsgIcon::Critical);
        QVERIFY2(seam.boxes[0].text.contains("COM3"), qPrintable(seam.boxes[0].text));
        QVERIFY(!MSComm1().PortOpen());
        QVERIFY(!Registry::instance().isOpen(own));
        QVERIFY(!g_events.contains(own + ":load"));
        QVERIFY(!Registry::instance().isOpen(SERIAL_STATE)); // the list ran before the port step
        QCOMPARE(g_endProgramCalls, 0);
        QVERIFY(MainWindow::instance());
    }

    void oscilloscope_data()
    {
        QTest::addColumn<int>("release");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("title"); // empty: no message, the oscilloscope opens
        QTest::addColumn<QString>("text");
        QTest::newRow("before connect, Italian") << 0 << 0 << "HX4400 Loader"
            << QString::fromUtf8("La funzione oscilloscopio è presente dalla versione 1.700 in poi.");
        QTest::newRow("1699, English") << 1699 << 1 << "HX440 Loader"
            << "The oscilloscope function is present from the 1.700 version.";
        QTest::newRow("1700") << 1700 << 1 << QString() << QString();
        QTest::newRow("3202") << 3202 << 0 << QString() << QString();
    }
    void oscilloscope()
    {
        QFETCH(int, release);
        QFETCH(int, language);
        QFETCH(QString, title);
        QFETCH(QString, text);
        DriveRelease = release;
        LanguageIndex = language;
        MsgSeam seam;
        // The real oscilloscope, its stream started by the command.
        Registry::instance().registerWindow(OSCILLO, [] { return new ScopeWindow; });
        SetScopeStartHook(StartScopeStream);
        QStringList others = kWorkingWindows;
        others.removeAll(OSCILLO);
        openAll(others);
        QVERIFY(MSComm1().setPortOpen(true));
        link_->drive().clearRequests();
        trigger("Scope", 5);
        if (!title.isEmpty()) {
            QCOMPARE(seam.boxes.size(), 1);
            QCOMPARE(seam.boxes[0].title, title);
            QCOMPARE(seam.boxes[0].text, text);
            QCOMPARE(seam.boxes[0].icon, MsgIcon::Critical);
            QVERIFY(g_events.isEmpty()); // nothing closed
            QCOMPARE(ScopeComPort, 0);
            QCOMPARE(Registry::instance().openIds(), others);
            return;
        }
        QVERIFY(seam.boxes.isEmpty());
        QCOMPARE(ScopeComPort, kSimPort);
        QVERIFY(Registry::instance().isOpen(OSCILLO));
        QVERIFY(!Registry::instance().isOpen(SERIAL_STATE));
        // Shown, then started.
        verifyStreamStarted();
    }

    // "Oscilloscope" clicked while the program was held up runs in the
    // connect tick's event processing: the drive's stream starts all the
    // same, and the tick ends with its window.
    void oscilloscopeInsideTheConnectTick()
    {
        DriveRelease = 3200;
        MsgSeam seam;
        Registry::instance().registerWindow(OSCILLO, [] { return new ScopeWindow; });
        RegisterLinkWindows(); // the real communication-state window and its tick
        SetScopeStartHook(StartScopeStream);
        QPointer<CommStateWindow> state = qobject_cast<CommStateWindow*>(Registry::instance().show(SERIAL_STATE));
        QVERIFY(state);
        QCOMPARE(state->Combo2->currentText(), QString("COM2"));
        QVERIFY(MSComm1().setPortOpen(true)); // as a good tick before left it
        link_->drive().clearRequests();

        QMetaObject::invokeMethod(qApp, [] { trigger("Scope", 5); }, Qt::QueuedConnection);
        state->tick();

        QVERIFY(seam.boxes.isEmpty());
        QVERIFY(Registry::instance().isOpen(OSCILLO));
        QVERIFY(!Registry::instance().isOpen(SERIAL_STATE));
        // Nothing of the tick's own went to the drive.
        for (const hxsim::Request& r : link_->drive().requests())
            QCOMPARE(r.address, 951);
        verifyStreamStarted();
    }

    // Exit and the main window's close box end the program the same way: the
    // open windows unload first, each through its own handler.
    void endingTheProgram_data()
    {
        QTest::addColumn<bool>("byExit");
        QTest::newRow("Exit") << true;
        QTest::newRow("main window closed") << false;
    }
    void endingTheProgram()
    {
        QFETCH(bool, byExit);
        openAll({PARAMETER, OSCILLO, INFO, SERIAL_STATE});
        SetEndProgramHook([] {
            ++g_endProgramCalls;
            g_events << "end";
        });
        if (byExit)
            trigger("Out", 11);
        else
            QVERIFY(MainWindow::instance()->close());
        QCOMPARE(g_events, QStringList({SERIAL_STATE + ":unload", INFO + ":unload", OSCILLO + ":unload",
                                        PARAMETER + ":unload", "end"}));
        QCOMPARE(g_endProgramCalls, 1);
        QVERIFY(Registry::instance().openIds().isEmpty());
    }

    // The program moves the check marks; a click on an item does not.
    void clickLeavesCheckMarks()
    {
        trigger("Par40d", 35);
        trigger("Par32d", 32);
        QVERIFY(MenuChecked("Par40d", 35));
        QVERIFY(MenuChecked("Par32d", 32));
        QVERIFY(Registry::instance().isOpen(CONV40));
        QVERIFY(Registry::instance().isOpen(CONV32));
    }
};

QTEST_MAIN(TestShellNavigation)
#include "test_shell_navigation.moc"
