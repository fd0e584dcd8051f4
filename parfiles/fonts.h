#pragma once
// The faces the windows and reports were designed with, and the installed
// faces that stand in for them with the same metrics (fonts-liberation2).
#include <QString>

namespace hx {

// "Arial" and the other sans-serif faces -> "Liberation Sans";
// "Times New Roman" -> "Liberation Serif". Any other name stays.
QString StandInFamily(const QString& designFamily);

} // namespace hx
