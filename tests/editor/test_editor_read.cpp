// The read pass and the live refresh against the simulated drive.
#include "editorfixture.h"

#include <QtTest>

using namespace hx;
using edtest::Fixture;

namespace {

// The pass's reads and write-backs after the load's four limit reads.
QStringList PassTraffic(Fixture& fx)
{
    return fx.traffic().mid(4);
}

QStringList Reads(const QString& addresses)
{
    QStringList out;
    for (const QString& a : addresses.split(' ', Qt::SkipEmptyParts))
        out << (a.startsWith('W') ? a.mid(1).replace(':', '=').prepend("W ") : "R " + a);
    return out;
}

// The editor's fields, each with what it shows: its value text,
// its text, its check state or whether it is selected.
QString Shown(EditorWindow* w, const QString& name)
{
    if (NumEdit* e = w->num(name))
        return e->findChild<QLineEdit*>()->text();
    if (QCheckBox* b = w->check(name))
        return QString::number(int(b->checkState()));
    if (QRadioButton* r = w->option(name))
        return r->isChecked() ? "on" : "off";
    if (QLineEdit* b = w->box(name))
        return b->text();
    return "?";
}

const QString kRows1to40 = "619 684 620 %1 745 676 %2 736 735 590 589 591 737 588 731 863 671 747 512 569 696 730 "
                           "862 861 709 722 725 710 711 584 583 688 513 697 631 712 701 691 691 712 ";
const QString kRows41to66 = "697 864 565 566 679 988 990 %1 961 %2 975 976 974 981 992 %3 868 980 971 968 1008 1013 "
                            "1012 1000 1009 1011";

} // namespace

class TestEditorRead : public QObject {
    Q_OBJECT
private slots:
    // Every request of a pass, in order: 66 reads on 32xx; 76 reads and six
    // write-backs on 5200.
    void requestSequence_data()
    {
        QTest::addColumn<int>("release");
        QTest::addColumn<QStringList>("requests");
        QTest::newRow("3200") << 3200 << Reads(kRows1to40.arg(986).arg(985) + kRows41to66.arg(960).arg(959).arg(958));
        QTest::newRow("3204") << 3204 << Reads(kRows1to40.arg(986).arg(985) + kRows41to66.arg(960).arg(959).arg(958));
        QTest::newRow("5200") << 5200
                              << Reads(kRows1to40.arg(763).arg(672) + kRows41to66.arg(972).arg(971).arg(970)
                                       + " 958 W958:100 959 W959:200 960 W960:300 961 W961:5 962 W962:0 963 W963:-1"
                                         " 964 965 966 967");
    }
    void requestSequence()
    {
        QFETCH(int, release);
        QFETCH(QStringList, requests);
        Fixture fx(release);
        // Stale addresses from a connect to the other release group must
        // not be used.
        SetReleaseAddresses(release == 5200 ? 3200 : 5200);
        EditorWindow* w = fx.open();
        QVERIFY(w);
        QCOMPARE(PassTraffic(fx), requests);
        QCOMPARE(requests.filter(QRegularExpression("^R ")).size(), release == 5200 ? 76 : 66);
        QVERIFY(fx.seam.boxes.isEmpty());
        QVERIFY(w->Timer1->isActive());
    }

