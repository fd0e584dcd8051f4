/*
 * Keeps a number in value_ and treats the line edit's text as a draft until it is committed.
 * Typing sets pending_; Enter, a focus move inside the window or a step turns the draft into a
 * number and passes it to applyUserValue(), which limits and rounds it through userValue(),
 * refreshes text and mark, and emits valueChanged() last. setValue() skips that path: it stores a
 * finite number as given and leaves a pending draft on screen. The setters for the limits keep
 * minimum_ no greater than maximum_, which userValue() relies on.
 */
#include "widgets/numedit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace hx {

namespace {

// Nearest whole number, a half to the even neighbour (the default rounding
// mode of the floating-point unit).
double roundHalfEven(double x)
{
    return std::nearbyint(x);
}

} // namespace

const QWidget* WindowOf(const QWidget* w)
{
    while (w && !w->isWindow() && w->windowType() != Qt::SubWindow)
        w = w->parentWidget();
    return w;
}

bool FocusMovedWithinWindow(const QWidget* control)
{
    const QWidget* next = QApplication::focusWidget();
    return next && next != control && WindowOf(next) == WindowOf(control);
}

QColor MarkTint()
{
    return QColor(255, 221, 170);
}

NumEdit::NumEdit(QWidget* parent) : QAbstractSpinBox(parent), outOfRangeFormat_(QStringLiteral("Outside %1 to %2"))
{
    // The value lives here, not in the base class: its text is interpreted
    // only when an entry is committed.
    setKeyboardTracking(false);
    setFocusPolicy(Qt::StrongFocus);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // textEdited comes only from the user's edits, not from setText(), so showValue() never marks
    // an entry as pending. Typing the shown text back clears the flag.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        pending_ = text != textOf(value_);
    });
    showValue();
}

void NumEdit::setValue(double v)
{
    if (!std::isfinite(v))
        return;
    value_ = v;
    if (!pending_)
        showValue();
    updateMark();
}

void NumEdit::setMinimum(double min)
{
    minimum_ = min;
    if (maximum_ < min)
        maximum_ = min;
    updateMark();
    updateGeometry();
}

void NumEdit::setMaximum(double max)
{
    maximum_ = max;
    if (minimum_ > max)
        minimum_ = max;
    updateMark();
    updateGeometry();
}

void NumEdit::setRange(double min, double max)
{
    // Reversed limits collapse onto the maximum: setRange(10, 5) first makes 10 the minimum, then
    // setMaximum(5) pulls it down, leaving 5 to 5.
    setMinimum(min);
    setMaximum(max);
}

void NumEdit::setSingleStep(double step)
{
    if (step > 0)
        step_ = step;
}

void NumEdit::setPageStep(double page)
{
    if (page > 0)
        page_ = page;
}

int NumEdit::pageSteps() const
{
    // A page of 5 with a step of 2 is 2.5 steps and becomes 2; a page of 1 with a step of 10
    // rounds to 0 and is raised to 1.
    return std::max(1, static_cast<int>(roundHalfEven(page_ / step_)));
}

void NumEdit::setDecimals(int decimals)
{
    decimals_ = std::clamp(decimals, 0, 6);
    // Overwrites any earlier setResolution(), so a coarser or finer grid has to be set after the
    // decimals.
    resolution_ = std::pow(10.0, -decimals_);
    if (!pending_)
        showValue();
    updateGeometry();
}

void NumEdit::setResolution(double resolution)
{
    if (resolution > 0)
        resolution_ = resolution;
}

int NumEdit::DecimalsOfFormat(const QString& format)
{
    const int point = format.indexOf(QLatin1Char('.'));
    if (point < 0)
        return 0;
    int n = 0;
    for (int i = point + 1; i < format.size() && (format.at(i) == QLatin1Char('#') || format.at(i) == QLatin1Char('0')); ++i)
        ++n;
    return n;
}

double NumEdit::userValue(double v) const
{
    const double clamped = std::clamp(v, minimum_, maximum_);
    // Units of the resolution; a representation error of the quotient
    // (0.295 / 0.01 = 29.499999...) must not decide a half.
    double units = clamped / resolution_;
    units = std::round(units * 1e9) / 1e9;
    // With a resolution of 0.01, 0.295 is 29.5 units by now and goes to 30, while 0.285 is 28.5
    // and goes to 28.
    const double whole = roundHalfEven(units);
    auto fromUnits = [this](double k) {
        // Dividing by a whole power of ten gives the nearest double to the
        // decimal; multiplying by 0.01 would not.
        return resolution_ < 1 ? k / std::round(1 / resolution_) : k * resolution_;
    };
    // With a resolution of 10 and limits of 0 and 27, an entry of 99 is first cut to 27, rounds to
    // 30, and steps back to 20.
    double out = fromUnits(whole);
    // A limit off the grid: stay inside it.
    if (out > maximum_ && fromUnits(whole - 1) >= minimum_)
        out = fromUnits(whole - 1);
    else if (out < minimum_ && fromUnits(whole + 1) <= maximum_)
        out = fromUnits(whole + 1);
    return out == 0 ? 0.0 : out;
}

QString NumEdit::textOf(double v) const
{
    QString text = QString::number(v, 'f', decimals_);
    if (text.startsWith(QLatin1Char('-')) && QLocale::c().toDouble(text) == 0)
        text.remove(0, 1); // no "-0" or "-0.00"
    return text;
}

bool NumEdit::isOutOfRange() const
{
    return value_ < minimum_ || value_ > maximum_;
}

void NumEdit::setWarning(const QString& text)
{
    warning_ = text;
    updateMark();
}

