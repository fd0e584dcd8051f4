#pragma once
// What the program asks of the machine: serial device names, its own folder,
// and how it meets the file-size limit.
#include <QString>

namespace hx {

// The device behind port number N (COM1 to COM4): the environment variable
// HXLOADER_COM<N> when it is set, otherwise /dev/ttyS<N-1>. An empty text for
// a number below 1.
QString ComPortDevice(int n);

// The folder of the running program; files delivered with the program lie
// there. Tests may point it elsewhere.
QString ProgramFolder();
void SetProgramFolder(const QString& folder); // empty text: back to the default

// A write beyond the process's file-size limit (ulimit -f) fails with "File
// too large" instead of ending the program with SIGXFSZ: a save then fails
// with that reason and the old file stays. The program calls it at its start.
void IgnoreFileSizeSignal();

} // namespace hx
