/*
 * Draws an on/off switch on top of a checkable button. The base class holds the state and handles
 * mouse and Space; its toggled signal is passed on as valueChanged(). geometry() places the off
 * text, the track and the on text for the current size and font, and paintEvent() draws into those
 * rectangles. sizeHint() adds up the same widths, so the two must be changed together.
 */
#include "widgets/switch.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace hx {

namespace {
constexpr int kMargin = 3; // room for the focus frame
constexpr int kGap = 5;    // between a text and the track
} // namespace

Switch::Switch(QWidget* parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setChecked(false);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::toggled, this, &Switch::valueChanged);
}

void Switch::setOffText(const QString& text)
{
    offText_ = text;
    // The first call lets a layout ask for the new width, the second repaints even when the size
    // stays the same.
    updateGeometry();
    update();
}

void Switch::setOnText(const QString& text)
{
    onText_ = text;
    updateGeometry();
    update();
}

Switch::Geometry Switch::geometry() const
{
    const QFontMetrics fm(font());
    const int h = fm.height();
    const int trackH = h;
    const int trackW = 2 * h;
    const int offW = fm.horizontalAdvance(offText_);
    const int onW = fm.horizontalAdvance(onText_);
    const int totalW = offW + kGap + trackW + kGap + onW;
    // With a font height of 16 and texts 20 and 18 wide, the total is 80 and sizeHint() is 86
    // wide, so x0 is 3, the track covers 28 to 59 and the on text starts at 65. In a narrower
    // widget x0 stays at kMargin and the right end runs out.
    const int x0 = qMax(kMargin, (width() - totalW) / 2);
    const int y0 = (height() - h) / 2;

    Geometry g;
    g.offLabel = QRect(x0, y0, offW, h);
    g.track = QRect(x0 + offW + kGap, (height() - trackH) / 2, trackW, trackH);
    g.onLabel = QRect(g.track.right() + 1 + kGap, y0, onW, h);
    return g;
}

QSize Switch::sizeHint() const
{
    const QFontMetrics fm(font());
    const int h = fm.height();
    const int w = fm.horizontalAdvance(offText_) + kGap + 2 * h + kGap + fm.horizontalAdvance(onText_);
    return QSize(w + 2 * kMargin, h + 2 * kMargin);
}

QSize Switch::minimumSizeHint() const
{
    return sizeHint();
}

bool Switch::hitButton(const QPoint& pos) const
{
    return rect().contains(pos);
}

void Switch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Geometry g = geometry();
    const bool on = isChecked();
    const QPalette& pal = palette();
    const bool enabled = isEnabled();

    // The two texts; the one of the present state stands out.
    QFont strong = font();
    strong.setBold(true);
    const QColor quiet = pal.color(QPalette::Disabled, QPalette::WindowText);
    // Disabled, loud equals quiet and only the bold type tells the two texts apart.
    const QColor loud = pal.color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::WindowText);
    p.setFont(on ? font() : strong);
    p.setPen(on ? quiet : loud);
    p.drawText(g.offLabel, Qt::AlignCenter, offText_);
    p.setFont(on ? strong : font());
    p.setPen(on ? loud : quiet);
    p.drawText(g.onLabel, Qt::AlignCenter, onText_);

    // The track, green when on, and the knob at the side of the state.
    const qreal radius = g.track.height() / 2.0;
    QColor trackColour = on ? QColor(0x2E, 0x9E, 0x3C) : QColor(0x9A, 0x9A, 0x9A);
    if (!enabled)
        trackColour = trackColour.lighter(140);
    p.setPen(QPen(trackColour.darker(130), 1));
    p.setBrush(trackColour);
    p.drawRoundedRect(QRectF(g.track).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);

    const int knobD = g.track.height() - 4;
    // Two pixels stay free at either end: for a track from 28 to 59 the knob is 12 wide and starts
    // at 30 when off, at 46 when on.
    const int knobX = on ? g.track.right() - 1 - knobD : g.track.left() + 2;
    QColor knobColour = isDown() ? QColor(0xD8, 0xD8, 0xD8) : QColor(Qt::white);
    p.setPen(QPen(QColor(0x60, 0x60, 0x60), 1));
    p.setBrush(knobColour);
    p.drawEllipse(QRect(knobX, g.track.top() + 2, knobD, knobD));

    if (hasFocus()) {
        QStyleOptionFocusRect opt;
        opt.initFrom(this);
        opt.rect = rect().adjusted(1, 1, -1, -1);
        opt.backgroundColor = pal.color(QPalette::Window);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &opt, &p, this);
    }
}

} // namespace hx