    // What the fields show for raw words.
    void conversions_data()
    {
        QTest::addColumn<int>("release");
        QTest::addColumn<int>("word");
        QTest::addColumn<int>("raw");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("marked");
        QTest::newRow("619 3277") << 3200 << 619 << 3277 << "accelerazione" << "32770" << false;
        QTest::newRow("619 9999") << 3200 << 619 << 9999 << "accelerazione" << "99990" << false;
        QTest::newRow("619 -1") << 3200 << 619 << -1 << "accelerazione" << "-10" << true;
        QTest::newRow("619 -32768") << 3200 << 619 << -32768 << "accelerazione" << "-327680" << true;
        QTest::newRow("736 32") << 3200 << 736 << 32 << "maxrefil" << "3.2" << false;
        QTest::newRow("736 35") << 3200 << 736 << 35 << "maxrefil" << "3.5" << false;
        QTest::newRow("676 -5") << 3200 << 676 << -5 << "irefmax" << "-0.5" << true;
        QTest::newRow("512 3200") << 3200 << 512 << 3200 << "sofrel" << "3.200" << false;
        QTest::newRow("745 745") << 3200 << 745 << 745 << "id_ref" << "7.45" << false;
        QTest::newRow("986 on 32xx") << 3203 << 986 << 321 << "e1000" << "321" << false;
        QTest::newRow("763 on 5200") << 5200 << 763 << 321 << "e1000" << "321" << false;
        QTest::newRow("985 on 32xx") << 3200 << 985 << 1234 << "lwmot" << "12.34" << false;
        QTest::newRow("985 on 32xx, ind_mot") << 3200 << 985 << 1234 << "ind_mot" << "12.34" << false;
        QTest::newRow("672 on 5200") << 5200 << 672 << 1234 << "lwmot" << "12.34" << false;
        QTest::newRow("671, res_mot") << 3200 << 671 << 87 << "res_mot" << "8.7" << false;
        QTest::newRow("584 2: 360 degrees") << 3200 << 584 << 2 << "Option3" << "on" << false;
        QTest::newRow("584 2: not 90") << 3200 << 584 << 2 << "Option1" << "off" << false;
        QTest::newRow("583 7: 64 stays off") << 3200 << 583 << 7 << "Option4" << "off" << false;
        QTest::newRow("583 7: 1024 stays off") << 3200 << 583 << 7 << "Option8" << "off" << false;
        QTest::newRow("583 7 in selimp") << 3200 << 583 << 7 << "selimp" << "7" << false;
        QTest::newRow("960 1: NTC") << 3200 << 960 << 1 << "selntc" << "on" << false;
        QTest::newRow("960 0: PTC") << 3200 << 960 << 0 << "selptc" << "on" << false;
        QTest::newRow("972 1 on 5200: NTC") << 5200 << 972 << 1 << "selntc" << "on" << false;
        QTest::newRow("959 check 1") << 3200 << 959 << 1 << "afwenable" << "2" << false;
        QTest::newRow("971 check 0 on 5200") << 5200 << 971 << 0 << "afwenable" << "0" << false;
        QTest::newRow("1008 check 2: grey") << 3200 << 1008 << 2 << "rren" << "1" << false;
        QTest::newRow("730 text") << 3200 << 730 << -12 << "temprad" << "-12" << false;
        QTest::newRow("980 on 5200") << 5200 << 980 << 17 << "i2tigbton" << "17" << false;
        QTest::newRow("964 var07") << 5200 << 964 << -300 << "var07" << "-300" << false;
    }
    void conversions()
    {
        QFETCH(int, release);
        QFETCH(int, word);
        QFETCH(int, raw);
        QFETCH(QString, field);
        QFETCH(QString, shown);
        QFETCH(bool, marked);
        Fixture fx(release);
        fx.drive().setWord(word, raw);
        EditorWindow* w = fx.open();
        QVERIFY(w);
        QCOMPARE(Shown(w, field), shown);
        if (NumEdit* e = w->num(field))
            QCOMPARE(e->isMarked(), marked);
    }

    // A pass against the simulator's parameter set marks no field.
    void parameterSetMarksNothing_data()
    {
        QTest::addColumn<int>("release");
        QTest::newRow("3200") << 3200;
        QTest::newRow("3205") << 3205;
        QTest::newRow("5200") << 5200;
    }
    void parameterSetMarksNothing()
    {
        QFETCH(int, release);
        Fixture fx(release);
        EditorWindow* w = fx.open();
        QVERIFY(w);
        const QList<NumEdit*> fields = w->findChildren<NumEdit*>();
        QCOMPARE(fields.size(), 44);
        for (NumEdit* e : fields)
            QVERIFY2(!e->isMarked(), qPrintable(e->objectName() + " " + e->toolTip()));
        for (QWidget* c : w->findChildren<QWidget*>())
            QVERIFY2(!w->isUnconfirmed(c->objectName()), qPrintable(c->objectName()));
        QVERIFY(fx.seam.boxes.isEmpty());
    }

