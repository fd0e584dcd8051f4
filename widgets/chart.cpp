/*
 * Paints a plot of byte samples in two layers: a cached pixmap with the grid and scales, and the
 * trace and cursors drawn over it at each paint. Setters and input handlers change the state and
 * then call scheduleFrame(), which spaces out the update() requests; paintEvent() restarts the
 * clock it measures by. backgroundValid_ tells whether the pixmap still fits the axes, captions
 * and size, and is cleared before a frame is asked for. Cursor numbers run from 1, with 0 for
 * none. Code moves cursors through changeCursor(), the user through userMoved(), which alone emits
 * cursorChanged().
 */
#include "widgets/chart.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVarLengthArray>
#include <algorithm>
#include <cmath>

namespace hx {

namespace {

// Margins around the plot for the scales and captions.
constexpr int kLeft = 46;
constexpr int kRight = 52;
constexpr int kTop = 10;
constexpr int kBottom = 36;
// Both division counts must stay even: the scales label every second division from 0, so an odd
// count would leave the axis maximum without a label.
constexpr int kXDivisions = 10;
constexpr int kYDivisions = 8;
// How near a cursor the mouse must be to take it, in pixels.
constexpr int kGrab = 6;

const QColor kPlotColour(12, 20, 28);
const QColor kGridColour(60, 72, 84);
const QColor kTraceColour(0, 230, 60);
const QColor kCursorColours[Chart::kCursors] = {QColor(255, 220, 0), QColor(0, 210, 255), QColor(255, 70, 70)};

// A scale's label for a value on a division of the given step.
QString ScaleLabel(double value, double step)
{
    // The default volt axis has a step of 22.84 / 8 = 2.855, so one decimal: -11.42 is shown as
    // "-11.4".
    const int decimals = step >= 10 ? 0 : step >= 1 ? 1 : 2;
    QString text = QString::number(value, 'f', decimals);
    // Zeros are trimmed only after a decimal point; without this test "200" would become "2".
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    // A value such as -0.04 at one decimal prints as "-0.0", which the trimming leaves as "-0".
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

// Rejects 0 as well, so selected_ and dragging_ can be passed to the accessors while they mean
// "none".
bool ValidCursor(int cursor)
{
    return cursor >= 1 && cursor <= Chart::kCursors;
}

} // namespace

Chart::Chart(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // Qt does not erase the widget before a paint, so paintEvent() has to cover the whole region
    // it is asked for; the background pixmap does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
    frameTimer_ = new QTimer(this);
    frameTimer_->setSingleShot(true);
    connect(frameTimer_, &QTimer::timeout, this, [this] { repaintChanged(); });
    describe();
}

QSize Chart::sizeHint() const
{
    return {640, 400};
}

QSize Chart::minimumSizeHint() const
{
    return {kLeft + kRight + 160, kTop + kBottom + 120};
}

QRect Chart::plotRect() const
{
    return rect().adjusted(kLeft, kTop, -kRight, -kBottom);
}

// With the plot 542 pixels wide from 46 and X from 0 to 200, x = 100 lands on 46 + 271 = 317. An
// empty or reversed axis puts everything on the left edge instead of dividing by zero.
double Chart::toPixelX(double x) const
{
    const QRect plot = plotRect();
    const double span = xMax_ - xMin_;
    return span > 0 ? plot.left() + (x - xMin_) / span * plot.width() : plot.left();
}

double Chart::toPixelY(double count) const
{
    const QRect plot = plotRect();
    const double span = countMax_ - countMin_;
    return span > 0 ? plot.top() + plot.height() - (count - countMin_) / span * plot.height() : plot.bottom();
}

// Not limited to the axis: a pointer outside the plot gives an X beyond it, which userMoved() then
// clamps.
double Chart::fromPixelX(double px) const
{
    const QRect plot = plotRect();
    return plot.width() > 0 ? xMin_ + (px - plot.left()) / plot.width() * (xMax_ - xMin_) : xMin_;
}

double Chart::fromPixelY(double py) const
{
    const QRect plot = plotRect();
    return plot.height() > 0 ? countMin_ + (plot.top() + plot.height() - py) / plot.height() * (countMax_ - countMin_)
                             : countMin_;
}

void Chart::setRange(double& lo, double& hi, double min, double max)
{
    // Setting the same limits again costs no new background and no frame.
    if (min == lo && max == hi)
        return;
    lo = min;
    hi = max;
    invalidateBackground();
}

void Chart::setXRange(double min, double max)
{
    setRange(xMin_, xMax_, min, max);
}

void Chart::setCountRange(double min, double max)
{
    setRange(countMin_, countMax_, min, max);
}

void Chart::setVoltRange(double min, double max)
{
    setRange(voltMin_, voltMax_, min, max);
}

void Chart::setXCaption(const QString& caption)
{
    xCaption_ = caption;
    invalidateBackground();
}

void Chart::setVoltCaption(const QString& caption)
{
    voltCaption_ = caption;
    invalidateBackground();
}

void Chart::invalidateBackground()
{
    // Cleared before the frame is asked for, because scheduleFrame() may call repaintChanged() at
    // once, and that reads the flag to choose between the plot and the whole widget.
    backgroundValid_ = false;
    scheduleFrame();
}

void Chart::chart(const QByteArray& samples)
{
    if (samples.isEmpty())
        return;
    trace_.append(samples);
    scheduleFrame();
}

void Chart::clearData()
{
    trace_.clear();
    scheduleFrame();
}

void Chart::setRoll(bool roll)
{
    if (roll == roll_)
        return;
    roll_ = roll;
    scheduleFrame();
}

qint64 Chart::shownFrom() const
{
    if (!roll_)
        return 0;
    // The small subtraction keeps a maximum that rounding left just above 200 from counting as 201
    // samples. With a maximum of 200, 1000 samples are shown from 800 on, and 150 samples from 0.
    const qint64 screen = static_cast<qint64>(std::ceil(xMax_ - 1e-9));
    return std::max<qint64>(0, trace_.count() - screen);
}

void Chart::changeCursor(int cursor, const std::function<void(Cursor&)>& change)
{
    if (!ValidCursor(cursor))
        return;
    change(cursors_[size_t(cursor - 1)]);
    describe();
    scheduleFrame();
}

void Chart::setCursorX(int cursor, double x)
{
    changeCursor(cursor, [x](Cursor& c) { c.x = x; });
}

void Chart::setCursorY(int cursor, double y)
{
    changeCursor(cursor, [y](Cursor& c) { c.y = y; });
}

void Chart::setCursorVisible(int cursor, bool visible)
{
    // Hiding a cursor in mid-drag ends the drag; otherwise further mouse moves would go on
    // shifting it unseen.
    if (!visible && dragging_ == cursor)
        dragging_ = 0;
    changeCursor(cursor, [visible](Cursor& c) { c.visible = visible; });
}

double Chart::cursorX(int cursor) const
{
    return ValidCursor(cursor) ? cursors_[size_t(cursor - 1)].x : 0;
}

double Chart::cursorY(int cursor) const
{
    return ValidCursor(cursor) ? cursors_[size_t(cursor - 1)].y : 0;
}

bool Chart::cursorVisible(int cursor) const
{
    return ValidCursor(cursor) && cursors_[size_t(cursor - 1)].visible;
}

// selected_ may name a cursor hidden since it was picked. The lowest visible one then stands in,
// without changing selected_, so the picked cursor takes over again once it is shown.
int Chart::selectedCursor() const
{
    if (cursorVisible(selected_))
        return selected_;
    for (int c = 1; c <= kCursors; ++c)
        if (cursorVisible(c))
            return c;
    return 0;
}

// Keeps the accessible description in step with the cursors, for example "Cursor 1: X 50, Y 128;
// Level: Y 200". Every change of a cursor has to be followed by this call.
void Chart::describe()
{
    QStringList parts;
    for (int c = 1; c <= kCursors; ++c) {
        if (!cursorVisible(c))
            continue;
        if (c == kCursors)
            parts << QStringLiteral("Level: Y %1").arg(cursorY(c), 0, 'g', 6);
        else
            parts << QStringLiteral("Cursor %1: X %2, Y %3").arg(c).arg(cursorX(c), 0, 'g', 8).arg(cursorY(c), 0, 'g', 6);
    }
    setAccessibleDescription(parts.isEmpty() ? QStringLiteral("No cursor shown") : parts.join(QStringLiteral("; ")));
}

void Chart::scheduleFrame()
{
    // A frame is already due and will show this change too, so bursts of changes share one
    // repaint.
    if (frameTimer_->isActive())
        return;
    // Before the first paint the clock is not valid, and the wait counts as over. If the last
    // paint was 5 ms ago, the timer runs for the remaining 15 ms.
    const qint64 since = sinceFrame_.isValid() ? sinceFrame_.elapsed() : kFrameMs;
    if (since >= kFrameMs)
        repaintChanged();
    else
        frameTimer_->start(static_cast<int>(kFrameMs - since));
}

void Chart::repaintChanged()
{
    // The trace and the cursors lie within the plot; the scales around it
    // change only with the axes, the size or the focus.
    if (backgroundValid_ && !wholeFrame_)
        update(plotRect());
    else
        update();
    // Can be cleared before the paint happens: Qt unites the regions of pending updates, so a
    // later request for the plot alone does not shrink this one.
    wholeFrame_ = false;
}

void Chart::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    backgroundValid_ = false;
}

void Chart::renderBackground()
{
    const qreal dpr = devicePixelRatioF();
    // The pixmap is sized in device pixels but painted in logical ones: at a ratio of 2, a 640 by
    // 400 widget gets 1280 by 800.
    background_ = QPixmap(size() * dpr);
    background_.setDevicePixelRatio(dpr);
    background_.fill(palette().color(QPalette::Window));
    QPainter p(&background_);
    const QRect plot = plotRect();
    p.fillRect(plot, kPlotColour);

    const QColor text = palette().color(QPalette::WindowText);
    const QFontMetrics fm(font());
    p.setPen(QPen(kGridColour, 1, Qt::DotLine));
    for (int i = 1; i < kXDivisions; ++i) {
        const double px = plot.left() + plot.width() * double(i) / kXDivisions;
        p.drawLine(QPointF(px, plot.top()), QPointF(px, plot.bottom()));
    }
    for (int i = 1; i < kYDivisions; ++i) {
        const double py = plot.top() + plot.height() * double(i) / kYDivisions;
        p.drawLine(QPointF(plot.left(), py), QPointF(plot.right(), py));
    }
    p.setPen(text);
    // An outline drawn with a one-pixel pen reaches one pixel past its rectangle, so the rectangle
    // is shrunk to keep the border inside the plot.
    p.drawRect(plot.adjusted(0, 0, -1, -1));

    // X scale and caption.
    const double xStep = (xMax_ - xMin_) / kXDivisions;
    for (int i = 0; i <= kXDivisions; i += 2) {
        const double px = plot.left() + plot.width() * double(i) / kXDivisions;
        const QString label = ScaleLabel(xMin_ + xStep * i, xStep);
        const int w = fm.horizontalAdvance(label);
        // Labels are centred under their division, but the first and last are held inside the
        // widget's edges.
        p.drawText(QPointF(std::clamp(px - w / 2.0, 0.0, double(width() - w)), plot.bottom() + fm.ascent() + 3),
                   label);
    }
    p.drawText(QRect(plot.left(), plot.bottom() + fm.height() + 2, plot.width(), fm.height()), Qt::AlignHCenter,
               xCaption_);

    // Count scale on the left, volt scale and caption on the right.
    const double countStep = (countMax_ - countMin_) / kYDivisions;
    const double voltStep = (voltMax_ - voltMin_) / kYDivisions;
    for (int i = 0; i <= kYDivisions; i += 2) {
        // Counts up from the bottom, so that i = 0 is the axis minimum. The default count axis
        // gets the labels 0, 64, 128, 191 and 255.
        const double py = plot.bottom() - plot.height() * double(i) / kYDivisions;
        const QString count = ScaleLabel(countMin_ + countStep * i, countStep);
        p.drawText(QRectF(0, py - fm.height() / 2.0, kLeft - 4, fm.height()), Qt::AlignRight | Qt::AlignVCenter,
                   count);
        const QString volts = ScaleLabel(voltMin_ + voltStep * i, voltStep);
        p.drawText(QRectF(plot.right() + 4, py - fm.height() / 2.0, kRight - 4, fm.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, volts);
    }
    p.save();
    // The origin moves to the right edge at mid-height of the plot; after the rotation, x runs up
    // the plot and negative y points left, into the margin.
    p.translate(width() - 4, plot.center().y());
    p.rotate(-90);
    p.drawText(QRectF(-plot.height() / 2.0, -fm.height(), plot.height(), fm.height()), Qt::AlignHCenter,
               voltCaption_);
    p.restore();
    backgroundValid_ = true;
}

// Reduces the samples to at most two lines per pixel column: one spanning the column's extremes,
// and one joining it to the last column that had samples. This keeps the trace unbroken where
// samples are sparser than pixels.
void Chart::drawTrace(QPainter& p, const QRect& plot) const
{
    const int columns = plot.width();
    const double span = xMax_ - xMin_;
    if (columns <= 0 || span <= 0 || trace_.count() == 0)
        return;
    const qint64 offset = shownFrom();
    const double perColumn = span / columns;
    QVarLengthArray<QLineF, 2048> lines;
    bool joined = false;
    QPointF previous;
    for (int c = 0; c < columns; ++c) {
        const double x0 = xMin_ + c * perColumn;
        // Rounding both ends up makes neighbouring columns meet without sharing or losing a
        // sample. At 4 samples a column, column 3 takes 12 to 15; at 0.4, column 2 (0.8 to 1.2)
        // takes sample 1 and column 3 (1.2 to 1.6) none.
        const qint64 from = std::max(offset + static_cast<qint64>(std::ceil(x0)), trace_.firstHeld());
        const qint64 to = std::min(offset + static_cast<qint64>(std::ceil(x0 + perColumn)), trace_.count());
        if (from >= to)
            continue;
        const TraceBuffer::Extent e = trace_.extent(from, to);
        const double px = plot.left() + c + 0.5;
        if (joined)
            lines.append(QLineF(previous, QPointF(px, toPixelY(trace_.at(from)))));
        lines.append(QLineF(px, toPixelY(e.max), px, toPixelY(e.min)));
        previous = QPointF(px, toPixelY(trace_.at(to - 1)));
        joined = true;
    }
    p.setPen(QPen(kTraceColour, 0)); // cosmetic: one pixel, the fast way
    p.drawLines(lines.constData(), static_cast<int>(lines.size()));
}

void Chart::drawCursors(QPainter& p, const QRect& plot) const
{
    // The thicker pen marks the cursor the arrow keys would move, so it appears only while the
    // chart has the focus.
    const int selected = hasFocus() ? selectedCursor() : 0;
    for (int c = 1; c <= kCursors; ++c) {
        if (!cursorVisible(c))
            continue;
        const Cursor& cur = cursors_[size_t(c - 1)];
        QPen pen(kCursorColours[c - 1], c == selected ? 2 : 1, c == kCursors ? Qt::DashLine : Qt::SolidLine);
        p.setPen(pen);
        const double py = toPixelY(cur.y);
        p.drawLine(QPointF(plot.left(), py), QPointF(plot.right(), py));
        QPointF label(plot.left() + 3, py - 3);
        if (c != kCursors) {
            const double px = toPixelX(cur.x);
            p.drawLine(QPointF(px, plot.top()), QPointF(px, plot.bottom()));
            label = QPointF(px + 3, plot.top() + 12);
        }
        p.drawText(label, QString::number(c));
    }
}

void Chart::paintEvent(QPaintEvent* event)
{
    // Comparing sizes in device pixels also catches a changed pixel ratio, as when the window
    // moves to another screen, which need not come with a resize.
    if (!backgroundValid_ || background_.size() != size() * devicePixelRatioF())
        renderBackground();
    QPainter p(this);
    const QRect plot = plotRect();
    // A partial repaint copies just the plot's part of the pixmap. The source rectangle is in
    // device pixels: at a ratio of 2, the plot's corner (46, 10) is read from (92, 20).
    if (event->rect().contains(rect()))
        p.drawPixmap(0, 0, background_);
    else
        p.drawPixmap(QRectF(plot), background_, QRectF(QPointF(plot.topLeft()) * background_.devicePixelRatio(),
                                                QSizeF(plot.size()) * background_.devicePixelRatio()));
    // Keeps samples and cursors that lie outside the axes from being drawn over the scales.
    p.setClipRect(plot);
    drawTrace(p, plot);
    drawCursors(p, plot);
    if (hasFocus()) {
        p.setClipping(false);
        p.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    ++frames_;
    sinceFrame_.start();
}

int Chart::cursorAt(const QPoint& pos) const
{
    int best = 0;
    // A cursor must be less than 7 pixels away. A crosshair counts by the nearer of its two lines,
    // and at equal distance the lower number wins.
    double bestDistance = kGrab + 1;
    for (int c = 1; c <= kCursors; ++c) {
        if (!cursorVisible(c))
            continue;
        double d = std::abs(pos.y() - toPixelY(cursorY(c)));
        if (c != kCursors)
            d = std::min(d, std::abs(pos.x() - toPixelX(cursorX(c))));
        if (d < bestDistance) {
            best = c;
            bestDistance = d;
        }
    }
    return best;
}

// The cursor number is not checked here, so callers must pass a valid one. The bounds are sorted
// because std::clamp needs them in order, even on a reversed axis.
void Chart::userMoved(int cursor, double x, double y)
{
    Cursor& cur = cursors_[size_t(cursor - 1)];
    if (cursor != kCursors)
        cur.x = std::clamp(x, std::min(xMin_, xMax_), std::max(xMin_, xMax_));
    cur.y = std::clamp(y, std::min(countMin_, countMax_), std::max(countMin_, countMax_));
    describe();
    scheduleFrame();
    // Emitted last, so that slots read the clamped position and the new description.
    emit cursorChanged(cursor);
}

// Both coordinates follow the pointer, so a crosshair grabbed by one line brings its other line
// along.
void Chart::moveCursorTo(int cursor, const QPointF& pos)
{
    userMoved(cursor, fromPixelX(pos.x()), fromPixelY(pos.y()));
}

void Chart::mousePressEvent(QMouseEvent* event)
{
    // Comes before the hit test, so cursors that a slot moves or hides are judged as they then
    // stand.
    emit pressed();
    if (event->button() != Qt::LeftButton)
        return;
    dragging_ = cursorAt(event->position().toPoint());
    if (dragging_) {
        selected_ = dragging_;
        scheduleFrame();
    }
}

void Chart::mouseMoveEvent(QMouseEvent* event)
{
    // The button state is checked as well, so a drag whose release never arrived does not go on.
    if (dragging_ && (event->buttons() & Qt::LeftButton))
        moveCursorTo(dragging_, event->position());
}

void Chart::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        dragging_ = 0;
}

void Chart::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key >= Qt::Key_1 && key <= Qt::Key_3) {
        const int c = key - Qt::Key_0;
        if (cursorVisible(c)) {
            selected_ = c;
            scheduleFrame();
            event->accept();
            return;
        }
    }
    const int c = selectedCursor();
    const bool arrow = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
    // Keys without a use here, including left and right for the level line, go to the base class,
    // which leaves them to the parent widget.
    if (!c || !arrow || (c == kCursors && (key == Qt::Key_Left || key == Qt::Key_Right))) {
        QWidget::keyPressEvent(event);
        return;
    }
    const double times = (event->modifiers() & Qt::ShiftModifier) ? 10 : 1;
    const QRect plot = plotRect();
    // One press moves a cursor by one pixel column sideways but by one count up or down. At 200
    // samples over 542 pixels that is about 0.37 samples, or 3.7 with Shift.
    const double xStep = plot.width() > 0 ? (xMax_ - xMin_) / plot.width() : 1;
    double x = cursorX(c);
    double y = cursorY(c);
    if (key == Qt::Key_Left)
        x -= xStep * times;
    else if (key == Qt::Key_Right)
        x += xStep * times;
    else if (key == Qt::Key_Up)
        y += times;
    else
        y -= times;
    // Makes a cursor that only stood in the actual choice, so the next arrow key moves the same
    // one.
    selected_ = c;
    emit pressed();
    userMoved(c, x, y);
    event->accept();
}

void Chart::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // The focus frame runs along the widget's edge, outside the plot, so a repaint of the plot
    // alone would not show it. The flag is set first because scheduleFrame() may act on it at
    // once.
    wholeFrame_ = true;
    scheduleFrame();
}

void Chart::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    wholeFrame_ = true;
    scheduleFrame();
}

} // namespace hx
