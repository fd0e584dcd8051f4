#pragma once
// One tick of a monitoring window's poll. Ticks never nest: a tick that falls
// due while one runs (or while a box it opened is up) is dropped. The scope
// also holds the window's handler guard, so the window outlives the tick.
#include "platform/form.h"

namespace hx {

class TickScope {
public:
    TickScope(Form* window, bool& running)
        : guard_(window), running_(running), entered_(!running && !window->isUnloaded())
    {
        if (entered_)
            running_ = true;
    }
    ~TickScope()
    {
        if (entered_)
            running_ = false;
    }
    TickScope(const TickScope&) = delete;
    TickScope& operator=(const TickScope&) = delete;

    // False for a tick that is dropped.
    bool entered() const { return entered_; }
    // The window is still open.
    bool alive() const { return guard_.alive(); }

private:
    Form::HandlerGuard guard_;
    bool& running_;
    bool entered_;
};

} // namespace hx