    // Row 48 after a failed read: as for 0, and its group marked. A failed
    // read of 583 or 584 marks the option group the user sees, which a good
    // write of one of its options clears. ind_mot and res_mot take the values
    // and the marks of lwmot (its read failed) and rwmot.
    void failedReadsKeepTheFields()
    {
        Fixture fx;
        fx.drive().setWord(960, 1);
        fx.drive().addFault(Fixture::failing({960, 619, 730, 1008, 583, 584, 985}, 7));
        EditorWindow* w = fx.open();
        QVERIFY(w);
        QVERIFY(w->option("selptc")->isChecked());
        QVERIFY(!w->option("selntc")->isChecked());
        QVERIFY(w->isUnconfirmed("Frame3"));
        QVERIFY(w->isUnconfirmed("Frame1"));
        QVERIFY(w->isUnconfirmed("Frame2"));
        QCOMPARE(w->OptionClicked("Option5"), EditorWindow::Outcome::Written);
        QVERIFY(!w->isUnconfirmed("Frame2"));
        QVERIFY(w->isUnconfirmed("Frame1"));
        QCOMPARE(Shown(w, "accelerazione"), QString("0")); // its design value
        QVERIFY(w->isUnconfirmed("accelerazione"));
        QCOMPARE(Shown(w, "temprad"), QString(""));
        QCOMPARE(Shown(w, "rren"), QString("0"));
        QVERIFY(w->isUnconfirmed("rren"));
        QVERIFY(!w->isUnconfirmed("decelerazione"));
        QCOMPARE(Shown(w, "lwmot"), QString("0.00"));
        QCOMPARE(Shown(w, "ind_mot"), QString("0.00"));
        QVERIFY(w->isUnconfirmed("lwmot"));
        QVERIFY(w->isUnconfirmed("ind_mot"));
        QCOMPARE(Shown(w, "res_mot"), Shown(w, "rwmot"));
        QVERIFY(!w->isUnconfirmed("rwmot"));
        QVERIFY(!w->isUnconfirmed("res_mot"));
        QVERIFY(fx.seam.boxes.isEmpty());
        QVERIFY(w->Timer1->isActive());
    }

    // Nineteen failed reads anywhere: no box, the timer runs. The 20th, at
    // row 25: one box (by language), the rows after it are not read and
    // keep what they showed, and the timer stays off.
    void twentyFailures_data()
    {
        QTest::addColumn<int>("failures");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("19") << 19 << 1 << "" << "";
        QTest::newRow("20, Italian") << 20 << 0 << "Errore di comunicazione"
                                     << "ERRORE di comunicazione tra HX4400 e personal computer!!";
        QTest::newRow("20, English") << 20 << 1 << "Communication Error" << "Communication error between HX4400 and PC!!";
        QTest::newRow("20, French") << 20 << 2 << "" << "";
    }
    void twentyFailures()
    {
        QFETCH(int, failures);
        QFETCH(int, language);
        QFETCH(QString, title);
        QFETCH(QString, text);
        Fixture fx;
        LanguageIndex = language;
        // Rows 6 to 24 (19 words) or 6 to 25; the load reads 676 and 863
        // once before the pass.
        QList<int> rows{676, 985, 736, 735, 590, 589, 591, 737, 588, 731, 863, 671, 747, 512, 569, 696, 730, 862, 861};
        if (failures == 20)
            rows << 709;
        fx.drive().setFault(Fixture::failing(rows, failures, false, 2));
        EditorWindow* w = fx.open();
        QVERIFY(w);
        const bool gaveUp = failures == 20;
        QCOMPARE(w->Timer1->isActive(), !gaveUp);
        QCOMPARE(fx.seam.boxes.size(), title.isEmpty() ? 0 : 1);
        if (!title.isEmpty()) {
            QCOMPARE(fx.seam.boxes[0].title, title);
            QCOMPARE(fx.seam.boxes[0].text, text);
            QCOMPARE(fx.seam.boxes[0].icon, MsgIcon::Critical);
        }
        // Row 26 (word 722, velmax) is read only when the pass goes on.
        QCOMPARE(fx.traffic().count("R 722"), gaveUp ? 1 : 2);
        QCOMPARE(Shown(w, "velmax"), gaveUp ? QString("0") : QString("1500"));
        QCOMPARE(Shown(w, "accelerazione"), QString("1500")); // row 1
        QCOMPARE(fx.traffic().last(), gaveUp ? QString("R 709") : QString("R 1011"));
    }

