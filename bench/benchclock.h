#pragma once
// CPU time for the benches: of the whole process or of the calling thread.
#include <ctime>

namespace hxbench {

inline double CpuSeconds(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

} // namespace hxbench
