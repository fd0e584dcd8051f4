/*
 * Reads 1024 numbers from a parameter image file, one to a line, stopping at the first line that
 * does not fit, and writes uploaded words as text that the same reader accepts.
 */
#include "transfer/imagebridge.h"

#include <QFile>

namespace hx {

// Stand-in until the parameter-file library lands: strict lines of an
// optional minus and digits between blanks or tabs, -32768 to 65537.
ImageRead ReadImageForDownload(const QString& path)
{
    ImageRead r;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        r.what = f.errorString();
        return r;
    }
    for (int k = 0; k < 1024; ++k) {
        if (f.atEnd()) {
            r.line = k + 1;
            r.what = QStringLiteral("the file ends here");
            return r;
        }
        QByteArray line = f.readLine(4096);
        if (line.endsWith('\n'))
            line.chop(1);
        if (line.endsWith('\r'))
            line.chop(1);
        const QByteArray t = line.trimmed();
        bool ok = false;
        const long long v = t.toLongLong(&ok);
        // toLongLong accepts a leading plus, so that is refused separately; an empty line fails
        // the conversion itself.
        if (!ok || t.startsWith('+') || v < -32768 || v > 65537) {
            r.line = k + 1;
            r.what = QString::fromLatin1(line);
            return r;
        }
        r.values.append(int(v));
    }
    r.ok = true;
    return r;
}

QByteArray ImageFileText(const QVector<qint16>& words)
{
    QByteArray text;
    for (qint16 w : words) {
        // The blank stands where a minus would: 5 becomes " 5 " and -5 becomes "-5 ", each before
        // its CR LF.
        if (w >= 0)
            text += ' ';
        text += QByteArray::number(w) + " \r\n";
    }
    return text;
}

} // namespace hx
