/*
 * Queues line bytes and cuts frames off the front of the queue. takeFrame() gives one frame a
 * call, so a caller repeats it until it gets an empty array. expire() clears the whole queue, so
 * complete frames must be taken out before it is called.
 */
#include "sim/frames.h"

#include "sim/drive.h"

namespace hxsim {

namespace {
constexpr int kDriveBaud = 19200;
constexpr int kBitsPerCharacter = 10;
constexpr int kTimeoutCharacters = 4;
} // namespace

FrameAssembler::FrameAssembler(Clock::duration interByteTimeout)
    : timeout_(interByteTimeout)
{
}

void FrameAssembler::feed(const QByteArray& bytes, Clock::time_point at)
{
    if (bytes.isEmpty())
        return;
    pending_.append(bytes);
    lastByte_ = at;
}

QByteArray FrameAssembler::takeFrame()
{
    if (pending_.isEmpty())
        return QByteArray();
    const int length = Drive::frameLength(static_cast<uint8_t>(pending_.at(0)));
    if (pending_.size() < length)
        return QByteArray();
    const QByteArray frame = pending_.left(length);
    pending_.remove(0, length);
    return frame;
}

std::optional<FrameAssembler::Clock::time_point> FrameAssembler::deadline() const
{
    if (pending_.isEmpty())
        return std::nullopt;
    return lastByte_ + timeout_;
}

int FrameAssembler::expire(Clock::time_point now)
{
    if (pending_.isEmpty() || now < lastByte_ + timeout_)
        return 0;
    const int dropped = static_cast<int>(pending_.size());
    pending_.clear();
    return dropped;
}

FrameAssembler::Clock::duration InterByteTimeout(int baud)
{
    const long long rate = baud > 0 ? baud : kDriveBaud;
    // At 19200 baud this is 40000000 / 19200 = 2083 microseconds, rounded down; above 40 million
    // baud it comes to 0.
    return std::chrono::microseconds(kTimeoutCharacters * kBitsPerCharacter * 1000000LL / rate);
}

} // namespace hxsim
