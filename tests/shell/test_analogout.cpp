// The analog-output items against the simulated drive: the write to word 790,
// the check marks, the boxes and the front panel that follows.
#include "shell/commands.h"

#include "link/protocol.h"
#include "shell/cmdfixture.h"
#include "shell/windowlists.h"

#include <QtTest>

using namespace hx;
using namespace cmdtest;

namespace {
// Title of both the hint box and the gate's refusal. The failed write shows a title of its own,
// which its data rows supply.
const QString kTitle = QStringLiteral("HX4400 Loader");

// The hint expected after a successful write: Italian for language 0, English for any other value.
// The Italian text goes through fromUtf8 because of its accented letter, and the line breaks are
// bare carriage returns, which the comparison needs exactly.
QString InfoText(int language)
{
    if (language == 0)
        return QString::fromUtf8(
            "HX4400 Real Time: attraverso l'uso del tastierino virtuale scorrere il menù fino alla voce 'Utility'.\r"
            "Confermare nel menù 'Configurazione Analog Out' la variabile selezionata.");
    return QStringLiteral("HX4400 Real Time: please move to 'Utility' menu\r"
                          "Please confirm the selected variable on the 'Config Analog Out' menu.");
}
} // namespace

// Qt Test calls the slot ending in _data first and then repeats the test of the same name for each
// row. Each run builds its own Fixture, so selection, marks and traffic start afresh.
class TestAnalogOut : public QObject {
    Q_OBJECT
private slots:
    // n is the item's offset from menu index 41, and previous is the offset checked beforehand. In
    // the last row both are 3, so choosing the item that is already checked must still write the
    // word and run the whole sequence.
    void selection_data()
    {
        QTest::addColumn<int>("release");
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("previous"); // the item checked before
        QTest::newRow("zero setting 3200 it") << 3200 << 0 << 0 << 5;
        QTest::newRow("current U 5200 en") << 5200 << 7 << 1 << 0;
        QTest::newRow("tacho 3205 en") << 3205 << 14 << 1 << 13;
        QTest::newRow("same item again") << 3200 << 3 << 0 << 3;
    }
    void selection()
    {
        QFETCH(int, release);
        QFETCH(int, n);
        QFETCH(int, language);
        QFETCH(int, previous);
        // The constructor resets the shared state, so the language and the previous selection have
        // to be set after it.
        Fixture fx(release);
        QVERIFY(fx.ok);
        LanguageIndex = language;
        AnalogOutSelection = previous;
        const AnalogOutItem& prev = kAnalogOutItems[previous];
        // The mark is set by hand so that it agrees with AnalogOutSelection and the command has an
        // old mark to clear.
        SetMenuChecked(QString::fromLatin1(prev.name), prev.index, true);
        OpenAll(kWorkingWindows);
        QList<bool> marksAtBox;
        // This replaces the recorder that the fixture installed, so it has to log the box itself.
        // It also copies the marks at the moment the box appears, which is how the order of marks
        // and box can be checked afterwards.
        fx.seam.onBox = [&](const MsgRecord& box) {
            g_events << "box " + box.title;
            marksAtBox = MenuStandIns::analogMarks();
        };

        // The command takes the menu index, not the offset: n = 7 calls it with 48, and the drive
        // must then receive 7 in word 790.
        CmdAnalogOut(41 + n);

        // The list must hold exactly one entry, so a repeated write fails here just as a wrong
        // value does.
        QCOMPARE(Traffic(fx.drive()), QStringList{QStringLiteral("W 790=%1").arg(n)});
        QCOMPARE(int(fx.drive().word(790)), n);
        QCOMPARE(AnalogOutSelection, n);
        QCOMPARE(MenuStandIns::analogMarks(), MenuStandIns::onlyMark(n));
        QCOMPARE(marksAtBox, MenuStandIns::onlyMark(n)); // marks move before the box
        // Comparing the whole log fixes the order: first the unloads of the help list, then the
        // hint box, and the front panel's load last.
        QStringList expected = UnloadsOf(kListHelp);
        expected << "box " + kTitle << "load " + win::FRONT;
        QCOMPARE(g_events, expected);
        QCOMPARE(fx.seam.boxes.size(), 1);
        QCOMPARE(fx.seam.boxes[0].text, InfoText(language));
        QCOMPARE(fx.seam.boxes[0].icon, MsgIcon::Information);
        QCOMPARE(fx.seam.boxes[0].buttons, MsgButtons::Ok);
        // Both windows were opened with the others, so this shows that the close list passed them
        // over.
        QVERIFY(Registry::instance().isOpen(win::INFO));
        QVERIFY(Registry::instance().isOpen(win::CONV40));
    }