    // Row 48's pair is set as for 0 after a failed read below the 20th; the
    // 20th failure there ends the pass before the pair is set.
    void pairAtTheTwentiethFailure_data()
    {
        QTest::addColumn<int>("failures");
        QTest::addColumn<bool>("ptc");
        QTest::newRow("19th at row 48") << 19 << true;
        QTest::newRow("20th at row 48") << 20 << false;
    }
    void pairAtTheTwentiethFailure()
    {
        QFETCH(int, failures);
        QFETCH(bool, ptc);
        Fixture fx;
        // Rows 6 to 24 or 7 to 24, then row 48; the load reads 676 and 863
        // once before the pass.
        QList<int> rows{676, 985, 736, 735, 590, 589, 591, 737, 588, 731, 863, 671, 747, 512, 569, 696, 730, 862, 861};
        if (failures == 19)
            rows.removeFirst();
        rows << 960;
        fx.drive().setFault(Fixture::failing(rows, failures, false, failures == 20 ? 2 : 1));
        EditorWindow* w = fx.open();
        QVERIFY(w);
        QCOMPARE(fx.seam.boxes.size(), failures == 20 ? 1 : 0);
        QCOMPARE(fx.traffic().last(), failures == 20 ? QString("R 960") : QString("R 1011"));
        QCOMPARE(w->option("selptc")->isChecked(), ptc);
        QVERIFY(!w->option("selntc")->isChecked());
    }

    // ---- The live refresh ----

    // One tick: 13 reads in order, the fields set from them.
    void tick()
    {
        Fixture fx(5200);
        EditorWindow* w = fx.open();
        QVERIFY(w);
        fx.drive().setWord(697, 750);
        fx.drive().setWord(565, 151);
        fx.drive().setWord(679, 1234);
        fx.drive().setWord(980, 3);
        fx.drive().setWord(725, 749);
        fx.clearTraffic();
        w->Timer1_Timer();
        QCOMPARE(fx.traffic(),
                 Reads("697 864 565 566 679 980 971 968 709 725 730 992 697"));
        QCOMPARE(Shown(w, "velrif"), QString("750"));
        QCOMPARE(Shown(w, "riferimento_vel"), QString("750"));
        QCOMPARE(Shown(w, "piu15"), QString("15.1"));
        QCOMPARE(Shown(w, "ilimit"), QString("12.34"));
        QCOMPARE(Shown(w, "i2tigbton"), QString("3"));
        QCOMPARE(Shown(w, "velmis"), QString("749"));
        QCOMPARE(w->PollErrorCount, 0);
        QVERIFY(fx.traffic().filter("W ").isEmpty()); // velrif set by code writes nothing
    }

    // A tick keeps an entry the user has not committed.
    void tickKeepsAnEntry()
    {
        Fixture fx;
        EditorWindow* w = fx.open();
        QVERIFY(w);
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        NumEdit* velrif = w->num("velrif");
        velrif->setFocus();
        velrif->findChild<QLineEdit*>()->selectAll();
        QTest::keyClicks(velrif, "321");
        fx.drive().setWord(697, 999);
        w->Timer1_Timer();
        QCOMPARE(velrif->findChild<QLineEdit*>()->text(), QString("321"));
        QTest::keyClick(velrif, Qt::Key_Return);
        QCOMPARE(velrif->value(), 321.0);
        QVERIFY(fx.traffic().contains("W 697=321"));
    }

    // Failures count in all since the load: three in one tick and seven in
    // later ticks close the editor at the seventh.
    void tenFailuresInAll()
    {
        Fixture fx;
        EditorWindow* w = fx.open();
        QVERIFY(w);
        fx.drive().setFault(Fixture::failing({864, 565, 566}, 3));
        w->Timer1_Timer();
        QCOMPARE(w->PollErrorCount, 3);
        QVERIFY(w->isUnconfirmed("vbus"));
        QCOMPARE(Shown(w, "vbus"), QString("560")); // the last good value
        fx.drive().setFault(Fixture::failing({980, 971}, 2));
        w->Timer1_Timer();
        fx.drive().setFault(Fixture::failing({980, 971}, 2));
        w->Timer1_Timer();
        QCOMPARE(w->PollErrorCount, 7);
        QVERIFY(!w->isUnconfirmed("vbus")); // a good read clears the mark
        fx.drive().setFault(Fixture::failing({709, 725, 730}, 3));
        fx.clearTraffic();
        w->Timer1_Timer();
        QVERIFY(!Registry::instance().isOpen(win::MENUPAR));
        QCOMPARE(fx.seam.boxes.size(), 1);
        // The tick stopped at the seventh failure: words 992 and 697 were
        // not read again; the unload read word 640.
        QStringList after = fx.traffic();
        after.removeAll("R 640");
        QCOMPARE(after.last(), QString("R 730"));
    }

