/*
 * Stores samples in a ring and keeps block minima and maxima up to date as each one arrives, so
 * extent() can answer from summaries. Sample number x fixes its slot in the ring and in each
 * level, by masking, and count_ alone decides which slots are valid. append() restarts a block's
 * summary at its first sample, which is why clear() need not wipe the arrays.
 */
#include "widgets/trace.h"

#include <algorithm>

namespace hx {

// The room left is 2097152 - 1757810 = 339342 samples, so a new block of 65536 restarts a summary
// only after all the samples it covered have left the held range.
static_assert((qint64(1) << 21) - TraceBuffer::kCapacity >= 65536,
              "a whole block must fit between the held samples and the ring's size");

TraceBuffer::TraceBuffer()
    : ring_(size_t(1) << kRingBits)
{
    for (int k = 0; k < kLevels; ++k) {
        Level& level = levels_[k];
        level.shift = kLevelBits * (k + 1);
        const size_t blocks = size_t(1) << (kRingBits - level.shift);
        level.min.assign(blocks, 0);
        level.max.assign(blocks, 0);
    }
}

void TraceBuffer::clear()
{
    count_ = 0;
}

void TraceBuffer::append(const QByteArray& samples)
{
    for (const char c : samples) {
        const auto v = static_cast<quint8>(c);
        const qint64 x = count_++;
        ring_[static_cast<size_t>(x & kRingMask)] = v;
        for (Level& level : levels_) {
            const qint64 block = x >> level.shift;
            const size_t slot = static_cast<size_t>(block & (kRingMask >> level.shift));
            if ((x & ((qint64(1) << level.shift) - 1)) == 0) {
                level.min[slot] = v;
                level.max[slot] = v;
            } else {
                level.min[slot] = std::min(level.min[slot], v);
                level.max[slot] = std::max(level.max[slot], v);
            }
        }
    }
}

TraceBuffer::Extent TraceBuffer::extent(qint64 from, qint64 to) const
{
    Extent e;
    from = std::max(from, firstHeld());
    to = std::min(to, count_);
    if (from >= to)
        return e;
    int lo = 255;
    int hi = 0;
    qint64 x = from;
    const auto raw = [&](qint64 end) {
        for (; x < end; ++x) {
            const int v = ring_[static_cast<size_t>(x & kRingMask)];
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    };
    const auto blocks = [&](int k, qint64 end) {
        const Level& level = levels_[k];
        const qint64 size = qint64(1) << level.shift;
        const qint64 mask = kRingMask >> level.shift;
        // Only whole blocks inside the range are read, so one still being filled, or partly
        // dropped from the held samples, never counts through its summary.
        for (; x + size <= end; x += size) {
            const size_t slot = static_cast<size_t>((x >> level.shift) & mask);
            lo = std::min<int>(lo, level.min[slot]);
            hi = std::max<int>(hi, level.max[slot]);
        }
    };
    // Up the levels: single samples to the first block boundary, then whole
    // blocks of each level to the next level's boundary (or the end) ...
    const auto upTo = [&](int shift) { return std::min(to, ((x >> shift) + ((x & ((qint64(1) << shift) - 1)) != 0)) << shift); };
    // For 10 to 300: samples 10 to 15, the 15 blocks of 16 up to 255, no larger block, two more
    // blocks of 16 up to 287, then samples 288 to 299.
    raw(upTo(levels_[0].shift));
    for (int k = 0; k + 1 < kLevels && x < to; ++k)
        blocks(k, upTo(levels_[k + 1].shift));
    // ... then down: the largest blocks that fit, smaller ones, samples.
    for (int k = kLevels - 1; k >= 0 && x < to; --k)
        blocks(k, to);
    raw(to);
    e.min = lo;
    e.max = hi;
    e.empty = false;
    return e;
}

} // namespace hx
