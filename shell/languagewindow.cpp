/*
 * Shows two language choices and an exit picture, and turns the choice into the settings the rest
 * of the program starts from. A click or activation key on a choice leads to choose(), which sets
 * the shared LanguageIndex, HelpFilePath and DatabasePath, opens the main window, adjusts its
 * menus and then unloads this window. Highlighting depends on how mouse moves travel: a choice
 * accepts the move and signals it, while the inside of a frame lets it through to the window,
 * which puts both choices at rest. The flag chosen_ makes the choice a single event and tells
 * closeEvent() whether closing must end the program.
 */
#include "shell/languagewindow.h"

#include "link/analogout.h"
#include "link/captions.h"
#include "link/state.h"
#include "platform/menus.h"
#include "platform/registry.h"
#include "platform/system.h"
#include "platform/windowids.h"
#include "shell/mainwindow.h"
#include "shell/programicon.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

namespace hx {

namespace {

const QColor kWindowBack(0xE0, 0xE0, 0xE0);    // &HE0E0E0
const QColor kHighlightBack(0xC0, 0xC0, 0xC0); // &HC0C0C0
const QColor kChoiceText(0x80, 0x00, 0x00);    // &H80 (blue-green-red order: dark red)
const QColor kFrameLine(0x80, 0x80, 0x80);

// The keyboard focus: a dotted line just inside the control, drawn whatever
// the style (some styles draw their focus frame only after a Tab).
void drawFocusMark(QPainter& p, const QRect& r, const QColor& colour)
{
    // Save and restore keep the caller's pen, brush and antialiasing as they were. Antialiasing is
    // switched off so that the one-pixel dots stay sharp.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(colour, 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    // Leaves three pixels free on each side: in a control 110 wide the line runs from x = 3 to x =
    // 106.
    p.drawRect(r.adjusted(3, 3, -4, -4));
    p.restore();
}

bool isActivationKey(const QKeyEvent* e)
{
    return e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

// The main menu's enabled flags after a language is chosen, in the order they
// are set.
struct StartItem {
    const char* name;
    // Name and index together pick the menu entry, as they do where the main window registers it.
    int index;
    bool enabled;
};
// These override the states the menu tree is built with: UpPar, StaFaul, Scope, Param and HX4400RT
// are built enabled and turned off here. Entries not listed, such as the ConvFile submenu, keep
// their built state.
const StartItem kStartMenu[] = {
    {"COM", 1, true},     {"UpPar", 2, false},    {"Down", 3, true},
    {"StaFaul", 4, false}, {"Scope", 5, false},    {"Param", 6, false},
    {"HX4400RT", 7, false}, {"EditPar", 8, true},  {"Information", 9, true},
    {"Help", 10, true},    {"Out", 11, true},
};

// --- the four pictures ------------------------------------------------------

void paintItalianEmblem(QPainter& p, const QRectF& r)
{
    // A square area becomes a wide flag by cutting 18 percent off top and bottom: 26 x 26 leaves
    // 24 x 16.64, so each stripe is 8 wide.
    const QRectF flag = r.adjusted(1, r.height() * 0.18, -1, -r.height() * 0.18);
    const qreal w = flag.width() / 3.0;
    p.fillRect(QRectF(flag.left(), flag.top(), w, flag.height()), QColor(0x00, 0x8C, 0x45));
    p.fillRect(QRectF(flag.left() + w, flag.top(), w, flag.height()), QColor(0xF4, 0xF5, 0xF0));
    p.fillRect(QRectF(flag.left() + 2 * w, flag.top(), w, flag.height()), QColor(0xCD, 0x21, 0x2A));
    p.setPen(QPen(QColor(0x50, 0x50, 0x50), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(flag);
}

void paintEnglishEmblem(QPainter& p, const QRectF& r)
{
    const QRectF flag = r.adjusted(1, r.height() * 0.18, -1, -r.height() * 0.18);
    p.save();
    // The thick diagonals end beyond the corners of the flag; the clip cuts them off.
    p.setClipRect(flag);
    p.fillRect(flag, QColor(0x01, 0x21, 0x69));
    // The unit for all bar widths. With a flag 16.64 high it is about 3.3: white diagonals of one
    // unit, a white cross of two units and a red cross of one. Later bars cover earlier ones, so
    // the order of drawing matters.
    const qreal t = flag.height() / 5.0;
    p.setPen(QPen(QColor(0xFF, 0xFF, 0xFF), t));
    p.drawLine(flag.topLeft(), flag.bottomRight());
    p.drawLine(flag.bottomLeft(), flag.topRight());
    p.setPen(QPen(QColor(0xC8, 0x10, 0x2E), t / 2.5));
    p.drawLine(flag.topLeft(), flag.bottomRight());
    p.drawLine(flag.bottomLeft(), flag.topRight());
    const QPointF c = flag.center();
    p.fillRect(QRectF(flag.left(), c.y() - t, flag.width(), 2 * t), Qt::white);
    p.fillRect(QRectF(c.x() - t, flag.top(), 2 * t, flag.height()), Qt::white);
    p.fillRect(QRectF(flag.left(), c.y() - t / 2, flag.width(), t), QColor(0xC8, 0x10, 0x2E));
    p.fillRect(QRectF(c.x() - t / 2, flag.top(), t, flag.height()), QColor(0xC8, 0x10, 0x2E));
    // Lifts the clip before the outline is drawn, since half of the outline's width lies outside
    // the flag.
    p.restore();
    p.setPen(QPen(QColor(0x50, 0x50, 0x50), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(flag);
}

// A drive seen from the front: a grey case with a two-line display.
void paintDriveEmblem(QPainter& p, const QRectF& r)
{
    const QRectF body = r.adjusted(2, 2, -2, -2);
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1));
    p.setBrush(QColor(0x9A, 0xA0, 0xA6));
    p.drawRoundedRect(body, 3, 3);
    const QRectF display = QRectF(body.left() + 4, body.top() + 4, body.width() * 0.62, body.height() - 8);
    p.setBrush(QColor(0x1E, 0x3A, 0x1E));
    p.drawRect(display);
    QFont f = p.font();
    f.setBold(true);
    // For the 110 x 31 picture the display is 19 high, which gives 11-pixel letters; 8 is the
    // lower limit.
    f.setPixelSize(qMax(8, int(display.height() * 0.6)));
    p.setFont(f);
    p.setPen(QColor(0x7C, 0xFC, 0x7C));
    p.drawText(display, Qt::AlignCenter, QStringLiteral("HX 4400"));
    // three keys beside the display
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1));
    p.setBrush(QColor(0x30, 0x30, 0x30));
    const qreal keys = display.right() + 4;
    // Three keys at a pitch of 1.2 diameters take up 3.4 diameters, so dividing by 3.5 leaves a
    // little room. At 110 x 31 the width allows about 8.1 and the height 9, and the smaller one is
    // used.
    const qreal d = qMin((body.right() - keys - 4) / 3.5, body.height() / 3.0);
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QRectF(keys + i * d * 1.2, body.center().y() - d / 2, d, d));
}

// An open door with an arrow leading out of it.
void paintExitEmblem(QPainter& p, const QRectF& r)
{
    const qreal h = r.height() * 0.8;
    const qreal w = h * 0.5;
    const QRectF door(r.left() + r.width() * 0.18, r.center().y() - h / 2, w, h);
    p.setPen(QPen(QColor(0x40, 0x30, 0x20), 2));
    p.setBrush(QColor(0x30, 0x30, 0x30));
    p.drawRect(door);
    // the open leaf, seen at an angle
    QPainterPath leaf;
    // The leaf shares the door's left edge as its hinge; its free edge is 8 percent shorter at top
    // and bottom, which gives the impression of depth.
    leaf.moveTo(door.topLeft());
    leaf.lineTo(door.left() + w * 0.55, door.top() + h * 0.08);
    leaf.lineTo(door.left() + w * 0.55, door.bottom() - h * 0.08);
    leaf.lineTo(door.bottomLeft());
    leaf.closeSubpath();
    p.setBrush(QColor(0xB0, 0x6A, 0x2C));
    p.drawPath(leaf);
    p.setBrush(QColor(0xE8, 0xC8, 0x40));
    p.drawEllipse(QPointF(door.left() + w * 0.45, door.center().y()), 2, 2);
    // the arrow out
    const qreal y = door.center().y();
    // The shaft starts inside the doorway, at three quarters of its width, so the arrow has to be
    // painted after the door and the leaf.
    const qreal x0 = door.left() + w * 0.75;
    const qreal x1 = r.right() - r.width() * 0.1;
    // The shaft's thickness, from which the head is sized: 2.2 times as long and 3 times as wide.
    // At a height of 103 that is about 9.9, with a head about 22 long and 30 wide.
    const qreal t = h * 0.12;
    QPainterPath arrow;
    arrow.moveTo(x0, y - t / 2);
    arrow.lineTo(x1 - 2.2 * t, y - t / 2);
    arrow.lineTo(x1 - 2.2 * t, y - 1.5 * t);
    arrow.lineTo(x1, y);
    arrow.lineTo(x1 - 2.2 * t, y + 1.5 * t);
    arrow.lineTo(x1 - 2.2 * t, y + t / 2);
    arrow.lineTo(x0, y + t / 2);
    arrow.closeSubpath();
    p.setPen(QPen(QColor(0x60, 0x00, 0x00), 1));
    p.setBrush(QColor(0xC0, 0x10, 0x10));
    p.drawPath(arrow);
}

} // namespace

// --- Picture ----------------------------------------------------------------

Picture::Picture(const QString& name, const QString& accessibleName, QSize size, Painter painter,
                 QWidget* parent)
    : QWidget(parent), painter_(std::move(painter))
{
    setObjectName(name);
    setAccessibleName(accessibleName);
    setFixedSize(size);
    // Without tracking, Qt delivers mouse moves only while a button is held down.
    setMouseTracking(true);
    // Stays out of the Tab order until setAction() gives it something to run. The cursor is left
    // unset here, so a picture inside a choice shows the choice's hand cursor.
    setFocusPolicy(Qt::NoFocus);
}

// Focus and cursor follow the action: an empty function takes the picture out of the Tab order
// again and restores the arrow.
void Picture::setAction(std::function<void()> action)
{
    action_ = std::move(action);
    setFocusPolicy(action_ ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(action_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void Picture::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (painter_)
        painter_(p, QRectF(rect()));
    // Drawn after the picture so that the painter cannot cover it.
    if (hasFocus())
        drawFocusMark(p, rect(), Qt::black);
}

void Picture::mouseMoveEvent(QMouseEvent* event)
{
    // No handler: the move stops here and changes no look.
    event->accept();
}

void Picture::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    // Releasing outside the picture cancels the click, as with a button. The event counts as
    // handled even when there is no action, so it does not go on to the parent.
    if (action_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        action_();
}

void Picture::keyPressEvent(QKeyEvent* event)
{
    if (action_ && isActivationKey(event)) {
        action_();
        return;
    }
    // Other keys go to the base class, which leaves them unhandled and so lets the parent have
    // them.
    QWidget::keyPressEvent(event);
}

// --- ShapeFrame -------------------------------------------------------------

ShapeFrame::ShapeFrame(const QString& name, QWidget* parent) : QWidget(parent)
{
    setObjectName(name);
    setMouseTracking(true);
}

void ShapeFrame::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(QPen(kFrameLine, 1));
    // The last column and row are taken off because the pen draws one pixel past the rectangle's
    // size.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void ShapeFrame::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // The line counts as two pixels thick on each side, which makes it easier to hit than the
    // single pixel drawn: in a frame 100 wide, x = 0, 1, 98 and 99.
    const bool onLine = pos.x() <= 1 || pos.y() <= 1 || pos.x() >= width() - 2 || pos.y() >= height() - 2;
    if (onLine)
        event->accept(); // the frame line has no handler
    else
        event->ignore(); // the inside: passed on to what lies below
}

// --- ChoiceLabel ------------------------------------------------------------

ChoiceLabel::ChoiceLabel(const QString& name, const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setObjectName(name);
    setAccessibleName(text);
    setAlignment(Qt::AlignCenter);
    QFont f(QStringLiteral("Microsoft Sans Serif"));
    f.setPointSize(12);
    setFont(f);
    setAutoFillBackground(true);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setMinimumSize(137, 28);
    // Gives the label its resting frame and colours from the start, through the same code that
    // later switches them.
    setHighlighted(false);
}

// Sets the complete look on each call, so it can be repeated or called in any order. It knows
// nothing of the other choice; the window's connections keep the two apart.
void ChoiceLabel::setHighlighted(bool on)
{
    highlighted_ = on;
    // frame, then background, then text colour
    if (on) {
        setFrameStyle(QFrame::Panel | QFrame::Raised);
        setLineWidth(2);
    } else {
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setLineWidth(1);
    }
    QPalette pal = palette();
    pal.setColor(QPalette::Window, on ? kHighlightBack : kWindowBack);
    pal.setColor(QPalette::WindowText, kChoiceText);
    setPalette(pal);
}

void ChoiceLabel::paintEvent(QPaintEvent* event)
{
    // The text is painted first, so the focus mark lies on top of it.
    QLabel::paintEvent(event);
    if (hasFocus()) {
        QPainter p(this);
        drawFocusMark(p, rect(), kChoiceText);
    }
}

void ChoiceLabel::mouseMoveEvent(QMouseEvent* event)
{
    // Accepting is essential: if the move went on to the window, its handler would put both
    // choices back to rest. The signal comes with each move, not just on entry.
    event->accept();
    emit mouseMoved();
}

void ChoiceLabel::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    // The signal is sent last, because the window's handler for it unloads the window this label
    // belongs to.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void ChoiceLabel::keyPressEvent(QKeyEvent* event)
{
    if (isActivationKey(event)) {
        emit clicked();
        return;
    }
    QLabel::keyPressEvent(event);
}

// --- LanguageWindow ---------------------------------------------------------

LanguageWindow::LanguageWindow() : Form(win::LANGUAGE)
{
    InstallProgramIcon();
    setWindowTitle(QString());
    // No caption on screen; screen readers hear the program's name.
    setAccessibleName(QStringLiteral("HX4400 Loader"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kWindowBack);
    setPalette(pal);
    setMouseTracking(true);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(1, 2, 1, 1);
    // Holds the window at the size its contents need, so the user cannot resize it.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    auto* shape1 = new ShapeFrame(QStringLiteral("Shape1"), this);
    outer->addWidget(shape1);

    auto* grid = new QGridLayout(shape1);
    grid->setContentsMargins(15, 12, 10, 12);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(4);

    auto* image11 = new Picture(QStringLiteral("Image11"), QStringLiteral("HX4400"), QSize(110, 31),
                                paintDriveEmblem, shape1);
    grid->addWidget(image11, 0, 1, Qt::AlignRight | Qt::AlignTop);

    auto* shape2 = new ShapeFrame(QStringLiteral("Shape2"), shape1);
    auto* choices = new QVBoxLayout(shape2);
    choices->setContentsMargins(8, 8, 8, 8);
    choices->setSpacing(4);

    label1_ = new ChoiceLabel(QStringLiteral("Label1"), QStringLiteral("Italian"), shape2);
    label2_ = new ChoiceLabel(QStringLiteral("Label2"), QStringLiteral("English"), shape2);
    choices->addWidget(label1_);
    choices->addWidget(label2_);
    grid->addWidget(shape2, 1, 0, Qt::AlignTop);

    // The small pictures sit inside the choices, at their left end.
    auto placeInside = [](ChoiceLabel* label, Picture* picture) {
        // The layout places the picture without moving the label's own text, which stays centred
        // over the full width. The stretch keeps the picture at the left.
        auto* row = new QHBoxLayout(label);
        row->setContentsMargins(6, 1, 0, 1);
        row->addWidget(picture, 0, Qt::AlignVCenter);
        row->addStretch(1);
    };
    placeInside(label1_, new Picture(QStringLiteral("Image2"), QStringLiteral("Italian"), QSize(26, 26),
                                     paintItalianEmblem, label1_));
    placeInside(label2_, new Picture(QStringLiteral("Image3"), QStringLiteral("English"), QSize(26, 26),
                                     paintEnglishEmblem, label2_));

    auto* image1 = new Picture(QStringLiteral("Image1"), QStringLiteral("Exit"), QSize(172, 103),
                               paintExitEmblem, shape1);
    image1->setToolTip(QStringLiteral("Exit"));
    // Also makes the picture focusable, which lets it take its place in the Tab order set below.
    image1->setAction([this] { exitProgram(); });
    // Spans rows 1 and 2, beside and below the choices. Spare height goes to row 2, so the choices
    // stay at the top.
    grid->addWidget(image1, 1, 1, 2, 1, Qt::AlignRight | Qt::AlignBottom);
    grid->setRowStretch(2, 1);

    setTabOrder(label1_, label2_);
    setTabOrder(label2_, image1);

    // Each choice's signal raises it and puts the other at rest, so no more than one is
    // highlighted at a time.
    connect(label1_, &ChoiceLabel::mouseMoved, this, [this] {
        label1_->setHighlighted(true);
        label2_->setHighlighted(false);
    });
    connect(label2_, &ChoiceLabel::mouseMoved, this, [this] {
        label2_->setHighlighted(true);
        label1_->setHighlighted(false);
    });
    connect(label1_, &ChoiceLabel::clicked, this, &LanguageWindow::chooseItalian);
    connect(label2_, &ChoiceLabel::clicked, this, &LanguageWindow::chooseEnglish);
}

void LanguageWindow::onLoad()
{
    InitCaptionTables();
    ReconnectPending = false;

    // Centred on the screen.
    adjustSize();
    // Runs after adjustSize(), since centring needs the final width and height. Without a screen
    // the window stays where it is.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // In an area of 1920 x 1080 from the origin the centre is (959, 539); a window of 400 x
        // 200 would go to (759, 439).
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
}

// Moves over the inside of either frame end up here too, because ShapeFrame ignores them and Qt
// offers them to the parent.
void LanguageWindow::mouseMoveEvent(QMouseEvent* event)
{
    // The background: both choices rest, "Italian" first.
    event->accept();
    label1_->setHighlighted(false);
    label2_->setHighlighted(false);
}

void LanguageWindow::closeEvent(QCloseEvent* event)
{
    // Closed by the window system before any choice: there is no other
    // window, so the program ends.
    Registry& reg = Registry::instance();
    // Worked out before the base class handles the close, which may change what the registry
    // reports. A close that belongs to an unload already under way does not count, nor does one
    // after a choice.
    const bool endsProgram = !chosen_ && reg.find(formId()) == this && !reg.isUnloading(formId());
    Form::closeEvent(event);
    if (endsProgram)
        EndProgram();
}

void LanguageWindow::chooseItalian() { choose(0); }
void LanguageWindow::chooseEnglish() { choose(1); }

// Expects 0 for Italian or 1 for English, the values its two callers pass.
void LanguageWindow::choose(int language)
{
    if (chosen_)
        return;
    // Set before anything else, so a second click during the steps below is ignored and the
    // closing of this window does not end the program.
    chosen_ = true;

    if (language == 0)
        LanguageIndex = 0;
    HelpFilePath = ProgramFolder()
        + (language == 0 ? QStringLiteral("/HX4400.chm") : QStringLiteral("/HX4400ENG.chm"));
    if (language == 1)
        LanguageIndex = 1;
    // Both languages use the same database; the help file is what differs.
    DatabasePath = ProgramFolder() + QStringLiteral("/hx4400Rel2000.sqlite");

    // Must come before the menu calls: creating the main window builds and registers the menu
    // entries they look up. It also puts another window on screen before this one goes.
    MainWindow::showMain();

    for (const StartItem& item : kStartMenu)
        SetMenuEnabled(QString::fromLatin1(item.name), item.index, item.enabled);
    // The menu tree is built with the Italian captions, so Italian needs no change here.
    if (language == 1) {
        for (const AnalogOutItem& item : kAnalogOutItems)
            SetMenuCaption(QString::fromLatin1(item.name), item.index, QString::fromUtf8(item.english));
    }

    // Comes last, because the window is not to be used once its unloading has been asked for.
    Registry::instance().unload(formId());
}

// chosen_ stays false here, so it is the unload under way that keeps closeEvent() from ending the
// program as well. EndProgram() is a free function and needs nothing from this window.
void LanguageWindow::exitProgram()
{
    Registry::instance().unload(formId());
    EndProgram();
}

} // namespace hx
