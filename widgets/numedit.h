#pragma once
// A numeric entry field: a value, a minimum and a maximum, a step for its
// arrows, a further increment for Page Up and Page Down, a number of decimals
// and a value-changed notification.
//
// Two ways a value comes in, kept apart on purpose:
// - Set by code (setValue): nothing is notified and nothing is clamped. A
//   value outside the range is shown as it is and marked (a tint and a tool
//   tip). New limits never move the value either; they only change the mark.
// - Entered by the user (typing committed by Enter or by the focus moving to
//   another control of the same window, the arrows, the wheel while the field
//   has the keyboard focus, Page Up/Down): the value goes to the nearer limit
//   and to the field's resolution, a half to the even neighbour, and
//   valueChanged is raised once, only when the value changed.
// A typed entry that is not committed yet stays on screen while code sets the
// value underneath; discardEntry() drops it.
//
// The wheel acts only on the field that has the keyboard focus, and the field
// takes the focus by click or Tab, never by the wheel: a wheel turned over a
// page of fields must not change one.
#include <QAbstractSpinBox>
#include <QColor>
#include <QString>

namespace hx {

// The window a control belongs to: its nearest ancestor that is a window or
// a sub-window of a work area.
const QWidget* WindowOf(const QWidget* w);

// The focus rule of every control that takes typed entries (this field, the
// editor's text boxes): called as the control loses the focus, true when the
// focus went to another control of the same window, which commits a typed
// entry. A message box, a menu or another window taking the focus leaves
// the entry pending.
bool FocusMovedWithinWindow(const QWidget* control);

// The soft amber behind a marked value.
QColor MarkTint();

class NumEdit : public QAbstractSpinBox {
    Q_OBJECT
public:
    explicit NumEdit(QWidget* parent = nullptr);

    double value() const { return value_; }
    // The value the field held before the user's last change.
    double previousValue() const { return previous_; }
    // Sets the value from code: no notification, no clamping, no rounding.
    void setValue(double v);

    double minimum() const { return minimum_; }
    double maximum() const { return maximum_; }
    // A maximum set below the minimum takes the minimum along; a minimum set
    // above the maximum takes the maximum along. The value stays.
    void setMinimum(double min);
    void setMaximum(double max);
    void setRange(double min, double max);

    // The arrows' step; the further increment of Page Up/Down, which moves by
    // that amount rounded to a whole number of steps, at least one step.
    double singleStep() const { return step_; }
    void setSingleStep(double step);
    double pageStep() const { return page_; }
    void setPageStep(double page);
    int pageSteps() const;

    // Digits shown after the point. Setting them also sets the resolution of
    // the user's entries to one unit of the last digit.
    int decimals() const { return decimals_; }
    void setDecimals(int decimals);
    // The grid of the user's entries (0.01, 1, 10 ...).
    double resolution() const { return resolution_; }
    void setResolution(double resolution);

    // Decimals of a display format: ".0" and ".#" one, ".#0" two, ".##0"
    // three; "." and the empty format none.
    static int DecimalsOfFormat(const QString& format);

    // The value a user's entry of v becomes: the nearer limit, then the
    // resolution, a half to the even neighbour.
    double userValue(double v) const;

    // The text shown for a value (C locale, the field's decimals).
    QString textOf(double v) const;

    // Marks: a value outside the range, and a warning that the owner sets
    // (for instance a value the drive did not confirm). The tool tip and the
    // accessible description carry their texts.
    bool isOutOfRange() const;
    QString warning() const { return warning_; }
    void setWarning(const QString& text);
    bool isMarked() const { return isOutOfRange() || !warning_.isEmpty(); }
    // The out-of-range text: %1 is the minimum, %2 the maximum.
    void setOutOfRangeText(const QString& format);

    // A typed entry that is not committed yet.
    bool hasPendingEntry() const { return pending_; }
    // Commits the typed entry as the user's (what Enter does). False when
    // there was none or it was no number (the shown value then comes back).
    bool commitEntry();
    // Drops a typed entry: the field shows its value again.
    void discardEntry();

    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // Raised for the user's changes only, once per change.
    void valueChanged(double value);

protected:
    StepEnabled stepEnabled() const override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    bool takesInput() const;
    // The value as the user made it; notifies when it changed.
    void applyUserValue(double v);
    void showValue();
    void updateMark();
    QSize hintFor(bool minimumHint) const;

    double value_ = 0;
    double previous_ = 0;
    double minimum_ = 0;
    double maximum_ = 100;
    double step_ = 1;
    double page_ = 5;
    int decimals_ = 0;
    double resolution_ = 1;
    bool pending_ = false;
    QString warning_;
    QString outOfRangeFormat_;
};

} // namespace hx
