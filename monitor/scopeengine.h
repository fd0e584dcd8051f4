#pragma once
// The oscilloscope's acquisition, free of widgets and of waiting. Bytes of
// the drive's stream that arrive only go into the engine's queue (the bytes
// waiting); each tick of the window's 5 ms timer steps the engine once, and
// the step says what the graph draws. No step waits, so ticks never nest.
//
// - Roll: each step charts every byte waiting.
// - NoTrigg: a screen is the next ceil(T) bytes of the stream (T the time
//   base in samples): the fill waits until more than T bytes wait, or until
//   no new byte came for more than 0.5 s, then clears the graph and charts
//   ceil(T) of them (what waits, after the silence); the rest waits for the
//   next screen.
// - Norm: the search empties the queue as it starts; then the bytes of each
//   step are one block B, which triggers when it rises through the level L
//   (its maximum >= L, its minimum <= L, the first maximum after the first
//   minimum), L read anew for each block. The screen is B followed by
//   ceil(T - n) fresh bytes (n the size of B), filled as in NoTrigg; with
//   ceil(T - n) <= 0 it is B alone.
//
// Held, the engine drops what arrives and draws nothing. Holding, a change
// of mode, a discard of what waits and the window's close end a search or a
// fill: nothing of it is drawn, and the next screen starts afresh (Norm
// with a new search).
#include "monitor/scopemath.h"

#include <QByteArray>
#include <functional>

namespace hx {

class ScopeEngine {
public:
    // Milliseconds on a monotonic clock.
    using Clock = std::function<qint64()>;
    // No new byte for more than this ends a fill.
    static constexpr qint64 kSilenceMs = 500;

    explicit ScopeEngine(Clock clock);

    // Bytes that arrived; dropped while held or closing.
    void append(const QByteArray& bytes);
    // Discards what waits; a search or a fill in progress ends with it
    // (nothing of it is drawn), so no screen joins bytes from before the
    // gap to bytes after it.
    void discard();
    int waiting() const { return static_cast<int>(queue_.size()); }

    void setHeld(bool held);
    bool held() const { return held_; }
    void setMode(scope::Mode mode);
    scope::Mode mode() const { return mode_; }
    // The time base T in samples, read at each step.
    void setTimeBase(double samples) { timeBase_ = samples; }
    // The trigger level L in counts, read for each block.
    void setLevel(double counts) { level_ = counts; }
    double level() const { return level_; }
    // The window closes: nothing more is drawn.
    void setClosing(bool closing);

    // What a step draws: clear first when asked, then chart the samples.
    struct Draw {
        bool clear = false;
        QByteArray samples;
    };
    Draw step();

    enum class Phase { Idle, Search, Fill };
    Phase phase() const { return phase_; }

    // The first maximum and the first minimum of a block, with their
    // indices; the block must not be empty.
    struct Extremes {
        int max = 0;
        int maxIndex = 0;
        int min = 0;
        int minIndex = 0;
    };
    static Extremes FirstExtremes(const QByteArray& block);
    // Whether a block rises through the level.
    static bool Triggers(const QByteArray& block, double level);

private:
    void startFill(const QByteArray& block, qint64 now);
    QByteArray take(qint64 n);
    void idle();

    Clock clock_;
    QByteArray queue_;
    bool held_ = false;
    bool closing_ = false;
    scope::Mode mode_ = scope::Mode::NoTrigg;
    double timeBase_ = 200;
    double level_ = scope::kZeroCount;
    Phase phase_ = Phase::Idle;
    QByteArray block_;      // Norm: the block that triggered
    qint64 fillStart_ = 0;  // t0: the last time the count changed
    qint64 lastCount_ = 0;  // the count at the previous step
};

} // namespace hx
