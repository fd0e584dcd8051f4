/*
 * Moves bytes from a queue to the graph in steps that return at once. append() only queues; step()
 * takes bytes out and walks the phases Idle, Search and Fill, passing through several in one call
 * when it can. idle() drops the phase and the kept block but not the queue, so callers that must
 * lose the waiting bytes too clear it themselves.
 */
#include "monitor/scopeengine.h"

#include <algorithm>

namespace hx {

ScopeEngine::ScopeEngine(Clock clock)
    : clock_(std::move(clock))
{
}

void ScopeEngine::append(const QByteArray& bytes)
{
    if (held_ || closing_)
        return;
    queue_.append(bytes);
}

void ScopeEngine::discard()
{
    idle();
    queue_.clear();
}

void ScopeEngine::idle()
{
    phase_ = Phase::Idle;
    block_.clear();
}

void ScopeEngine::setHeld(bool held)
{
    held_ = held;
    if (held) {
        idle();
        queue_.clear();
    }
}

void ScopeEngine::setMode(scope::Mode mode)
{
    mode_ = mode;
    idle();
}

void ScopeEngine::setClosing(bool closing)
{
    closing_ = closing;
    if (closing) {
        idle();
        queue_.clear();
    }
}

QByteArray ScopeEngine::take(qint64 n)
{
    n = std::clamp<qint64>(n, 0, queue_.size());
    QByteArray out = queue_.left(n);
    queue_.remove(0, n);
    return out;
}

ScopeEngine::Extremes ScopeEngine::FirstExtremes(const QByteArray& block)
{
    // std::minmax_element would give the last maximum: the first of each
    // is the rule here.
    Extremes e;
    // The cast matters: char may be signed, and a count of 200 would then read as -56.
    e.max = e.min = static_cast<uint8_t>(block.at(0));
    for (int i = 1; i < block.size(); ++i) {
        const int v = static_cast<uint8_t>(block.at(i));
        if (v > e.max) {
            e.max = v;
            e.maxIndex = i;
        }
        if (v < e.min) {
            e.min = v;
            e.minIndex = i;
        }
    }
    return e;
}

bool ScopeEngine::Triggers(const QByteArray& block, double level)
{
    if (block.isEmpty())
        return false;
    const Extremes e = FirstExtremes(block);
    return e.max >= level && e.min <= level && e.maxIndex > e.minIndex;
}

void ScopeEngine::startFill(const QByteArray& block, qint64 now)
{
    phase_ = Phase::Fill;
    block_ = block;
    fillStart_ = now;
    lastCount_ = 0;
}

ScopeEngine::Draw ScopeEngine::step()
{
    if (held_ || closing_)
        return {};
    const qint64 now = clock_();
    if (mode_ == scope::Mode::Roll) {
        idle();
        return {false, take(queue_.size())};
    }

    if (phase_ == Phase::Idle) {
        if (mode_ == scope::Mode::Norm) {
            // With the queue emptied here, a screen can trigger only on bytes that arrive after
            // the search began.
            queue_.clear();
            phase_ = Phase::Search;
            return {};
        }
        startFill(QByteArray(), now);
    }
    if (phase_ == Phase::Search) {
        if (queue_.isEmpty())
            return {};
        const QByteArray block = take(queue_.size());
        if (!Triggers(block, level_))
            return {};
        startFill(block, now);
    }

    const qint64 n = block_.size();
    // Worked out anew on each step, because the time base may change during a fill.
    const qint64 rest = scope::ScreenRest(timeBase_, n);
    Draw draw;
    draw.clear = true;
    if (rest <= 0) {
        draw.samples = block_;
        idle();
        return draw;
    }
    const qint64 count = queue_.size();
    if (count != lastCount_)
        fillStart_ = now;
    lastCount_ = count;
    // With T = 200 and no block, 201 waiting bytes end the fill, 200 are taken and one stays in
    // the queue. After the silence, take() may hand over fewer than rest.
    if (double(count) > timeBase_ - double(n) || now - fillStart_ > kSilenceMs) {
        draw.samples = block_ + take(rest);
        idle();
        return draw;
    }
    return {};
}

} // namespace hx
