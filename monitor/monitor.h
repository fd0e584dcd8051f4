#pragma once
// The monitoring windows: status and faults, the front-panel mirror, the
// oscilloscope and the phasing check.

namespace hx {

// Registers the monitoring windows with the window registry, and the start
// of the oscilloscope's stream with the hook that the Oscilloscope command
// calls.
void RegisterMonitorWindows();

} // namespace hx
