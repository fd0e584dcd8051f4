// The motor lists: the code list of a series and the copy of a motor into
// the fields, on small database files and on the shipped one.
#include "editorfixture.h"
#include "support/wheel.h"
#include "support/desktopkeys.h"
#include "support/desktopmouse.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QSqlDatabase>
#include <QStyleHints>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

using namespace hx;
using edtest::Fixture;

namespace {

const char* const kCreate =
    "CREATE TABLE Motor (codice TEXT, tipo TEXT, poli_motore INTEGER, Tensione INTEGER, Corrente REAL, "
    "e1000 INTEGER, Induttanza REAL, Resistenza REAL, Poli_resolver INTEGER, SG REAL, ID REAL, Velocita INTEGER)";

// Rows in table order: code, series, then the ten values (NULL allowed).
const char* const kRows[] = {
    "'A1', 'ALPHA', 4, 400, 12.5, 100, 3.25, 1.5, 4, 20.5, 4.25, 2000",
    "'A2', 'ALPHA', 6, 220, 20, 90, 2, 1, 2, 30, 5, 3000",
    "NULL, 'ALPHA', 6, 220, 20, 90, 2, 1, 2, 30, 5, 3000",
    "'B1', 'BRAVO', 8, 400, 30, 80, 1.5, 0.8, 2, 40, 9, 2500",
    "'A1', 'BRAVO', 10, 220, 40, 70, 1.25, 0.5, 6, 50, 12, 1800",
    "'A2', 'ALPHA', 8, 400, 22, 95, 2.5, 1.2, 2, 35, 6, 3500",
    "'C1', NULL, 2, 220, 10, 10, 1, 1, 2, 1, 1, 1500",
    "'N1', 'ALPHA', 4, 400, 12.5, 100, 3.25, 1.5, 4, NULL, 4.25, 2000",
    "'T1', 'ALPHA', 4, 400, 'abc', 100, 3.25, 1.5, 4, 20, 4.25, 2000",
};

// Writes a database file from statements; empty text on success.
QString MakeDatabase(const QString& path, const QStringList& statements)
{
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "fixture");
        db.setDatabaseName(path);
        if (!db.open())
            return db.lastError().text();
        QSqlQuery q(db);
        for (const QString& s : statements)
            if (!q.exec(s) && error.isEmpty())
                error = s + ": " + q.lastError().text();
        db.close();
    }
    QSqlDatabase::removeDatabase("fixture");
    return error;
}

