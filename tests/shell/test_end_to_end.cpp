// The road a new user takes, through the real windows: choose a language,
// open COM Setting, switch the link on, and let the one-second tick connect
// to the simulated drive.
#include "link/commstate.h"
#include "link/state.h"
#include "platform/menus.h"
#include "platform/messagebox.h"
#include "platform/registry.h"
#include "platform/windowids.h"
#include "shell/commands.h"
#include "shellfixture.h"
#include "support/connectsteps.h"
#include "support/simlink.h"
#include "widgets/switch.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

using namespace hx;

// These tests use the real windows, and only the drive is simulated. Qt Test runs init and cleanup
// around each data row, so the second release does not inherit the first one's connection.
class TestEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // FreshStart resets the registry, so the real windows are registered after it.
        shelltest::FreshStart();
        RegisterShellWindows();
        RegisterLinkWindows();
    }
    // Qt Test also calls this after a failed check, so the end-of-program hook set by FreshStart
    // does not outlast the test.
    void cleanup() { shelltest::TearDown(); }

    void connectAndDisconnect_data()
    {
        // codeAddr depends on the release. It serves twice: to place a word in the drive before
        // connecting, and as the value expected in CmdCodeAddr afterwards.
        QTest::addColumn<int>("release");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("codeAddr");
        QTest::newRow("3.200") << 3200 << "3.200" << 995;
        QTest::newRow("5.200") << 5200 << "5.200" << 973;
    }
    void connectAndDisconnect()
    {
        QFETCH(int, release);
        QFETCH(QString, shown);
        QFETCH(int, codeAddr);
        MsgSeam seam;
        hxtest::SimLink link(1, release);
        QVERIFY(link.start());
        // The words are set before the link is switched on, because the menu state checked after
        // the connect follows from them.
        link.drive().setWord(640, 0x2000);   // keypad locked
        link.drive().setWord(790, 13);       // bus voltage on the analog output
        // The address is 997 for release 3200 and 975 for 5200. The value 1 must lead to the
        // checked PTC item and the disabled NTC item below.
        link.drive().setWord(codeAddr + 2, 1); // R101: 5.6 kOhm

        // The English choice.
        Registry::instance().show(win::LANGUAGE);
        auto* english = Registry::instance().find(win::LANGUAGE)->findChild<QLabel*>("Label2");
        QVERIFY(english);
        QTest::mouseClick(english, Qt::LeftButton);
        QVERIFY(!Registry::instance().isOpen(win::LANGUAGE));
        QCOMPARE(LanguageIndex, 1);
        // Choosing a language alone does not enable the commands that need a drive.
        QVERIFY(!MenuEnabled("UpPar", 2));

        // COM Setting, drive 1 on COM1, switch on.
        MenuItems::instance().item("COM", 1)->trigger();
        auto* state = qobject_cast<CommStateWindow*>(Registry::instance().find(win::SERIAL_STATE));
        QVERIFY(state);
        state->Combo1->setCurrentIndex(0);
        // The handler is called directly after the index is set; the first entry, index 0, must
        // give drive number 1.
        state->Combo1_Click();
        QCOMPARE(DriveNumber, 1);
        QTest::keyClick(state->CWButton1, Qt::Key_Space);
        QVERIFY(state->CWButton1->value());
        QVERIFY(state->timerEnabled());

        // The timer's own tick connects.
        QTRY_COMPARE_WITH_TIMEOUT(state->Stato->text(), QString("No error"), 10000);
        QCOMPARE(state->SOFTREL->text(), shown);
        QCOMPARE(DriveRelease, release);
        QCOMPARE(CmdCodeAddr, codeAddr);
        // The first element spells out std::pair so that the braced ones after it convert to the
        // same type. The name doubles as the failure message.
        for (const auto& [name, index] : {std::pair{"UpPar", 2}, {"StaFaul", 4}, {"Scope", 5}, {"Param", 6},
                                          {"HX4400RT", 7}, {"Utile", 12}, {"KeyBoard", 34}, {"R101", 36},
                                          {"AnalogOut", 22}, {"Down", 3}})
            QVERIFY2(MenuEnabled(name, index), name);
        QVERIFY(MenuChecked("Keylock", 13));
        QVERIFY(!MenuChecked("Keyunlocked", 14));
        QVERIFY(!KeypadUnlocked);
        QVERIFY(MenuChecked("PTC_Sensor", 43) && MenuEnabled("PTC_Sensor", 43));
        QVERIFY(!MenuEnabled("NTC_Sensor", 42));
        // The 13 in word 790 selects menu index 41 + 13 = 54.
        QVERIFY(MenuChecked("vbus", 54));
        QCOMPARE(AnalogOutSelection, 13);
        QCOMPARE(MenuCaption("vbus", 54), QString("Bus Voltage [10/1000V]"));
        QVERIFY(seam.boxes.isEmpty());

        // Switching off: the disconnected menu state.
        QTest::keyClick(state->CWButton1, Qt::Key_Space);
        QVERIFY(!state->timerEnabled());
        QVERIFY(!MenuEnabled("UpPar", 2));
        // Unlike the other drive commands, this item stays enabled without a connection.
        QVERIFY(MenuEnabled("Down", 3));
        QVERIFY(!MenuChecked("vbus", 54));
        QCOMPARE(state->SOFTREL->text(), QString("0"));
    }

    // The fault is in place before the switch goes on, so the first connect already meets silence.
    // The release field must then show X, and the COM item must stay usable.
    void silentDriveShowsTheFailure()
    {
        MsgSeam seam;
        hxtest::SimLink link;
        QVERIFY(link.start());
        hxsim::Fault silent;
        silent.kind = hxsim::FaultKind::Silent;
        link.drive().setFault(silent);

        hxtest::ChooseLanguage("Label1");
        CommStateWindow* state = hxtest::SwitchOnFromComSetting();
        QVERIFY(state);
        // The failure shows only after the link has waited in vain for answers, hence the limit of
        // 15 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(state->Stato->text(), QString("Timeout error"), 15000);
        QCOMPARE(state->SOFTREL->text(), QString("X"));
        QVERIFY(!MenuEnabled("UpPar", 2));
        QVERIFY(MenuEnabled("COM", 1));
        // Switching off stops the window's timer. The link and the seam are locals and go before
        // cleanup removes the window, so a running timer could still tick without them.
        QTest::keyClick(state->CWButton1, Qt::Key_Space);
    }
};

QTEST_MAIN(TestEndToEnd)
#include "test_end_to_end.moc"
