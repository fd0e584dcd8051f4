/*
 * Nudges four words of the drive every half second, on a thread of its own, within a band around
 * their starting values. stop() sets stop_ under the mutex, wakes run() and joins it, so no word
 * is changed after it returns.
 */
#include "sim/drift.h"

#include "sim/drive.h"

#include <chrono>
#include <iterator>
#include <random>

namespace hxsim {

namespace {

struct Wander {
    int address;
    int spread; // how far from the start value it may go
};

const Wander kWander[] = {
    {725, 6}, // measured speed
    {709, 3}, // speed error
    {864, 8}, // bus voltage
    {730, 2}, // heat-sink temperature
};

} // namespace

Drift::Drift(Drive& drive) : drive_(drive) {}

Drift::~Drift()
{
    stop();
}

void Drift::start()
{
    if (thread_.joinable())
        return;
    stop_ = false;
    thread_ = std::thread([this] { run(); });
}

void Drift::stop()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void Drift::run()
{
    // Read once per start, so a restarted drift centres on the values it finds then.
    int base[std::size(kWander)];
    for (size_t i = 0; i < std::size(kWander); ++i)
        base[i] = drive_.word(kWander[i].address);
    // The fixed seed gives the same sequence of steps on every start.
    std::mt19937 random(4400);
    std::unique_lock<std::mutex> lock(mutex_);
    // False after a timeout, which does one round; true once stop_ is set, which ends the thread
    // without waiting out the half second.
    while (!wake_.wait_for(lock, std::chrono::milliseconds(500), [this] { return stop_; })) {
        for (size_t i = 0; i < std::size(kWander); ++i) {
            const int spread = kWander[i].spread;
            std::uniform_int_distribution<int> step(-1, 1);
            // Steps from the current word, so a value written from elsewhere is pulled back: with
            // base 100 and spread 3, 200 becomes 103.
            int v = drive_.word(kWander[i].address) + step(random);
            if (v > base[i] + spread)
                v = base[i] + spread;
            if (v < base[i] - spread)
                v = base[i] - spread;
            drive_.setWord(kWander[i].address, v);
        }
    }
}

} // namespace hxsim
