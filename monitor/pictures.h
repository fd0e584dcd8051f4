#pragma once
// The monitoring windows' pictures, drawn by the program itself: the page
// tree's icons of the status window, the front panel's key icons and its two
// decorations.
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace hx {

// The status window's tree pictures by key: "Drive", "Status", "Faults",
// "Reference", "Position". An unknown key gives an empty icon.
QIcon TreePicture(const QString& key);

// The front panel's key icons (24 x 18) by key index: minus, plus, the word Enter, the
// word Esc, less-than, greater-than (green but Esc, red) and a yellow
// contrast symbol. An index outside 0 to 6 gives an empty icon.
QIcon KeyPicture(int index);

// The decorations below the keys: the product name and a logo.
QPixmap ProductPicture();
QPixmap LogoPicture();

} // namespace hx
