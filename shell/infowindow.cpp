/*
 * Builds a small fixed-size panel of labels, a painted picture and a framed list of lines, and
 * unloads it on a click or a closing key. Clicks arrive by two routes: releases on the panel
 * itself through event(), and releases on its child widgets through the event filter that the
 * constructor installs. Both end in clicked(), which asks the Registry to unload the window by its
 * id. When the panel sits in a QMdiSubWindow, dropFrame() strips that host's frame, once on the
 * change of parent and again after each show.
 */
#include "shell/infowindow.h"

#include "platform/registry.h"
#include "platform/windowids.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace hx {

namespace {

const QColor kBackground(0xE0, 0xE0, 0xE0);
const QColor kTitleText(0xC0, 0x00, 0x00);

// The window's design size in twips, at 15 twips to the pixel.
constexpr int kTwipsPerPixel = 15;
// 5655 / 15 = 377 pixels wide and 3375 / 15 = 225 pixels high; onLoad() does the division.
constexpr int kWidthTwips = 5655;
constexpr int kHeightTwips = 3375;

// Font and palette are copied, changed and set back, so the label keeps the inherited values for
// all but size and text colour. The parent owns the label.
QLabel* MakeLabel(const QString& name, const QString& text, qreal pointSize, const QColor& colour,
                  QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    QFont f = label->font();
    f.setPointSizeF(pointSize);
    label->setFont(f);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
    return label;
}

QLabel* TitleLabel(const QString& name, const QString& text, QWidget* parent)
{
    QLabel* label = MakeLabel(name, text, 13.5, kTitleText, parent);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QLabel* LineLabel(const QString& name, const QString& text, QWidget* parent)
{
    return MakeLabel(name, text, 9, Qt::black, parent);
}

} // namespace

InfoWindow::InfoWindow() : Form(win::INFO)
{
    // No title bar, here or inside the main window's work area.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAccessibleName(QStringLiteral("HX4400 Loader"));
    // Without this a child widget does not paint its palette's Window colour, and the grey set
    // below would not show inside a host.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kBackground);
    setPalette(pal);

    QLabel* label1 = TitleLabel(QStringLiteral("Label1"), QStringLiteral("HX4400 Loader"), this);
    QLabel* label2 = TitleLabel(QStringLiteral("Label2"), QStringLiteral("Release Version 2.0.0"), this);

    auto* image1 = new QLabel(this);
    image1->setObjectName(QStringLiteral("Image1"));
    image1->setAccessibleName(QStringLiteral("HX4400 Loader picture"));
    // 2055 / 15 by 495 / 15 gives 137 x 33 pixels.
    const QSize imageSize(2055 / kTwipsPerPixel, 495 / kTwipsPerPixel);
    image1->setFixedSize(imageSize);
    image1->setScaledContents(true);
    // Painted at twice the label's size, 274 x 66, and scaled down by the label, which keeps the
    // fine lines smooth.
    image1->setPixmap(drawPicture(imageSize * 2));

    auto* frame1 = new QGroupBox(QStringLiteral("Realized By:"), this);
    frame1->setObjectName(QStringLiteral("Frame1"));
    QPalette fp = frame1->palette();
    fp.setColor(QPalette::WindowText, kTitleText);
    frame1->setPalette(fp);
    const QStringList lines{
        QStringLiteral("HX4400 Loader"),
        QStringLiteral("Service and commissioning tool"),
        QStringLiteral("for HX4400 servo drives"),
        QStringLiteral("Serial link 19200 baud"),
        QStringLiteral("Linux edition"),
    };
    auto* frameLayout = new QVBoxLayout(frame1);
    frameLayout->setSpacing(0);
    // The object names run on from 9: the first line is Label9, the fifth Label13.
    for (int i = 0; i < lines.size(); ++i)
        frameLayout->addWidget(LineLabel(QStringLiteral("Label%1").arg(9 + i), lines.at(i), frame1));

    // The inner layouts start without a parent; adding them to the layout installed on the window
    // hands them over to it.
    auto* titles = new QVBoxLayout;
    titles->addWidget(label1);
    titles->addWidget(label2);
    auto* upper = new QHBoxLayout;
    upper->addLayout(titles);
    upper->addWidget(image1, 0, Qt::AlignTop);
    auto* lower = new QHBoxLayout;
    lower->addStretch();
    lower->addWidget(frame1);
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(16, 12, 12, 12);
    top->addLayout(upper);
    top->addLayout(lower);

    // A click anywhere on the window or on one of its elements closes it.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    // Key presses reach event() only while the window has the focus, so it must be able to take
    // it.
    setFocusPolicy(Qt::StrongFocus);
}

void InfoWindow::onLoad()
{
    const QSize design(kWidthTwips / kTwipsPerPixel, kHeightTwips / kTwipsPerPixel);
    // The design size is a lower limit: with larger fonts the layout's minimum wins and no text is
    // cut. Equal minimum and maximum sizes also make MainWindow::attach() treat the form as fixed.
    setFixedSize(design.expandedTo(minimumSizeHint()));
}

bool InfoWindow::event(QEvent* event)
{
    switch (event->type()) {
    // The window has just been placed in a host or taken out of one; dropFrame() does nothing
    // unless the new parent is an MDI sub-window.
    case QEvent::ParentChange:
        dropFrame();
        break;
    case QEvent::Show:
        // A host may set the frame's flags after taking the window in.
        QTimer::singleShot(0, this, [this] { dropFrame(); });
        break;
    // Any mouse button counts. The event is reported as handled at once, because clicked() asks
    // for this window to be unloaded.
    case QEvent::MouseButtonRelease:
        clicked();
        return true;
    case QEvent::KeyPress: {
        // The window has no title bar: from the keyboard, Escape, Return or
        // Space close it as a click does.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            clicked();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return Form::event(event);
}

// Sees the events of the children found at construction, those inside the group box included.
// Returning true stops the release there; passed on to the parent, it would run clicked() a second
// time.
bool InfoWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        clicked();
        return true;
    }
    return Form::eventFilter(watched, event);
}

void InfoWindow::paintEvent(QPaintEvent* event)
{
    Form::paintEvent(event);
    // The frame line along the window's edge.
    QPainter p(this);
    p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
    // A one-pixel pen draws one pixel past the rectangle's width, hence -2 at the far sides. At
    // 377 pixels wide the lines lie at x = 1 and x = 375, leaving one pixel free on both sides.
    p.drawRect(rect().adjusted(1, 1, -2, -2));
}

void InfoWindow::dropFrame()
{
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (!sub)
        return;
    const Qt::WindowFlags wanted = Qt::SubWindow | Qt::FramelessWindowHint;
    // Leaving early when the flags already match avoids a needless hide and show on repeated
    // calls.
    if (sub->windowFlags() == wanted)
        return;
    // Changing window flags can hide the widget, so its visibility is noted first and restored
    // afterwards.
    const bool visible = sub->isVisible();
    sub->setWindowFlags(wanted);
    if (visible)
        sub->show();
}

void InfoWindow::clicked()
{
    Registry::instance().unload(win::INFO);
}

// All measures derive from the box height or width, so the drawing scales with the size asked for.
// For 274 x 66 the box is 272 x 64 and the corner radius 12.8.
QPixmap InfoWindow::drawPicture(const QSize& size)
{
    QPixmap pix(size);
    pix.fill(kBackground);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(pix.rect()).adjusted(1, 1, -1, -1);

    QLinearGradient body(box.topLeft(), box.bottomLeft());
    body.setColorAt(0, QColor(0x50, 0x58, 0x68));
    body.setColorAt(1, QColor(0x20, 0x24, 0x2C));
    p.setPen(QPen(QColor(0x10, 0x10, 0x10), 1));
    p.setBrush(body);
    p.drawRoundedRect(box, box.height() * 0.2, box.height() * 0.2);

    // A display with one period and a half of a sine on the left...
    const QRectF screen(box.left() + box.height() * 0.2, box.top() + box.height() * 0.2,
                        box.width() * 0.45, box.height() * 0.6);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x10, 0x30, 0x18));
    p.drawRect(screen);
    QPainterPath wave;
    const int steps = 60;
    for (int i = 0; i <= steps; ++i) {
        const double x = screen.left() + screen.width() * i / steps;
        // The angle runs from 0 to 3 pi. The sine is subtracted because y grows downwards, and the
        // swing of 0.35 of the height stays within the half height of the display.
        const double y = screen.center().y() - std::sin(3.0 * M_PI * i / steps) * screen.height() * 0.35;
        if (i == 0)
            wave.moveTo(x, y);
        else
            wave.lineTo(x, y);
    }
    p.setPen(QPen(QColor(0x60, 0xF0, 0x80), std::max(1.0, box.height() / 30.0)));
    p.setBrush(Qt::NoBrush);
    p.drawPath(wave);

    // ...and the drive's name on the right.
    QFont f;
    f.setBold(true);
    // A 64-pixel box gives 26-pixel letters; the lower limit of 6 keeps the size valid for very
    // small pictures.
    f.setPixelSize(std::max(6, int(box.height() * 0.42)));
    p.setFont(f);
    p.setPen(QColor(0xF0, 0xF0, 0xF0));
    const QRectF name(screen.right(), box.top(), box.right() - screen.right(), box.height());
    p.drawText(name, Qt::AlignCenter, QStringLiteral("HX4400"));
    return pix;
}

} // namespace hx
