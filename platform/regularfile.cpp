#include "platform/regularfile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hx {

namespace {

// What a path that is no regular file is, in the user's language.
QString NotRegular(mode_t mode, int languageIndex)
{
    const bool it = languageIndex == 0;
    if (S_ISDIR(mode))
        return it ? QStringLiteral("è una cartella, non un file") : QStringLiteral("it is a folder, not a file");
    if (S_ISFIFO(mode))
        return it ? QStringLiteral("è una pipe con nome (FIFO), non un file regolare")
                  : QStringLiteral("it is a named pipe (FIFO), not a regular file");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return it ? QStringLiteral("è un dispositivo, non un file regolare")
                  : QStringLiteral("it is a device, not a regular file");
    return it ? QStringLiteral("non è un file regolare") : QStringLiteral("it is not a regular file");
}

} // namespace

bool OpenRegularFile(const QString& path, QFile* file, int languageIndex, QString* reason)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    // Looked at by name first, so that a device is never opened (opening a
    // serial line alone can switch its modem lines).
    if (path.isEmpty() || ::stat(name.constData(), &st) != 0) {
        *reason = qt_error_string(path.isEmpty() ? ENOENT : errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        *reason = NotRegular(st.st_mode, languageIndex);
        return false;
    }
    // Opened without waiting, and looked at again, in case the name was
    // meanwhile given to a pipe.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        *reason = qt_error_string(errno);
        return false;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        *reason = NotRegular(st.st_mode, languageIndex);
        ::close(fd);
        return false;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        *reason = file->errorString();
        ::close(fd);
        return false;
    }
    return true;
}

bool ReadRegularFile(const QString& path, qint64 limit, int languageIndex, QByteArray* data, QString* reason)
{
    QFile file;
    if (!OpenRegularFile(path, &file, languageIndex, reason))
        return false;
    *data = file.read(limit);
    if (file.error() != QFileDevice::NoError) {
        *reason = file.errorString();
        return false;
    }
    return true;
}

} // namespace hx
