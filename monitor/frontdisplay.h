#pragma once
// The front panel's display: a backlight behind two lines of 16 character
// cells, painted as one control. Its accessible name is "Display"; its two
// lines as shown are its accessible description.
#include "monitor/displaycodes.h"

#include <QColor>
#include <QRect>
#include <QWidget>

namespace hx {

class FrontDisplay : public QWidget {
    Q_OBJECT
public:
    explicit FrontDisplay(QWidget* parent = nullptr);

    QColor backlight() const { return backlight_; }
    void setBacklight(const QColor& colour);

    // Draws a line's text into its cells (cells beyond its length stay).
    void drawLine(int line, const QString& text);
    const DisplayCells& cells() const { return cells_; }

    // The faces of the cells: monospace bold 10 pt, and the serif face at
    // 8 pt bold of the symbol cells.
    QFont cellFont() const { return cellFont_; }
    QFont symbolFont() const { return symbolFont_; }

    // Where a cell is drawn (line 0 or 1, column 0 to 15): the two lines'
    // cells one under the other, in the middle of the backlight.
    QRect cellRect(int line, int column) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSize cellSize() const;
    void describe();

    QColor backlight_;
    DisplayCells cells_;
    QFont cellFont_;
    QFont symbolFont_;
};

} // namespace hx