// The shipped motor table (data/db), row by row: series, code, and what the
// fields show once the motor is copied: polmot, tensmot, tglmot, e1000,
// lwmot, rwmot, polres, sg_par, id_ref, rpmmot, then res_mot and ind_mot.
struct ShippedMotor {
    const char* series;
    const char* code;
    const char* shown;
};
const ShippedMotor kShippedMotors[] = {
    {"ALPHA", "A105-30", "4 220 10.5 39 11.21 0.9 4 62.3 2.80 3000 0.9 11.21"},
    {"ALPHA", "A180-45", "4 400 18.0 47 4.03 0.9 4 47.5 6.13 4500 0.9 4.03"},
    {"ALPHA", "A274-45", "4 400 27.4 47 2.61 0.7 4 25.4 8.13 4500 0.7 2.61"},
    {"ALPHA", "A325-60", "4 220 32.5 19 2.34 0.4 4 74.1 10.59 6000 0.4 2.34"},
    {"BRAVO", "B115-60", "6 400 11.5 35 6.57 1.7 2 23.8 4.30 6000 1.7 6.57"},
    {"BRAVO", "B214-15", "6 400 21.4 141 4.66 0.6 2 61.5 7.48 1500 0.6 4.66"},
    {"BRAVO", "B270-45", "6 220 27.0 26 4.02 0.6 2 52.4 6.95 4500 0.6 4.02"},
    {"CHARLIE", "C135-20", "8 400 13.5 106 8.65 1.1 2 63.7 5.75 2000 1.1 8.65"},
    {"CHARLIE", "C217-45", "8 220 21.7 26 3.75 0.9 2 28.1 8.74 4500 0.9 3.75"},
    {"CHARLIE", "C280-45", "8 400 28.0 47 3.62 0.6 2 77.0 11.72 4500 0.6 3.62"},
    {"CHARLIE", "C360-30", "8 400 36.0 71 1.92 0.4 2 50.6 9.51 3000 0.4 1.92"},
    {"CHARLIE", "C435-30", "8 220 43.5 39 1.72 0.2 2 40.6 13.20 3000 0.2 1.72"},
    {"DELTA", "D169-30", "8 220 16.9 39 4.89 1.1 2 73.5 4.82 3000 1.1 4.89"},
    {"DELTA", "D244-15", "8 400 24.4 141 2.87 0.7 2 78.5 7.08 1500 0.7 2.87"},
    {"DELTA", "D300-30", "8 400 30.0 71 2.23 0.6 2 42.8 12.52 3000 0.6 2.23"},
    {"DELTA", "D394-20", "8 220 39.4 58 1.73 0.4 2 44.4 10.48 2000 0.4 1.73"},
    {"DELTA", "D445-30", "8 400 44.5 71 2.31 0.2 2 59.8 17.93 3000 0.2 2.31"},
    {"DELTA", "D532-20", "8 400 53.2 106 2.04 0.3 2 62.5 23.73 2000 0.3 2.04"},
    {"ECHO", "E160-20", "10 400 16.0 106 3.81 0.6 4 43.2 5.84 2000 0.6 3.81"},
    {"ECHO", "E247-30", "10 400 24.7 71 3.22 0.5 4 58.8 8.64 3000 0.5 3.22"},
    {"ECHO", "D244-15", "10 220 31.0 26 2.00 0.6 4 65.6 13.89 4500 0.6 2.00"},
    {"ECHO", "E390-20", "10 400 39.0 106 2.06 0.3 4 27.3 11.31 2000 0.3 2.06"},
    {"FOXTROT", "F180-30", "12 400 18.0 71 6.04 1.0 2 42.9 4.89 3000 1.0 6.04"},
    {"FOXTROT", "F274-60", "12 220 27.4 19 2.47 0.5 2 63.5 10.77 6000 0.5 2.47"},
    {"FOXTROT", "F349-45", "12 400 34.9 47 2.40 0.4 2 33.5 10.10 4500 0.4 2.40"},
    {"GOLF", "G214-15", "4 220 21.4 78 3.11 0.8 2 62.5 7.97 1500 0.8 3.11"},
    {"GOLF", "G265-60", "4 400 26.5 35 3.09 0.5 2 25.6 11.75 6000 0.5 3.09"},
    {"GOLF", "G345-45", "4 400 34.5 47 2.14 0.4 2 64.6 13.09 4500 0.4 2.14"},
    {"GOLF", "G415-30", "4 220 41.5 39 2.33 0.5 2 64.6 18.07 3000 0.5 2.33"},
    {"GOLF", "G514-20", "4 400 51.4 106 1.91 0.2 2 45.2 20.50 2000 0.2 1.91"},
    {"HOTEL", "H217-45", "6 400 21.7 47 3.60 0.8 2 41.4 9.31 4500 0.8 3.60"},
    {"HOTEL", "H280-20", "6 400 28.0 106 3.18 0.4 2 55.1 12.14 2000 0.4 3.18"},
    {"HOTEL", "H360-30", "6 220 36.0 39 2.33 0.4 2 75.1 12.77 3000 0.4 2.33"},
    {"HOTEL", "H442-60", "6 400 44.2 35 2.18 0.3 2 45.7 15.38 6000 0.3 2.18"},
    {"INDIA", "I220-30", "8 400 22.0 71 3.17 0.6 4 72.0 9.85 3000 0.6 3.17"},
    {"INDIA", "I295-45", "8 220 29.5 26 3.72 0.4 4 37.5 12.12 4500 0.4 3.72"},
    {"INDIA", "I382-30", "8 400 38.2 71 3.13 0.4 4 34.7 11.43 3000 0.4 3.13"},
    {"JULIET", "J240-45", "8 220 24.0 26 4.37 0.5 2 68.8 8.86 4500 0.5 4.37"},
    {"JULIET", "J315-30", "8 400 31.5 71 2.85 0.3 2 26.7 8.41 3000 0.3 2.85"},
    {"JULIET", "J390-45", "8 400 39.0 47 3.07 0.5 2 67.2 10.82 4500 0.5 3.07"},
    {"JULIET", "J465-60", "8 220 46.5 19 1.63 0.2 2 47.6 17.85 6000 0.2 1.63"},
    {"JULIET", "J547-45", "8 400 54.7 47 1.20 0.3 2 71.9 20.82 4500 0.3 1.20"},
    {"JULIET", "J622-15", "8 400 62.2 141 1.77 0.1 2 28.2 25.56 1500 0.1 1.77"},
};

// What copying A1 and A2 of ALPHA (the standard rows) writes.
const QStringList kWritesA1{"W 737=4",  "W 862=400", "W 861=125", "W 986=100", "W 985=325",
                            "W 671=15", "W 588=4",   "W 747=205", "W 745=425", "W 863=2000"};
const QStringList kWritesA2{"W 737=8",  "W 862=400", "W 861=220", "W 986=95",  "W 985=250",
                            "W 671=12", "W 588=2",   "W 747=350", "W 745=600", "W 863=3500"};

// What a copy of A1 cut at a word writes: the words before it once, that
// word five times over six tries each.
QStringList CutWrites(int reached)
{
    QStringList writes = kWritesA1.mid(0, reached);
    for (int i = 0; i < 30; ++i)
        writes << kWritesA1.at(reached);
    return writes;
}

// One notch of the wheel turned down over a control, as the desktop sends it.
bool WheelDown(QWidget* w)
{
    return hxtest::TurnWheel(w, -1);
}

QStringList Items(QComboBox* c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}

} // namespace

