/*
 * Passes label text to both the display and the accessible description.
 */
#include "widgets/valuelabel.h"

namespace hx {

ValueLabel::ValueLabel(const QString& caption, const QString& text, QWidget* parent) : QLabel(parent)
{
    setAccessibleName(caption);
    setText(text);
}

void ValueLabel::setText(const QString& text)
{
    // The qualifier matters: plain setText would recurse endlessly.
    QLabel::setText(text);
    setAccessibleDescription(text);
}

} // namespace hx
