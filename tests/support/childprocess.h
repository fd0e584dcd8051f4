#pragma once
// A piece of a test run in a child process of its own, for what the test
// process must not change in itself (its user, its file-size limit): the
// child runs `work` and sends back the lines it returns; `work` may end the
// child with ::_exit(n), n not 0, where it cannot go on. True, with the
// lines in *out, when the child sent them and ended with status 0.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

inline bool InChildProcess(const std::function<QStringList()>& work, QStringList* out)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return false;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    if (pid == 0) {
        ::close(fds[0]);
        const QByteArray report = work().join(QLatin1Char('\n')).toUtf8() + '\n';
        qsizetype done = 0;
        while (done < report.size()) {
            const ssize_t n = ::write(fds[1], report.constData() + done, size_t(report.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                ::_exit(3);
            done += n;
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    QByteArray report;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        report.append(buffer, n);
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return false;
    *out = QString::fromUtf8(report).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return true;
}
