#pragma once
// The samples of a strip chart, without a widget: a ring of bytes that holds
// the newest kCapacity samples appended since the last clear, each at X =
// its number since that clear. Beside the ring it keeps the minimum and
// maximum of aligned blocks of 16, 256, 4096 and 65536 samples, so the
// minimum and maximum of any X range costs a few dozen steps however long
// the range is, and a frame of a chart costs in proportion to its pixel
// columns, not to its samples.
#include <QByteArray>
#include <QtGlobal>
#include <vector>

namespace hx {

class TraceBuffer {
public:
    // Thirty minutes of samples of 1.024 ms.
    static constexpr qint64 kCapacity = 1757810;

    TraceBuffer();

    void append(const QByteArray& samples);
    // Empties the trace: the next sample is X = 0 again.
    void clear();

    // Samples appended since the last clear.
    qint64 count() const { return count_; }
    // X of the oldest sample still held (0 until the ring is full).
    qint64 firstHeld() const { return count_ > kCapacity ? count_ - kCapacity : 0; }
    bool isHeld(qint64 x) const { return x >= firstHeld() && x < count_; }
    // The sample at X; X must be held.
    int at(qint64 x) const { return ring_[static_cast<size_t>(x & kRingMask)]; }

    struct Extent {
        int min = 0;
        int max = 0;
        bool empty = true;
    };
    // Minimum and maximum of the samples held with from <= X < to.
    Extent extent(qint64 from, qint64 to) const;

private:
    // The ring is a power of two above the capacity, so that a block's
    // summary is never overwritten while any of its samples is held.
    static constexpr int kRingBits = 21;
    static constexpr qint64 kRingMask = (qint64(1) << kRingBits) - 1;
    static constexpr int kLevels = 4;
    static constexpr int kLevelBits = 4; // blocks of 16, 256, 4096, 65536

    struct Level {
        int shift = 0;
        std::vector<quint8> min;
        std::vector<quint8> max;
    };

    std::vector<quint8> ring_;
    Level levels_[kLevels];
    qint64 count_ = 0;
};

} // namespace hx
