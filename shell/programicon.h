#pragma once
// The program's own icon: the front of a drive with its display, shown by the
// main window and every window in its work area.
#include <QIcon>

namespace hx {

QIcon ProgramIcon();

// Makes the program's icon the icon of every window that has none of its own.
void InstallProgramIcon();

} // namespace hx
