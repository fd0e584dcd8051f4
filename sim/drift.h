#pragma once
// Live values that move a little, as on a running drive: the measured speed,
// the speed error, the bus voltage and the heat-sink temperature wander
// around the values they held when the drift started. hxsim runs it; tests
// keep their words still.
#include <condition_variable>
#include <mutex>
#include <thread>

namespace hxsim {

class Drive;

class Drift {
public:
    explicit Drift(Drive& drive);
    ~Drift();
    Drift(const Drift&) = delete;
    Drift& operator=(const Drift&) = delete;

    void start();
    void stop();

private:
    void run();

    Drive& drive_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
};

} // namespace hxsim
