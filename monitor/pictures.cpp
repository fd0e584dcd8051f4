#include "monitor/pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace hx {

namespace {

constexpr int kTreeSide = 16;

QPixmap blank(int side)
{
    QPixmap pm(side, side);
    pm.fill(Qt::transparent);
    return pm;
}

} // namespace

QIcon TreePicture(const QString& key)
{
    QPixmap pm = blank(kTreeSide);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    if (key == QLatin1String("Drive")) {
        // A drive cabinet with its display and a green lamp.
        p.setPen(QColor(0x30, 0x30, 0x30));
        p.setBrush(QColor(0xA0, 0xA8, 0xB0));
        p.drawRect(QRectF(3.5, 1.5, 9, 13));
        p.setBrush(QColor(0x00, 0x80, 0x00));
        p.drawRect(QRectF(5.5, 3.5, 5, 3));
        p.setBrush(QColor(0x00, 0xE0, 0x00));
        p.drawEllipse(QRectF(6.5, 9.5, 3, 3));
    } else if (key == QLatin1String("Status")) {
        // Three bars of a level display.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x20, 0x60, 0xC0));
        p.drawRect(QRectF(2, 9, 3, 5));
        p.drawRect(QRectF(6.5, 5, 3, 9));
        p.drawRect(QRectF(11, 2, 3, 12));
    } else if (key == QLatin1String("Faults")) {
        // A warning triangle.
        QPainterPath tri;
        tri.moveTo(8, 1.5);
        tri.lineTo(15, 14.5);
        tri.lineTo(1, 14.5);
        tri.closeSubpath();
        p.setPen(QColor(0x80, 0x00, 0x00));
        p.setBrush(QColor(0xE0, 0x20, 0x20));
        p.drawPath(tri);
        p.setPen(QPen(Qt::white, 2));
        p.drawLine(QPointF(8, 6), QPointF(8, 10));
        p.drawPoint(QPointF(8, 12.5));
    } else if (key == QLatin1String("Reference")) {
        // A target.
        p.setPen(QPen(QColor(0x20, 0x60, 0xC0), 1.5));
        p.drawEllipse(QRectF(2, 2, 12, 12));
        p.drawEllipse(QRectF(6, 6, 4, 4));
    } else if (key == QLatin1String("Position")) {
        // A shaft with its angle mark.
        p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1.5));
        p.drawEllipse(QRectF(2, 2, 12, 12));
        p.drawLine(QPointF(8, 8), QPointF(13, 4));
    } else {
        return QIcon();
    }
    p.end();
    return QIcon(pm);
}

} // namespace hx
