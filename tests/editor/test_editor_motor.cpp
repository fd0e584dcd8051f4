// The motor lists: the code list of a series and the copy of a motor into
// the fields, on small database files and on the shipped one.
#include "editorfixture.h"

#include <QComboBox>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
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

    // The shipped table: the list's series are its series, in order, each
    // with codes; every motor of it copies with no value cut by a limit.
    void shippedTable()
    {
        fx = std::make_unique<Fixture>();
        w = fx->open();
        QVERIFY(w);
        const QStringList series = Items(w->type_motor);
        QCOMPARE(series.size(), 10);
        QVERIFY(w->frame("Frame4")->title().contains(series.first()));
        QStringList inTable;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "shipped");
            db.setDatabaseName(HX_DATABASE_PATH);
            QVERIFY(db.open());
            QSqlQuery q("SELECT tipo FROM Motor ORDER BY rowid", db);
            while (q.next())
                if (!inTable.contains(q.value(0).toString()))
                    inTable << q.value(0).toString();
        }
        QSqlDatabase::removeDatabase("shipped");
        QCOMPARE(series, inTable);
        for (const QString& s : series) {
            pickSeries(s);
            QVERIFY2(w->changemotor->count() >= 3, qPrintable(s));
            for (int i = 0; i < w->changemotor->count(); ++i) {
                fx->clearTraffic();
                w->changemotor->setCurrentIndex(i);
                w->changemotor_Click();
                QCOMPARE(fx->traffic().size(), 10);
                for (const char* f : {"polmot", "tensmot", "tglmot", "lwmot", "rpmmot", "id_ref"})
                    QVERIFY2(!w->num(f)->isMarked(), f);
            }
        }
        QVERIFY(fx->seam.boxes.isEmpty());
    }
};

QTEST_MAIN(TestEditorMotor)
#include "test_editor_motor.moc"
