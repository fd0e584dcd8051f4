/*
 * Paints each picture at run time on a transparent pixmap, so no image files are needed. The
 * functions keep no state: each call draws afresh and returns its own picture. Since they use
 * QPixmap, they can run only once the GUI application object exists. Shapes are placed by fixed
 * pixel coordinates, so another size needs new coordinates too.
 */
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
    // A new pixmap starts with undefined content, so it has to be filled before anything is drawn
    // on it.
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
        // The half coordinates put the middle of a one-pixel pen on pixel centres; on whole
        // numbers, antialiasing would smear each edge over two pixels.
        p.drawRect(QRectF(3.5, 1.5, 9, 13));
        p.setBrush(QColor(0x00, 0x80, 0x00));
        p.drawRect(QRectF(5.5, 3.5, 5, 3));
        p.setBrush(QColor(0x00, 0xE0, 0x00));
        p.drawEllipse(QRectF(6.5, 9.5, 3, 3));
    } else if (key == QLatin1String("Status")) {
        // Three bars of a level display.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x20, 0x60, 0xC0));
        // Without a pen the bars keep their exact size. All three stand on y = 14: 9 + 5, 5 + 9
        // and 2 + 12.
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
    // The painter has to finish before the pixmap is handed to the icon.
    p.end();
    return QIcon(pm);
}

QIcon KeyPicture(int index)
{
    // 24 x 18, room for the word Enter; the signs are drawn 18 wide in the
    // middle.
    constexpr int width = 24;
    constexpr int side = 18;
    const QColor green(0x10, 0xB0, 0x20);
    const QColor red(0xD0, 0x10, 0x10);
    QPixmap pm(width, side);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QPen stroke(green, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    auto word = [&](const QString& text, const QColor& colour) {
        QFont f = p.font();
        // Enter, with five letters, gets 8 pixels to fit the width of 24; Esc, with three, gets 9.
        f.setPixelSize(text.size() > 3 ? 8 : 9);
        f.setBold(true);
        p.setFont(f);
        p.setPen(colour);
        p.drawText(QRect(0, 0, width, side), Qt::AlignCenter, text);
    };
    // Moves the origin right by (24 - 18) / 2 = 3, so the signs can use coordinates from 0 to 18.
    p.translate((width - side) / 2, 0);
    switch (index) {
    case 0: // minus
        p.setPen(stroke);
        p.drawLine(QPointF(4, 9), QPointF(14, 9));
        break;
    case 1: // plus
        p.setPen(stroke);
        p.drawLine(QPointF(4, 9), QPointF(14, 9));
        p.drawLine(QPointF(9, 4), QPointF(9, 14));
        break;
    case 2:
        // The word is centred over the full width, so the shift has to be undone first; otherwise
        // the text would sit 3 pixels too far right.
        p.resetTransform();
        word(QStringLiteral("Enter"), green);
        break;
    case 3:
        p.resetTransform();
        word(QStringLiteral("Esc"), red);
        break;
    case 4: // less-than
        p.setPen(stroke);
        p.drawPolyline(QPolygonF{QPointF(12, 4), QPointF(6, 9), QPointF(12, 14)});
        break;
    case 5: // greater-than
        p.setPen(stroke);
        p.drawPolyline(QPolygonF{QPointF(6, 4), QPointF(12, 9), QPointF(6, 14)});
        break;
    case 6: { // contrast: a disc, half filled
        const QColor yellow(0xF0, 0xD0, 0x00);
        p.setPen(QPen(yellow, 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(3, 3, 12, 12));
        QPainterPath half;
        half.moveTo(9, 3);
        // Qt counts angles counter-clockwise from three o'clock: from 90, the top at (9, 3), a
        // sweep of 180 runs down the left side. Closing the path adds the vertical diameter.
        half.arcTo(QRectF(3, 3, 12, 12), 90, 180);
        half.closeSubpath();
        p.fillPath(half, yellow);
        break;
    }
    default:
        return QIcon();
    }
    p.end();
    return QIcon(pm);
}

QPixmap ProductPicture()
{
    QPixmap pm(150, 28);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f = p.font();
    f.setPixelSize(22);
    f.setBold(true);
    f.setItalic(true);
    p.setFont(f);
    p.setPen(QColor(0xF0, 0xF0, 0xF0));
    p.drawText(pm.rect(), Qt::AlignCenter, QStringLiteral("HX4400"));
    return pm;
}

QPixmap LogoPicture()
{
    // A motor shaft seen end on, with one period of a sine wave across it.
    QPixmap pm(36, 36);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xF0, 0xF0, 0xF0), 2));
    p.drawEllipse(QRectF(3, 3, 30, 30));
    QPainterPath wave;
    wave.moveTo(6, 18);
    // Both control points coincide, and the curve only leans towards them: it peaks at (12, 7.5),
    // not at (12, 4). The second half has its low point at (24, 28.5), so the wave stays inside
    // the circle.
    wave.cubicTo(12, 4, 12, 4, 18, 18);
    wave.cubicTo(24, 32, 24, 32, 30, 18);
    p.setPen(QPen(QColor(0xFF, 0xC0, 0x40), 2));
    p.drawPath(wave);
    return pm;
}

} // namespace hx
