/*
 * Turns a QLabel into a link-like button that paints itself. Pointer entry and exit go through
 * setHovered(), which keeps hovered_, the palette and the font's underline in step, and
 * paintEvent() picks its background from the same state. A click needs a left press and a left
 * release, joined by pressed_, while the accepted keys emit clicked() directly. Both routes check
 * isEnabled() just before emitting.
 */
#include "widgets/linklabel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace hx {

// hover_ starts as a copy of rest_, so until setBackgrounds() is called the pointer changes only
// the underline. rest_ is declared before hover_, which makes it ready to copy here.
LinkLabel::LinkLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent), rest_(palette().color(QPalette::Window)), hover_(rest_)
{
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    setAlignment(Qt::AlignCenter);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(text);
}

void LinkLabel::setTextColour(const QColor& colour)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Active, QPalette::WindowText, colour);
    pal.setColor(QPalette::Inactive, QPalette::WindowText, colour);
    // Off, it reads grey on either background.
    pal.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    setPalette(pal);
}

void LinkLabel::setBackgrounds(const QColor& rest, const QColor& hover)
{
    rest_ = rest;
    hover_ = hover;
    // Reapplies the present state, so a label already under the mouse takes its new colour at
    // once.
    setHovered(hovered_);
}

void LinkLabel::setHovered(bool on)
{
    hovered_ = on;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, on ? hover_ : rest_);
    setPalette(pal);
    QFont f = font();
    f.setUnderline(on);
    setFont(f);
}

void LinkLabel::enterEvent(QEnterEvent* event)
{
    setHovered(true);
    QLabel::enterEvent(event);
}

void LinkLabel::leaveEvent(QEvent* event)
{
    setHovered(false);
    QLabel::leaveEvent(event);
}

void LinkLabel::mousePressEvent(QMouseEvent* event)
{
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // Dragging off the label before letting go cancels the click, as does a press that began with
    // another button.
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    // Cleared before clicked() goes out, so a handler finds no press still open.
    pressed_ = false;
    event->accept();
    if (click && isEnabled())
        emit clicked();
}

void LinkLabel::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        event->accept();
        if (isEnabled())
            emit clicked();
        return;
    default:
        QLabel::keyPressEvent(event);
    }
}

void LinkLabel::focusInEvent(QFocusEvent* event)
{
    QLabel::focusInEvent(event);
    update();
}

void LinkLabel::focusOutEvent(QFocusEvent* event)
{
    QLabel::focusOutEvent(event);
    update();
}

void LinkLabel::paintEvent(QPaintEvent*)
{
    // Drawn here rather than by the style, whose disabled text all but
    // vanishes on the grey.
    QPainter p(this);
    p.fillRect(rect(), hovered_ && isEnabled() ? hover_ : rest_);
    p.setFont(font());
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    p.drawText(contentsRect(), static_cast<int>(alignment()), text());
    if (!hasFocus())
        return;
    QStyleOptionFocusRect opt;
    opt.initFrom(this);
    opt.rect = rect().adjusted(1, 1, -1, -1);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &opt, &p, this);
}

} // namespace hx
