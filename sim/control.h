#pragma once
// The power switch of a simulated drive as a named pipe: each line written to
// it switches the drive. "off" switches it off, "on" on normally, and
// "on download" on in download mode; "dip" dips its power between two
// requests (Drive::dip). A thread of its own reads the pipe.
#include "sim/drive.h"

#include <QString>
#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace hxsim {

// The power state a control line asks for; false for a line that names none.
// Blanks around the words and between them do not count.
bool ParsePowerLine(const std::string& line, Power* out);
// Whether a control line asks for a dip of the power, blanks not counting.
bool IsDipLine(const std::string& line);

class ControlPipe {
public:
    explicit ControlPipe(Drive& drive);
    ~ControlPipe();
    ControlPipe(const ControlPipe&) = delete;
    ControlPipe& operator=(const ControlPipe&) = delete;

    // Creates the named pipe at path unless one is there, and starts reading
    // it. False (with the reason in error()) when path is another kind of
    // file or the pipe cannot be made or opened.
    bool start(const std::string& path);
    // Stops reading; removes the pipe if start() made it.
    void stop();
    const std::string& error() const { return error_; }

    // Asked for a line that names no power state and no dip; true when it
    // took it.
    std::function<bool(const std::string& line)> other;
    // Told each line it took or refused (the program reports them).
    std::function<void(const std::string& line, bool taken)> report;

private:
    void run();

    Drive& drive_;
    std::string path_;
    bool made_ = false;
    int fd_ = -1;
    int wake_[2] = {-1, -1};
    std::thread thread_;
    std::string error_;
};

} // namespace hxsim
