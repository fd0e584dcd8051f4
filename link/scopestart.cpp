/*
 * Holds one replaceable callback, built on first use, so even a static initializer can register
 * it.
 */
#include "link/scopestart.h"

namespace hx {

namespace {
std::function<void()>& Hook()
{
    static std::function<void()> hook;
    return hook;
}
} // namespace

void SetScopeStartHook(std::function<void()> start)
{
    Hook() = std::move(start);
}

void CallScopeStartHook()
{
    if (Hook())
        Hook()();
}

} // namespace hx
