/*
 * Paints a round button and lets only its disc take the mouse. face() gives the largest centred
 * square inside the margins, and both paintEvent() and hitButton() work from it, so the drawn disc
 * and the clickable one stay the same at any size. The base class tracks the press and emits the
 * signals; painting reads that state through isDown().
 */
#include "widgets/spherebutton.h"

#include <QPainter>
#include <QRadialGradient>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace hx {

namespace {
constexpr int kSide = 34;  // a key about a finger wide
constexpr int kMargin = 2; // room for the focus ring
} // namespace

SphereButton::SphereButton(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setIconSize(QSize(24, 18));
}

void SphereButton::setSphereColour(const QColor& colour)
{
    colour_ = colour;
    update();
}

QSize SphereButton::sizeHint() const
{
    return QSize(kSide, kSide);
}

QSize SphereButton::minimumSizeHint() const
{
    return sizeHint();
}

QRectF SphereButton::face() const
{
    const qreal side = qMin(width(), height()) - 2 * kMargin;
    return QRectF((width() - side) / 2.0, (height() - side) / 2.0, side, side);
}

bool SphereButton::hitButton(const QPoint& pos) const
{
    const QRectF f = face();
    const QPointF d = QPointF(pos) - f.center();
    const qreal r = f.width() / 2.0;
    // At 34 by 34 the face is 30 wide with its centre at (17, 17): (17, 2) is 15 away and hits,
    // (4, 4) is about 18 away and misses.
    return d.x() * d.x() + d.y() * d.y() <= r * r;
}

void SphereButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF f = face();
    const bool down = isDown();

    // A sphere lit from the upper left; pressed, the light moves down.
    QColor base = isEnabled() ? colour_ : colour_.lighter(130);
    const QPointF light = down ? f.center() + QPointF(f.width() * 0.1, f.height() * 0.1)
                               : f.topLeft() + QPointF(f.width() * 0.35, f.height() * 0.3);
    // Unpressed, the light sits a quarter of the width from the centre, so 0.75 of the width just
    // reaches the far edge of the disc.
    QRadialGradient g(light, f.width() * 0.75);
    g.setColorAt(0.0, base.lighter(down ? 130 : 170));
    g.setColorAt(0.55, base);
    g.setColorAt(1.0, base.darker(down ? 200 : 170));
    p.setPen(QPen(base.darker(220), 1));
    p.setBrush(g);
    p.drawEllipse(f.adjusted(0.5, 0.5, -0.5, -0.5));

    if (!icon().isNull()) {
        const QSize is = iconSize();
        QPointF at = f.center() - QPointF(is.width() / 2.0, is.height() / 2.0);
        if (down)
            at += QPointF(1, 1);
        const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
        p.drawPixmap(at, icon().pixmap(is, devicePixelRatioF(), mode));
    }

    if (hasFocus()) {
        QPen ring(palette().color(QPalette::Highlight), 2, Qt::DotLine);
        p.setPen(ring);
        p.setBrush(Qt::NoBrush);
        // One pixel out with a pen two wide, the ring fills exactly the kMargin around the face.
        p.drawEllipse(f.adjusted(-1, -1, 1, 1));
    }
}

} // namespace hx
