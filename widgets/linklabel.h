#pragma once
// A label drawn as a link that starts a command: a click, or Return or Space
// while it has the keyboard focus, raises clicked(). The mouse over it
// underlines its text and greys its background; the mouse leaving it
// restores both. Disabled, it raises nothing.
#include <QColor>
#include <QLabel>

namespace hx {

class LinkLabel : public QLabel {
    Q_OBJECT
public:
    explicit LinkLabel(const QString& text, QWidget* parent = nullptr);

    // The text's colour (a grey while the label is off).
    void setTextColour(const QColor& colour);
    // The background at rest and under the mouse.
    void setBackgrounds(const QColor& rest, const QColor& hover);
    bool isHovered() const { return hovered_; }

signals:
    void clicked();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setHovered(bool on);

    QColor rest_;
    QColor hover_;
    bool hovered_ = false;
    bool pressed_ = false;
};

} // namespace hx
