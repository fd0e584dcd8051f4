#pragma once
// hxsim as a child process of a bench (HXSIM_PATH is set by bench/CMakeLists).
#include <QProcess>
#include <QString>
#include <QStringList>

namespace hxbench {

// Starts hxsim with args and returns the device path it prints on its first
// line; empty when it did not start.
inline QString StartHxsim(QProcess& process, const QStringList& args)
{
    process.start(QStringLiteral(HXSIM_PATH), args);
    if (!process.waitForStarted(5000))
        return {};
    while (!process.canReadLine())
        if (!process.waitForReadyRead(5000))
            return {};
    return QString::fromLocal8Bit(process.readLine()).trimmed();
}

} // namespace hxbench
