// Field writes against the simulated drive: the user's entries, the write
// rule with its five attempts, mirror copies, limit links, option groups,
// the notch/I2T interlock, the 16-bit guard and the exchange variables.
#include "editorfixture.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QtTest>
#include <algorithm>

using namespace hx;
using edtest::Fixture;

namespace {

QLineEdit* Editor(NumEdit* e)
{
    return e->findChild<QLineEdit*>();
}

const char* const kPages[] = {"drivepar", "Encoder", "resolver", "controlloop", "motorpar", "variables", "dacs"};

// Shows the page that holds the control, and only that page (they overlap).
void ShowPageOf(QWidget* control)
{
    QWidget* page = control;
    while (page && !std::any_of(std::begin(kPages), std::end(kPages),
                                [page](const char* p) { return page->objectName() == QLatin1String(p); }))
        page = page->parentWidget();
    if (!page)
        return;
    for (QWidget* sibling : page->parentWidget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        sibling->setVisible(sibling == page);
}

// Types text into a field as the user does and commits it with Enter.
void Enter(QWidget* field, const QString& text)
{
    ShowPageOf(field);
    field->setFocus();
    QLineEdit* le = qobject_cast<QLineEdit*>(field);
    if (!le)
        le = field->findChild<QLineEdit*>();
    le->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

void Presets(Fixture& fx, const QString& words)
{
    for (const QString& w : words.split(' ', Qt::SkipEmptyParts))
        fx.drive().setWord(w.section('=', 0, 0).toInt(), w.section('=', 1).toInt());
}

QStringList Writes(const QStringList& traffic)
{
    return traffic.filter(QRegularExpression("^W "));
}

} // namespace

class TestEditorWrite : public QObject {
    Q_OBJECT

    std::unique_ptr<Fixture> fx;
    EditorWindow* w = nullptr;

    // Opens the editor on a drive of the release with some words preset,
    // activates it and forgets the load's traffic. With a work area the
    // editor opens in a sub-window of it, as inside the main window.
    bool open(int release = 3200, const QString& presets = QString(), QMdiArea* area = nullptr)
    {
        fx.reset(); // one drive and one editor at a time
        fx = std::make_unique<Fixture>(release);
        Presets(*fx, presets);
        if (area) {
            Registry::instance().setHost(
                [area](Form* f) {
                    QMdiSubWindow* sub = area->addSubWindow(f);
                    f->show();
                    sub->show();
                },
                [area](Form* f) { area->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(f->parentWidget())); });
        }
        w = fx->open();
        if (!w)
            return false;

        QWidget* window = area ? area->window() : w;
        QApplication::setActiveWindow(window);
        if (!QTest::qWaitForWindowActive(window))
            return false;
        fx->clearTraffic();
        return true;
    }

private slots:
    void cleanup()
    {
        fx.reset();
        w = nullptr;
    }

    // What each field writes: its word (by release) and the value text.
    void writeTable_data()
    {
        QTest::addColumn<int>("release");
        QTest::addColumn<QString>("presets");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("write");
        QTest::newRow("accelerazione 1500") << 3200 << "619=100" << "accelerazione" << "1500" << "W 619=150";
        QTest::newRow("decelerazione 1230") << 3200 << "" << "decelerazione" << "1230" << "W 620=123";
        QTest::newRow("notchgain 0.25") << 3200 << "" << "notchgain" << "0.25" << "W 591=25";
        QTest::newRow("id_ref 12.5") << 3200 << "" << "id_ref" << "12.5" << "W 745=1250";
        QTest::newRow("tachoscale 7.5") << 3200 << "696=100" << "tachoscale" << "7.5" << "W 696=75";
        QTest::newRow("irefmax 12.5") << 3200 << "" << "irefmax" << "12.5" << "W 676=125";
        QTest::newRow("maxrefin 5.5") << 3200 << "" << "maxrefin" << "5.5" << "W 735=55";
        QTest::newRow("maxrefil 4.5") << 3200 << "" << "maxrefil" << "4.5" << "W 736=45";
        QTest::newRow("sg_par 12.3") << 3200 << "" << "sg_par" << "12.3" << "W 747=123";
        QTest::newRow("tglmot 25") << 3200 << "" << "tglmot" << "25" << "W 861=250";
        QTest::newRow("corr_rif 12.5") << 3200 << "" << "corr_rif" << "12.5" << "W 701=125";
        QTest::newRow("rwmot 3.3") << 3200 << "" << "rwmot" << "3.3" << "W 671=33";
        QTest::newRow("res_mot 4.4") << 3200 << "" << "res_mot" << "4.4" << "W 671=44";
        QTest::newRow("lwmot on 3200") << 3200 << "" << "lwmot" << "2.25" << "W 985=225";
        QTest::newRow("lwmot on 5200") << 5200 << "" << "lwmot" << "2.25" << "W 672=225";
        QTest::newRow("ind_mot 1.5 on 5200") << 5200 << "" << "ind_mot" << "1.5" << "W 672=150";
        QTest::newRow("ind_mot 1.5 on 3203") << 3203 << "" << "ind_mot" << "1.5" << "W 985=150";
        QTest::newRow("e1000 on 3200") << 3200 << "" << "e1000" << "321" << "W 986=321";
        QTest::newRow("e1000 on 5200") << 5200 << "" << "e1000" << "321" << "W 763=321";
        QTest::newRow("deadband on 3200") << 3200 << "" << "deadband" << "7" << "W 961=7";
        QTest::newRow("OffsetRifAn -20") << 3200 << "" << "OffsetRifAn" << "-20" << "W 691=-20";
        QTest::newRow("velmax 1200") << 3200 << "" << "velmax" << "1200" << "W 722=1200";
        QTest::newRow("velrif 800") << 3200 << "" << "velrif" << "800" << "W 697=800";
        QTest::newRow("polres 4") << 5200 << "" << "polres" << "4" << "W 588=4";
        QTest::newRow("rrtimecoeff 250") << 3200 << "" << "rrtimecoeff" << "250" << "W 1012=250";
    }
    void writeTable()
    {
        QFETCH(int, release);
        QFETCH(QString, presets);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, write);
        QVERIFY(open(release, presets));
        w->Timer1->stop();
        Enter(w->num(field), typed);
        QCOMPARE(fx->traffic(), QStringList{write});
        QVERIFY(w->Timer1->isActive());
        QVERIFY(fx->seam.boxes.isEmpty());
    }

