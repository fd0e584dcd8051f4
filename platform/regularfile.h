#pragma once
// The program reads its files only when they are regular files. A named pipe
// would hold the whole program until something writes into it, a device may
// never end and a folder is no file: each is refused before it is opened for
// reading (a device is never opened at all), with a reason that says what it
// is.
#include <QByteArray>
#include <QString>

class QFile;

namespace hx {

// Opens the regular file at path for reading into *file (a QFile without a
// name of its own). On a refusal or a failure returns false and puts the
// reason into *reason: what the path is when it is no regular file (Italian
// for language 0, English otherwise), or the system's reason.
bool OpenRegularFile(const QString& path, QFile* file, int languageIndex, QString* reason);

// Reads at most `limit` bytes from the start of the regular file at path.
// A caller that refuses larger files asks for one byte more than it takes.
bool ReadRegularFile(const QString& path, qint64 limit, int languageIndex, QByteArray* data, QString* reason);

} // namespace hx
