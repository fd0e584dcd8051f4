#pragma once
// The start-up window: the user picks Italian or English, which fixes the
// language for the whole run, names the help file and the parameter database
// and opens the main window. The exit picture ends the program.
#include "platform/form.h"

#include <QLabel>
#include <QWidget>
#include <functional>

namespace hx {

// A painted picture. Moving the mouse over it changes nothing; a picture with
// an action runs it on a click or, when it has the focus, on Space or Enter.
class Picture : public QWidget {
    Q_OBJECT
public:
    using Painter = std::function<void(QPainter&, const QRectF&)>;
    Picture(const QString& name, const QString& accessibleName, QSize size, Painter painter,
            QWidget* parent = nullptr);

    void setAction(std::function<void()> action);
    bool hasAction() const { return static_cast<bool>(action_); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Painter painter_;
    std::function<void()> action_;
};

// A frame line (Shape1, Shape2). Only the line itself belongs to the frame:
// the mouse over its inside is over whatever lies below, the window's
// background as a rule.
class ShapeFrame : public QWidget {
    Q_OBJECT
public:
    explicit ShapeFrame(const QString& name, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
};

// One of the two language choices.
class ChoiceLabel : public QLabel {
    Q_OBJECT
public:
    ChoiceLabel(const QString& name, const QString& text, QWidget* parent = nullptr);

    // The two looks: flat and resting, or raised and highlighted.
    void setHighlighted(bool on);
    bool isHighlighted() const { return highlighted_; }

signals:
    void mouseMoved();
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool highlighted_ = false;
};

class LanguageWindow : public Form {
    Q_OBJECT
public:
    LanguageWindow();

    bool isChildWindow() const override { return false; }
    void onLoad() override;

    // The two choices, as the clicks on "Italian" and "English" run them.
    void chooseItalian();
    void chooseEnglish();
    // The exit picture's click.
    void exitProgram();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void choose(int language);

    ChoiceLabel* label1_;
    ChoiceLabel* label2_;
    bool chosen_ = false;
};

} // namespace hx
