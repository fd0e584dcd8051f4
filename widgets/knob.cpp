/*
 * Couples an integer dial to a double value and paints the result. QDial handles the input and
 * moves its position; positionChanged() turns that into value_ and raises knobChanged(). Changes
 * from code go the other way: they store value_ themselves and move the dial under
 * settingPosition_, so the dial's own signal can't round the value or report it twice. Whether
 * pairs_ is empty selects the mode throughout: a range uses positions from 0, pairs use positions
 * from 1. The layout is worked out afresh by face() for both painting and scaleLabels(), so no
 * cached geometry can go stale.
 */
#include "widgets/knob.h"

#include <QAccessible>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QtMath>
#include <algorithm>
#include <cmath>

namespace hx {

namespace {
// QDial's sweep: the minimum at 240 degrees, the maximum at -60 degrees
// (counter-clockwise from three o'clock).
constexpr double kStartDegrees = 240;
constexpr double kSweepDegrees = 300;
constexpr int kRangeTicks = 10;
} // namespace

Knob::Knob(QWidget* parent) : QDial(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setWrapping(false);
    setNotchesVisible(true);
    // Connected before setRange() below, which is why that call has to guard its dial changes with
    // settingPosition_.
    connect(this, &QAbstractSlider::valueChanged, this, [this](int position) { positionChanged(position); });
    setRange(0, 100, 1);
}

QSize Knob::sizeHint() const
{
    return pairs_.size() > 8 ? QSize(210, 180) : QSize(160, 140);
}

QSize Knob::minimumSizeHint() const
{
    // The smallest knob of 12 px radius with its names round it (face()).
    const int nameHeight = QFontMetrics(scaleFont(true)).height();
    // The 10 and 9 are the margins that face() takes off again, so change them in both places.
    // With a widest name of 40 px the width is 2 * (12 + 40 + 10) = 124, just over the floor of
    // 120.
    return {std::max(120, 2 * (12 + widestName() + 10)), std::max(110, 2 * (12 + nameHeight + 9))};
}

void Knob::setPosition(int position)
{
    // The dial raises valueChanged inside setValue(), so the flag needs to cover only this call.
    // The caller must store value_ itself, as positionChanged() ignores the move.
    settingPosition_ = true;
    QAbstractSlider::setValue(position);
    settingPosition_ = false;
}

void Knob::setPairs(const QList<Pair>& pairs)
{
    pairs_ = pairs;
    // Covers the range as well as the value, since a new range can push the old position to a new
    // one and raise valueChanged. Loading pairs raises no knobChanged().
    settingPosition_ = true;
    QAbstractSlider::setRange(1, std::max<int>(1, static_cast<int>(pairs.size())));
    setSingleStep(1);
    setPageStep(1);
    QAbstractSlider::setValue(1);
    settingPosition_ = false;
    value_ = pairs.isEmpty() ? 0 : pairs.first().second;
    describe();
    updateGeometry();
    update();
}

int Knob::pairIndex() const
{
    return pairs_.isEmpty() ? 0 : QAbstractSlider::value();
}

void Knob::setPairIndex(int index)
{
    if (pairs_.isEmpty())
        return;
    index = std::clamp(index, 1, pairCount());
    if (index == pairIndex())
        return;
    // The dial moves first because valueText(), called by describe(), reads the name through the
    // dial's position. The signal comes last, so a slot finds the value, position and description
    // all new.
    setPosition(index);
    value_ = pairs_.at(index - 1).second;
    describe();
    update();
    emit knobChanged(value_);
}

void Knob::setRange(double min, double max, double step)
{
    pairs_.clear();
    min_ = std::min(min, max);
    max_ = std::max(min, max);
    step_ = step > 0 ? step : 1;
    // Rounded, not cut: 0.3 / 0.1 comes out just under 3 in doubles and would lose a step.
    const int steps = static_cast<int>(std::lround((max_ - min_) / step_));
    settingPosition_ = true;
    QAbstractSlider::setRange(0, steps);
    setSingleStep(1);
    setPageStep(std::max(1, steps / 20));
    settingPosition_ = false;
    // The value held before is kept as far as the new range allows, and no knobChanged() is raised
    // if it is clamped.
    value_ = std::clamp(value_, min_, max_);
    setPosition(static_cast<int>(std::lround((value_ - min_) / step_)));
    describe();
    updateGeometry();
    update();
}

void Knob::setValue(double value)
{
    if (!pairs_.isEmpty()) {
        // The strict comparison gives a tie to the earlier pair: with values 10 and 20, asking for
        // 15 picks the first. The knob then takes the pair's own value, not the one asked for.
        int nearest = 1;
        for (int i = 2; i <= pairCount(); ++i)
            if (std::abs(pairs_.at(i - 1).second - value) < std::abs(pairs_.at(nearest - 1).second - value))
                nearest = i;
        setPairIndex(nearest);
        return;
    }
    value = std::clamp(value, min_, max_);
    if (value == value_)
        return;
    // Stored unrounded, while the dial goes to the nearest step: 4.3 in steps of 1 puts the dial
    // on 4 and value() still gives 4.3.
    value_ = value;
    setPosition(static_cast<int>(std::lround((value_ - min_) / step_)));
    describe();
    update();
    emit knobChanged(value_);
}

void Knob::positionChanged(int position)
{
    if (settingPosition_)
        return;
    double v = 0;
    // The clamp matters where the last step overshoots: 0 to 1 in steps of 0.35 has 3 steps, and
    // the third, 1.05, comes back to 1.
    if (!pairs_.isEmpty())
        v = pairs_.at(std::clamp(position, 1, pairCount()) - 1).second;
    else
        v = std::clamp(min_ + position * step_, min_, max_);
    // Pairs are let through even with an equal value, since two names may share one value and the
    // description must still follow.
    if (v == value_ && pairs_.isEmpty())
        return;
    value_ = v;
    describe();
    emit knobChanged(value_);
}

QString Knob::numberText(double v) const
{
    // Six significant digits hide the rounding noise of the steps: 0.30000000000000004 reads 0.3.
    return QString::number(v, 'g', 6);
}

QString Knob::valueText() const
{
    if (!pairs_.isEmpty())
        return pairs_.at(pairIndex() - 1).first;
    return numberText(value_);
}

void Knob::describe()
{
    const QString text = valueText();
    if (text == accessibleDescription())
        return;
    // Qt tells the accessibility layer of the new description.
    setAccessibleDescription(text);
    // The dial told it of its new position before the description followed
    // it, so a screen reader that spoke the knob then said the scale before:
    // tell it of the value again, now with its own description.
    QAccessibleValueChangeEvent changed(this, QAbstractSlider::value());
    QAccessible::updateAccessibility(&changed);
}

double Knob::angleOf(int position) const
{
    const int lo = QAbstractSlider::minimum();
    const int hi = QAbstractSlider::maximum();
    // A single pair gives equal ends, and the check avoids dividing by zero; the pointer then
    // rests at the start. Position 50 of 0 to 100 gives 240 - 150 = 90 degrees, straight up.
    const double frac = hi > lo ? double(position - lo) / (hi - lo) : 0;
    return qDegreesToRadians(kStartDegrees - kSweepDegrees * frac);
}

void Knob::mousePressEvent(QMouseEvent* event)
{
    emit engaged();
    QDial::mousePressEvent(event);
}

void Knob::focusInEvent(QFocusEvent* event)
{
    emit engaged();
    QDial::focusInEvent(event);
}

void Knob::wheelEvent(QWheelEvent* event)
{
    // Raised before the turn, so that what follows the knob follows this
    // turn already.
    emit engaged();
    QDial::wheelEvent(event);
}

void Knob::keyPressEvent(QKeyEvent* event)
{
    emit engaged();
    QDial::keyPressEvent(event);
}

QFont Knob::scaleFont(bool bold) const
{
    QFont f = font();
    // A font sized in pixels reports -1 points, and so gets 6.5 here.
    f.setPointSizeF(std::max(6.5, font().pointSizeF() * 0.85));
    f.setBold(bold);
    return f;
}

QList<Knob::Name> Knob::scaleNames() const
{
    // Every pair's name, or the ends and the middle of a range.
    if (!pairs_.isEmpty()) {
        QList<Name> names;
        for (int i = 1; i <= pairCount(); ++i)
            names.append({i, pairs_.at(i - 1).first});
        return names;
    }
    const int hi = QAbstractSlider::maximum();
    // The middle is a whole dial position, labelled with the value found there: for 0 to 5 in
    // steps of 1 it is position 2 and reads 2. In a very short range names can share a position;
    // face() drops those that overlap.
    return {{0, numberText(min_)}, {hi / 2, numberText(min_ + (hi / 2) * step_)}, {hi, numberText(max_)}};
}

int Knob::widestName() const
{
    // Measured in bold because any pair may become the current one; the radius then stays the same
    // as the knob turns.
    const QFontMetrics bold(scaleFont(true));
    int widest = 0;
    for (const Name& n : scaleNames())
        widest = std::max(widest, bold.horizontalAdvance(n.text));
    return widest;
}

Knob::Face Knob::face() const
{
    Face f;
    f.font = scaleFont(false);
    const QFontMetrics fm(f.font);
    const QFontMetrics bold(scaleFont(true));
    const QList<Name> labels = scaleNames();
    const int widest = widestName();

    const QRectF area = contentsRect();
    f.centre = area.center();
    // Room for a name beyond the ticks on every side (9 px out, then its
    // own size).
    f.radius = std::max(12.0, std::min(area.width() / 2 - widest - 10, area.height() / 2 - bold.height() - 9));

    // The one the knob stands on always, in its bold width; the others
    // where they leave room.
    const int current = pairs_.isEmpty() ? -1 : pairIndex();
    // The minus before the sine turns the angle into screen coordinates, where y grows downwards.
    // Moving the box by half its size along dir puts its near edge at the anchor: due right, its
    // left edge; straight up, its bottom edge. A range knob has current at -1, which matches no
    // position, so none of its names is bold.
    auto placed = [&](const Name& l, const QFontMetrics& metrics) {
        const double a = angleOf(l.position);
        const QPointF dir(std::cos(a), -std::sin(a));
        const double w = metrics.horizontalAdvance(l.text);
        const double h = metrics.height();
        const QPointF at = f.centre + dir * (f.radius + 9);
        // Push the text outward from its anchor, by its size.
        return QRectF(at.x() - w / 2 + dir.x() * w / 2, at.y() - h / 2 + dir.y() * h / 2, w, h);
    };
    for (const Name& l : labels)
        if (l.position == current)
            f.labels.append({l.text, placed(l, bold), true});
    for (const Name& l : labels) {
        if (l.position == current)
            continue;
        const QRectF r = placed(l, fm);
        // Tested against the names already accepted, so the current one wins over its neighbours,
        // and after it the one earlier on the scale.
        if (std::any_of(f.labels.begin(), f.labels.end(), [&](const ScaleLabel& t) { return t.rect.intersects(r); }))
            continue;
        f.labels.append({l.text, r, false});
    }
    return f;
}

QList<Knob::ScaleLabel> Knob::scaleLabels() const
{
    return face().labels;
}

void Knob::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Face f = face();
    const QPointF centre = f.centre;
    const double radius = f.radius;

