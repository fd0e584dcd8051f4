/*
 * Paints the page tree's pictures in code, so no image files are loaded. TreeIcon makes a
 * transparent pixmap, opens one antialiased painter on it and passes that painter to the draw
 * function picked by the key. The draw functions share no state and set their own pen and brush
 * first. A key that matches none leaves the pixmap empty, so the caller gets a transparent icon,
 * not a null one.
 */
#include "editor/icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace hx::editor {

namespace {

// The draw functions use fixed coordinates meant for 16 pixels, so a change here alone crops or
// pads the pictures and does not scale them.
constexpr int kSize = 16;

// A drive: a box with a display and a lit lamp.
void drawDrive(QPainter& p)
{
    p.setPen(QColor(60, 60, 60));
    p.setBrush(QColor(170, 180, 190));
    p.drawRect(2, 1, 11, 14);
    p.setBrush(QColor(40, 90, 40));
    p.drawRect(4, 3, 7, 3);
    p.setBrush(QColor(0, 200, 0));
    p.drawEllipse(QPointF(7.5, 11), 1.8, 1.8);
}

// A sensor: a disc with its marks.
void drawSensor(QPainter& p)
{
    p.setPen(QPen(QColor(40, 40, 120), 1.2));
    p.setBrush(QColor(200, 210, 240));
    p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
    // Save and restore undo each turn, so the angles do not add up: i = 2 turns by 90 degrees and
    // draws from x 14.5 to 12.5 at y 8.
    for (int i = 0; i < 8; ++i) {
        p.save();
        p.translate(8, 8);
        p.rotate(i * 45);
        p.drawLine(QPointF(0, -6.5), QPointF(0, -4.5));
        p.restore();
    }
    p.setBrush(QColor(40, 40, 120));
    p.drawEllipse(QPointF(8, 8), 1.5, 1.5);
}

// A control loop: an arrow running round.
void drawLoop(QPainter& p)
{
    p.setPen(QPen(QColor(160, 60, 0), 2));
    p.setBrush(Qt::NoBrush);
    // Angles count in sixteenths of a degree, counter-clockwise from three o'clock: the arc runs
    // from 60 to 340 degrees, and the head covers its start.
    p.drawArc(QRectF(2.5, 2.5, 11, 11), 60 * 16, 280 * 16);
    QPainterPath head;
    head.moveTo(12.5, 1.5);
    head.lineTo(14.5, 6.5);
    head.lineTo(9.5, 5.5);
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(160, 60, 0));
    p.drawPath(head);
}

// A motor: a finned body with its shaft.
void drawMotor(QPainter& p)
{
    p.setPen(QColor(50, 50, 50));
    p.setBrush(QColor(90, 120, 170));
    p.drawRoundedRect(QRectF(1.5, 4.5, 10, 8), 1.5, 1.5);
    for (int x = 3; x < 11; x += 2)
        p.drawLine(x, 5, x, 12);
    p.setBrush(QColor(150, 150, 150));
    p.drawRect(QRectF(11.5, 7.5, 3, 2));
}

// Variables: a small trace on a screen.
void drawVariables(QPainter& p)
{
    p.setPen(QColor(50, 50, 50));
    p.setBrush(QColor(20, 40, 20));
    p.drawRect(1, 2, 13, 12);
    p.setPen(QPen(QColor(0, 230, 0), 1.2));
    const QPointF trace[] = {{2.5, 10}, {5, 6}, {7.5, 11}, {10, 5}, {13, 8}};
    p.drawPolyline(trace, 5);
}

} // namespace

QIcon TreeIcon(const QString& key)
{
    QPixmap pm(kSize, kSize);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    if (key == QLatin1String("Drive"))
        drawDrive(p);
    else if (key == QLatin1String("Sensor"))
        drawSensor(p);
    else if (key == QLatin1String("Loop"))
        drawLoop(p);
    else if (key == QLatin1String("Motor"))
        drawMotor(p);
    else if (key == QLatin1String("Variables"))
        drawVariables(p);
    // Painting must be finished before the icon takes the pixmap.
    p.end();
    return QIcon(pm);
}

} // namespace hx::editor
