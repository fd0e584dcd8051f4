/*
 * Keeps a lit state and two texts, and derives the size, the painting and the accessible
 * description from them. Each setter stores its value, refreshes the description and asks for a
 * repaint; a text change also announces a new size.
 */
#include "widgets/lamp.h"

#include <QFontMetrics>
#include <QPainter>

namespace hx {

namespace {
constexpr int kGap = 6; // between the square and its text

const QColor kGreen(0x00, 0xC0, 0x00);
const QColor kRed(0xE0, 0x00, 0x00);

int squareSide(const QFontMetrics& fm)
{
    return fm.height();
}
} // namespace

Lamp::Lamp(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Needed here because setValue(false) on a new lamp returns early and would leave the
    // description empty.
    describe();
}

void Lamp::setValue(bool lit)
{
    if (lit == value_)
        return;
    value_ = lit;
    describe();
    update();
}

void Lamp::setOnText(const QString& text)
{
    onText_ = text;
    textsChanged();
}

void Lamp::setOffText(const QString& text)
{
    offText_ = text;
    textsChanged();
}

void Lamp::textsChanged()
{
    describe();
    updateGeometry();
    update();
}

void Lamp::describe()
{
    QString text = currentText();
    if (text.isEmpty())
        text = value_ ? QStringLiteral("On") : QStringLiteral("Off");
    if (accessibleDescription() != text)
        setAccessibleDescription(text);
}

QSize Lamp::sizeHint() const
{
    const QFontMetrics fm(font());
    const int side = squareSide(fm);
    int w = side;
    // The wider of both texts counts, so switching the lamp never changes its size. A side of 16
    // and texts of 30 and 24 give 16 + 6 + 30 + 2 = 54.
    const int textW = qMax(fm.horizontalAdvance(onText_), fm.horizontalAdvance(offText_));
    if (textW > 0)
        w += kGap + textW;
    return QSize(w + 2, side + 2);
}

QSize Lamp::minimumSizeHint() const
{
    return sizeHint();
}

void Lamp::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QFontMetrics fm(font());
    const int side = squareSide(fm);
    const QRect square(1, (height() - side) / 2, side, side);

    QColor fill = value_ ? kRed : kGreen;
    if (!isEnabled())
        fill = fill.lighter(150);
    // A sunken square with a light spot, the look of a panel LED.
    p.fillRect(square, fill.darker(160));
    p.fillRect(square.adjusted(2, 2, -2, -2), fill);
    p.fillRect(QRect(square.left() + 3, square.top() + 3, side / 4, side / 4), fill.lighter(160));
    p.setPen(palette().color(QPalette::Dark));
    // A one-pixel outline covers one pixel more than the rectangle's size, so it is shrunk to stay
    // on the square.
    p.drawRect(square.adjusted(0, 0, -1, -1));

    const QString text = currentText();
    if (!text.isEmpty()) {
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        // QRect::right() is the last pixel inside, hence the + 1: with a side of 16 the text
        // starts at 16 + 1 + 6 = 23.
        const QRect textRect(square.right() + 1 + kGap, 0, width() - square.right() - 1 - kGap, height());
        p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, text);
    }
}

} // namespace hx