    // Ticks.
    const QColor text = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText);
    p.setPen(QPen(text, 1));
    const int lo = QAbstractSlider::minimum();
    const int hi = QAbstractSlider::maximum();
    const int ticks = pairs_.isEmpty() ? kRangeTicks : hi - lo;
    for (int i = 0; i <= ticks; ++i) {
        // Whole-number division keeps each tick on a real position; a range of 5 steps draws its
        // 11 ticks on only 6 places. One pair gives ticks = 0, hence the check.
        const double a = angleOf(lo + (ticks ? (hi - lo) * i / ticks : 0));
        const QPointF dir(std::cos(a), -std::sin(a));
        p.drawLine(centre + dir * (radius + 2), centre + dir * (radius + 6));
    }

    const QFont bold = scaleFont(true);
    for (const ScaleLabel& l : f.labels) {
        p.setFont(l.current ? bold : f.font);
        p.drawText(l.rect, Qt::AlignCenter, l.text);
    }

    // The knob and its pointer.
    QRadialGradient body(centre - QPointF(radius / 3, radius / 3), radius * 1.4);
    body.setColorAt(0, QColor(235, 235, 240));
    body.setColorAt(1, QColor(120, 124, 134));
    p.setPen(QPen(hasFocus() ? palette().color(QPalette::Highlight) : QColor(70, 70, 80), hasFocus() ? 2.5 : 1));
    p.setBrush(body);
    p.drawEllipse(centre, radius, radius);
    // A range knob points by value_, not by the dial, so a value between steps shows exactly: 4.3
    // in 0 to 10 stands at 240 - 129 = 111 degrees.
    double a = 0;
    if (!pairs_.isEmpty())
        a = angleOf(pairIndex());
    else
        a = qDegreesToRadians(kStartDegrees - kSweepDegrees * (max_ > min_ ? (value_ - min_) / (max_ - min_) : 0));
    const QPointF dir(std::cos(a), -std::sin(a));
    p.setPen(QPen(isEnabled() ? QColor(150, 20, 20) : QColor(110, 110, 110), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre + dir * (radius * 0.25), centre + dir * (radius * 0.85));
}

} // namespace hx
