#pragma once
// The motor table of the parameter database, read through one fixed query
// (SELECT ... FROM Motor ORDER BY rowid) on a read-only connection that is
// opened and closed within each call. The series and codes are compared here,
// exactly and case-sensitively; the database is never written.
#include <QString>
#include <QStringList>
#include <array>

namespace hx::editor {

// The ten columns copied into the editor, in the order of the copy, with the
// field each fills.
struct MotorColumn {
    const char* column;
    const char* field;
};
extern const MotorColumn kMotorColumns[10];

struct MotorProblem {
    enum Kind {
        None,
        MissingFile,    // detail: nothing
        CannotOpen,     // detail: the database's message
        MissingTable,   // detail: nothing
        MissingColumns, // detail: the missing columns, comma-separated
        QueryFailed,    // detail: the database's message
        BadValue,       // detail: the column without a numeric value
    };
    Kind kind = None;
    QString detail;
};

class MotorTable {
public:
    explicit MotorTable(QString path);

    const QString& path() const { return path_; }

    // The codes of a series in table order; rows without a code are skipped.
    QStringList codesOf(const QString& series, MotorProblem* problem) const;

    // The motor that the scan of every row leaves: the last row whose series
    // and code match. found is false when none matches; a matching row with a
    // column missing or not a number gives BadValue and no values.
    struct Motor {
        bool found = false;
        std::array<double, 10> values{};
    };
    Motor motor(const QString& series, const QString& code, MotorProblem* problem) const;

private:
    struct Row;
    // Every row of the fixed query; false with the problem on failure.
    bool readAll(QList<Row>* rows, MotorProblem* problem) const;

    QString path_;
};

} // namespace hx::editor
