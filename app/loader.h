#pragma once
// The whole run of the HX4400 Loader: start-up, the event loop and the
// program's end. main() of hxloader calls it; so does the test that runs the
// real program's start and end in a child process.
#include <functional>

namespace hx {

// Runs the program and returns its exit status. started, when given, runs
// once the event loop has begun, with the language window on screen (a test
// drives the windows from there).
int RunLoader(int argc, char** argv, const std::function<void()>& started = {});

// Registers every window of the program with the window registry, as the run
// does before it opens the language window.
void RegisterProgramWindows();

} // namespace hx
