// The parameter database: our build program over small SQL folders, and the
// motor table the program ships.
#include "sim/drive.h"
#include "sim/paramset.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

namespace {

struct Files {
    QString name;
    QString text;
};

// Runs the build program on a folder holding the files; its exit code and
// what it wrote to standard error.
int Build(const QString& output, const QString& folder, const QList<Files>& files, QByteArray* err = nullptr)
{
    QDir().mkpath(folder);
    for (const Files& f : files) {
        QFile file(folder + "/" + f.name);
        if (!file.open(QIODevice::WriteOnly))
            return -1;
        file.write(f.text.toUtf8());
    }
    QProcess p;
    p.start(HXDBBUILD_PATH, {output, folder});
    if (!p.waitForFinished(30000))
        return -1;
    if (err)
        *err = p.readAllStandardError();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// The rows of one query, each as its values joined by "|".
QStringList Rows(const QString& path, const QString& sql)
{
    QStringList out;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "check");
        db.setDatabaseName(path);
        db.setConnectOptions("QSQLITE_OPEN_READONLY");
        if (!db.open())
            return {"cannot open: " + db.lastError().text()};
        QSqlQuery q(db);
        if (!q.exec(sql))
            return {"query failed: " + q.lastError().text()};
        while (q.next()) {
            QStringList cols;
            for (int i = 0; i < q.record().count(); ++i)
                cols << q.value(i).toString();
            out << cols.join('|');
        }
    }
    QSqlDatabase::removeDatabase("check");
    return out;
}

// True when v has no more than the given decimals.
bool HasDecimals(double v, int decimals)
{
    const double scaled = v * std::pow(10.0, decimals);
    return std::fabs(scaled - std::round(scaled)) < 1e-6;
}

} // namespace

class TestDatabase : public QObject {
    Q_OBJECT
private slots:
    // Files run in the order of their names; quoted semicolons and comments
    // do not split a statement.
    void buildsInNameOrder()
    {
        QTemporaryDir dir;
        const QString out = dir.filePath("db.sqlite");
        QByteArray err;
        const int rc = Build(out, dir.filePath("sql"),
                             {{"020_rows.sql", "-- rows; after the table\n"
                                               "INSERT INTO T (a, b) VALUES ('x;y', 1); /* a ; comment */\n"
                                               "INSERT INTO T (a, b) VALUES ('it''s', 2);\n"},
                              {"010_table.sql", "CREATE TABLE T (a TEXT, b INTEGER);"}},
                             &err);
        QCOMPARE(rc, 0);
        QVERIFY(err.isEmpty());
        QCOMPARE(Rows(out, "SELECT a, b FROM T ORDER BY rowid"), QStringList({"x;y|1", "it's|2"}));
        QVERIFY(!QFile::exists(out + ".building"));
    }

    // A bad statement fails the build, names its file and line, and leaves
    // the database of the last good build as it was.
    void badStatementFails_data()
    {
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("where");
        QTest::newRow("syntax") << "INSERT INTO T VALUES (1);\n\nINSERTT INTO T VALUES (2);" << "020_more.sql:3";
        QTest::newRow("no such table") << "INSERT INTO U VALUES (1);" << "020_more.sql:1";
        QTest::newRow("no such column") << "\nINSERT INTO T (c) VALUES (1);" << "020_more.sql:2";
    }
    void badStatementFails()
    {
        QFETCH(QString, second);
        QFETCH(QString, where);
        QTemporaryDir dir;
        const QString out = dir.filePath("db.sqlite");
        QCOMPARE(Build(out, dir.filePath("good"), {{"010_table.sql", "CREATE TABLE T (a INTEGER); INSERT INTO T VALUES (7);"}}), 0);

        QByteArray err;
        QVERIFY(Build(out, dir.filePath("bad"), {{"010_table.sql", "CREATE TABLE T (a INTEGER);"}, {"020_more.sql", second}},
                      &err) != 0);
        QVERIFY2(err.contains(where.toUtf8()), err.constData());
        QCOMPARE(Rows(out, "SELECT a FROM T"), QStringList({"7"}));
        QVERIFY(!QFile::exists(out + ".building"));
    }

