/*
 * Turns the rows of the parameter table and the status word into the records of a report.
 * ReleaseNumber takes the release from a file name, ProcedureFor picks the matching entry of a
 * fixed table, and BuildRecords follows that entry: parameter rows first, then texts for the
 * status bits.
 */
#include "parfiles/printing.h"

#include "parfiles/imagefile.h"
#include "parfiles/statusword.h"

namespace hx::print {

namespace {

constexpr report::Margins kLong{50, 200, 50, 1440};  // the long reports of 3.2 and 5.2
constexpr report::Margins kShort{50, 200, 100, 1440};

// ProcedureFor falls back on the first entry, so release 10 must stay on top.
const Procedure kProcedures[] = {
    {10, "apritabella", "rsparameter", "DataReport10", 21, true, false, kShort},
    {11, "apritabella11", "rsparameter11", "DataReport11", 21, true, false, kShort},
    {14, "apritabella14", "rsparameter14", "DataReport14", 22, true, false, kShort},
    {20, "apritabella20", "rsparameter20", "DataReport20", 21, true, false, kShort},
    {30, "apritabella30", "rsparameter30", "DataReport30", 31, false, true, kShort},
    {32, "apritabella32", "rsparameter32", "DataReport32", 48, false, true, kLong},
    {40, "apritabella40", "rsparameter40", "DataReport40", 31, false, true, kShort},
    {50, "apritabella50", "rsparameter50", "DataReport50", 31, false, true, kShort},
    {52, "apritabella52", "rsparameter52", "DataReport52", 36, false, true, kLong},
};

// The position is the code, so the order matters: 0 is "Zero Anal. Out", 14 is "Tacho Scale". A
// further name also needs a higher limit in AnalogOutputName.
const char* const kAnalogOutputs[] = {
    "Zero Anal. Out", "Speed Ref.", "Speed Err.", "Curr. Ref.", "ILimit",
    "U Ph.El.Pos.", "V Ph.El.Pos.", "U Ph.Curr.", "V Ph.Curr.", "F.E.M Ph. U",
    "F.E.M Ph. V", "U Phase Volt.", "V Phase Volt.", "Bus Voltage", "Tacho Scale",
};

} // namespace

int ReleaseNumber(const QString& fileName)
{
    // ExtensionCode gives two digits or nothing.
    return image::ExtensionCode(fileName).toInt();
}

// A name without a release gives 0, which matches no entry and so gets the fallback.
const Procedure& ProcedureFor(int releaseNumber)
{
    for (const Procedure& p : kProcedures) {
        if (p.release == releaseNumber)
            return p;
    }
    return kProcedures[0];
}

QString AnalogOutputName(const QString& valueText)
{
    bool ok = false;
    const int code = valueText.toInt(&ok);
    // Exactly the digits of 0 to 14: no blanks, signs or leading zeros.
    if (!ok || code < 0 || code > 14 || valueText != QString::number(code))
        return QString();
    return QString::fromLatin1(kAnalogOutputs[code]);
}

QVector<report::Record> BuildRecords(const QVector<ParamRow>& rows, const QVector<BitText>& bits,
                                     const Procedure& procedure)
{
    QVector<report::Record> records;
    // The table may have fewer rows than the procedure's stop row.
    const int printed = std::min<int>(procedure.stopRow, rows.size());
    int statusRow = -1;
    for (int r = 0; r < printed; ++r) {
        const ParamRow& row = rows.at(r);
        // The row is remembered even when it is not printed, because the bits below are read from
        // it.
        if (status_row::IsStatusName(row.name)) {
            statusRow = r;
            if (!procedure.statusPrinted)
                continue;
        }
        QString value = row.value;
        // A value of "3" prints as "Curr. Ref."; one that is no known code prints as it stands.
        if (procedure.codesNamed && row.name.trimmed() == QLatin1String("Conf. Anal.")) {
            const QString named = AnalogOutputName(row.value);
            if (!named.isEmpty())
                value = named;
        }
        records << report::Record{row.name, value, row.unit};
    }
    // The status row may lie behind the last printed row, and its bits are still wanted.
    for (int r = printed; statusRow < 0 && r < rows.size(); ++r) {
        if (status_row::IsStatusName(rows.at(r).name))
            statusRow = r;
    }
    if (statusRow < 0)
        return records;
    const QString& word = rows.at(statusRow).value;
    for (int b = 0; b < bits.size() && b < 16; ++b) {
        const QString& text = status_row::StatusBit(word, b) ? bits.at(b).one : bits.at(b).zero;
        // A text of "x" leaves out the bit in this state only; the other state's text can still
        // print.
        if (text.trimmed() != QLatin1String("x"))
            records << report::Record{bits.at(b).name, text, QStringLiteral("x")};
    }
    return records;
}

} // namespace hx::print
