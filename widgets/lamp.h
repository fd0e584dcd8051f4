#pragma once
// A painted indicator lamp: a small square, green for the value 0 and red
// (lit) for 1, with an optional on-text and off-text drawn beside it for the
// present value. It shows a state and takes no input: it never has the focus.
//
// Painted widgets have no caption of their own: the window gives every lamp
// the caption of its label as accessible name (and renames it when the label
// changes language). The lit state is exposed as the accessible description:
// the on-text or off-text when the lamp has them, "On" or "Off" otherwise.
#include <QString>
#include <QWidget>

namespace hx {

class Lamp : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool value READ value WRITE setValue)
public:
    explicit Lamp(QWidget* parent = nullptr);

    bool value() const { return value_; }
    void setValue(bool lit);

    QString onText() const { return onText_; }
    QString offText() const { return offText_; }
    void setOnText(const QString& text);
    void setOffText(const QString& text);
    // The text shown now (the on-text when lit, else the off-text).
    QString currentText() const { return value_ ? onText_ : offText_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void textsChanged();
    void describe();

    bool value_ = false;
    QString onText_;
    QString offText_;
};

} // namespace hx
