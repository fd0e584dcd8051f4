#pragma once
// A painted two-state on/off switch: the texts "Off" and "On" on either side
// of a sliding knob. It takes the keyboard focus, Space toggles it, and a
// mouse click anywhere on it toggles it.
//
// valueChanged(bool) is raised on every real change of the value: for the
// user's clicks and key presses and for setValue() alike. Setting the value
// it already has raises nothing. Windows that restore a stored state with
// setValue() therefore run their change handler just as for the user's
// change, which keeps their timers and tool tips in step with the switch.
//
// Painted widgets have no caption of their own: give every switch an
// accessible name with setAccessibleName().
#include <QAbstractButton>
#include <QString>

namespace hx {

class Switch : public QAbstractButton {
    Q_OBJECT
public:
    explicit Switch(QWidget* parent = nullptr);

    bool value() const { return isChecked(); }
    void setValue(bool on) { setChecked(on); }

    QString offText() const { return offText_; }
    QString onText() const { return onText_; }
    void setOffText(const QString& text);
    void setOnText(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void valueChanged(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    struct Geometry {
        QRect offLabel;
        QRect track;
        QRect onLabel;
    };
    Geometry geometry() const;

    QString offText_ = QStringLiteral("Off");
    QString onText_ = QStringLiteral("On");
};

} // namespace hx