class TestEditorMotor : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<Fixture> fx;
    EditorWindow* w = nullptr;

    bool open(const QStringList& statements, const QString& file = "motors.sqlite")
    {
        fx.reset();
        dir = std::make_unique<QTemporaryDir>();
        const QString path = dir->filePath(file);
        if (!statements.isEmpty() && !MakeDatabase(path, statements).isEmpty())
            return false;
        fx = std::make_unique<Fixture>();
        DatabasePath = dir->filePath("motors.sqlite");
        w = fx->open();
        fx->clearTraffic();
        return w != nullptr;
    }
    static QStringList standard()
    {
        QStringList s{kCreate};
        for (const char* r : kRows)
            s << QStringLiteral("INSERT INTO Motor VALUES (%1)").arg(r);
        return s;
    }
    void pickSeries(const QString& series)
    {
        w->type_motor->setCurrentText(series);
        w->type_motor_Click();
    }
    void pickCode(const QString& code)
    {
        w->changemotor->setCurrentText(code);
        w->changemotor_Click();
    }
    // The motor page shown in the active editor, the focus on the page tree.
    bool showMotorPage()
    {
        QApplication::setActiveWindow(w);
        if (!QTest::qWaitForWindowActive(w))
            return false;
        const QList<QTreeWidgetItem*> nodes = w->TreeView1->findItems("Motor Parameters", Qt::MatchExactly | Qt::MatchRecursive);
        if (nodes.isEmpty())
            return false;
        w->TreeView1_NodeClick(nodes.first());
        w->TreeView1->setFocus();
        return w->TreeView1->hasFocus() && w->changemotor->isVisible();
    }
    // The code at a row of the list picked as the user does: chosen with
    // the arrows on the closed list, then Enter.
    void pickWithEnter(int index)
    {
        w->changemotor->setFocus();
        w->changemotor->setCurrentIndex(index);
        QTest::keyClick(w->changemotor, Qt::Key_Return);
    }
    // The motor page shown, A1 chosen on the code list and its open list
    // opened or not; `at` is where Return goes to pick it. With `focused`
    // false the page tree keeps the focus (a list opened from code).
    bool chooseA1(bool openList, bool focused, QWidget** at)
    {
        if (!open(standard()))
            return false;
        pickSeries("ALPHA");
        if (!showMotorPage())
            return false;
        QComboBox* list = w->changemotor;
        if (focused)
            list->setFocus();
        list->setCurrentIndex(0);
        *at = list;
        if (openList) {
            list->showPopup();
            if (!QTest::qWaitFor([list] { return list->view()->isVisible(); }))
                return false;
            *at = list->view();
        }
        return true;
    }
    QString shownMotor()
    {
        QStringList out;
        for (const char* f : {"polmot", "tensmot", "tglmot", "e1000", "lwmot", "rwmot", "polres", "sg_par", "id_ref",
                              "rpmmot", "res_mot", "ind_mot"})
            out << w->num(f)->findChild<QLineEdit*>()->text();
        return out.join(' ');
    }

