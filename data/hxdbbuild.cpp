// hxdbbuild: builds the program's SQLite database from the SQL text files of
// a folder, run in the order of their names. The database is written under a
// temporary name and renamed over the output at the end, so the output is
// either the complete new database or left as it was. Any statement that
// fails ends the build with its file, line and the database's message.
//
//   hxdbbuild OUTPUT FOLDER
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTextStream>

#include <cstdio>

namespace {

struct Statement {
    QString text;
    int line = 1; // where it starts in its file
};

// Splits SQL text at the semicolons that stand outside quoted texts, quoted
// names and comments. Comments and blank statements are dropped.
QList<Statement> SplitStatements(const QString& sql)
{
    QList<Statement> out;
    QString current;
    int line = 1;
    int startLine = 1;
    bool started = false;
    const qsizetype n = sql.size();
    auto keep = [&](QChar c) {
        if (!started && !c.isSpace()) {
            started = true;
            startLine = line;
        }
        if (started)
            current += c;
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\n'))
            ++line;
        if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            while (i < n && sql.at(i) != QLatin1Char('\n'))
                ++i;
            if (i < n) {
                ++line;
                keep(QLatin1Char('\n'));
            }
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            for (i += 2; i < n && !(sql.at(i) == QLatin1Char('*') && i + 1 < n && sql.at(i + 1) == QLatin1Char('/')); ++i)
                if (sql.at(i) == QLatin1Char('\n'))
                    ++line;
            ++i;
            keep(QLatin1Char(' '));
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            keep(c);
            for (++i; i < n; ++i) {
                const QChar q = sql.at(i);
                if (q == QLatin1Char('\n'))
                    ++line;
                current += q;
                if (q == c) {
                    if (i + 1 < n && sql.at(i + 1) == c) { // a doubled quote
                        current += sql.at(++i);
                        continue;
                    }
                    break;
                }
            }
            continue;
        }
        if (c == QLatin1Char(';')) {
            if (started)
                out.append({current.trimmed(), startLine});
            current.clear();
            started = false;
            continue;
        }
        keep(c);
    }
    if (started && !current.trimmed().isEmpty())
        out.append({current.trimmed(), startLine});
    return out;
}

int Fail(const QString& message)
{
    std::fprintf(stderr, "hxdbbuild: %s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3)
        return Fail(QStringLiteral("usage: hxdbbuild OUTPUT FOLDER"));
    const QString output = args.at(1);
    const QDir folder(args.at(2));
    const QFileInfoList files = folder.entryInfoList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    if (files.isEmpty())
        return Fail(QStringLiteral("no .sql files in %1").arg(folder.path()));

    const QString building = output + QStringLiteral(".building");
    QFile::remove(building);
    int rc = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("build"));
        db.setDatabaseName(building);
        if (!db.open())
            return Fail(QStringLiteral("cannot create %1: %2").arg(building, db.lastError().text()));
        QSqlQuery query(db);
        db.transaction();
        for (const QFileInfo& info : files) {
            QFile file(info.filePath());
            if (!file.open(QIODevice::ReadOnly)) {
                rc = Fail(QStringLiteral("cannot read %1: %2").arg(info.filePath(), file.errorString()));
                break;
            }
            const QString sql = QString::fromUtf8(file.readAll());
            for (const Statement& st : SplitStatements(sql)) {
                if (!query.exec(st.text)) {
                    rc = Fail(QStringLiteral("%1:%2: %3").arg(info.filePath()).arg(st.line).arg(query.lastError().text()));
                    break;
                }
            }
            if (rc)
                break;
        }
        if (rc == 0 && !db.commit())
            rc = Fail(QStringLiteral("cannot write %1: %2").arg(building, db.lastError().text()));
        query = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("build"));
    if (rc) {
        QFile::remove(building);
        return rc;
    }
    // rename() replaces the old database in one step.
    if (std::rename(QFile::encodeName(building).constData(), QFile::encodeName(output).constData()) != 0) {
        QFile::remove(building);
        return Fail(QStringLiteral("cannot rename %1 to %2").arg(building, output));
    }
    return 0;
}
