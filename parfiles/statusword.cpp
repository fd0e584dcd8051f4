/*
 * Recognises the status row by its name and picks single bits out of its value text.
 */
#include "parfiles/statusword.h"

#include "parfiles/imagefile.h"
#include "parfiles/values.h"

namespace hx::status_row {

bool IsStatusName(const QString& name)
{
    return name.trimmed().toUpper() == QLatin1String("STATUS");
}

bool StatusBit(const QString& valueText, int bit)
{
    const quint16 word = image::DriveWord(values::WholeOf(valueText));
    // For word 5, bits 0 and 2 are set.
    return (word >> bit) & 1;
}

} // namespace hx::status_row