void NumEdit::setOutOfRangeText(const QString& format)
{
    outOfRangeFormat_ = format;
    updateMark();
}

bool NumEdit::commitEntry()
{
    if (!pending_)
        return false;
    // Cleared first, so a valueChanged() handler sees no pending entry and its setValue() can
    // refresh the text.
    pending_ = false;
    const QString text = lineEdit()->text().trimmed();
    bool ok = false;
    const double v = QLocale::c().toDouble(text, &ok);
    if (!ok || !std::isfinite(v) || !takesInput()) {
        showValue();
        return false;
    }
    applyUserValue(v);
    return true;
}

void NumEdit::discardEntry()
{
    pending_ = false;
    showValue();
}

void NumEdit::stepBy(int steps)
{
    if (!takesInput() || steps == 0)
        return;
    // Steps start from what is typed if it reads as a number: with 10 held, 42 typed and a step of
    // 1, the up arrow gives 43. Otherwise they start from value_.
    double base = value_;
    if (pending_) {
        bool ok = false;
        const double typed = QLocale::c().toDouble(lineEdit()->text().trimmed(), &ok);
        if (ok && std::isfinite(typed))
            base = typed;
        pending_ = false;
    }
    applyUserValue(base + steps * step_);
}

QValidator::State NumEdit::validate(QString& input, int& pos) const
{
    Q_UNUSED(pos);
    static const QRegularExpression kNumber(QStringLiteral("^\\s*[+-]?\\d*(\\.\\d*)?\\s*$"));
    if (!kNumber.match(input).hasMatch())
        return QValidator::Invalid;
    // Only the form is checked, not the range: "500" is acceptable in a field of 0 to 100 and
    // becomes 100 on commit, while "-" or an empty text is intermediate.
    bool ok = false;
    QLocale::c().toDouble(input.trimmed(), &ok);
    return ok ? QValidator::Acceptable : QValidator::Intermediate;
}

void NumEdit::fixup(QString& input) const
{
    Q_UNUSED(input);
}

QAbstractSpinBox::StepEnabled NumEdit::stepEnabled() const
{
    if (!takesInput())
        return StepNone;
    if (pending_)
        return StepUpEnabled | StepDownEnabled;
    StepEnabled e = StepNone;
    if (value_ < maximum_)
        e |= StepUpEnabled;
    if (value_ > minimum_)
        e |= StepDownEnabled;
    return e;
}

void NumEdit::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Enter:
    case Qt::Key_Return:
        commitEntry();
        // Accepted even with nothing to commit, so Enter does not travel on to a dialog and press
        // its default button.
        event->accept();
        return;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        event->accept();
        const bool up = event->key() == Qt::Key_PageUp;
        if (stepEnabled() & (up ? StepUpEnabled : StepDownEnabled))
            stepBy(up ? pageSteps() : -pageSteps());
        return;
    }
    default:
        QAbstractSpinBox::keyPressEvent(event);
    }
}

void NumEdit::focusOutEvent(QFocusEvent* event)
{
    if (pending_ && FocusMovedWithinWindow(this))
        commitEntry();
    QAbstractSpinBox::focusOutEvent(event);
}

void NumEdit::wheelEvent(QWheelEvent* event)
{
    if (!hasFocus()) {
        // Ignored, the turn goes on to the parent, where a scroll area can use it.
        event->ignore();
        return;
    }
    QAbstractSpinBox::wheelEvent(event);
}

bool NumEdit::takesInput() const
{
    return isEnabled() && !isReadOnly();
}

void NumEdit::applyUserValue(double v)
{
    const double before = value_;
    previous_ = before;
    value_ = userValue(v);
    // Runs even when the value stays the same: 150 typed over 100 in a field of 0 to 100 must show
    // 100 again.
    showValue();
    updateMark();
    if (value_ != before)
        emit valueChanged(value_); // last: a handler may close the window
}

void NumEdit::showValue()
{
    const QString text = textOf(value_);
    // setText() would move the cursor and drop the selection, so equal text is left alone.
    if (lineEdit()->text() != text)
        lineEdit()->setText(text);
}

void NumEdit::updateMark()
{
    QStringList notes;
    if (isOutOfRange())
        notes << outOfRangeFormat_.arg(textOf(minimum_), textOf(maximum_));
    if (!warning_.isEmpty())
        notes << warning_;
    const QString tip = notes.join(QLatin1Char('\n'));
    // The tool tip itself records the mark last shown, so it belongs to this method: a tip set
    // from outside is replaced at the next update.
    if (tip == toolTip())
        return;
    setToolTip(tip);
    setAccessibleDescription(tip);
    if (tip.isEmpty()) {
        setPalette(QPalette());
    } else {
        QPalette p = palette();
        p.setColor(QPalette::Base, MarkTint());
        setPalette(p);
    }
}

QSize NumEdit::hintFor(bool minimumHint) const
{
    ensurePolished();
    const QFontMetrics fm(fontMetrics());
    int w = 0;
    for (double v : {minimum_, maximum_})
        w = std::max(w, fm.horizontalAdvance(textOf(v) + QLatin1Char(' ')));
    w += 2; // the blinking cursor
    const int h = minimumHint ? lineEdit()->minimumSizeHint().height() : lineEdit()->sizeHint().height();
    QStyleOptionSpinBox opt;
    initStyleOption(&opt);
    return style()->sizeFromContents(QStyle::CT_SpinBox, &opt, QSize(w, h), this);
}

QSize NumEdit::sizeHint() const
{
    return hintFor(false);
}

QSize NumEdit::minimumSizeHint() const
{
    return hintFor(true);
}

} // namespace hx
