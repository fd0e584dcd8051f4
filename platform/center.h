#pragma once
// Centres a child window in the main window's work area.
class QWidget;

namespace hx {

// Moves the child (its sub-window when it has one) to the middle of the
// parent's work area: offsets (inner size - child's outer size) / 2, the
// fraction dropped. Nothing moves when either window is minimised or
// maximised, or when an offset is negative (a work area smaller than the
// child keeps it where it is).
void CenterChildForm(QWidget* parent, QWidget* child);

} // namespace hx
