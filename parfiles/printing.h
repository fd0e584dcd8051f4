#pragma once
// Printing a parameter file: the nine print procedures of the releases as
// one table, the choice of the procedure from the opened file's name, and
// the print records built from the parameter-file editor's rows and status
// bits. No widgets here.
#include "parfiles/report.h"

#include <QString>
#include <QVector>

namespace hx::print {

struct Procedure {
    int release;            // the file digits read as a number
    const char* name;       // "apritabella32"
    const char* recordset;  // "rsparameter32"
    const char* report;     // "DataReport32"
    int stopRow;            // the last parameter-table row printed
    bool statusPrinted;     // the STATUS row prints a line
    bool codesNamed;        // "Conf. Anal." prints the analog-output name
    report::Margins margins;
};

// The release number of a file: the two digits of its extension .NNd read
// as a number (image::ExtensionCode), 0 for a name that names no release.
int ReleaseNumber(const QString& fileName);

// The procedure of a release number; any number without one of its own gets
// the release-1.0 procedure.
const Procedure& ProcedureFor(int releaseNumber);

// The printed name of an analog-output code "0" to "14" (exactly those
// texts); empty for any other text.
QString AnalogOutputName(const QString& valueText);

// A row of the editor's parameter table: name, shown value, unit.
struct ParamRow {
    QString name;
    QString value;
    QString unit;
};

// One bit of the status template: name, text for 0, text for 1.
struct BitText {
    QString name;
    QString zero;
    QString one;
};

// What the print of an open parameter file takes from the editor.
struct Source {
    QString source;          // the opened file
    QString destination;     // the file last saved to, or empty
    int release = 0;         // the release number it was opened as: ReleaseNumber
                             // of the file source's links ended on
    QVector<ParamRow> rows;  // the parameter table's rows 1 to N
    QVector<BitText> bits;   // the status template's bits 0 to 15
};

// The print records: the parameter rows up to the stop row (the STATUS row
// left out where the procedure says so, "Conf. Anal." named where it says
// so), then one record per status bit whose current text is not "x", with
// "x" as its unit. The bits are decoded from the value of the STATUS row
// (the last one printed, else the first after the stop row); without a
// STATUS row no bit records follow.
QVector<report::Record> BuildRecords(const QVector<ParamRow>& rows, const QVector<BitText>& bits,
                                     const Procedure& procedure);

} // namespace hx::print
