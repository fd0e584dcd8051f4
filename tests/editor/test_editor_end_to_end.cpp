// The editor through the real windows: choose a language, connect from COM
// Setting, open Parameter, close it again with COM Setting.
#include "editor/editorwindow.h"
#include "link/commstate.h"
#include "link/state.h"
#include "platform/menus.h"
#include "platform/messagebox.h"
#include "platform/registry.h"
#include "platform/system.h"
#include "platform/windowids.h"
#include "shell/commands.h"
#include "shell/mainwindow.h"
#include "sim/paramset.h"
#include "support/connectsteps.h"
#include "support/simlink.h"
#include "widgets/numedit.h"
#include "widgets/switch.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

using namespace hx;

class TestEditorEndToEnd : public QObject {
    Q_OBJECT

    void freshStart()
    {
        delete MainWindow::instance();
        Registry::instance().reset();
        MenuItems::instance().clear();
        ResetSharedState();
        RegisterShellWindows();
        RegisterLinkWindows();
        RegisterEditorWindows();
    }

private slots:
    void init() { freshStart(); }
    void cleanup()
    {
        delete MainWindow::instance();
        Registry::instance().reset();
        MenuItems::instance().clear();
    }

    void parameterOnAConnectedDrive_data()
    {
        QTest::addColumn<int>("release");
        QTest::addColumn<int>("nodes");
        QTest::newRow("3.200") << 3200 << 5;
        QTest::newRow("5.200") << 5200 << 6;
    }
    void parameterOnAConnectedDrive()
    {
        QFETCH(int, release);
        QFETCH(int, nodes);
        MsgSeam seam;
        hxtest::SimLink link(1, release);
        QVERIFY(link.start());
        hxsim::LoadParameterSet(link.drive());

        // English, COM Setting, drive 1, switch on: the tick connects.
        hxtest::ChooseLanguage("Label2");
        MainWindow::instance()->resize(1280, 960); // room for the editor in the work area
        CommStateWindow* state = hxtest::SwitchOnFromComSetting();
        QVERIFY(state);
        QTRY_COMPARE_WITH_TIMEOUT(state->Stato->text(), QString("No error"), 10000);
        QVERIFY(MenuEnabled("Param", 6));
        QVERIFY(KeypadUnlocked);

        // Parameter: the editor opens, alone with its timer; the
        // communication-state window is gone, so no connect tick runs.
        MenuItems::instance().item("Param", 6)->trigger();
        auto* editor = qobject_cast<EditorWindow*>(Registry::instance().find(win::MENUPAR));
        QVERIFY(editor);
        QVERIFY(!Registry::instance().isOpen(win::SERIAL_STATE));
        QVERIFY(editor->Timer1->isActive());
        QCOMPARE(editor->TreeView1->topLevelItem(0)->childCount(), nodes);
        QCOMPARE(editor->num("accelerazione")->value(), 1500.0);
        QVERIFY(seam.boxes.isEmpty());

        // Centred in the work area.
        MainWindow* main = MainWindow::instance();
        QMdiSubWindow* sub = main->subWindowOf(editor);
        QVERIFY(sub);
        const QSize area = main->mdiArea()->viewport()->size();
        QVERIFY2(area.width() >= sub->width() && area.height() >= sub->height(), "the work area holds the editor");
        QCOMPARE(sub->pos(), QPoint((area.width() - sub->width()) / 2, (area.height() - sub->height()) / 2));

        // A live tick against the drive.
        link.drive().setWord(725, 777);
        editor->Timer1_Timer();
        QCOMPARE(editor->box("velmis")->text(), QString("777"));

        // COM Setting closes the editor; its unload reads the keypad word.
        QPointer<EditorWindow> alive(editor);
        link.drive().clearRequests();
        MenuItems::instance().item("COM", 1)->trigger();
        QVERIFY(!Registry::instance().isOpen(win::MENUPAR));
        QVERIFY(Registry::instance().isOpen(win::SERIAL_STATE));
        QCOMPARE(link.drive().requests().size(), 1);
        QCOMPARE(link.drive().requests().first().address, 640);
        QTRY_VERIFY(alive.isNull());
        QVERIFY(seam.boxes.isEmpty());
    }
};

QTEST_MAIN(TestEditorEndToEnd)
#include "test_editor_end_to_end.moc"