    // The drive did not take the new selection: the program keeps the one
    // it had, the marks stay, and neither the hint nor the front panel shows.
    void failedWrite_data()
    {
        // The title is checked twice, on the box itself and inside the "box " entry of the event
        // log.
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("it") << 0 << QStringLiteral("Errore di comunicazione")
                            << QStringLiteral("ERRORE di comunicazione tra HX4400 e personal computer.\r"
                                              "Controllare che il cavo di collegamento sia cablato correttamente\r"
                                              "Ripetere la procedura; se l'errore persiste consultare la Guida in Linea (F1)");
        QTest::newRow("en") << 1 << QStringLiteral("Communication Error")
                            << QStringLiteral("Communication error between HX4400 and PC.\r"
                                              "Check PINouts of the connection cable.\r"
                                              "Follow again the procedure,if always in error see the Help on Line.");
    }
    void failedWrite()
    {
        QFETCH(int, language);
        QFETCH(QString, title);
        QFETCH(QString, text);
        Fixture fx(3200);
        QVERIFY(fx.ok);
        LanguageIndex = language;
        // Offset 2 belongs to menu index 43, so the selection and the mark set next agree before
        // the command runs.
        AnalogOutSelection = 2;
        SetMenuChecked(QStringLiteral("ErrVelocity"), 43, true);
        // The fault is tied to word 790. The drive still hears the writes, as the traffic below
        // shows, but gives no answer.
        hxsim::Fault f;
        f.kind = hxsim::FaultKind::Silent;
        f.address = 790;
        fx.drive().setFault(f);
        OpenAll(kWorkingWindows);

        // Index 50 is offset 9, which differs from the 2 held before, so a selection changed by
        // mistake would show.
        CmdAnalogOut(50);

        QStringList heard; // the last try got no answer: wait until the drive has it
        QVERIFY(fx.link.heardTraffic(heard));
        // The same write is sent six times before the command gives up and reports the error.
        QCOMPARE(heard, QStringList(6, QStringLiteral("W 790=9")));
        QCOMPARE(AnalogOutSelection, 2);
        QCOMPARE(MenuStandIns::analogMarks(), MenuStandIns::onlyMark(2));
        QCOMPARE(fx.seam.boxes.size(), 1);
        QCOMPARE(fx.seam.boxes[0].title, title);
        QCOMPARE(fx.seam.boxes[0].text, text);
        QCOMPARE(fx.seam.boxes[0].icon, MsgIcon::Critical);
        QStringList expected = UnloadsOf(kListHelp);
        expected << "box " + title;
        QCOMPARE(g_events, expected); // the front panel does not open
        // The fixture starts with the port closed, so the command opened it, and it is still open
        // after the failure.
        QVERIFY(MSComm1().PortOpen());
    }

    // The gate comes first: no window closes, nothing is written.
    void gate_data()
    {
        // The Italian text is the same for each item. The English one depends on it: index 41
        // names 3.200, the other indexes name 3.20x. Language 2 gets the English text.
        QTest::addColumn<int>("release");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("text");
        const QString it = QString::fromUtf8("Modalità disponibile SOLO nelle versioni 3.20x e 5.2000");
        const QString en20x = QStringLiteral("Function is available for 3.20x version and 5.200 version.");
        const QString en200 = QStringLiteral("Function is available for 3.200 version and 5.200 version.");
        QTest::newRow("3202 zero it") << 3202 << 41 << 0 << it;
        QTest::newRow("3202 zero en") << 3202 << 41 << 1 << en200;
        QTest::newRow("3202 speed it") << 3202 << 42 << 0 << it;
        QTest::newRow("3202 speed en") << 3202 << 42 << 1 << en20x;
        QTest::newRow("1700 tacho en") << 1700 << 55 << 1 << en20x;
        QTest::newRow("1700 zero fr") << 1700 << 41 << 2 << en200;
    }
    void gate()
    {
        QFETCH(int, release);
        QFETCH(int, index);
        QFETCH(int, language);
        QFETCH(QString, text);
        Fixture fx(release);
        QVERIFY(fx.ok);
        LanguageIndex = language;
        // Offset 4 is menu index 45, the item checked next.
        AnalogOutSelection = 4;
        SetMenuChecked(QStringLiteral("ilimit"), 45, true);
        // With the windows open, a close list run ahead of the gate would leave unloads in the log
        // and break the comparison below.
        OpenAll(kWorkingWindows);

        CmdAnalogOut(index);

        QCOMPARE(g_events, QStringList{"box " + kTitle});
        QCOMPARE(fx.seam.boxes.size(), 1);
        QCOMPARE(fx.seam.boxes[0].text, text);
        QCOMPARE(fx.seam.boxes[0].icon, MsgIcon::Critical);
        // No request and a port that is still closed show that the refusal comes before the link
        // is touched.
        QVERIFY(fx.drive().requests().isEmpty());
        QCOMPARE(AnalogOutSelection, 4);
        QCOMPARE(MenuStandIns::analogMarks(), MenuStandIns::onlyMark(4));
        QVERIFY(!MSComm1().PortOpen());
    }
};

QTEST_MAIN(TestAnalogOut)
#include "test_analogout.moc"
