#pragma once
// The parameter image file as the transfers use it: the download's strict
// reader and the upload's text.
#include <QByteArray>
#include <QString>
#include <QVector>

namespace hx {

struct ImageRead {
    bool ok = false;
    QVector<int> values; // the first 1024 lines' numbers
    int line = 0;        // of a refusal, counted from 1
    QString what;        // what is wrong there
};

ImageRead ReadImageForDownload(const QString& path);

// The upload's file: each word in print form, every line ended by CR LF.
QByteArray ImageFileText(const QVector<qint16>& words);

} // namespace hx
