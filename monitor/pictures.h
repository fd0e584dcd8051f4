#pragma once
// The monitoring windows' pictures, drawn by the program itself: the page
// tree's icons of the status window.
#include <QIcon>
#include <QString>

namespace hx {

// The status window's tree pictures by key: "Drive", "Status", "Faults",
// "Reference", "Position". An unknown key gives an empty icon.
QIcon TreePicture(const QString& key);

} // namespace hx