private slots:
    void cleanup()
    {
        fx.reset();
        dir.reset();
    }

    // Before any series is picked the code list is disabled and empty.
    void beforeAnyPick()
    {
        QVERIFY(open(standard()));
        QVERIFY(!w->changemotor->isEnabled());
        QCOMPARE(w->changemotor->count(), 0);
        QVERIFY(w->Command4->isHidden());
    }

    // The codes of a series in table order; rows without a code or series
    // are skipped; the same series twice gives the same list once.
    void codeLists_data()
    {
        QTest::addColumn<QString>("series");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("ALPHA") << "ALPHA" << QStringList{"A1", "A2", "A2", "N1", "T1"};
        QTest::newRow("BRAVO") << "BRAVO" << QStringList{"B1", "A1"};
        QTest::newRow("no such series") << "CHARLIE" << QStringList{};
    }
    void codeLists()
    {
        QFETCH(QString, series);
        QFETCH(QStringList, codes);
        QVERIFY(open(standard()));
        pickSeries(series);
        pickSeries(series);
        QCOMPARE(Items(w->changemotor), codes);
        QVERIFY(w->changemotor->isEnabled());
        QVERIFY(fx->seam.boxes.isEmpty());
        QVERIFY(fx->traffic().isEmpty());
    }

    // The copy: the ten values in table order, each written by its field's
    // handler, then the two mirrors; the last matching row wins; a code in
    // two series copies the current series' row.
    void copies_data()
    {
        QTest::addColumn<QString>("series");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("writes");
        QTest::newRow("A1") << "ALPHA" << "A1" << "4 400 12.5 100 3.25 1.5 4 20.5 4.25 2000 1.5 3.25"
                            << QStringList{"W 737=4",   "W 862=400", "W 861=125", "W 986=100", "W 985=325",
                                           "W 671=15",  "W 588=4",   "W 747=205", "W 745=425", "W 863=2000"};
        QTest::newRow("A1 of BRAVO") << "BRAVO" << "A1" << "10 220 40.0 70 1.25 0.5 6 50.0 12.00 1800 0.5 1.25"
                                     << QStringList{"W 737=10", "W 862=220", "W 861=400", "W 986=70", "W 985=125",
                                                    "W 671=5",  "W 588=6",   "W 747=500", "W 745=1200", "W 863=1800"};
        QTest::newRow("A2: the later row") << "ALPHA" << "A2" << "8 400 22.0 95 2.50 1.2 2 35.0 6.00 3500 1.2 2.50"
                                           << QStringList{"W 737=8",  "W 862=400", "W 861=220", "W 986=95",
                                                          "W 985=250", "W 671=12", "W 588=2",   "W 747=350",
                                                          "W 745=600", "W 863=3500"};
    }
    void copies()
    {
        QFETCH(QString, series);
        QFETCH(QString, code);
        QFETCH(QString, shown);
        QFETCH(QStringList, writes);
        QVERIFY(open(standard()));
        pickSeries(series);
        pickCode(code);
        QCOMPARE(shownMotor(), shown);
        QCOMPARE(fx->traffic(), writes);
        QVERIFY(fx->seam.boxes.isEmpty());
        // The same motor again: every value is written again.
        fx->clearTraffic();
        pickCode(code);
        QCOMPARE(fx->traffic(), writes);
    }

    // The code list copies only what is picked: a click or Enter in its open
    // list, or Enter on the closed list. The wheel over it, with the focus on
    // the tree or on the list, changes nothing; the arrows on the closed list
    // move the choice and write nothing.
    void onlyAPickCopies_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("chosen"); // the list's row afterwards
        QTest::addColumn<QStringList>("writes");
        QTest::newRow("wheel, the focus on the tree") << "wheel" << -1 << QStringList{};
        QTest::newRow("wheel, the focus on the list") << "focused wheel" << -1 << QStringList{};
        QTest::newRow("two Down keys") << "down down" << 1 << QStringList{};
        QTest::newRow("Up after two Down keys") << "down down up" << 0 << QStringList{};
        QTest::newRow("a letter") << "letter" << 3 << QStringList{};
        QTest::newRow("two Down keys, then Return") << "down down return" << 1 << kWritesA2;
        QTest::newRow("Enter on the keypad") << "down enter" << 0 << kWritesA1;
        QTest::newRow("Enter in the open list") << "open enter" << 1 << kWritesA2;
        QTest::newRow("a click in the open list") << "open click" << 0 << kWritesA1;
    }

    // A click on the open list's row that the closed list showed only closes
    // the list (the list opens with that row over the closed one, where a
    // second click to close it lands): the motor copied before is not copied
    // again, nor one that the arrows chose and nothing picked. A click on
    // another row picks it. The release of the click that opened the list,
    // its button held past the double-click time, picks nothing and leaves
    // the list open, whatever row of the open list is under it; the click in
    // the open list after it picks.
    void aClickThatClosesIsNoPick_data()
    {
        QTest::addColumn<int>("shown");   // the closed list's row as it opens
        QTest::addColumn<int>("clicked"); // the row clicked in the open list
        QTest::addColumn<bool>("pickedBefore");
        QTest::addColumn<int>("heldTo"); // -2: a quick opening click; else held and let go over
                                         // this row (-1: where it went down)
        QTest::addColumn<QStringList>("writes");
        QTest::newRow("the motor just copied") << 1 << 1 << true << -2 << QStringList{};
        QTest::newRow("a motor the arrows chose") << 1 << 1 << false << -2 << QStringList{};
        QTest::newRow("another row") << 1 << 0 << true << -2 << kWritesA1;
        QTest::newRow("no motor shown") << -1 << 1 << false << -2 << kWritesA2;
        QTest::newRow("no motor shown, the opening click held") << -1 << 1 << false << -1 << kWritesA2;
        QTest::newRow("the opening click held, let go on another row") << 1 << 1 << true << 0 << QStringList{};
    }
    void aClickThatClosesIsNoPick()
    {
        QFETCH(int, shown);
        QFETCH(int, clicked);
        QFETCH(bool, pickedBefore);
        QFETCH(int, heldTo);
        QFETCH(QStringList, writes);
        QVERIFY(open(standard()));
        pickSeries("ALPHA");
        QVERIFY(showMotorPage());
        PickList* list = qobject_cast<PickList*>(w->changemotor);
        QVERIFY(list);
        if (pickedBefore)
            pickWithEnter(shown);
        else
            list->setCurrentIndex(shown);
        fx->clearTraffic();
        const QString before = shownMotor();
        list->setFocus();
        // The click that opens the list, then the one in the open list once
        // a double-click time has passed.
        QAbstractItemView* view = list->view();
        const int doubleClick = QGuiApplication::styleHints()->mouseDoubleClickInterval();
        if (heldTo > -2) {
            // As a desktop sends it: the press, and the release more than a
            // double-click time later (the button held, the pointer still).
            // The open list puts its shown row, or its first with none, under
            // the pointer.
            hxtest::DesktopMouse mouse;
            const QPoint down = list->rect().center();
            QVERIFY(mouse.press(list, down));
            QTRY_VERIFY(view->isVisible());
            const QPoint under = view->viewport()->mapFromGlobal(list->mapToGlobal(down));
            QCOMPARE(view->indexAt(under).row(), qMax(shown, 0));
            QTest::qWait(doubleClick + 200);
            if (heldTo == -1)
                QVERIFY(mouse.release(list, down, doubleClick + 200));
            else
                QVERIFY(mouse.release(view->viewport(), view->visualRect(view->model()->index(heldTo, 0)).center(),
                                      doubleClick + 200));
            QCoreApplication::processEvents();
            QVERIFY(fx->traffic().isEmpty());
            QVERIFY(view->isVisible());
        } else {
            QTest::mouseClick(list, Qt::LeftButton);
            QTRY_VERIFY(view->isVisible());
        }
        QTest::qWait(doubleClick + 200);
        const QPoint at = view->visualRect(view->model()->index(clicked, 0)).center();
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
        QTRY_VERIFY(!view->isVisible());
        QCOMPARE(list->currentIndex(), clicked);
        QCOMPARE(fx->traffic(), writes);
        if (writes.isEmpty())
            QCOMPARE(shownMotor(), before);
        QVERIFY(fx->seam.boxes.isEmpty());
    }

    // A value typed into "Poles Motor:" and not entered stays so while the
    // wheel turns over another control of the page: the wheel moves no focus
    // (which would enter the value and write it to the running drive) and
    // picks nothing. Over the field itself, which has the focus, it steps
    // from the typed value and writes that.
    void wheelLeavesATypedEntry_data()
    {
        QTest::addColumn<QString>("under");
        QTest::addColumn<QStringList>("writes"); // by the wheel
        QTest::newRow("Motor Type:") << "type_motor" << QStringList{};
        QTest::newRow("Motor Code:") << "changemotor" << QStringList{};
        QTest::newRow("Voltage [V]:") << "tensmot" << QStringList{};
        QTest::newRow("the page tree") << "TreeView1" << QStringList{};
        QTest::newRow("Poles Motor: itself") << "polmot" << QStringList{"W 737=4"};
    }
    void wheelLeavesATypedEntry()
    {
        QFETCH(QString, under);
        QFETCH(QStringList, writes);
        QVERIFY(open(standard()));
        pickSeries("ALPHA");
        w->changemotor->setCurrentIndex(0);
        QVERIFY(showMotorPage());
        NumEdit* poles = w->num("polmot");
        poles->setFocus();
        poles->findChild<QLineEdit*>()->selectAll();
        QTest::keyClicks(poles, "6");
        QVERIFY(poles->hasPendingEntry());
        QWidget* target = under == "TreeView1" ? w->TreeView1->viewport() : w->control(under);
        QVERIFY(WheelDown(target));
        QCOMPARE(fx->traffic(), writes);
        QVERIFY(poles->hasFocus());
        QCOMPARE(w->type_motor->currentText(), QString("ALPHA"));
        QCOMPARE(w->changemotor->currentIndex(), 0);
        if (writes.isEmpty()) {
            // The entry is still there, and Enter writes it.
            QVERIFY(poles->hasPendingEntry());
            QTest::keyClick(poles, Qt::Key_Return);
            QCOMPARE(fx->traffic(), QStringList{"W 737=6"});
        }
        QVERIFY(fx->seam.boxes.isEmpty());
    }
    void onlyAPickCopies()
    {
        QFETCH(QString, how);
        QFETCH(int, chosen);
        QFETCH(QStringList, writes);
        QVERIFY(open(standard()));
        pickSeries("ALPHA");
        QVERIFY(showMotorPage());
        QComboBox* list = w->changemotor;
        const QString before = shownMotor();
        if (how == "wheel") {
            QCOMPARE(list->focusPolicy(), Qt::StrongFocus); // a click or Tab, not the wheel
            QVERIFY(WheelDown(list));
            QVERIFY(!list->hasFocus());
            QVERIFY(w->TreeView1->hasFocus());
        } else if (how == "focused wheel") {
            list->setFocus();
            QVERIFY(WheelDown(list));
        } else if (how == "letter") {
            list->setFocus();
            QTest::keyClick(list, Qt::Key_N); // N1
        } else if (how.startsWith("open")) {
            list->setFocus();
            list->showPopup();
            QAbstractItemView* view = list->view();
            QTRY_VERIFY(view->isVisible());
            const QModelIndex index = view->model()->index(chosen, 0);
            if (how == "open enter") {
                view->setCurrentIndex(index);
                QTest::keyClick(view, Qt::Key_Return);
            } else {
                // The open list takes no release during a double-click time
                // after it opened (that of the click that opened it).
                QTest::qWait(QApplication::doubleClickInterval() + 200);
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
            }
            QTRY_VERIFY(!view->isVisible());
        } else {
            list->setFocus();
            for (const QString& key : how.split(' '))
                QTest::keyClick(list, key == "down"     ? Qt::Key_Down
                                      : key == "up"     ? Qt::Key_Up
                                      : key == "return" ? Qt::Key_Return
                                                        : Qt::Key_Enter);
        }
        QCOMPARE(list->currentIndex(), chosen);
        QCOMPARE(fx->traffic(), writes);
        if (writes.isEmpty())
            QCOMPARE(shownMotor(), before);
        QVERIFY(fx->seam.boxes.isEmpty());
    }

    // Return held on the closed list copies the motor once, however the
    // desktop delivers the hold: its repeats flagged as auto-repeat, or as an
    // X server delivers many, a release and a press with the same time stamp
    // and no flag. Nothing more goes out once the key is up; a new press
    // copies again.
    void heldReturnCopiesOnce_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("copies");
        QTest::newRow("Return held, X11 repeats") << "return x11" << 1;
        QTest::newRow("Return held, repeats flagged") << "return flagged" << 1;
        QTest::newRow("Return held, X11 repeats and flagged ones") << "return mixed" << 1;
        QTest::newRow("keypad Enter held, X11 repeats") << "enter x11" << 1;
        QTest::newRow("Return held, then pressed again") << "return x11 again" << 2;
        QTest::newRow("Return let go on the tree, pressed again on the list") << "return elsewhere" << 2;
    }
    void heldReturnCopiesOnce()
    {
        QFETCH(QString, how);
        QFETCH(int, copies);
        QVERIFY(open(standard()));
        pickSeries("ALPHA");
        QVERIFY(showMotorPage());
        QComboBox* list = w->changemotor;
        list->setFocus();
        list->setCurrentIndex(0);
        QCOMPARE(w->focusWidget(), list);
        // X key codes: Return 36, the keypad's Enter 104.
        hxtest::DesktopKey held = how.startsWith("enter")
                                      ? hxtest::DesktopKey(Qt::Key_Enter, "\r", 104, Qt::KeypadModifier)
                                      : hxtest::DesktopKey(Qt::Key_Return, "\r", 36);
        auto hold = [&] {
            held.press(list);
            for (int i = 0; i < 6; ++i)
                held.repeat(list, how.endsWith("flagged") || (how.endsWith("mixed") && i % 2 == 1));
            held.release(list);
        };
        if (how.endsWith("elsewhere")) {
            held.press(list);
            w->TreeView1->setFocus();
            held.release(list); // to the window's focus: the tree
            list->setFocus();
            held.press(list);
            held.release(list);
        } else {
            hold();
        }
        if (how.endsWith("again"))
            hold();
        QTest::qWait(50);
        QStringList expected;
        for (int i = 0; i < copies; ++i)
            expected << kWritesA1;
        QCOMPARE(fx->traffic(), expected);
        QVERIFY(fx->seam.boxes.isEmpty());
    }

    // A code that the database no longer holds when it is picked copies and
    // writes nothing.
    void vanishedCode()
    {
        QVERIFY(open(standard()));
        pickSeries("ALPHA");
        QVERIFY(showMotorPage());
        QCOMPARE(Items(w->changemotor).first(), QString("A1"));
        QVERIFY(MakeDatabase(DatabasePath, {"DELETE FROM Motor WHERE codice = 'A1'"}).isEmpty());
        const QString before = shownMotor();
        pickWithEnter(0);
        QCOMPARE(w->changemotor->currentText(), QString("A1"));
        QVERIFY(fx->traffic().isEmpty());
        QCOMPARE(shownMotor(), before);
        QVERIFY(fx->seam.boxes.isEmpty());
        // The code that is still there is copied.
        pickWithEnter(1);
        QCOMPARE(fx->traffic(), kWritesA2);
    }

    // The first give-up ends the copy.
    void giveUpStopsTheCopy()
    {
        QVERIFY(open(standard()));
        pickSeries("ALPHA");
        fx->drive().setFault(Fixture::failing({861}, 5, true));
        pickCode("A1");
        QStringList expected{"W 737=4", "W 862=400"};
        for (int i = 0; i < 30; ++i)
            expected << "W 861=125";
        QCOMPARE(fx->traffic(), expected);
        QCOMPARE(fx->seam.boxes.size(), 1);
    }

    // A copy that a give-up ends part-way leaves the drive with some words
    // of the picked motor and the previous ones in the rest: the box says so
    // with the number of words the drive confirmed, and that the word whose
    // writes gave up may have reached it (only its echo may have been lost);
    // the code list shows no motor.
    void aCutCopySaysSo_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("failing"); // the word whose writes fail
        QTest::addColumn<int>("reached");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        const QString english = "Communication error between HX4400 and PC!!\rMotor A1 of series ALPHA was not "
                                "copied whole: ";
        const QString italian = QString::fromUtf8("ERRORE di comunicazione tra HX4400 e personal computer!!\rIl motore "
                                                  "A1 della serie ALPHA non è stato copiato per intero: ");
        QTest::newRow("the first word")
            << 1 << 737 << 0 << "Communication Error"
            << english + "the drive confirmed none of its 10 words; the first may have reached it.";
        QTest::newRow("from the fourth word")
            << 1 << 986 << 3 << "Communication Error"
            << english + "the drive confirmed 3 of its 10 words; the fourth may have reached it too.";
        QTest::newRow("the last word")
            << 1 << 863 << 9 << "Communication Error"
            << english + "the drive confirmed 9 of its 10 words; the last may have reached it too.";
        QTest::newRow("the fourth word, in Italian")
            << 0 << 986 << 3 << "Errore di comunicazione"
            << italian + "il drive ha confermato 3 delle 10 parole; anche la quarta potrebbe essere arrivata.";
        QTest::newRow("the first word, in Italian")
            << 0 << 737 << 0 << "Errore di comunicazione"
            << italian + "il drive non ha confermato nessuna delle 10 parole; la prima potrebbe essere arrivata.";
        QTest::newRow("the last word, in Italian")
            << 0 << 863 << 9 << "Errore di comunicazione"
            << italian + "il drive ha confermato 9 delle 10 parole; anche l'ultima potrebbe essere arrivata.";
    }
    void aCutCopySaysSo()
    {
        QFETCH(int, language);
        QFETCH(int, failing);
        QFETCH(int, reached);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QVERIFY(open(standard()));
        LanguageIndex = language;
        pickSeries("ALPHA");
        QVERIFY(showMotorPage());
        fx->drive().setFault(Fixture::failing({failing}, 5, true));
        pickWithEnter(0);
        QCOMPARE(fx->traffic(), CutWrites(reached));
        QCOMPARE(fx->seam.boxes.size(), 1);
        QCOMPARE(fx->seam.boxes[0].title, title);
        QCOMPARE(fx->seam.boxes[0].icon, MsgIcon::Critical);
        QCOMPARE(fx->seam.boxes[0].text, text);
        QCOMPARE(w->changemotor->currentIndex(), -1);
        QCOMPARE(w->changemotor->currentText(), QString());
        // The list still holds the series' codes, and a pick copies again.
        QCOMPARE(Items(w->changemotor), QStringList({"A1", "A2", "A2", "N1", "T1"}));
        fx->clearTraffic();
        pickWithEnter(0);
        QCOMPARE(fx->traffic(), kWritesA1);
    }

    // Return held on the code list, closed or open, through a copy's
    // give-up: the box comes up with the key still down, and the key's
    // repeats (an X server's, a release and a press of one time stamp;
    // flagged ones; a press whose release the box never saw) do not answer
    // it. Let go and pressed again, the key closes it by its default button.
    void heldReturnLeavesTheBoxUp_data()
    {
        QTest::addColumn<bool>("openList");
        QTest::addColumn<QString>("repeats");
        QTest::newRow("X11 repeats") << false << "x11";
        QTest::newRow("repeats flagged") << false << "flagged";
        QTest::newRow("a press whose release the box did not see") << false << "press";
        QTest::newRow("in the open list, X11 repeats") << true << "x11";
        QTest::newRow("in the open list, a press whose release the box did not see") << true << "press";
    }
    void heldReturnLeavesTheBoxUp()
    {
        QFETCH(bool, openList);
        QFETCH(QString, repeats);
        QWidget* pressedOn = nullptr;
        QVERIFY(chooseA1(openList, true, &pressedOn));
        QComboBox* list = w->changemotor;
        fx->drive().setFault(Fixture::failing({986}, 5, true));
        hxtest::DesktopKey held(Qt::Key_Return, "\r", 36);
        bool upAfterRepeats = false;
        bool goneAfterAPress = false;
        fx->seam.onShown = [&](QWidget* box) {
            QVERIFY(QTest::qWaitForWindowActive(box));
            for (int i = 0; i < 6; ++i) {
                if (repeats == "press")
                    held.press(box);
                else
                    held.repeat(box, repeats == "flagged");
            }
            QCoreApplication::processEvents();
            upAfterRepeats = box->isVisible();
            held.release(box);
            held.press(box);
            QCoreApplication::processEvents();
            goneAfterAPress = !box->isVisible();
        };
        held.press(pressedOn); // picks A1; the copy gives up on its fourth word
        held.release(list);
        QVERIFY(upAfterRepeats);
        QVERIFY(goneAfterAPress);
        QCOMPARE(fx->seam.boxes.size(), 1);
        QCOMPARE(fx->traffic(), CutWrites(3));
        QCOMPARE(w->changemotor->currentIndex(), -1);
    }

    // The Return that closes a copy's give-up box is a press of its own,
    // and its release may never reach the list (it goes to the box as the
    // box closes): the next Return on the list picks again, whether the
    // copy was picked on the closed list or in the open one, and also when
    // the list did not have the focus back from its open list as the box
    // took the keyboard (as on an X server, where it comes back only once
    // the window is active again).
    void returnAfterTheBoxPicks_data()
    {
        QTest::addColumn<bool>("openList");
        QTest::addColumn<bool>("focused"); // the list has the focus as the box opens
        QTest::newRow("picked on the closed list") << false << true;
        QTest::newRow("picked in the open list") << true << true;
        QTest::newRow("picked in the open list, the focus not back") << true << false;
    }
    void returnAfterTheBoxPicks()
    {
        QFETCH(bool, openList);
        QFETCH(bool, focused);
        QWidget* pressedOn = nullptr;
        QVERIFY(chooseA1(openList, focused, &pressedOn));
        QComboBox* list = w->changemotor;
        fx->drive().setFault(Fixture::failing({986}, 5, true)); // spent by the copy's give-up
        hxtest::DesktopKey key(Qt::Key_Return, "\r", 36);
        bool closed = false;
        fx->seam.onShown = [&](QWidget* box) {
            QVERIFY(QTest::qWaitForWindowActive(box));
            key.release(box);
            key.press(box);
            closed = !box->isVisible();
            key.release(box);
        };
        key.press(pressedOn);
        QVERIFY(closed);
        QCOMPARE(fx->seam.boxes.size(), 1);
        QCOMPARE(list->currentIndex(), -1);
        // The editor has the keyboard again, the focus on the list.
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        list->setFocus();
        QCOMPARE(QApplication::focusWidget(), list);
        list->setCurrentIndex(0);
        fx->clearTraffic();
        key.press(list);
        key.release(list);
        QCOMPARE(fx->traffic(), kWritesA1);
    }

    // A matching row whose column holds no number copies nothing; the
    // message names series, code and column.
    void incompleteRows_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("column");
        QTest::newRow("null SG") << "N1" << "SG";
        QTest::newRow("text current") << "T1" << "Corrente";
    }
    void incompleteRows()
    {
        QFETCH(QString, code);
        QFETCH(QString, column);
        QVERIFY(open(standard()));
        pickSeries("ALPHA");
        const QString before = shownMotor();
        pickCode(code);
        QVERIFY(fx->traffic().isEmpty());
        QCOMPARE(shownMotor(), before);
        QCOMPARE(fx->seam.boxes.size(), 1);
        const QString text = fx->seam.boxes[0].text;
        QVERIFY2(text.contains("ALPHA") && text.contains(code) && text.contains(column), qPrintable(text));
    }

    // A file, table or column missing: a message naming the file and what is
    // missing; the code list stays empty and disabled.
    void missingParts_data()
    {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("named");
        QTest::newRow("missing file") << QStringList{} << "other.sqlite" << "missing";
        QTest::newRow("missing table") << QStringList{"CREATE TABLE Motors (x INTEGER)"} << "motors.sqlite" << "Motor";
        QTest::newRow("missing column")
            << QStringList{"CREATE TABLE Motor (codice TEXT, tipo TEXT, poli_motore INTEGER, Tensione INTEGER, "
                           "Corrente REAL, e1000 INTEGER, Induttanza REAL, Resistenza REAL, Poli_resolver INTEGER, "
                           "ID REAL, Velocita INTEGER)"}
            << "motors.sqlite" << "SG";
    }
    void missingParts()
    {
        QFETCH(QStringList, statements);
        QFETCH(QString, file);
        QFETCH(QString, named);
        QVERIFY(open(statements, file));
        pickSeries("ALPHA");
        QCOMPARE(w->changemotor->count(), 0);
        QVERIFY(!w->changemotor->isEnabled());
        QCOMPARE(fx->seam.boxes.size(), 1);
        const QString text = fx->seam.boxes[0].text;
        QVERIFY2(text.contains(DatabasePath) && text.contains(named), qPrintable(text));
        QVERIFY(fx->traffic().isEmpty());
    }

    // The file is only read.
    void neverWritten()
    {
        QVERIFY(open(standard()));
        const QDateTime before = QFileInfo(DatabasePath).lastModified();
        const QByteArray content = [&] {
            QFile f(DatabasePath);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        pickSeries("ALPHA");
        pickCode("A1");
        QFile f(DatabasePath);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), content);
        QCOMPARE(QFileInfo(DatabasePath).lastModified(), before);
    }

    // The shipped table: the list's series are its series, in order; each
    // series lists its codes in table order, and every motor shows its row's
    // values once copied (a value cut by a limit would show otherwise).
    void shippedTable()
    {
        fx = std::make_unique<Fixture>();
        w = fx->open();
        QVERIFY(w);
        QCOMPARE(Items(w->type_motor), QStringList({"ALPHA", "BRAVO", "CHARLIE", "DELTA", "ECHO", "FOXTROT", "GOLF",
                                                    "HOTEL", "INDIA", "JULIET"}));
        QVERIFY(w->frame("Frame4")->title().contains("ALPHA"));
        QStringList failures;
        QString series;
        QStringList codes;
        auto checkCodes = [&] {
            if (!series.isEmpty() && Items(w->changemotor) != codes)
                failures << series + ": " + Items(w->changemotor).join(' ');
        };
        for (const ShippedMotor& m : kShippedMotors) {
            if (series != QLatin1String(m.series)) {
                checkCodes();
                series = QLatin1String(m.series);
                codes.clear();
                pickSeries(series);
            }
            codes << QLatin1String(m.code);
            fx->clearTraffic();
            w->changemotor->setCurrentIndex(int(codes.size()) - 1);
            w->changemotor_Click();
            QStringList writes = fx->traffic();
            writes.removeDuplicates(); // a try repeated on a busy machine
            if (writes.size() != 10 || shownMotor() != QLatin1String(m.shown))
                failures << QStringLiteral("%1 %2: %3").arg(series, m.code, shownMotor());
        }
        checkCodes();
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join("; ")));
        QVERIFY(fx->seam.boxes.isEmpty());
    }
};

QTEST_MAIN(TestEditorMotor)
#include "test_editor_motor.moc"
