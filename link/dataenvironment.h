#pragma once
// The parameter database as the windows reach it: its ten table commands
// (the nine print tables and the motor table) written once, and the reading
// of one command's table from the database file beside the program
// (DatabasePath), opened read-only so that a missing file is never created
// and the file is never written. Query texts are fixed; table names come
// from the commands below only.
#include <QString>
#include <QStringList>
#include <QVector>
#include <array>

namespace hx::dataenv {

struct Command {
    const char* command;   // "parameter32"
    const char* table;     // "parametri32"
    const char* recordset; // "rsparameter32"
};

extern const std::array<Command, 10> kCommands;

const Command* FindCommand(const QString& command);
const Command* FindRecordset(const QString& recordset);

// Every record of the command's table, the given fields in order, each as
// text (a NULL field as the empty text); with rows nullptr no record is
// read, only the table and its fields are checked. Returns false with the
// database's reason when the file or the table cannot be opened or read.
bool ReadTable(const Command& command, const QStringList& fields, QVector<QStringList>* rows, QString* reason);

} // namespace hx::dataenv
