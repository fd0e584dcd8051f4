#include "widgets/trace.h"

#include <algorithm>

namespace hx {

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
    int lo = 255;
    int hi = 0;
    qint64 x = from;
    while (x < to) {
        // The largest whole block that starts here and ends within the range.
        int k = kLevels - 1;
        for (; k >= 0; --k) {
            const qint64 size = qint64(1) << levels_[k].shift;
            if ((x & (size - 1)) == 0 && x + size <= to)
                break;
        }
        if (k < 0) {
            const int v = at(x);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
            ++x;
            continue;
        }
        const Level& level = levels_[k];
        const size_t slot = static_cast<size_t>((x >> level.shift) & (kRingMask >> level.shift));
        lo = std::min<int>(lo, level.min[slot]);
        hi = std::max<int>(hi, level.max[slot]);
        x += qint64(1) << level.shift;
    }
    if (from < to) {
        e.min = lo;
        e.max = hi;
        e.empty = false;
    }
    return e;
}

} // namespace hx
