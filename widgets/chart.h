#pragma once
// A painted strip chart of byte samples with three axes and three cursors.
//
// - Axes: X from its minimum to its maximum in samples, captioned below
//   ("mSec" in the oscilloscope); the count axis on the left, for the trace
//   and the cursors; the volt axis on the right, captioned ("Volt"), drawn
//   only as a scale.
// - Data: chart() appends samples, one X unit each, clearData() starts
//   again at X = 0 (TraceBuffer holds them). In roll mode the chart shows
//   the newest ceil(X maximum) samples from X = 0, scrolling once they are
//   more; otherwise it shows the samples from X = 0 on. Each pixel column
//   draws the minimum and maximum of its samples, so a frame costs in
//   proportion to the width, whatever the number of samples.
// - Repaints: at most 50 a second, however often the data changes.
// - Cursors 1 and 2 are crosshairs, cursor 3 a horizontal level line; their
//   positions are X in samples and Y in counts. Setting them from code
//   raises nothing; the user's drag with the mouse, or the keys, raise
//   cursorChanged. The chart takes the keyboard focus: keys 1, 2 and 3 pick
//   a visible cursor, the arrows move it (Shift: ten times as far).
//   pressed() comes before the user moves a cursor and at every mouse press.
#include "widgets/trace.h"

#include <QElapsedTimer>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>

class QTimer;

namespace hx {

class Chart : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCursors = 3;
    // The least time between two frames.
    static constexpr int kFrameMs = 20;

    explicit Chart(QWidget* parent = nullptr);

    void setXRange(double min, double max);
    void setCountRange(double min, double max);
    void setVoltRange(double min, double max);
    double xMin() const { return xMin_; }
    double xMax() const { return xMax_; }
    double countMin() const { return countMin_; }
    double countMax() const { return countMax_; }
    double voltMin() const { return voltMin_; }
    double voltMax() const { return voltMax_; }
    void setXCaption(const QString& caption);
    void setVoltCaption(const QString& caption);

    void chart(const QByteArray& samples);
    void clearData();
    void setRoll(bool roll);
    bool roll() const { return roll_; }
    const TraceBuffer& trace() const { return trace_; }
    // The X of sample 0 of what the chart shows: in roll mode the first of
    // the newest ceil(X maximum) samples, otherwise 0.
    qint64 shownFrom() const;

    // Cursors by number 1 to 3.
    void setCursorX(int cursor, double x);
    void setCursorY(int cursor, double y);
    void setCursorVisible(int cursor, bool visible);
    double cursorX(int cursor) const;
    double cursorY(int cursor) const;
    bool cursorVisible(int cursor) const;
    // The cursor the keys move (1 to 3); 0 when none is visible.
    int selectedCursor() const;

    // Frames painted so far.
    qint64 frames() const { return frames_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void cursorChanged(int cursor);
    void pressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    struct Cursor {
        double x = 0;
        double y = 0;
        bool visible = false;
    };

    // Changes a cursor set by code: raises nothing, shows the change.
    void changeCursor(int cursor, const std::function<void(Cursor&)>& change);
    // Sets an axis's limits; the scales are drawn anew when they changed.
    void setRange(double& lo, double& hi, double min, double max);
    QRect plotRect() const;
    double toPixelX(double x) const;
    double toPixelY(double count) const;
    double fromPixelX(double px) const;
    double fromPixelY(double py) const;
    // Asks for a frame, no sooner than kFrameMs after the last one.
    void scheduleFrame();
    // Repaints the plot, or the whole chart when more has changed.
    void repaintChanged();
    // The axes, grid and scales, drawn again only when they change.
    void renderBackground();
    void invalidateBackground();
    void drawTrace(QPainter& p, const QRect& plot) const;
    void drawCursors(QPainter& p, const QRect& plot) const;
    // The visible cursor nearest to a point, within a few pixels; 0: none.
    int cursorAt(const QPoint& pos) const;
    void moveCursorTo(int cursor, const QPointF& pos);
    void userMoved(int cursor, double x, double y);
    void describe();

    TraceBuffer trace_;
    double xMin_ = 0;
    double xMax_ = 200;
    double countMin_ = 0;
    double countMax_ = 255;
    double voltMin_ = -11.42;
    double voltMax_ = 11.42;
    QString xCaption_;
    QString voltCaption_;
    bool roll_ = false;
    std::array<Cursor, kCursors> cursors_{};
    int selected_ = 0;
    int dragging_ = 0;
    QPixmap background_;
    bool backgroundValid_ = false;
    bool wholeFrame_ = true;
    QTimer* frameTimer_ = nullptr;
    QElapsedTimer sinceFrame_;
    qint64 frames_ = 0;
};

} // namespace hx
