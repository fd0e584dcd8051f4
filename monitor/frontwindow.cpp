#include "monitor/frontwindow.h"

#include "link/captions.h"
#include "link/commstate.h"
#include "link/drivecmds.h"
#include "link/protocol.h"
#include "link/serialwindow.h"
#include "link/state.h"
#include "link/steps.h"
#include "monitor/frontdisplay.h"
#include "monitor/pictures.h"
#include "monitor/tickscope.h"
#include "platform/messagebox.h"
#include "platform/registry.h"
#include "platform/windowids.h"
#include "widgets/keyboardwatch.h"
#include "widgets/spherebutton.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace hx {

namespace {

constexpr int kPollMs = 50;
const QString kTitle = QStringLiteral("HX4400 Loader");

// Colours, 0x00BBGGRR in the drive tool's terms.
const QColor kWindowColour(128, 0, 0);  // 0x000080
const QColor kBrightLight(0, 255, 1);   // 0x01FF00: no fault
const QColor kDimLight(0, 128, 1);      // 0x018000: a fault, or no news

struct KeyLook {
    const char* name; // accessible name
    QColor sphere;
};
const KeyLook kKeyLooks[keypad::kKeys] = {
    {"Minus", QColor(0xC8, 0xC8, 0xD0)},        {"Plus", QColor(0xC8, 0xC8, 0xD0)},
    {"Enter", QColor(0xC8, 0xC8, 0xD0)},        {"Esc", QColor(0xC8, 0xC8, 0xD0)},
    {"Less than", QColor(0xC8, 0xC8, 0xD0)},    {"Greater than", QColor(0xC8, 0xC8, 0xD0)},
    {"Contrast", QColor(0x60, 0x60, 0x70)},
};

// The screen titles in every language: Enter is refused on them whatever
// language the drive shows its menus in.
QStringList AllLanguages(const CaptionTable& table)
{
    return {table[0], table[1], table[2]};
}

} // namespace

FrontWindow::FrontWindow() : Form(win::FRONT)
{
    setWindowTitle(QStringLiteral("HX 4400 Real Time"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kWindowColour);
    setPalette(pal);
    setAutoFillBackground(true);

    Shape1 = new FrontDisplay(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));

    auto* keys = new QGridLayout;
    keys->setHorizontalSpacing(12);
    keys->setVerticalSpacing(10);
    for (int i = 0; i < keypad::kKeys; ++i) {
        auto* key = new SphereButton(this);
        key->setObjectName(QStringLiteral("CandySphere1"));
        key->setProperty("Index", i);
        key->setIcon(KeyPicture(i));
        key->setSphereColour(kKeyLooks[i].sphere);
        key->setAccessibleName(QString::fromLatin1(kKeyLooks[i].name));
        key->setToolTip(key->accessibleName());
        key->installEventFilter(this);
        connect(key, &QAbstractButton::pressed, this, [this, i] {
            // The button goes down again when a held pointer comes back onto
            // it: that is no new press, and sends nothing.
            if (mouseKey_ == i) {
                if (mousePressSent_)
                    return;
                mousePressSent_ = true;
            }
            heldKey_ = i;
            keyDown(i);
        });
        connect(key, &QAbstractButton::released, this, [this] { keyUp(); });
        keys->addWidget(key, i / 4, i % 4);
        CandySphere1[static_cast<size_t>(i)] = key;
    }

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(ProductPicture());
    Image1->setAccessibleName(QStringLiteral("HX4400"));
    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setPixmap(LogoPicture());
    Image2->setAccessibleName(QStringLiteral("Logo"));

    auto* pictures = new QHBoxLayout;
    pictures->addWidget(Image1);
    pictures->addStretch(1);
    pictures->addWidget(Image2);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 10);
    column->setSpacing(14);
    column->addWidget(Shape1, 0, Qt::AlignHCenter);
    column->addLayout(keys);
    column->addLayout(pictures);
    // A fixed dialog border: no resizing.
    column->setSizeConstraint(QLayout::SetFixedSize);

    for (int i = 0; i + 1 < keypad::kKeys; ++i)
        setTabOrder(CandySphere1[static_cast<size_t>(i)], CandySphere1[static_cast<size_t>(i + 1)]);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kPollMs);
    Timer1->setTimerType(Qt::PreciseTimer);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
}

FrontWindow::~FrontWindow()
{
    Timer1->disconnect(this);
    for (SphereButton* key : CandySphere1) {
        key->removeEventFilter(this);
        key->disconnect(this);
    }
}

