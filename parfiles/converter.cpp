#include "parfiles/converter.h"

#include <QFile>
#include <QFileInfo>

namespace hx::conv {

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
    while (lines.size() < count && pos < data.size())
        lines << image::NextLine(data, &pos);
    return lines;
}

bool Convert(const QByteArrayList& sourceLines, const Table& table, QStringList* target,
             image::ReadError* error)
{
    if (sourceLines.size() < image::kValueLines) {
        *error = image::ReadError{image::ReadError::Missing, static_cast<int>(sourceLines.size()) + 1, QString(), QString()};
        return false;
    }
    QStringList out;
    out.reserve(image::kLines);
    for (int n = 0; n < image::kValueLines; ++n) {
        const int block = n / image::kBlockLines;
        const int index = n % image::kBlockLines;
        qint64 base = 0;
        if (ReplacedBase(table, index, &base)) {
            out << image::PrintForm(base + block);
        } else if (index >= table.limit) {
            out << image::kUnused;
        } else {
            // A copied line is checked by the image file's own reader.
            image::ImageLines one;
            if (!image::ParseImage(sourceLines.at(n), 1, &one, error)) {
                error->line = n + 1;
                return false;
            }
            out << image::PrintForm(one.values.at(0));
        }
    }
    *target = image::CompleteImage(out);
    *error = image::ReadError{};
    return true;
}

bool ConvertFile(const QString& source, const QString& target, const Table& table, int languageIndex,
                 QStringList* message)
{
    const bool it = languageIndex == 0;
    const QFileInfo targetInfo(target);
    if (targetInfo.exists() && targetInfo.canonicalFilePath() == QFileInfo(source).canonicalFilePath()) {
        *message = QStringList{
            it ? QStringLiteral("Conversione rifiutata: il file da salvare è il file da convertire.")
               : QStringLiteral("Conversion refused: the file to save is the file to convert."),
            target};
        return false;
    }
    image::ReadError error;
    QFile file(source);
    QByteArray data;
    if (file.open(QIODevice::ReadOnly))
        data = file.readAll();
    if (!file.isOpen() || file.error() != QFileDevice::NoError) {
        error = image::ReadError{image::ReadError::Unreadable, 0, QString(), file.errorString()};
        *message = image::DescribeReadError(source, error, languageIndex);
        return false;
    }
    file.close();
    QStringList lines;
    if (!Convert(SplitLines(data, image::kValueLines), table, &lines, &error)) {
        *message = image::DescribeReadError(source, error, languageIndex);
        return false;
    }
    QString reason;
    if (!image::WriteImageFile(target, lines, &reason)) {
        *message = image::DescribeWriteError(target, reason, languageIndex);
        return false;
    }
    return true;
}

} // namespace hx::conv
