#pragma once
// The monitoring windows: status and faults, the front-panel mirror and the
// phasing check.

namespace hx {

// Registers the monitoring windows with the window registry.
void RegisterMonitorWindows();

} // namespace hx