    // With the count at 9, a failure at the 1st read runs the link-lost
    // steps at once; at the 13th read, at the end of the tick.
    void ninthFailure_data()
    {
        QTest::addColumn<int>("passFrames");
        QTest::addColumn<int>("reads");
        QTest::newRow("at the 1st read") << 0 << 1;
        QTest::newRow("at the 13th read") << 1 << 13;
    }
    void ninthFailure()
    {
        QFETCH(int, passFrames);
        QFETCH(int, reads);
        Fixture fx;
        EditorWindow* w = fx.open();
        QVERIFY(w);
        w->PollErrorCount = 9;
        fx.drive().setFault(Fixture::failing({697}, 1, false, passFrames));
        fx.clearTraffic();
        w->Timer1_Timer();
        QVERIFY(!Registry::instance().isOpen(win::MENUPAR));
        QStringList distinct;
        for (const QString& t : fx.traffic())
            if (t != "R 640" && (distinct.isEmpty() || distinct.last() != t))
                distinct << t;
        QCOMPARE(distinct.size(), reads);
    }

    // The link-lost steps: the box by language, the editor gone (its unload
    // read word 640), the disconnected menu state, the communication-state
    // window shown; one box even when a tick comes due while it is up.
    void linkLost_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("Italian") << 0 << "Errore di comunicazione"
                                 << "ERRORE di comunicazione tra HX4400 e personal computer!!";
        QTest::newRow("English") << 1 << "Communication Error" << "Communication error between HX4400 and PC!!";
        QTest::newRow("French: no box") << 2 << "" << "";
    }
    void linkLost()
    {
        QFETCH(int, language);
        QFETCH(QString, title);
        QFETCH(QString, text);
        Fixture fx;
        LanguageIndex = language;
        SetMenuChecked("vbus", 54, true);
        EditorWindow* w = fx.open();
        QVERIFY(w);
        QPointer<EditorWindow> alive(w);
        int nested = 0;
        fx.seam.onBox = [&](const MsgRecord&) {
            edtest::g_events << "box";
            // A tick due while the box is up is skipped.
            const int before = int(fx.drive().requests().size());
            w->Timer1_Timer();
            nested += int(fx.drive().requests().size()) - before;
        };
        w->PollErrorCount = 10;
        edtest::g_events.clear();
        fx.clearTraffic();
        w->Timer1_Timer();
        QCOMPARE(nested, 0);
        QCOMPARE(fx.seam.boxes.size(), title.isEmpty() ? 0 : 1);
        if (!title.isEmpty()) {
            QCOMPARE(fx.seam.boxes[0].title, title);
            QCOMPARE(fx.seam.boxes[0].text, text);
        }
        QVERIFY(!Registry::instance().isOpen(win::MENUPAR));
        QCOMPARE(fx.traffic(), QStringList{"R 640"}); // the unload's keypad read only
        QStringList expected{"load HX_LOADER_SERIAL_STATE"};
        if (!title.isEmpty())
            expected.prepend("box");
        QCOMPARE(edtest::g_events, expected);
        QVERIFY(Registry::instance().isOpen(win::SERIAL_STATE));
        QVERIFY(MenuEnabled("Down", 3));
        for (const auto& [name, index] : {std::pair{"UpPar", 2}, {"StaFaul", 4}, {"Scope", 5}, {"Param", 6},
                                          {"HX4400RT", 7}, {"Utile", 12}, {"KeyBoard", 34}, {"R101", 36},
                                          {"AnalogOut", 22}})
            QVERIFY2(!MenuEnabled(name, index), name);
        QVERIFY(!MenuChecked("vbus", 54));
        QVERIFY(MenuEnabled("COM", 1));
        // The instance outlived its own tick, then went.
        QTRY_VERIFY(alive.isNull());
    }
};

QTEST_MAIN(TestEditorRead)
#include "test_editor_read.moc"
