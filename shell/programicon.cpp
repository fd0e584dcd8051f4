#include "shell/programicon.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace hx {

namespace {

// A drive seen from the front at the given size: a dark case, a green
// two-line display and a red status lamp.
QPixmap DrawIcon(int size)
{
    QPixmap pix(size, size);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    const QRectF body(s * 0.12, s * 0.04, s * 0.76, s * 0.92);
    p.setPen(QPen(QColor(0x20, 0x24, 0x2C), qMax(1.0, s / 32)));
    p.setBrush(QColor(0x50, 0x58, 0x68));
    p.drawRoundedRect(body, s * 0.08, s * 0.08);

    const QRectF display(body.left() + s * 0.1, body.top() + s * 0.1, body.width() - s * 0.2, s * 0.3);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x10, 0x30, 0x18));
    p.drawRect(display);
    p.setBrush(QColor(0x60, 0xF0, 0x80));
    const qreal line = display.height() / 5;
    p.drawRect(QRectF(display.left() + line, display.top() + line, display.width() * 0.6, line));
    p.drawRect(QRectF(display.left() + line, display.top() + 3 * line, display.width() * 0.4, line));

    // Keys below the display, and the lamp.
    p.setBrush(QColor(0xD8, 0xD8, 0xD8));
    const qreal key = s * 0.13;
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QRectF(body.left() + s * 0.1 + i * key * 1.4, body.top() + s * 0.52, key, key));
    p.setBrush(QColor(0xE0, 0x30, 0x20));
    p.drawEllipse(QRectF(body.right() - s * 0.1 - key, body.bottom() - s * 0.12 - key, key, key));
    return pix;
}

} // namespace

QIcon ProgramIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(DrawIcon(size));
    return icon;
}

void InstallProgramIcon()
{
    // Drawn once per run; the application keeps it.
    const char* const kInstalled = "hxProgramIconInstalled";
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || app->property(kInstalled).toBool())
        return;
    QApplication::setWindowIcon(ProgramIcon());
    app->setProperty(kInstalled, true);
}

} // namespace hx
