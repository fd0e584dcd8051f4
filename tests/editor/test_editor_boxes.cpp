// No live tick beneath a message box of the editor: every box the editor
// shows, with the failure count at 10 so that a tick that ran would show
// the communication-error box and close the editor beneath the first box.
#include "editorfixture.h"

#include <QComboBox>
#include <QtTest>

using namespace hx;
using edtest::Fixture;

namespace {

enum class Box {
    KeypadGate,      // the load's locked-keypad message
    ReadPassGivesUp, // twenty failed reads
    WriteBackGivesUp, // an exchange variable written back by the read pass
    WriteGivesUp,
    OptionGivesUp,
    NotchGivesUp,
    I2tGivesUp,
    SixteenBitGuard,
    VarRefused,
    MotorList, // the motor database missing when a series is picked
    MotorCopy, // the same when a code is picked
};

} // namespace

Q_DECLARE_METATYPE(Box)

class TestEditorBoxes : public QObject {
    Q_OBJECT
private slots:
    void noTickBeneathABox_data()
    {
        QTest::addColumn<Box>("box");
        QTest::addColumn<int>("release");
        QTest::addColumn<QString>("title");
        QTest::newRow("keypad gate") << Box::KeypadGate << 3200 << "HX4400 Loader";
        QTest::newRow("read pass gives up") << Box::ReadPassGivesUp << 3200 << "Communication Error";
        QTest::newRow("write-back gives up") << Box::WriteBackGivesUp << 5200 << "Communication Error";
        QTest::newRow("write gives up") << Box::WriteGivesUp << 3200 << "Communication Error";
        QTest::newRow("option write gives up") << Box::OptionGivesUp << 3200 << "Communication Error";
        QTest::newRow("notch gives up") << Box::NotchGivesUp << 3200 << "Communication Error";
        QTest::newRow("I2T gives up") << Box::I2tGivesUp << 3200 << "Communication Error";
        QTest::newRow("16-bit guard") << Box::SixteenBitGuard << 3200 << "HX4400 Loader";
        QTest::newRow("exchange variable refused") << Box::VarRefused << 5200 << "HX4400 Loader";
        QTest::newRow("motor list") << Box::MotorList << 3200 << "HX4400 Loader";
        QTest::newRow("motor copy") << Box::MotorCopy << 3200 << "HX4400 Loader";
    }
    void noTickBeneathABox()
    {
        QFETCH(Box, box);
        QFETCH(int, release);
        QFETCH(QString, title);
        Fixture fx(release);
        int nestedRequests = 0;
        int countInBox = -1;
        // The tick falls due while the (first) box is up.
        bool fired = false;
        fx.seam.onBox = [&](const MsgRecord&) {
            EditorWindow* e = fx.editor();
            if (!e || fired)
                return;
            fired = true;
            e->PollErrorCount = 10;
            const int before = int(fx.drive().requests().size());
            e->Timer1_Timer();
            nestedRequests += int(fx.drive().requests().size()) - before;
            countInBox = e->PollErrorCount;
        };

        if (box == Box::KeypadGate)
            KeypadUnlocked = false;
        if (box == Box::ReadPassGivesUp) {
            // Rows 6 to 25; the load reads 676 and 863 once before the pass.
            fx.drive().setFault(Fixture::failing({676, 985, 736, 735, 590, 589, 591, 737, 588, 731, 863, 671, 747,
                                                  512, 569, 696, 730, 862, 861, 709},
                                                 20, false, 2));
        }
        if (box == Box::WriteBackGivesUp)
            fx.drive().setFault(Fixture::failing({958}, 5, true, 1)); // the read of 958 passes
        if (box == Box::SixteenBitGuard)
            fx.drive().setWord(733, 9000); // the ID's maximum becomes 900 A
        EditorWindow* w = fx.open();
        QVERIFY(w);

        switch (box) {
        case Box::KeypadGate:
        case Box::ReadPassGivesUp:
        case Box::WriteBackGivesUp:
            break; // shown by the load
        case Box::WriteGivesUp:
            fx.drive().setFault(Fixture::failing({619}, 5, true));
            w->num("accelerazione")->setValue(2000);
            QCOMPARE(w->NumericChanged("accelerazione"), EditorWindow::Outcome::GaveUp);
            break;
        case Box::OptionGivesUp:
            fx.drive().setFault(Fixture::failing({583}, 5, true));
            QCOMPARE(w->OptionClicked("Option6"), EditorWindow::Outcome::GaveUp);
            break;
        case Box::NotchGivesUp:
            fx.drive().setFault(Fixture::failing({975}, 5));
            w->check("notchenable")->setChecked(true);
            QCOMPARE(w->CheckClicked("notchenable"), EditorWindow::Outcome::GaveUp);
            break;
        case Box::I2tGivesUp:
            fx.drive().setFault(Fixture::failing({981}, 1, true));
            QVERIFY(w->check("notchenable")->isChecked());
            QCOMPARE(w->CheckClicked("i2tenable"), EditorWindow::Outcome::GaveUp);
            break;
        case Box::SixteenBitGuard:
            QCOMPARE(w->num("id_ref")->maximum(), 900.0);
            w->num("id_ref")->setValue(900);
            QCOMPARE(w->NumericChanged("id_ref"), EditorWindow::Outcome::Refused);
            break;
        case Box::VarRefused:
            w->box("var01")->setText("abc");
            QCOMPARE(w->VarCommitted("var01"), EditorWindow::Outcome::Refused);
            break;
        case Box::MotorList:
        case Box::MotorCopy:
            DatabasePath = QStringLiteral("/nonexistent/hx4400Rel2000.sqlite");
            w->type_motor->setCurrentIndex(0);
            if (box == Box::MotorList) {
                w->type_motor_Click();
            } else {
                w->changemotor->addItem("A1");
                w->changemotor_Click();
            }
            break;
        }

        QCOMPARE(fx.seam.boxes.size(), 1);
        QCOMPARE(fx.seam.boxes[0].title, title);
        QCOMPARE(countInBox, 10);
        QCOMPARE(nestedRequests, 0);
        QVERIFY(Registry::instance().isOpen(win::MENUPAR));
        QCOMPARE(fx.editor(), w);
        QVERIFY(!Registry::instance().isOpen(win::SERIAL_STATE));
        // Once the box is gone, the tick runs again.
        w->Timer1_Timer();
        QVERIFY(!Registry::instance().isOpen(win::MENUPAR));
    }
};

QTEST_MAIN(TestEditorBoxes)
#include "test_editor_boxes.moc"
