#pragma once
// A named pipe for the tests of the file readers. A reader that opens or
// reads a pipe waits for a writer; returnsAtOnce() runs the reader on a
// thread of its own (returnsAtOnceHere() on this one, watched from another)
// and, when it is still waiting after a generous bound, becomes that writer
// and closes again (the reader then sees the end of the data), so a reader
// that waits fails its test instead of hanging it.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

class NamedPipe {
public:
    explicit NamedPipe(const QString& path) : path_(path)
    {
        ok_ = ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    }
    ~NamedPipe() { ::unlink(QFile::encodeName(path_).constData()); }
    NamedPipe(const NamedPipe&) = delete;
    NamedPipe& operator=(const NamedPipe&) = delete;

    bool ok() const { return ok_; }
    const QString& path() const { return path_; }

    // True when read() returned without a writer; false when it waited.
    bool returnsAtOnce(const std::function<void()>& read)
    {
        std::packaged_task<void()> task(read);
        std::future<void> done = task.get_future();
        std::thread reader(std::move(task));
        const bool atOnce = done.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
        if (!atOnce) {
            const int fd = ::open(QFile::encodeName(path_).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        }
        reader.join();
        return atOnce;
    }

    // The same with read() on this thread (a window's handler), the
    // bound kept by a watcher thread.
    bool returnsAtOnceHere(const std::function<void()>& read)
    {
        std::promise<void> returned;
        std::future<void> done = returned.get_future();
        bool waited = false;
        std::thread watcher([this, &done, &waited] {
            if (done.wait_for(std::chrono::seconds(30)) == std::future_status::ready)
                return;
            waited = true;
            const int fd = ::open(QFile::encodeName(path_).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        });
        read();
        returned.set_value();
        watcher.join();
        return !waited;
    }

private:
    QString path_;
    bool ok_ = false;
};
