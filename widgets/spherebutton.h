#pragma once
// A round painted push button: a shaded sphere of a chosen colour carrying an
// icon. It takes the keyboard focus and reports its presses and releases
// like any push button (pressed, released, clicked).
//
// Painted widgets have no caption of their own: give every sphere an
// accessible name with setAccessibleName().
#include <QAbstractButton>
#include <QColor>

namespace hx {

class SphereButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit SphereButton(QWidget* parent = nullptr);

    QColor sphereColour() const { return colour_; }
    void setSphereColour(const QColor& colour);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // Only the round face takes the mouse.
    bool hitButton(const QPoint& pos) const override;

private:
    QRectF face() const;

    QColor colour_{0xC8, 0xC8, 0xD0};
};

} // namespace hx