    void emptyFolderFails()
    {
        QTemporaryDir dir;
        QByteArray err;
        QVERIFY(Build(dir.filePath("db.sqlite"), dir.filePath("none"), {}, &err) != 0);
        QVERIFY(err.contains("no .sql files"));
        QVERIFY(!QFile::exists(dir.filePath("db.sqlite")));
    }

    // The shipped motor table: every column filled, every value within the
    // range and the decimals of the editor field it fills.
    void shippedMotorTable()
    {
        const QString path = HX_DATABASE_PATH;
        QVERIFY(QFile::exists(path));
        const QStringList rows =
            Rows(path, "SELECT typeof(codice), tipo, poli_motore, Tensione, Corrente, e1000, Induttanza, Resistenza, "
                       "Poli_resolver, SG, ID, Velocita, codice FROM Motor ORDER BY rowid");
        QVERIFY(rows.size() > 1);
        QMap<QString, int> perSeries;
        QMap<QString, QSet<QString>> seriesOfCode;
        for (const QString& row : rows) {
            const QStringList c = row.split('|');
            QCOMPARE(c.size(), 13);
            for (const QString& v : c)
                QVERIFY2(!v.isEmpty(), qPrintable(row));
            QCOMPARE(c[0], QString("text"));
            auto num = [&](int i) { return c[i].toDouble(); };
            auto within = [&](int i, double min, double max, int decimals) {
                QVERIFY2(num(i) >= min && num(i) <= max && HasDecimals(num(i), decimals), qPrintable(row));
            };
            within(2, 2, 24, 0);
            QVERIFY2(int(num(2)) % 2 == 0, qPrintable(row));
            QVERIFY2(num(3) == 220 || num(3) == 400, qPrintable(row));
            within(4, 10, 90, 1);
            within(5, 0, 750, 0);
            within(6, 0, 90, 2); // the editor's ind_mot holds at most 90
            within(7, 0, 100, 1);
            within(8, 2, 36, 0);
            QVERIFY2(int(num(8)) % 2 == 0, qPrintable(row));
            within(9, 0, 100, 1);
            within(10, 0, 900, 2);
            within(11, 100, 9999, 0);
            ++perSeries[c[1]];
            seriesOfCode[c[12]].insert(c[1]);
        }
        QCOMPARE(perSeries.size(), 10);
        for (auto it = perSeries.cbegin(); it != perSeries.cend(); ++it)
            QVERIFY2(it.value() >= 3 && it.value() <= 6, qPrintable(it.key()));
        int shared = 0;
        for (const auto& s : seriesOfCode)
            shared += s.size() > 1;
        QCOMPARE(shared, 1);
    }

    void simulatorFitsTheMotors_data();
    void simulatorFitsTheMotors();
};

// The simulator's parameter set lets every shipped motor be copied without a
// limit cutting it: word 733 at least ten times the largest current, word 722
// at most the smallest speed.
void TestDatabase::simulatorFitsTheMotors_data()
{
    QTest::addColumn<int>("release");
    QTest::newRow("3200") << 3200;
    QTest::newRow("5200") << 5200;
}

void TestDatabase::simulatorFitsTheMotors()
{
    QFETCH(int, release);
    hxsim::Drive drive(1, release);
    hxsim::LoadParameterSet(drive);
    const QStringList limits = Rows(HX_DATABASE_PATH, "SELECT max(Corrente), max(ID), min(Velocita) FROM Motor");
    QCOMPARE(limits.size(), 1);
    const QStringList l = limits.first().split('|');
    QVERIFY(drive.word(733) >= 10 * l[0].toDouble());
    QVERIFY(drive.word(733) >= 10 * l[1].toDouble());
    QVERIFY(drive.word(722) <= l[2].toDouble());
    QVERIFY(drive.word(722) > 0);
}

QTEST_GUILESS_MAIN(TestDatabase)
#include "test_database.moc"
