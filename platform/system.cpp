/*
 * Resolves serial port numbers and the program's folder, and sets how the process treats SIGXFSZ.
 */
#include "platform/system.h"

#include <QCoreApplication>

#include <csignal>

namespace hx {

namespace {
QString g_programFolder;
}

QString ComPortDevice(int n)
{
    if (n < 1)
        return QString();
    const QByteArray name = "HXLOADER_COM" + QByteArray::number(n);
    const QByteArray env = qgetenv(name.constData());
    // A variable that is set but empty counts as unset.
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    // Ports count from 1 and ttyS devices from 0, so port 1 gives /dev/ttyS0.
    return QStringLiteral("/dev/ttyS%1").arg(n - 1);
}

QString ProgramFolder()
{
    if (!g_programFolder.isEmpty())
        return g_programFolder;
    return QCoreApplication::applicationDirPath();
}

void SetProgramFolder(const QString& folder)
{
    g_programFolder = folder;
}

void IgnoreFileSizeSignal()
{
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, nullptr);
}

} // namespace hx
