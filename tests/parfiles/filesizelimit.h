#pragma once
// Files of this process cannot grow beyond a size while a FileSizeLimit
// lives: a write beyond it fails as on a full disk, whoever runs the test
// (root included, whom a read-only folder does not stop). The signal that
// would end the process is ignored by the program's own call, as at its
// start, and stays ignored.
#include "platform/system.h"

#include <sys/resource.h>

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        hx::IgnoreFileSizeSignal();
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit lim = old_;
        lim.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lim);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old_); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
};
