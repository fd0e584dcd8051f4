#pragma once
// Conversion of a parameter image file of one drive software release into
// the file of a newer release (3.0 to 3.2, 3.0 to 4.0, 5.0 to 5.2). Line n of
// the target, for n below 768, comes from line n of the source alone: a copied
// index keeps the source's number, a replaced index of block k gets its base
// value + k, an index at or above the limit "-1". Lines 768 to 1023 are "-1".
// No widgets here.
#include "parfiles/imagefile.h"

#include <QByteArrayList>
#include <QString>
#include <QStringList>
#include <QVector>

namespace hx::conv {

// Indices first to last (inclusive) get base + block number.
struct Replaced {
    int first = 0;
    int last = 0;
    qint64 base = 0;
};

struct Table {
    QVector<Replaced> replaced;
    int limit = image::kBlockLines; // the first index that becomes "-1"
};

// The base value of a replaced index; false for an index that is not
// replaced.
bool ReplacedBase(const Table& table, int index, qint64* base);

// The source's lines, split as the image reader splits them (CR LF or LF; the
// last line may end with the file), at most `count` of them.
QByteArrayList SplitLines(const QByteArray& data, int count);

// The 1024 target lines from the source's lines. The source must have at
// least 768 lines, none of them longer than image::kMaxLineBytes, and each
// line at a copied index must be one whole number from -32768 to 65535 in
// block 0 and to 65537 in blocks 1 and 2; lines at replaced indices and from
// the limit on may hold any other text. Numbers are written in print form, "-1" of an unused index
// in plain form. On a refusal returns false and says why, the line counted
// from 1.
bool Convert(const QByteArrayList& sourceLines, const Table& table, QStringList* target,
             image::ReadError* error);

// The whole conversion of one file into another: the source, a regular file
// only, is read up to what 768 lines take and checked before anything is
// written; a target that is the source (by its canonical path) is refused,
// and so is a target that is not a release `targetCode` name, itself or
// where its links end (image::SaveImageFile judges it as it writes); the
// target is written atomically, so a refusal or a failure leaves it as it
// was. On failure returns false and fills `message` with the lines to show
// (Italian for language 0, English otherwise), naming the file and the line.
bool ConvertFile(const QString& source, const QString& target, const QString& targetCode, const Table& table,
                 int languageIndex, QStringList* message);

} // namespace hx::conv
