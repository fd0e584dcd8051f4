/*
 * Switches a simulated drive by lines read from a named pipe. start() makes or reuses the pipe,
 * opens it with a wake pipe and launches run(), which cuts the bytes into lines and offers each
 * first to ParsePowerLine, then to IsDipLine and last to the `other` callback. stop() writes to
 * the wake pipe to end the blocked poll, then joins the thread. The callbacks run on the reading
 * thread, so set them before start().
 */
#include "sim/control.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace hxsim {

// Splitting at white space also drops a trailing CR, so "off\r" still reads as "off". On false,
// *out is left as it was.
bool ParsePowerLine(const std::string& line, Power* out)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    if (words.size() == 1 && words[0] == "off") {
        *out = Power::Off;
        return true;
    }
    if (words.size() == 1 && words[0] == "on") {
        *out = Power::On;
        return true;
    }
    if (words.size() == 2 && words[0] == "on" && words[1] == "download") {
        *out = Power::Download;
        return true;
    }
    return false;
}

bool IsDipLine(const std::string& line)
{
    std::istringstream in(line);
    std::string word;
    std::string more;
    return (in >> word) && word == "dip" && !(in >> more);
}

ControlPipe::ControlPipe(Drive& drive) : drive_(drive) {}

ControlPipe::~ControlPipe()
{
    stop();
}

bool ControlPipe::start(const std::string& path)
{
    struct stat st {};
    // lstat does not follow links: a symbolic link at path is refused even if it leads to a pipe.
    if (::lstat(path.c_str(), &st) == 0) {
        if (!S_ISFIFO(st.st_mode)) {
            error_ = path + " exists and is not a named pipe";
            return false;
        }
    } else if (::mkfifo(path.c_str(), 0600) != 0) {
        error_ = "cannot make " + path + ": " + std::strerror(errno);
        return false;
    } else {
        made_ = true;
    }
    path_ = path;
    // Opened for reading and writing, the pipe never reports an end when a
    // writer closes it, and the open does not wait for a writer.
    fd_ = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0 || ::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
        error_ = "cannot open " + path + ": " + std::strerror(errno);
        // Cleans up a half-done start: descriptors still at -1 are skipped. error_ is filled
        // first, because closing and unlinking may change errno.
        stop();
        return false;
    }
    thread_ = std::thread([this] { run(); });
    return true;
}

void ControlPipe::stop()
{
    if (thread_.joinable()) {
        const char c = 1;
        while (::write(wake_[1], &c, 1) < 0 && errno == EINTR) {
        }
        thread_.join();
    }
    // Closed only after the join, since run() polls these descriptors until it returns.
    for (int* fd : {&fd_, &wake_[0], &wake_[1]}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
    if (made_)
        ::unlink(path_.c_str());
    made_ = false;
}

void ControlPipe::run()
{
    std::string pending;
    char buf[256];
    for (;;) {
        pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents != 0)
            return;
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return;
        pending.append(buf, static_cast<size_t>(n));
        // One read may bring several lines or part of one: "on\nof" handles "on" and keeps "of"
        // until its newline arrives.
        for (auto eol = pending.find('\n'); eol != std::string::npos; eol = pending.find('\n')) {
            const std::string line = pending.substr(0, eol);
            pending.erase(0, eol + 1);
            Power p = Power::On;
            bool taken = ParsePowerLine(line, &p);
            if (taken)
                drive_.setPower(p);
            else if (IsDipLine(line)) {
                drive_.dip();
                taken = true;
            } else if (other)
                taken = other(line);
            if (report)
                report(line, taken);
        }
        if (pending.size() > 4096) // no line is that long
            pending.clear();
    }
}

} // namespace hxsim
