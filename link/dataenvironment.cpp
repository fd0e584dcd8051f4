/*
 * Finds table commands by name and reads a command's table through an SQLite connection that lasts
 * for one call. A Command from either lookup can go to ReadTable, which builds a single SELECT
 * from it and the caller's field names. The lookups match case exactly and return a pointer into
 * the constant kCommands array, or nullptr for an unknown name, so test the result before
 * dereferencing it.
 */
#include "link/dataenvironment.h"

#include "link/state.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace hx::dataenv {

const std::array<Command, 10> kCommands = {{
    {"parameter", "parametri10", "rsparameter"},
    {"parameter11", "parametri11", "rsparameter11"},
    {"parameter14", "parametri14", "rsparameter14"},
    {"parameter20", "parametri20", "rsparameter20"},
    {"parameter30", "parametri30", "rsparameter30"},
    {"parameter32", "parametri32", "rsparameter32"},
    {"parameter40", "parametri40", "rsparameter40"},
    {"parameter50", "parametri50", "rsparameter50"},
    {"parameter52", "parametri52", "rsparameter52"},
    {"Motor", "Motor", "rsMotor"},
}};

namespace {

QString Quoted(const QString& name)
{
    QString quoted = name;
    // A quote inside a name is doubled so that it cannot end the SQL identifier early: a"b becomes
    // "a""b".
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

const Command* FindCommand(const QString& command)
{
    for (const Command& c : kCommands) {
        if (command == QLatin1String(c.command))
            return &c;
    }
    return nullptr;
}

const Command* FindRecordset(const QString& recordset)
{
    for (const Command& c : kCommands) {
        if (recordset == QLatin1String(c.recordset))
            return &c;
    }
    return nullptr;
}

bool ReadTable(const Command& command, const QStringList& fields, QVector<QStringList>* rows, QString* reason)
{
    static int connections = 0;
    // The counter gives every call its own name, since addDatabase replaces a connection that
    // already has the name.
    const QString name = QStringLiteral("hx_dataenv_%1").arg(++connections);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(DatabasePath);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open()) {
            *reason = db.lastError().text();
        } else {
            QStringList columns;
            for (const QString& f : fields)
                columns << Quoted(f);
            QSqlQuery query(db);
            query.setForwardOnly(true);
            // With LIMIT 0 SQLite still prepares the statement, so a missing table fails, but no
            // record comes back.
            const QString limit = rows ? QString() : QStringLiteral(" LIMIT 0");
            if (!query.exec(QStringLiteral("SELECT %1 FROM %2%3").arg(columns.join(QLatin1String(", ")),
                                                                       Quoted(QString::fromLatin1(command.table)), limit))) {
                *reason = query.lastError().text();
            } else if (!rows) {
                ok = true;
            } else {
                rows->clear();
                while (query.next()) {
                    QStringList row;
                    for (int i = 0; i < fields.size(); ++i)
                        row << query.value(i).toString();
                    *rows << row;
                }
                // next() returns false both at the end and on an error; lastError tells them
                // apart. After an error, rows keeps the records read so far.
                ok = query.lastError().type() == QSqlError::NoError;
                if (!ok)
                    *reason = query.lastError().text();
            }
        }
        db.close();
    }
    // Must follow the inner block: db and query have to be destroyed before their connection is
    // removed.
    QSqlDatabase::removeDatabase(name);
    return ok;
}

} // namespace hx::dataenv
