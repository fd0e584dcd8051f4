#pragma once
// The file-move animation of the transfer windows: a sheet of paper flying in
// an arc from one folder to another, over and over while it plays. A painted
// widget on a timer of its own; it cannot fail to start.
//
// DirectionPicture: the picture beside it that says which way the transfer
// goes, into the drive or out of it.
#include <QWidget>

class QTimer;

namespace hx {

class FileMoveAnimation : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFrames = 16;
    static constexpr int kFrameMs = 60;

    explicit FileMoveAnimation(QWidget* parent = nullptr);

    // Plays from the first frame, repeating until stopped.
    void play();
    // Stops and goes back to the first frame.
    void stop();
    bool isPlaying() const;
    int frame() const { return frame_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer* timer_;
    int frame_ = 0;
};

class DirectionPicture : public QWidget {
    Q_OBJECT
public:
    enum class Direction { IntoDrive, FromDrive };

    explicit DirectionPicture(Direction direction, QWidget* parent = nullptr);
    Direction direction() const { return direction_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Direction direction_;
};

} // namespace hx