void FrontWindow::onLoad()
{
    HandlerGuard guard(this);
    keypad_.reset();
    keyboard_.reset();
    displayShown_ = false;
    // The Enter test reads the screen titles from the caption tables.
    InitCaptionTables();

    // Opened silently: when it cannot be opened, the reads below fail at
    // once and the load failure says so.
    if (!MSComm1().PortOpen())
        MSComm1().setPortOpen(true);

    // Only values that came with "No error" are kept.
    QString first;
    SendReceive(DriveNumber, addr::FaultWord1, false, true, first, LastCommError);
    if (LastCommError == kNoError) {
        QString second;
        SendReceive(DriveNumber, addr::FaultWord2, false, true, second, LastCommError);
        if (LastCommError == kNoError) {
            Text4 = first;
            Text3 = second;
            setBacklightFrom(Text4, Text3);
        }
    }
    if (LastCommError != kNoError) {
        const QString result = LastCommError;
        // The same Italian text in every language.
        MsgBox(QStringLiteral("Problemi di Comunicazione tra Pc e Hx4400!!"), MsgIcon::Critical, MsgButtons::Ok,
               kTitle);
        if (!guard.alive())
            return;
        Shape1->setBacklight(kDimLight);
        setLine1(result);
        return; // the window stays, without polling
    }
    Timer1->start();
}

void FrontWindow::onUnload()
{
    keypad_.reset();
    keyboard_.reset();
    heldKey_ = -1;
    mouseKey_ = -1;
    displayShown_ = false;
    Timer1->stop();
    RefreshKeypadLock();
}

void FrontWindow::setBacklightFrom(const QString& fault1, const QString& fault2)
{
    const bool noFault = fault1 == QLatin1String("0") && fault2 == QLatin1String("0");
    Shape1->setBacklight(noFault ? kBrightLight : kDimLight);
}

void FrontWindow::setLine1(const QString& text)
{
    if (text == Label1)
        return;
    Label1 = text;
    frontalino();
}

void FrontWindow::setLine2(const QString& text)
{
    if (text == Label2)
        return;
    Label2 = text;
    frontalino();
}

void FrontWindow::frontalino()
{
    Shape1->drawLine(0, Label1);
    Shape1->drawLine(1, Label2);
}

void FrontWindow::Timer1_Timer()
{
    TickScope tick(this, ticking_);
    if (!tick.entered())
        return;

    // Return let go since the last tick, with no press of the same time
    // stamp after it, ends the key it held.
    for (const int key : keyboard_.settle())
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            endHeldKey();

    // The key step.
    bool keyWritten = false;
    if (const int value = keypad_.step()) {
        QString text = QString::number(value);
        SendReceive(DriveNumber, addr::FrontKey, true, true, text, LastCommError);
        if (LastCommError != kNoError) {
            linkLost(LastCommError);
            return;
        }
        keypad_.written();
        // What the display showed was read before this key, and the display
        // read next may still show the screen before it: the drive redraws
        // a little after the key's echo.
        displayShown_ = false;
        keyWritten = true;
    }

    // The display, two characters a word, high byte first.
    QString display;
    for (int address = addr::DisplayFirst; address <= addr::DisplayLast; ++address) {
        QString value;
        SendReceive(DriveNumber, address, false, true, value, LastCommError);
        if (LastCommError != kNoError) {
            linkLost(LastCommError);
            return;
        }
        display += DisplayWordText(value);
    }

    QString fault1;
    SendReceive(DriveNumber, addr::FaultWord1, false, true, fault1, LastCommError);
    if (LastCommError != kNoError) {
        linkLost(LastCommError);
        return;
    }
    QString fault2;
    SendReceive(DriveNumber, addr::FaultWord2, false, true, fault2, LastCommError);
    if (LastCommError != kNoError) {
        linkLost(LastCommError);
        return;
    }

    Text4 = fault1;
    Text3 = fault2;
    setBacklightFrom(Text4, Text3);
    setLine1(display.left(16));
    setLine2(display.mid(16));
    if (!keyWritten)
        displayShown_ = true;
}

void FrontWindow::linkLost(const QString& result)
{
    // The result text on line 1 while the window closes; no message, the
    // menus stay as they are.
    setLine1(result);
    setLine2(QString());
    Registry::instance().unload(win::FRONT);
    InputFlush();
    Registry::instance().show(win::SERIAL_STATE);
    if (auto* commState = qobject_cast<CommStateWindow*>(Registry::instance().find(win::SERIAL_STATE)))
        commState->setDriveListEnabled(true);
}

