#pragma once
// A turning knob over QDial with its scale painted round it. It holds either
// value pairs (a name on the scale and a value, numbered from 1, with a
// readable and settable pair index) or a range of doubles turned in steps.
//
// knobChanged(double) is raised on every real change of the value: for the
// user's turns (mouse, wheel, keys) and for setValue() or setPairIndex()
// alike, as the knobs of the drive tool always did. A value set from code
// is kept exactly, even between the steps of the dial. engaged() comes
// whenever the user works the knob, before the turn it brings: at every
// mouse press, wheel turn and key press on it, and when it takes the
// keyboard focus.
//
// Painted widgets have no caption of their own: give every knob an
// accessible name. The value it shows (the pair's name, or the number) is
// its accessible description, which follows every change of the value, the
// user's and code's; the accessibility layer hears of the change once the
// description is the new one.
#include <QDial>
#include <QFont>
#include <QRectF>
#include <QList>
#include <QPair>
#include <QString>

namespace hx {

class Knob : public QDial {
    Q_OBJECT
public:
    using Pair = QPair<QString, double>;

    explicit Knob(QWidget* parent = nullptr);

    // Value pairs; the knob stands on the first.
    void setPairs(const QList<Pair>& pairs);
    int pairCount() const { return static_cast<int>(pairs_.size()); }
    // The pair it stands on, 1 to pairCount(); 0 for a range knob.
    int pairIndex() const;
    void setPairIndex(int index);

    // A range of doubles and the step of one turn of the dial; labels are
    // the numbers drawn at the ends and the middle of the scale.
    void setRange(double min, double max, double step);

    double value() const { return value_; }
    // Held within the range (a pair knob goes to the pair nearest the value).
    void setValue(double value);
    // What the knob shows: the pair's name or the number.
    QString valueText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // A name of the scale as it is painted: its text and the room it takes.
    // The name of the pair the knob stands on is drawn bold.
    struct ScaleLabel {
        QString text;
        QRectF rect;
        bool current = false;
    };
    // The names painted round the scale: the one the knob stands on always
    // (first), the others where they leave room.
    QList<ScaleLabel> scaleLabels() const;

signals:
    void knobChanged(double value);
    void engaged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The dial moved (the user, or code through its position).
    void positionChanged(int position);
    void setPosition(int position);
    void describe();
    QString numberText(double v) const;
    double angleOf(int position) const;
    // The names of the scale by dial position, in the scale's face.
    struct Name {
        int position;
        QString text;
    };
    QList<Name> scaleNames() const;
    QFont scaleFont(bool bold) const;
    int widestName() const;
    // The scale's face, its centre and radius, and its names as placed.
    struct Face {
        QFont font;
        QPointF centre;
        double radius = 0;
        QList<ScaleLabel> labels;
    };
    Face face() const;

    QList<Pair> pairs_;
    double min_ = 0;
    double max_ = 100;
    double step_ = 1;
    double value_ = 0;
    bool settingPosition_ = false;
};

} // namespace hx
