#pragma once
// The start of the drive's sample stream. The oscilloscope's library
// provides it (StartScopeStream) and registers it here; the Oscilloscope
// command, above both, calls it once the oscilloscope window is shown.
#include <functional>

namespace hx {

// Registers the start; an empty function removes it.
void SetScopeStartHook(std::function<void()> start);

// Runs the registered start; nothing when none is registered.
void CallScopeStartHook();

} // namespace hx
