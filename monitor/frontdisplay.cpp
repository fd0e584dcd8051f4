/*
 * Paints the two-line display from a grid of character cells over a coloured backlight. New text
 * goes into the cells first, then into the accessible description, and a repaint is scheduled;
 * painting only reads the cells back. The size hint and the cell positions both come from one cell
 * size, measured from the monospace font, so they stay in agreement.
 */
#include "monitor/frontdisplay.h"

#include <QFontMetrics>
#include <QPainter>

namespace hx {

namespace {
constexpr int kPadding = 8; // backlight around the cells
} // namespace

FrontDisplay::FrontDisplay(QWidget* parent) : QWidget(parent), backlight_(0, 128, 0)
{
    setAccessibleName(QStringLiteral("Display"));
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    cellFont_ = QFont(QStringLiteral("Courier New"), 10, QFont::Bold);
    cellFont_.setStyleHint(QFont::Monospace);
    cellFont_.setFixedPitch(true);
    symbolFont_ = QFont(QStringLiteral("Times New Roman"), 8, QFont::Bold);
    symbolFont_.setStyleHint(QFont::Serif);
    // Gives the blank display a description before any line is drawn.
    describe();
}

void FrontDisplay::setBacklight(const QColor& colour)
{
    // The front window sets the colour on every poll tick, so an unchanged one must not cause a
    // repaint.
    if (colour == backlight_)
        return;
    backlight_ = colour;
    update();
}

void FrontDisplay::drawLine(int line, const QString& text)
{
    cells_.drawLine(line, text);
    describe();
    update();
}

void FrontDisplay::describe()
{
    // Built from the cells, not from the text just drawn, because a shorter line leaves old
    // characters standing beyond its end.
    const QString text = cells_.lineText(0) + QLatin1Char('\n') + cells_.lineText(1);
    if (accessibleDescription() != text)
        setAccessibleDescription(text);
}

QSize FrontDisplay::cellSize() const
{
    const QFontMetrics fm(cellFont_);
    return QSize(fm.horizontalAdvance(QLatin1Char('W')) + 2, fm.height() + 4);
}

QRect FrontDisplay::cellRect(int line, int column) const
{
    const QSize c = cellSize();
    // Centres the grid. At the hinted size the margin is kPadding: with cells 10 wide, (176 - 160)
    // / 2 = 8, so column 3 starts at 38.
    const int x0 = (width() - c.width() * DisplayCells::kColumns) / 2;
    const int y0 = (height() - c.height() * DisplayCells::kLines) / 2;
    return QRect(x0 + column * c.width(), y0 + line * c.height(), c.width(), c.height());
}

QSize FrontDisplay::sizeHint() const
{
    const QSize c = cellSize();
    return QSize(c.width() * DisplayCells::kColumns + 2 * kPadding,
                 c.height() * DisplayCells::kLines + 2 * kPadding);
}

QSize FrontDisplay::minimumSizeHint() const
{
    return sizeHint();
}

void FrontDisplay::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Filling everything first erases the old characters.
    p.fillRect(rect(), backlight_);
    p.setPen(Qt::black);
    for (int line = 0; line < DisplayCells::kLines; ++line) {
        for (int col = 0; col < DisplayCells::kColumns; ++col) {
            const DisplayCell& cell = cells_.cell(line, col);
            p.setFont(cell.symbol ? symbolFont_ : cellFont_);
            p.drawText(cellRect(line, col), Qt::AlignCenter, QString(cell.ch));
        }
    }
}

} // namespace hx