void FrontWindow::keyDown(int index)
{
    // Enter is judged by the drive's screen: until a display read in a tick
    // that wrote no key, after the last key written, has been shown, the
    // screen is not known, and Enter is not sent.
    if (index == keypad::kEnter && !displayShown_) {
        // Not sent; as any Enter, it ends a key held meanwhile.
        endHeldKey();
        return;
    }
    if (index == keypad::kEnter
        && EnterRefused(Label1, Label2, AllLanguages(TxtPhasing) + AllLanguages(TxtCurrentOffset),
                        AllLanguages(TxtVariables))) {
        refuseEnter();
        return;
    }
    keypad_.press(index);
}

void FrontWindow::keyUp()
{
    heldKey_ = -1;
    keypad_.release();
}

void FrontWindow::keyPress(int character)
{
    const int index = PcKeyIndex(character);
    if (index >= 0)
        keyDown(index);
}

void FrontWindow::endHeldKey()
{
    if (heldKey_ >= 0)
        keyUp();
}

void FrontWindow::keyboardLeft()
{
    endHeldKey();
    keyboard_.reset();
}

void FrontWindow::refuseEnter()
{
    HandlerGuard guard(this);
    endHeldKey();
    QString text;
    switch (LanguageIndex) {
    case 0:
        text = QStringLiteral("Funzione non disponibile.");
        break;
    case 1:
        text = QStringLiteral("Not avaible.");
        break;
    case 2:
        text = QStringLiteral("Fonction non disponible.");
        break;
    default:
        return;
    }
    // The box has the keyboard while it is up; its keys are followed there,
    // so that a key held through the box is no new press after it, and one
    // let go in it is up. It takes only a fresh press: Space or Return held
    // since it opened goes on repeating into it and does nothing there (its
    // default button would close it before it is read) until it is let go
    // and pressed again.
    KeyboardWatch watch(keyboard_, KeyboardWatch::Presses::Fresh);
    MsgBox(text, MsgIcon::Exclamation, MsgButtons::Ok, kTitle);
}

bool FrontWindow::eventFilter(QObject* watched, QEvent* event)
{
    auto* key = qobject_cast<SphereButton*>(watched);
    const int index = key ? key->property("Index").toInt() : -1;
    if (!key || index < 0)
        return Form::eventFilter(watched, event);

    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // A press of the mouse: the one press of this key, however often the
        // pointer leaves it and comes back while the button is held.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            mouseKey_ = index;
            mousePressSent_ = false;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            mouseKey_ = -1;
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* ke = static_cast<QKeyEvent*>(event);
        const bool press = event->type() == QEvent::KeyPress;
        // Return presses and releases the focused key, so that minus and
        // plus can be held from the keyboard; its repeats press nothing.
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            if (press) {
                if (keyboard_.press(*ke)) {
                    heldKey_ = index;
                    keyDown(index);
                }
            } else if (keyboard_.release(*ke)) {
                keyUp();
            }
            return true;
        }
        // Every release counts, whatever text Shift left it: ">" may come
        // up as ".".
        if (!press)
            keyboard_.release(*ke);
        int character = -1;
        if (ke->key() == Qt::Key_Escape)
            character = 27;
        else if (ke->text().size() == 1)
            character = ke->text().at(0).unicode();
        if (PcKeyIndex(character) < 0)
            break;
        // The four PC keys are the keypad's: Space does not also press the
        // focused key. A PC key held down sends its key once: its repeats
        // are ignored.
        if (press && keyboard_.press(*ke))
            keyPress(character);
        return true;
    }
    case QEvent::FocusOut: {
        if (heldKey_ == index)
            keyUp();
        // Focus moving from key to key keeps the keyboard's keys held.
        QWidget* next = QApplication::focusWidget();
        const bool toKey = std::find(CandySphere1.begin(), CandySphere1.end(), next) != CandySphere1.end();
        if (!toKey)
            keyboardLeft();
        break;
    }
    default:
        break;
    }
    return Form::eventFilter(watched, event);
}

bool FrontWindow::event(QEvent* event)
{
    // The main window (or this sub-window) gives up being the active one.
    if (event->type() == QEvent::WindowDeactivate)
        keyboardLeft();
    return Form::event(event);
}

void FrontWindow::hideEvent(QHideEvent* event)
{
    keyboardLeft();
    Form::hideEvent(event);
}

} // namespace hx
