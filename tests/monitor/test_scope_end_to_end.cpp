// The oscilloscope through the real windows against a streaming simulated
// drive: connect, choose the analog output, open the oscilloscope, see a
// NoTrigg screen of the drive's wave, measure, then COM Setting closes it
// and the link connects again.
#include "link/commstate.h"
#include "link/serialwindow.h"
#include "link/state.h"
#include "monitor/monitor.h"
#include "monitor/scopewindow.h"
#include "platform/menus.h"
#include "platform/messagebox.h"
#include "platform/registry.h"
#include "platform/windowids.h"
#include "shell/commands.h"
#include "shell/mainwindow.h"
#include "sim/scope.h"
#include "support/connectsteps.h"
#include "support/simlink.h"
#include "widgets/chart.h"
#include "widgets/knob.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

using namespace hx;

class TestScopeEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        CWSerial1().setPortOpen(false);
        delete MainWindow::instance();
        Registry::instance().reset();
        MenuItems::instance().clear();
        ResetSharedState();
    }

    void connectScopeMeasureReconnect()
    {
        MsgSeam seam;
        hxtest::SimLink link(1, 3200);
        auto& stream = hxsim::ScopeStream::attach(link.drive(), link.sim.server());
        hxsim::ScopeStream::Waveform square;
        square.wave = hxsim::ScopeStream::Wave::Square;
        square.periodMs = 20;
        square.low = 50;
        square.high = 200;
        stream.setWaveform(square);
        QVERIFY(link.start());
        RegisterShellWindows();
        RegisterLinkWindows();
        RegisterMonitorWindows();

        hxtest::ChooseLanguage("Label2");
        CommStateWindow* state = hxtest::SwitchOnFromComSetting();
        QVERIFY(state);
        QTRY_COMPARE_WITH_TIMEOUT(state->Stato->text(), QString("No error"), 10000);

        // "Speed Reference" under Conf. Analog Out, then Oscilloscope.
        MenuItems::instance().item("RifVel", 42)->trigger();
        QCOMPARE(link.drive().word(790), qint16(1));
        MenuItems::instance().item("Scope", 5)->trigger();
        auto* w = qobject_cast<ScopeWindow*>(Registry::instance().find(win::OSCILLO));
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QString("HX4400 Loader Scope - Speed Reference [10V/VelMax]"));
        QVERIFY(!Registry::instance().isOpen(win::SERIAL_STATE));
        QVERIFY(!Registry::instance().isOpen(win::FRONT));
        QVERIFY(stream.streaming());
        QVERIFY(!MSComm1().PortOpen());

        // NoTrigg screens of "100 mS" hold 98 samples of the square wave,
        // from the first one on: nothing of the start's requests and
        // answers (a start request tried again while the drive streams is
        // echoed in the middle of the samples) reaches the graph.
        w->Xscale->setPairIndex(3);
        QCOMPARE(w->xvalore->text(), QString("100 mSec"));
        QList<QByteArray> screens;
        QByteArray last;
        QObject context;
        QObject::connect(w->Timer1, &QTimer::timeout, &context, [&] {
            QByteArray shown;
            for (qint64 x = 0; x < w->CWGraph1->trace().count(); ++x)
                shown.append(char(w->CWGraph1->trace().at(x)));
            if (shown != last && screens.size() < 5)
                screens << shown;
            last = shown;
        });
        QTRY_VERIFY_WITH_TIMEOUT(screens.size() >= 5, 20000);
        for (const QByteArray& screen : screens) {
            QCOMPARE(screen.size(), 98);
            for (const char c : screen)
                QVERIFY2(uint8_t(c) == 50 || uint8_t(c) == 200, screen.toHex(' ').constData());
        }

        // Measure, and move cursor 2 by a key.
        QTest::keyClick(w->CWButton2, Qt::Key_Space);
        QVERIFY(!w->MSFlexGrid1->isHidden());
        w->CWGraph1->setFocus();
        QTest::keyClick(w->CWGraph1, Qt::Key_2);
        QTest::keyClick(w->CWGraph1, Qt::Key_Up);
        QCOMPARE(w->MSFlexGrid1->item(1, 4)->text(), QString(" .94")); // Y2 138
        QCOMPARE(w->MSFlexGrid1->item(1, 1)->text(), QString(" 5"));

        // COM Setting closes the oscilloscope, which stops the stream and
        // gives the port back; the link connects again.
        MenuItems::instance().item("COM", 1)->trigger();
        QVERIFY(!Registry::instance().isOpen(win::OSCILLO));
        QVERIFY(!stream.streaming());
        QCOMPARE(ComPortNumber, 1);
        state = qobject_cast<CommStateWindow*>(Registry::instance().find(win::SERIAL_STATE));
        QVERIFY(state);
        QTRY_COMPARE_WITH_TIMEOUT(state->Stato->text(), QString("No error"), 10000);
        QCOMPARE(DriveRelease, 3200);
        // The one box on the way: the analog output's hint.
        QCOMPARE(seam.boxes.size(), 1);
        QCOMPARE(seam.boxes[0].icon, MsgIcon::Information);
    }
};

QTEST_MAIN(TestScopeEndToEnd)
#include "test_scope_end_to_end.moc"
