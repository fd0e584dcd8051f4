#pragma once
// A label that shows a value (a drive's release, a reading). Its accessible
// name is the caption of what it shows; the value itself is its accessible
// description, kept with every setText, so that a screen reader gets both
// ("Release Program", "3.200") and the name never hides the value.
#include <QLabel>

namespace hx {

class ValueLabel : public QLabel {
    Q_OBJECT
public:
    ValueLabel(const QString& caption, const QString& text, QWidget* parent = nullptr);

    // Shows the value and exposes it (hides QLabel::setText: keep the
    // pointer's type ValueLabel).
    void setText(const QString& text);
};

} // namespace hx
