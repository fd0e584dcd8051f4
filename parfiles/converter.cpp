/*
 * Turns the lines of one release's image file into those of a newer release, first in memory and
 * then through a file. ConvertFile refuses a target that is its own source, reads a bounded part
 * of the source, splits it, lets Convert rebuild the lines by the table, and saves only when all
 * of that succeeded. The first refusal ends the run, with its reason left in the caller's error or
 * message.
 */
#include "parfiles/converter.h"

#include "platform/regularfile.h"

#include <QFileInfo>

namespace hx::conv {

// The first range that holds the index wins, and both its ends count. Without a match *base keeps
// its old value.
bool ReplacedBase(const Table& table, int index, qint64* base)
{
    for (const Replaced& r : table.replaced) {
        if (index >= r.first && index <= r.last) {
            *base = r.base;
            return true;
        }
    }
    return false;
}

QByteArrayList SplitLines(const QByteArray& data, int count)
{
    QByteArrayList lines;
    qsizetype pos = 0;
    // NextLine moves pos on, so the loop ends at the count or at the end of the data; empty data
    // gives an empty list.
    while (lines.size() < count && pos < data.size())
        lines << image::NextLine(data, &pos);
    return lines;
}

bool Convert(const QByteArrayList& sourceLines, const Table& table, QStringList* target,
             image::ReadError* error)
{
    // Built aside, so a refusal halfway leaves *target as it was.
    QStringList out;
    out.reserve(image::kLines);
    for (int n = 0; n < image::kValueLines; ++n) {
        // In line order, so that a line too long is named before the lines
        // that a bounded read could not reach behind it.
        if (n >= sourceLines.size()) {
            *error = image::ReadError{image::ReadError::Missing, n + 1, QString(), QString()};
            return false;
        }
        const int block = n / image::kBlockLines;
        const int index = n % image::kBlockLines;
        const QByteArray& line = sourceLines.at(n);
        // No line of a parameter file is this long, whatever its index.
        if (line.size() > image::kMaxLineBytes) {
            *error = image::ReadError{image::ReadError::TooLong, n + 1, image::Printable(line), QString()};
            return false;
        }
        qint64 base = 0;
        // Asked before the limit, so a range wins over "-1"; the source text here is not parsed.
        if (ReplacedBase(table, index, &base)) {
            out << image::PrintForm(base + block);
        } else if (index >= table.limit) {
            out << image::kUnused;
        } else {
            // A copied line is checked by the image file's own reader.
            qint64 value = 0;
            if (!image::ReadLine(line, n, &value, error))
                return false;
            out << image::PrintForm(value);
        }
    }
    *target = image::CompleteImage(out);
    *error = image::ReadError{};
    return true;
}

bool ConvertFile(const QString& source, const QString& target, const QString& targetCode, const Table& table,
                 int languageIndex, QStringList* message)
{
    const bool it = languageIndex == 0;
    const QFileInfo targetInfo(target);
    // A missing file has an empty canonical path, so without the exists() test a new target and a
    // missing source would compare equal.
    if (targetInfo.exists() && targetInfo.canonicalFilePath() == QFileInfo(source).canonicalFilePath()) {
        *message = QStringList{
            it ? QStringLiteral("Conversione rifiutata: il file da salvare è il file da convertire.")
               : QStringLiteral("Conversion refused: the file to save is the file to convert."),
            target};
        return false;
    }
    image::ReadError error;
    QByteArray data;
    QString reason;
    // Only a regular file, and no more of it than 768 acceptable lines take.
    if (!ReadRegularFile(source, image::ReadBudget(image::kValueLines), languageIndex, &data, &reason)) {
        error = image::ReadError{image::ReadError::Unreadable, 0, QString(), reason};
        *message = image::DescribeReadError(source, error, languageIndex);
        return false;
    }
    QStringList lines;
    if (!Convert(SplitLines(data, image::kValueLines), table, &lines, &error)) {
        *message = image::DescribeReadError(source, error, languageIndex);
        return false;
    }
    if (!image::SaveImageFile(target, targetCode, lines, languageIndex, message))
        return false;
    return true;
}

} // namespace hx::conv