    // The mirror twin takes the value before the write; the twin's own
    // handler does not write.
    void mirrors_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("twin");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("ind_mot into lwmot") << "ind_mot" << "lwmot" << "1.5" << "1.50";
        QTest::newRow("lwmot into ind_mot") << "lwmot" << "ind_mot" << "1.5" << "1.50";
        QTest::newRow("res_mot into rwmot") << "res_mot" << "rwmot" << "7.1" << "7.1";
        QTest::newRow("filtroerrvel") << "filtroerrvel" << "filtro_rif_corrente" << "333" << "333";
        QTest::newRow("offset_analog") << "offset_analog" << "OffsetRifAn" << "-7" << "-7";
    }
    void mirrors()
    {
        QFETCH(QString, field);
        QFETCH(QString, twin);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QVERIFY(open());
        // Every attempt fails: the copy is made all the same.
        fx->drive().setFault(Fixture::failing({671, 985, 712, 691}, 5, true));
        Enter(w->num(field), typed);
        QCOMPARE(Editor(w->num(twin))->text(), shown);
        QCOMPARE(Writes(fx->traffic()).size(), 30);
        QCOMPARE(fx->seam.boxes.size(), 1);
    }

    // Four failed writes, then a good one: no box, the timer runs. Five: one
    // box by language, no sixth request, the entry stays and is marked, the
    // timer stays stopped.
    void writeRule_data()
    {
        QTest::addColumn<int>("failures");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("title");
        QTest::newRow("4 then good") << 4 << 1 << "";
        QTest::newRow("5, Italian") << 5 << 0 << "Errore di comunicazione";
        QTest::newRow("5, English") << 5 << 1 << "Communication Error";
        QTest::newRow("5, French") << 5 << 2 << "";
    }
    void writeRule()
    {
        QFETCH(int, failures);
        QFETCH(int, language);
        QFETCH(QString, title);
        QVERIFY(open());
        LanguageIndex = language;
        fx->drive().setFault(Fixture::failing({619}, failures, true));
        Enter(w->num("accelerazione"), "2000");
        const QStringList writes = Writes(fx->traffic());
        QCOMPARE(writes.size(), failures == 5 ? 30 : 25);
        QCOMPARE(QSet<QString>(writes.begin(), writes.end()), QSet<QString>{"W 619=200"});
        QCOMPARE(fx->seam.boxes.size(), title.isEmpty() ? 0 : 1);
        if (!title.isEmpty())
            QCOMPARE(fx->seam.boxes[0].title, title);
        QCOMPARE(w->Timer1->isActive(), failures < 5);
        QCOMPARE(w->num("accelerazione")->value(), 2000.0);
        QCOMPARE(w->isUnconfirmed("accelerazione"), failures == 5);
        QCOMPARE(w->num("accelerazione")->isMarked(), failures == 5);
    }

    // Limit links after each write, whatever its result, rounded half to
    // even.
    void limitLinks_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("maxima");
        QTest::newRow("irefmax 12.5, failing") << "irefmax" << "12.5" << true << "corr_rif 12, id_ref 12";
        QTest::newRow("irefmax 13.5") << "irefmax" << "13.5" << false << "corr_rif 14, id_ref 14";
        QTest::newRow("rpmmot 2800") << "rpmmot" << "2800" << false << "velmax 2800, ini_sfasa 2800";
        QTest::newRow("rpmmot 2600, failing") << "rpmmot" << "2600" << true << "velmax 2600, ini_sfasa 2600";
        QTest::newRow("velmax 1200") << "velmax" << "1200" << false << "velrif 1200";
    }
    void limitLinks()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(bool, fails);
        QFETCH(QString, maxima);
        QVERIFY(open());
        if (fails)
            fx->drive().setFault(Fixture::failing({676, 863}, 5, true));
        Enter(w->num(field), typed);
        QStringList got;
        for (const QString& m : maxima.split(", "))
            got << QStringLiteral("%1 %2").arg(m.section(' ', 0, 0)).arg(w->num(m.section(' ', 0, 0))->maximum());
        QCOMPARE(got.join(", "), maxima);
    }

    // The option buttons: the carrier first, then the write; the timer is
    // not stopped before it and runs after a good one.
    void optionButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("carrier");
        QTest::addColumn<QString>("index");
        QTest::addColumn<QString>("write");
        QTest::newRow("Option5") << "Option5" << "selimp" << "1" << "W 583=1";
        QTest::newRow("Option8, already selected") << "Option8" << "selimp" << "4" << "W 583=4";
        QTest::newRow("Option1") << "Option1" << "zerosel" << "0" << "W 584=0";
        QTest::newRow("selntc on 3200") << "selntc" << "" << "" << "W 960=1";
        QTest::newRow("selptc") << "selptc" << "" << "" << "W 960=0";
    }
    void optionButtons()
    {
        QFETCH(QString, button);
        QFETCH(QString, carrier);
        QFETCH(QString, index);
        QFETCH(QString, write);
        QVERIFY(open());
        w->Timer1->stop();
        QRadioButton* b = w->option(button);
        ShowPageOf(b);
        QTest::mouseClick(b, Qt::LeftButton);
        QVERIFY(b->isChecked());
        if (!carrier.isEmpty()) {
            QCOMPARE(w->box(carrier)->text(), index);
            for (QRadioButton* other : b->parentWidget()->findChildren<QRadioButton*>())
                QCOMPARE(other->isChecked(), other == b);
        }
        QCOMPARE(fx->traffic(), QStringList{write});
        QVERIFY(w->Timer1->isActive());
    }

    // An option write that gives up leaves the timer as it was.
    void optionGiveUpKeepsTheTimer_data()
    {
        QTest::addColumn<bool>("running");
        QTest::newRow("running") << true;
        QTest::newRow("stopped") << false;
    }
    void optionGiveUpKeepsTheTimer()
    {
        QFETCH(bool, running);
        QVERIFY(open());
        if (!running)
            w->Timer1->stop();
        fx->drive().setFault(Fixture::failing({583}, 5, true));
        QCOMPARE(w->OptionClicked("Option6"), EditorWindow::Outcome::GaveUp);
        QCOMPARE(w->Timer1->isActive(), running);
        QCOMPARE(fx->seam.boxes.size(), 1);
    }

    // A carrier text selects its option only when it is one of the group's
    // indexes.
    void carriers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("selected");
        QTest::newRow("1") << "1" << "Option5";
        QTest::newRow("0") << "0" << "Option4";
        QTest::newRow("7") << "7" << "Option8";
        QTest::newRow("-1") << "-1" << "Option8";
        QTest::newRow("empty") << "" << "Option8";
        QTest::newRow("abc") << "abc" << "Option8";
    }
    void carriers()
    {
        QFETCH(QString, text);
        QFETCH(QString, selected);
        QVERIFY(open()); // word 583 is 4: Option8
        w->box("selimp")->setText(text);
        for (const char* o : {"Option4", "Option5", "Option6", "Option7", "Option8"})
            QCOMPARE(w->option(o)->isChecked(), selected == o);
        QVERIFY(fx->traffic().isEmpty());
    }

    // The keyboard writes as the mouse does; a right click writes nothing;
    // a box in the grey state goes to checked.
    void checkBoxesAndKeys()
    {
        QVERIFY(open(3200, "1008=2"));
        ShowPageOf(w->check("rren"));
        QCheckBox* rren = w->check("rren");
        QCOMPARE(rren->checkState(), Qt::PartiallyChecked);
        QTest::mouseClick(rren, Qt::RightButton);
        QVERIFY(fx->traffic().isEmpty());
        rren->setFocus();
        QTest::keyClick(rren, Qt::Key_Space);
        QCOMPARE(rren->checkState(), Qt::Checked);
        QTest::keyClick(rren, Qt::Key_Space);
        QCOMPARE(rren->checkState(), Qt::Unchecked);
        QTest::mouseClick(w->check("afwenable"), Qt::LeftButton);
        QCOMPARE(fx->traffic(), QStringList({"W 1008=1", "W 1008=0", "W 959=0"}));
        fx->clearTraffic();
        // Arrow keys move the selection in an option group, which writes.
        ShowPageOf(w->option("Option8"));
        w->option("Option8")->setFocus();
        QTest::keyClick(w->option("Option8"), Qt::Key_Left);
        QVERIFY(w->option("Option7")->isChecked());
        QCOMPARE(fx->traffic(), QStringList{"W 583=3"});
    }

    // Switching the notch filter on reads word 975 first.
    void notchInterlock_data()
    {
        QTest::addColumn<QString>("presets");
        QTest::addColumn<bool>("readFails");
        QTest::addColumn<QStringList>("traffic");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<int>("boxes");
        QTest::newRow("I2T off: written") << "981=0 975=0" << false << QStringList{"R 975", "W 981=1"} << true << 0;
        QTest::newRow("I2T on: refused") << "981=0 975=1" << false << QStringList{"R 975"} << false << 0;
        QTest::newRow("switching off: no read") << "981=1 975=0" << false << QStringList{"W 981=0"} << false << 0;
        QStringList thirty;
        for (int i = 0; i < 30; ++i)
            thirty << "R 975";
        QTest::newRow("975 unreadable: given up") << "981=0 975=0" << true << thirty << true << 1;
    }
    void notchInterlock()
    {
        QFETCH(QString, presets);
        QFETCH(bool, readFails);
        QFETCH(QStringList, traffic);
        QFETCH(bool, checked);
        QFETCH(int, boxes);
        QVERIFY(open(3200, presets));
        ShowPageOf(w->check("notchenable"));
        if (readFails)
            fx->drive().setFault(Fixture::failing({975}, 5));
        QTest::mouseClick(w->check("notchenable"), Qt::LeftButton);
        QCOMPARE(fx->traffic(), traffic);
        QCOMPARE(w->check("notchenable")->isChecked(), checked);
        QCOMPARE(fx->seam.boxes.size(), boxes);
        QCOMPARE(w->Timer1->isActive(), boxes == 0); // a refusal restarts it too
        QCOMPARE(w->isUnconfirmed("notchenable"), boxes == 1);
    }

    // The IGBT I2T protection switches the notch filter off first.
    void i2tInterlock_data()
    {
        QTest::addColumn<QList<int>>("failing");
        QTest::addColumn<QStringList>("traffic");
        QTest::addColumn<bool>("notch");
        QTest::addColumn<bool>("confirmed");
        QStringList notchFails, i2tFails{"W 981=0"};
        for (int i = 0; i < 6; ++i) {
            notchFails << "W 981=0";
            i2tFails << "W 975=1";
        }
        QTest::newRow("both written") << QList<int>{} << QStringList{"W 981=0", "W 975=1"} << false << true;
        QTest::newRow("981 fails: no 975") << QList<int>{981} << notchFails << true << false;
        QTest::newRow("975 fails") << QList<int>{975} << i2tFails << false << false;
    }
    void i2tInterlock()
    {
        QFETCH(QList<int>, failing);
        QFETCH(QStringList, traffic);
        QFETCH(bool, notch);
        QFETCH(bool, confirmed);
        QVERIFY(open()); // notch on, I2T off
        ShowPageOf(w->check("i2tenable"));
        QVERIFY(w->check("notchenable")->isChecked());
        if (!failing.isEmpty())
            fx->drive().setFault(Fixture::failing(failing, 1, true));
        QTest::mouseClick(w->check("i2tenable"), Qt::LeftButton);
        QCOMPARE(fx->traffic(), traffic);
        QCOMPARE(w->check("notchenable")->isChecked(), notch);
        QVERIFY(w->check("i2tenable")->isChecked());
        QCOMPARE(w->isUnconfirmed("i2tenable"), !confirmed);
        QCOMPARE(fx->seam.boxes.size(), confirmed ? 0 : 1);
        QCOMPARE(w->Timer1->isActive(), confirmed);
    }

    // A value the drive's word cannot hold is not sent: a message names the
    // field, the value and the range, and the field goes back.
    void sixteenBitGuard()
    {
        fx.reset();
        fx = std::make_unique<Fixture>();
        fx->drive().setFault(Fixture::failing({733}, 1)); // the ID maximum stays 900
        w = fx->open();
        QVERIFY(w);
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        fx->clearTraffic();
        Enter(w->num("id_ref"), "900");
        QVERIFY(fx->traffic().isEmpty());
        QCOMPARE(fx->seam.boxes.size(), 1);
        const QString text = fx->seam.boxes[0].text;
        QCOMPARE(text, QString("ID [A]: the value 900.00 does not fit the drive's word (-327.68 to 327.67)."));
        QCOMPARE(w->num("id_ref")->value(), 2.5);
    }

    // A write that gives up marks every field that shows the word: the
    // mirror twin that took the entered value, and the fields that show the
    // word as read. A good write of the same field confirms it and its twin;
    // a field that shows the word as read waits for its next good read.
    void giveUpMarksTheWord_data()
    {
        QTest::addColumn<int>("release");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("word");
        QTest::addColumn<QStringList>("marked");
        QTest::addColumn<QStringList>("stillMarked");
        QTest::newRow("filtroerrvel, 712") << 3200 << "filtroerrvel" << "333" << 712
                                           << QStringList{"filtroerrvel", "filtro_rif_corrente"} << QStringList{};
        QTest::newRow("filtro_rif_corrente, 712") << 3200 << "filtro_rif_corrente" << "444" << 712
                                                  << QStringList{"filtro_rif_corrente", "filtroerrvel"}
                                                  << QStringList{};
        QTest::newRow("lwmot on 5200, 672") << 5200 << "lwmot" << "1.5" << 672 << QStringList{"lwmot", "ind_mot"}
                                            << QStringList{};
        QTest::newRow("ind_mot on 3200, 985") << 3200 << "ind_mot" << "1.5" << 985
                                              << QStringList{"ind_mot", "lwmot"} << QStringList{};
        QTest::newRow("res_mot, 671") << 3200 << "res_mot" << "4.4" << 671 << QStringList{"res_mot", "rwmot"}
                                      << QStringList{};
        QTest::newRow("OffsetRifAn, 691") << 3200 << "OffsetRifAn" << "-7" << 691
                                          << QStringList{"OffsetRifAn", "offset_analog"} << QStringList{};
        QTest::newRow("velrif, 697") << 3200 << "velrif" << "800" << 697 << QStringList{"velrif", "riferimento_vel"}
                                     << QStringList{"riferimento_vel"};
        QTest::newRow("var04 on 5200, 961") << 5200 << "var04" << "7" << 961 << QStringList{"var04", "deadband"}
                                            << QStringList{"deadband"};
        QTest::newRow("afwenable on 5200, 971") << 5200 << "afwenable" << "" << 971
                                                << QStringList{"afwenable", "igbttrigger"}
                                                << QStringList{"igbttrigger"};
        QTest::newRow("Option5, 583") << 3200 << "Option5" << "" << 583 << QStringList{"Frame2"} << QStringList{};
        QTest::newRow("selntc, 960") << 3200 << "selntc" << "" << 960 << QStringList{"Frame3"} << QStringList{};
    }
    void giveUpMarksTheWord()
    {
        QFETCH(int, release);
        QFETCH(QString, field);
        QFETCH(QString, entry);
        QFETCH(int, word);
        QFETCH(QStringList, marked);
        QFETCH(QStringList, stillMarked);
        QVERIFY(open(release));
        auto write = [&] {
            if (NumEdit* e = w->num(field)) {
                e->setValue(entry.toDouble());
                return w->NumericChanged(field);
            }
            if (w->option(field))
                return w->OptionClicked(field);
            if (w->check(field))
                return w->CheckClicked(field);
            w->box(field)->setText(entry);
            return w->VarCommitted(field);
        };
        fx->drive().setFault(Fixture::failing({word}, 5, true));
        QCOMPARE(write(), EditorWindow::Outcome::GaveUp);
        QStringList got;
        for (const QString& f : marked)
            if (w->isUnconfirmed(f))
                got << f;
        QCOMPARE(got, marked);
        if (NumEdit* twin = w->num(marked.last()))
            QVERIFY(twin->isMarked());
        // The fault is spent: the same field again is written.
        QCOMPARE(write(), EditorWindow::Outcome::Written);
        got.clear();
        for (const QString& f : marked)
            if (w->isUnconfirmed(f))
                got << f;
        QCOMPARE(got, stillMarked);
    }

    // After "12" was written, a refused entry brings back "12", not the
    // value the read pass found.
    void refusedEntryBringsBackTheLastWritten()
    {
        QVERIFY(open(5200));
        QLineEdit* var01 = w->box("var01");
        QCOMPARE(var01->text(), QString("100"));
        Enter(var01, "12");
        QCOMPARE(fx->traffic(), QStringList{"W 958=12"});
        Enter(var01, "abc");
        QCOMPARE(fx->seam.boxes.size(), 1);
        QCOMPARE(fx->seam.boxes[0].text, QString("\"abc\" is not a whole number from -32768 to 32767."));
        QCOMPARE(var01->text(), QString("12"));
        QCOMPARE(fx->traffic(), QStringList{"W 958=12"});
    }

    // On 5200 the fields gated off write nothing, even when their handler
    // is called directly; on 32xx the exchange variables write nothing.
    void gatedHandlersSendNothing()
    {
        QVERIFY(open(5200));
        for (const char* f : {"max_sfasa", "ini_sfasa", "deadband", "timei2t", "rrpower", "rrtimecoeff"})
            QCOMPARE(w->NumericChanged(f), EditorWindow::Outcome::Refused);
        for (const char* f : {"notchenable", "i2tenable", "faulti2ten", "rren"})
            QCOMPARE(w->CheckClicked(f), EditorWindow::Outcome::Refused);
        QVERIFY(fx->traffic().isEmpty());
        QVERIFY(open(3200));
        for (const char* f : {"var01", "var06"})
            QCOMPARE(w->VarCommitted(f), EditorWindow::Outcome::Refused);
        QVERIFY(fx->traffic().isEmpty());
    }

    // The exchange variables write a whole number -32768 to 32767 when the
    // entry is committed; anything else brings a message and the box back.
    void exchangeVariables_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("write");
        QTest::newRow("12") << "12" << "W 958=12";
        QTest::newRow("-32768") << "-32768" << "W 958=-32768";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("abc") << "abc" << "";
        QTest::newRow("-") << "-" << "";
        QTest::newRow("70000") << "70000" << "";
        QTest::newRow("1e9") << "1e9" << "";
    }
    void exchangeVariables()
    {
        QFETCH(QString, typed);
        QFETCH(QString, write);
        QVERIFY(open(5200));
        ShowPageOf(w->box("var01"));
        QLineEdit* var01 = w->box("var01");
        QCOMPARE(var01->text(), QString("100"));
        var01->setFocus();
        var01->selectAll();
        QTest::keyClick(var01, Qt::Key_Backspace);
        QVERIFY(fx->traffic().isEmpty()); // nothing while typing
        QTest::keyClicks(var01, typed);
        QVERIFY(fx->traffic().isEmpty());
        QTest::keyClick(var01, Qt::Key_Return);
        if (write.isEmpty()) {
            QVERIFY(fx->traffic().isEmpty());
            QCOMPARE(fx->seam.boxes.size(), 1);
            QVERIFY(fx->seam.boxes[0].text.contains("-32768"));
            QCOMPARE(var01->text(), QString("100"));
        } else {
            QCOMPARE(fx->traffic(), QStringList{write});
            QVERIFY(fx->seam.boxes.isEmpty());
        }
    }

    // A typed entry is committed by the focus moving to another control of
    // the editor, not by a control of another window (a message box) taking
    // it.
    void focusCommitsWithinTheEditor_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("write");
        QTest::newRow("exchange variable") << "var01" << "var02" << "W 958=12";
        QTest::newRow("numeric field") << "velrif" << "vkp" << "W 697=12"; // on one page
    }
    void focusCommitsWithinTheEditor()
    {
        QFETCH(QString, field);
        QFETCH(QString, next);
        QFETCH(QString, write);
        QVERIFY(open(5200));
        QWidget* f = w->control(field);
        ShowPageOf(f);
        f->setFocus();
        QLineEdit* typed = qobject_cast<QLineEdit*>(f) ? qobject_cast<QLineEdit*>(f) : Editor(w->num(field));
        typed->selectAll();
        QTest::keyClicks(f, "12");
        // Another window with a control that takes the focus.
        QWidget elsewhere;
        auto* other = new QLineEdit(&elsewhere);
        elsewhere.show();
        QApplication::setActiveWindow(&elsewhere);
        QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        QVERIFY(!f->hasFocus());
        QVERIFY(fx->traffic().isEmpty());
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        f->setFocus();
        QTRY_VERIFY(f->hasFocus());
        QVERIFY(fx->traffic().isEmpty());
        w->control(next)->setFocus(Qt::TabFocusReason);
        QCOMPARE(fx->traffic(), QStringList{write});
    }

    // An entry not committed when the editor closes is dropped. Inside the
    // main window's work area, hiding the closing sub-window moves the focus
    // on to the next control of the editor, which would commit the entry.
    void uncommittedEntriesAreDropped_data()
    {
        QTest::addColumn<bool>("inWorkArea");
        QTest::addColumn<QString>("focused");
        QTest::newRow("a window of its own") << false << "velrif";
        QTest::newRow("in a work area, the focus on a number") << true << "velrif";
        QTest::newRow("in a work area, the focus on a variable") << true << "var02";
    }
    void uncommittedEntriesAreDropped()
    {
        QFETCH(bool, inWorkArea);
        QFETCH(QString, focused);
        QMdiArea area;
        area.resize(1280, 960);
        if (inWorkArea)
            area.show();
        QVERIFY(open(5200, QString(), inWorkArea ? &area : nullptr));
        QCOMPARE(w->parentWidget() == nullptr, !inWorkArea);
        // An entry in the speed reference and one in an exchange variable;
        // one of them has the focus when the window closes, the other kept
        // its entry without the focus.
        NumEdit* velrif = w->num("velrif");
        QLineEdit* var02 = w->box("var02");
        QWidget* withFocus = focused == "velrif" ? static_cast<QWidget*>(velrif) : var02;
        ShowPageOf(withFocus);
        withFocus->setFocus();
        QVERIFY(withFocus->hasFocus());
        Editor(velrif)->selectAll();
        QTest::keyClicks(velrif, "777");
        var02->selectAll();
        QTest::keyClicks(var02, "5");
        QVERIFY(velrif->hasPendingEntry());
        QVERIFY(withFocus->hasFocus());
        Registry::instance().unload(win::MENUPAR);
        QCOMPARE(fx->traffic(), QStringList{"R 640"});
        fx.reset(); // before the work area goes
    }
};

QTEST_MAIN(TestEditorWrite)
#include "test_editor_write.moc"
