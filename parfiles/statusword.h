#pragma once
// The STATUS row of a parameter file: the one row whose value is the drive's
// status word, which the status template names bit by bit. The editor's bit
// table and the printed report both find the row and read its bits here.
#include <QString>

namespace hx::status_row {

// The row's name is "STATUS" in capitals, blanks around it ignored.
bool IsStatusName(const QString& name);

// Bit 0 to 15 of the status word in a value text: the text's leading whole
// number taken as a 16-bit drive word.
bool StatusBit(const QString& valueText, int bit);

} // namespace hx::status_row
