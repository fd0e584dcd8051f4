/*
 * Reads motor data from an SQLite file and turns one chosen row into ten checked numbers. Both
 * public lookups go through readAll, which opens its own connection, checks file, table and
 * columns in that order, and loads the rows into memory. Series and code are then matched on those
 * rows, so nothing from the database outlives a call. Failures come back through the optional
 * MotorProblem.
 */
#include "editor/motortable.h"

#include <QFileInfo>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <atomic>
#include <cmath>

namespace hx::editor {

// The order here is bound to kQuery: entry i is read from result column 2 + i, so Velocita, entry
// 9, is column 11. Reorder both together.
const MotorColumn kMotorColumns[10] = {
    {"poli_motore", "polmot"}, {"Tensione", "tensmot"}, {"Corrente", "tglmot"},
    {"e1000", "e1000"},        {"Induttanza", "lwmot"}, {"Resistenza", "rwmot"},
    {"Poli_resolver", "polres"}, {"SG", "sg_par"},      {"ID", "id_ref"},
    {"Velocita", "rpmmot"},
};

namespace {

const QString kQuery = QStringLiteral(
    "SELECT tipo, codice, poli_motore, Tensione, Corrente, e1000, Induttanza, Resistenza, Poli_resolver, SG, ID, "
    "Velocita FROM Motor ORDER BY rowid");

// A value as a number: integers and reals as they are, texts only when the
// whole text is a number.
bool NumberOf(const QVariant& v, double* out)
{
    // SQL null is refused first, since converting it could pass for a real 0.
    if (v.isNull())
        return false;
    bool ok = false;
    double d = 0;
    // The C locale keeps the point as decimal sign whatever the user's settings: " 2.5 " gives
    // 2.5.
    if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray)
        d = QLocale::c().toDouble(v.toString().trimmed(), &ok);
    else
        d = v.toDouble(&ok);
    // Texts such as "nan" or "inf" can convert successfully, so finiteness is tested as well; on
    // refusal *out stays untouched.
    if (!ok || !std::isfinite(d))
        return false;
    *out = d;
    return true;
}

// A series or code as text; null stays null.
QString TextOf(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

} // namespace

struct MotorTable::Row {
    QVariant tipo;
    QVariant codice;
    std::array<QVariant, 10> values;
};

MotorTable::MotorTable(QString path) : path_(std::move(path)) {}

bool MotorTable::readAll(QList<Row>* rows, MotorProblem* problem) const
{
    static std::atomic<int> counter{0};
    // Connection names are global to the program, and adding a name twice replaces the earlier
    // connection. The atomic counter gives concurrent calls different names.
    const QString name = QStringLiteral("hx_motor_%1").arg(++counter);
    MotorProblem p;
    {
        // The inner block ends the lives of the database handle, record and query before
        // removeDatabase, which needs the connection to be no longer in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path_);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!QFileInfo(path_).isFile()) {
            p.kind = MotorProblem::MissingFile;
        } else if (!db.open()) {
            p = {MotorProblem::CannotOpen, db.lastError().text()};
        } else if (!db.tables().contains(QStringLiteral("Motor"))) {
            p.kind = MotorProblem::MissingTable;
        } else {
            const QSqlRecord columns = db.record(QStringLiteral("Motor"));
            // Gathers every absent column before giving up, so the message can name them together.
            QStringList missing;
            for (const char* c : {"tipo", "codice"})
                if (!columns.contains(QLatin1String(c)))
                    missing << QLatin1String(c);
            for (const MotorColumn& c : kMotorColumns)
                if (!columns.contains(QLatin1String(c.column)))
                    missing << QLatin1String(c.column);
            if (!missing.isEmpty()) {
                p = {MotorProblem::MissingColumns, missing.join(QStringLiteral(", "))};
            } else {
                QSqlQuery q(db);
                q.setForwardOnly(true);
                if (!q.exec(kQuery)) {
                    p = {MotorProblem::QueryFailed, q.lastError().text()};
                } else {
                    while (q.next()) {
                        Row r;
                        r.tipo = q.value(0);
                        r.codice = q.value(1);
                        for (int i = 0; i < 10; ++i)
                            r.values[static_cast<size_t>(i)] = q.value(2 + i);
                        rows->append(r);
                    }
                }
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    // Written on success too, which resets a problem left over from an earlier call.
    if (problem)
        *problem = p;
    return p.kind == MotorProblem::None;
}

QStringList MotorTable::codesOf(const QString& series, MotorProblem* problem) const
{
    QList<Row> rows;
    if (!readAll(&rows, problem))
        return {};
    // Repeated codes are kept. An empty list can mean a failure or an unknown series; the problem
    // tells them apart.
    QStringList codes;
    for (const Row& r : rows) {
        if (r.tipo.isNull() || r.codice.isNull())
            continue;
        if (TextOf(r.tipo) == series)
            codes << TextOf(r.codice);
    }
    return codes;
}

MotorTable::Motor MotorTable::motor(const QString& series, const QString& code, MotorProblem* problem) const
{
    QList<Row> rows;
    Motor out;
    if (!readAll(&rows, problem))
        return out;
    // Points into rows, which must stay unchanged until the values are read.
    const Row* match = nullptr;
    for (const Row& r : rows) {
        if (r.tipo.isNull() || r.codice.isNull())
            continue;
        if (TextOf(r.codice) == code && TextOf(r.tipo) == series)
            match = &r;
    }
    // No match is not a problem: found stays false and the kind stays None.
    if (!match)
        return out;
    for (size_t i = 0; i < 10; ++i) {
        if (!NumberOf(match->values[i], &out.values[i])) {
            if (problem)
                *problem = {MotorProblem::BadValue, QLatin1String(kMotorColumns[i].column)};
            // Returns a fresh Motor, because out may already hold the values before the bad one.
            return Motor{};
        }
    }
    out.found = true;
    return out;
}

} // namespace hx::editor
