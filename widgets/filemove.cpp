/*
 * Draws two small widgets from plain shapes, scaled from the widget's present size on every paint.
 * In the animation, play() and stop() set the timer and the frame counter, each tick advances the
 * counter, and paintEvent() turns it into the place of the sheet, which is painted only while the
 * timer is active. The direction picture has no timer, and its direction is fixed at construction.
 * The paint helpers set the pen and brush they need and don't put the old ones back, so code added
 * after a helper call must set its own.
 */
#include "widgets/filemove.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <cmath>

namespace hx {

namespace {

// A folder with its tab, in the rectangle r.
void paintFolder(QPainter& p, const QRectF& r)
{
    const QColor paper(0xF2, 0xC8, 0x4B);
    QPainterPath path;
    const qreal tabW = r.width() * 0.4;
    const qreal tabH = r.height() * 0.18;
    path.moveTo(r.left(), r.top() + tabH);
    path.lineTo(r.left(), r.top());
    path.lineTo(r.left() + tabW, r.top());
    path.lineTo(r.left() + tabW + tabH, r.top() + tabH);
    path.lineTo(r.right(), r.top() + tabH);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setPen(QPen(paper.darker(160), 1));
    p.setBrush(paper);
    p.drawPath(path);
}

// A sheet with a few lines of text, centred on c.
void paintSheet(QPainter& p, const QPointF& c, qreal h)
{
    const QRectF sheet(c.x() - h * 0.38, c.y() - h / 2, h * 0.76, h);
    p.setPen(QPen(Qt::darkGray, 1));
    p.setBrush(Qt::white);
    p.drawRect(sheet);
    p.setPen(QPen(QColor(0x40, 0x60, 0xA0), 1));
    for (int i = 1; i <= 3; ++i) {
        // Dividing by 4.5 keeps the text in the upper two thirds: in a sheet 18 high the lines
        // fall at 4, 8 and 12.
        const qreal y = sheet.top() + sheet.height() * i / 4.5;
        p.drawLine(QPointF(sheet.left() + 2, y), QPointF(sheet.right() - 2, y));
    }
}

// The drive: a dark box with a display and two lamps.
void paintDrive(QPainter& p, const QRectF& r)
{
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(0x3A, 0x3F, 0x48));
    p.drawRoundedRect(r, 3, 3);
    const QRectF display(r.left() + r.width() * 0.15, r.top() + r.height() * 0.15, r.width() * 0.7,
                         r.height() * 0.25);
    p.setBrush(QColor(0x6C, 0xD0, 0x6C));
    p.drawRect(display);
    const qreal d = r.width() * 0.12;
    p.setBrush(QColor(0xE0, 0x30, 0x30));
    p.drawEllipse(QRectF(r.left() + r.width() * 0.2, r.bottom() - r.height() * 0.3, d, d));
    p.setBrush(QColor(0x30, 0xC0, 0x30));
    p.drawEllipse(QRectF(r.right() - r.width() * 0.2 - d, r.bottom() - r.height() * 0.3, d, d));
}

// An arrow from a to b.
void paintArrow(QPainter& p, const QPointF& a, const QPointF& b, qreal width)
{
    const QColor green(0x10, 0x90, 0x30);
    p.setPen(QPen(green, width, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(a, b);
    // The angle and the tip points both use screen coordinates, with y downwards, so no sign needs
    // turning. The barbs lie 0.5 radians, about 29 degrees, either side of the shaft.
    const qreal angle = std::atan2(b.y() - a.y(), b.x() - a.x());
    const qreal head = width * 2.5;
    QPolygonF tip;
    tip << b << QPointF(b.x() - head * std::cos(angle - 0.5), b.y() - head * std::sin(angle - 0.5))
        << QPointF(b.x() - head * std::cos(angle + 0.5), b.y() - head * std::sin(angle + 0.5));
    // Without a pen the head keeps its computed size; the thick shaft pen would widen it.
    p.setPen(Qt::NoPen);
    p.setBrush(green);
    p.drawPolygon(tip);
}

} // namespace

FileMoveAnimation::FileMoveAnimation(QWidget* parent) : QWidget(parent), timer_(new QTimer(this))
{
    setAccessibleName(tr("File transfer animation"));
    timer_->setInterval(kFrameMs);
    connect(timer_, &QTimer::timeout, this, [this] {
        frame_ = (frame_ + 1) % kFrames;
        update();
    });
}

void FileMoveAnimation::play()
{
    frame_ = 0;
    timer_->start();
    update();
}

void FileMoveAnimation::stop()
{
    timer_->stop();
    frame_ = 0;
    update();
}

bool FileMoveAnimation::isPlaying() const
{
    return timer_->isActive();
}

QSize FileMoveAnimation::sizeHint() const
{
    return {290, 50};
}

void FileMoveAnimation::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal h = height();
    // At most a quarter of the width, so a narrow widget keeps a gap for the flight. At 290 by 50
    // the height decides: 55 against 72.5.
    const qreal folderW = qMin<qreal>(h * 1.1, width() / 4.0);
    const QRectF left(4, h * 0.45, folderW, h * 0.5);
    const QRectF right(width() - 4 - folderW, h * 0.45, folderW, h * 0.5);
    paintFolder(p, left);
    paintFolder(p, right);
    if (!isPlaying())
        return;
    // The sheet rises out of the left folder and drops into the right one.
    const qreal t = qreal(frame_) / (kFrames - 1);
    const QPointF from = left.center();
    const QPointF to = right.center();
    // The divisor kFrames - 1 makes t reach 1 on the last frame, so frame 0 is on the left folder
    // and frame 15 on the right. The sine is 0 at both ends and 1 halfway, and subtracting it
    // lifts the sheet. In a widget 50 high the centres lie at y 35 and the arc rises by up to 20.
    const QPointF at(from.x() + (to.x() - from.x()) * t, from.y() - std::sin(t * M_PI) * h * 0.4);
    paintSheet(p, at, h * 0.4);
}

DirectionPicture::DirectionPicture(Direction direction, QWidget* parent)
    : QWidget(parent), direction_(direction)
{
    setAccessibleName(direction == Direction::IntoDrive ? tr("Into the drive") : tr("From the drive"));
}

QSize DirectionPicture::sizeHint() const
{
    return direction_ == Direction::IntoDrive ? QSize(73, 41) : QSize(41, 41);
}

void DirectionPicture::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal h = height();
    const QRectF drive(width() - h * 0.6 - 2, h * 0.15, h * 0.6, h * 0.8);
    paintDrive(p, drive);
    const QPointF outside(2 + h * 0.15, h * 0.5);
    // Stops 2 px short of the drive: at 73 by 41 the drive starts at x 46.4 and the arrow spans
    // 8.15 to 44.4.
    const QPointF inside(drive.left() - 2, h * 0.5);
    if (direction_ == Direction::IntoDrive)
        paintArrow(p, outside, inside, qMax<qreal>(2, h / 12));
    else
        paintArrow(p, inside, outside, qMax<qreal>(2, h / 12));
}

} // namespace hx
