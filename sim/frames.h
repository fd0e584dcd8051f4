#pragma once
// Cuts the bytes that come in on the line into request frames, as the drive
// does: the first byte of a frame tells its length (3 bytes for a read, 6 for
// a write). A frame that stops arriving part-way is dropped once the line has
// been quiet for the inter-byte time-out, so one stray or lost byte costs at
// most one request instead of putting every later frame out of step.
#include <QByteArray>
#include <chrono>
#include <optional>

namespace hxsim {

class FrameAssembler {
public:
    using Clock = std::chrono::steady_clock;

    explicit FrameAssembler(Clock::duration interByteTimeout);

    void setInterByteTimeout(Clock::duration timeout) { timeout_ = timeout; }
    Clock::duration interByteTimeout() const { return timeout_; }

    // Bytes read from the line at the given time.
    void feed(const QByteArray& bytes, Clock::time_point at);

    // The next complete frame, or an empty array while none is complete.
    QByteArray takeFrame();

    // When the bytes of an unfinished frame are to be dropped unless more
    // come; nothing while no frame is unfinished.
    std::optional<Clock::time_point> deadline() const;

    // Called when the line stayed quiet: drops an unfinished frame whose last
    // byte came at least the time-out before now. Returns the bytes dropped.
    int expire(Clock::time_point now);

    // Bytes waiting, complete frames and an unfinished one together.
    int pendingBytes() const { return static_cast<int>(pending_.size()); }

private:
    Clock::duration timeout_;
    QByteArray pending_;
    Clock::time_point lastByte_{};
};

// The inter-byte time-out of a line at the given rate: four character times
// of 10 bits. An unpaced line (baud 0) counts as the drive's 19200 baud.
FrameAssembler::Clock::duration InterByteTimeout(int baud);

} // namespace hxsim
