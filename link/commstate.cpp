#include "link/commstate.h"

#include "link/captions.h"
#include "link/serialwindow.h"
#include "link/state.h"
#include "link/steps.h"
#include "platform/registry.h"
#include "platform/windowids.h"
#include "widgets/switch.h"
#include "widgets/valuelabel.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace hx {

namespace {

// Windows colours of the design.
const QColor kGrey(0xE0, 0xE0, 0xE0);        // window and frames
const QColor kLightYellow(0xFF, 0xFF, 0xC0); // lists, release, status box
const QColor kPortDigit(0xFF, 0xFF, 0x80);   // numcom's text
const QColor kRed(0xFF, 0x00, 0x00);         // status text at design

void paintBackground(QWidget* w, const QColor& colour)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, colour);
    pal.setColor(QPalette::Base, colour);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

QComboBox* makeList(QWidget* parent, const char* name, const QStringList& entries, const QString& text)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->addItems(entries);
    c->setCurrentIndex(static_cast<int>(entries.indexOf(text)));
    c->setMaxVisibleItems(12);
    QPalette pal = c->palette();
    pal.setColor(QPalette::Base, kLightYellow);
    c->setPalette(pal);
    return c;
}

QGroupBox* makeFrame(QWidget* parent, const char* name, const QString& caption)
{
    auto* f = new QGroupBox(caption, parent);
    f->setObjectName(QLatin1String(name));
    paintBackground(f, kGrey);
    return f;
}

const QString kPortNames[] = {QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3"),
                              QStringLiteral("COM4")};

} // namespace

CommStateWindow::CommStateWindow() : Form(win::SERIAL_STATE)
{
    setWindowTitle(QStringLiteral("HX 4400 Serial State"));
    paintBackground(this, kGrey);

    // Drive number, top left: the list and the on/off switch to its right.
    Frame1 = makeFrame(this, "Frame1", QStringLiteral("Numero Drive"));
    QStringList numbers;
    for (int i = 1; i <= 62; ++i)
        numbers << QString::number(i);
    Combo1 = makeList(Frame1, "Combo1", numbers, QStringLiteral("1"));
    Combo1->setAccessibleName(Frame1->title());
    CWButton1 = new Switch(Frame1);
    CWButton1->setObjectName(QStringLiteral("CWButton1"));
    CWButton1->setToolTip(QStringLiteral("Disable"));
    CWButton1->setAccessibleName(QStringLiteral("On/Off"));
    auto* row1 = new QHBoxLayout(Frame1);
    row1->addWidget(Combo1);
    row1->addWidget(CWButton1);

    // Release, top right.
    Frame2 = makeFrame(this, "Frame2", QStringLiteral("Release Program"));
    SOFTREL = new ValueLabel(Frame2->title(), QStringLiteral("0"), Frame2);
    SOFTREL->setObjectName(QStringLiteral("SOFTREL"));
    SOFTREL->setAlignment(Qt::AlignCenter);
    SOFTREL->setFrameShape(QFrame::Panel);
    SOFTREL->setFrameShadow(QFrame::Sunken);
    paintBackground(SOFTREL, kLightYellow);
    auto* row2 = new QVBoxLayout(Frame2);
    row2->addWidget(SOFTREL);

    // Port, bottom left: the list and the digit of the chosen port.
    Frame3 = makeFrame(this, "Frame3", QStringLiteral("Com"));
    Combo2 = makeList(Frame3, "Combo2", {kPortNames[0], kPortNames[1], kPortNames[2], kPortNames[3]},
                      QStringLiteral("COM1"));
    Combo2->setAccessibleName(Frame3->title());
    numcom = new QLabel(QStringLiteral("0"), Frame3);
    numcom->setObjectName(QStringLiteral("numcom"));
    paintBackground(numcom, kGrey);
    {
        QPalette pal = numcom->palette();
        pal.setColor(QPalette::WindowText, kPortDigit);
        numcom->setPalette(pal);
    }
    auto* row3 = new QHBoxLayout(Frame3);
    row3->addWidget(Combo2);
    row3->addWidget(numcom);

    // Status, bottom right.
    Frame5 = makeFrame(this, "Frame5", QStringLiteral(" Stato comunicazione"));
    Stato = new QLineEdit(QStringLiteral("Seriale"), Frame5);
    Stato->setObjectName(QStringLiteral("Stato"));
    {
        QPalette pal = Stato->palette();
        pal.setColor(QPalette::Base, kLightYellow);
        pal.setColor(QPalette::Text, kRed);
        Stato->setPalette(pal);
    }
    Stato->setAccessibleName(Frame5->title().trimmed());
    auto* row5 = new QVBoxLayout(Frame5);
    row5->addWidget(Stato);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Frame1, 0, 0);
    grid->addWidget(Frame2, 0, 1);
    grid->addWidget(Frame3, 1, 0);
    grid->addWidget(Frame5, 1, 1);
    grid->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(Combo1, CWButton1);
    setTabOrder(CWButton1, Combo2);
    setTabOrder(Combo2, Stato);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);

    statoText_ = Stato->text();
    lastGoodDrive_ = Combo1->currentText();

    connect(Combo1, qOverload<int>(&QComboBox::activated), this, [this](int) { Combo1_Click(); });
    connect(Combo1->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        if (alive())
            takeDriveText();
    });
    connect(Combo2, qOverload<int>(&QComboBox::activated), this, [this](int) { Combo2_Click(); });
    connect(CWButton1, &Switch::valueChanged, this, [this](bool on) { CWButton1_ValueChanged(on); });
    connect(Stato, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Only a real change of the text counts.
        if (text == statoText_)
            return;
        statoText_ = text;
        Stato_Change();
    });
    connect(Timer1, &QTimer::timeout, this, [this] { tick(); });
}

CommStateWindow::~CommStateWindow()
{
    // The controls go after this object: what they signal while they are
    // taken down (the list's editing ends as it loses the focus) must not
    // reach the handlers.
    for (QObject* control : std::initializer_list<QObject*>{Combo1, Combo1->lineEdit(), Combo2, CWButton1, Stato, Timer1})
        control->disconnect(this);
}

void CommStateWindow::onLoad()
{
    QPointer<CommStateWindow> self(this);

    // The port list from the serial port's number (the first use of the port
    // creates it).
    numcom->setText(QString::number(MSComm1().CommPort()));
    for (const QString& name : kPortNames) {
        if (numcom->text() == name.mid(3)) {
            Combo2->setCurrentIndex(Combo2->findText(name));
            Combo2->setEditText(name);
        }
    }
    showListPort();

    // The drive-number list from DriveNumber; 0 selects nothing.
    if (DriveNumber >= 1 && DriveNumber <= 62) {
        Combo1->setCurrentIndex(DriveNumber - 1);
        Combo1_Click();
    } else {
        Combo1->setCurrentIndex(-1);
        Combo1->setEditText(QString());
    }
    lastGoodDrive_ = Combo1->currentText();

    CWButton1->setValue(CommEnabled);
    if (!self || !alive())
        return;

    Frame5->setTitle(Caption(TxtCommStatus));
    Frame1->setTitle(Caption(TxtDriveAddress));
    Stato->setAccessibleName(Frame5->title().trimmed());
    Combo1->setAccessibleName(Frame1->title());

    Stato->setText(QStringLiteral(" "));
    if (!self || !alive())
        return;

    setTimerEnabled(CommEnabled);
}

void CommStateWindow::onPlaced()
{
    // The sub-window took its fixed size from the form, but its title bar may
    // make it wider: the form now follows the sub-window and fills the whole
    // of its area, so that no band of another colour shows beside it.
    if (!qobject_cast<QMdiSubWindow*>(parentWidget()))
        return;
    layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

void CommStateWindow::onUnload()
{
    Timer1->stop();
    ReconnectPending = false;
    unloaded_ = true;
}

void CommStateWindow::onActivate()
{
    takeDriveText();
}

void CommStateWindow::Combo1_Click()
{
    takeDriveText();
}

void CommStateWindow::takeDriveText()
{
    const QString text = Combo1->currentText();
    int i = 0;
    const int n = static_cast<int>(text.size());
    while (i < n && (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('\t')))
        ++i;
    int number = 0;
    int digits = 0;
    for (; i < n && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'); ++i) {
        if (number <= 1000) // far beyond any drive number; stops an overflow
            number = number * 10 + (text.at(i).unicode() - '0');
        ++digits;
    }
    if (digits == 0) {
        DriveNumber = 0;
        lastGoodDrive_ = text;
        return;
    }
    if (number >= 1 && number <= 62) {
        DriveNumber = number;
        lastGoodDrive_ = text;
        return;
    }
    // Not a drive number: the last good text comes back and DriveNumber
    // keeps its value.
    const int index = Combo1->findText(lastGoodDrive_);
    Combo1->setCurrentIndex(index);
    Combo1->setEditText(lastGoodDrive_);
}

int CommStateWindow::portFromList() const
{
    const QString text = Combo2->currentText();
    for (int i = 0; i < 4; ++i)
        if (text == kPortNames[i])
            return i + 1;
    return 0;
}

void CommStateWindow::showListPort()
{
    if (const int port = portFromList())
        numcom->setText(QString::number(port));
}

void CommStateWindow::Combo2_Click()
{
    showListPort();
    QCoreApplication::processEvents();
}

void CommStateWindow::CWButton1_ValueChanged(bool value)
{
    QPointer<CommStateWindow> self(this);
    // The switch's state is kept before anything can close the window (the
    // event processing below) or run this handler again (the status box's
    // change while ReconnectPending is set): a closed window's next opening,
    // and the re-run, both see the new state.
    CommEnabled = CWButton1->value();
    showListPort();
    QCoreApplication::processEvents();
    if (!self || !alive())
        return;

    if (value) {
        setTimerEnabled(true);
        CWButton1->setToolTip(QStringLiteral("Enable"));
    } else {
        CWButton1->setToolTip(QStringLiteral("Disable"));
        setTimerEnabled(false);
        Stato->setText(QStringLiteral(" "));
        if (!self || !alive())
            return;
        SOFTREL->setText(QStringLiteral("0"));
        numcom->setText(QStringLiteral("0"));
        SetDisconnectedMenuState();
    }
}

void CommStateWindow::Stato_Change()
{
    if (ReconnectPending)
        CWButton1_ValueChanged(CommEnabled);
}

void CommStateWindow::setTimerEnabled(bool enabled)
{
    if (!enabled)
        Timer1->stop();
    else if (!Timer1->isActive())
        Timer1->start();
}

bool CommStateWindow::timerEnabled() const
{
    return Timer1->isActive();
}

void CommStateWindow::setDriveListEnabled(bool enabled)
{
    Combo1->setEnabled(enabled);
}

bool CommStateWindow::driveListEnabled() const
{
    return Combo1->isEnabled();
}

void CommStateWindow::setStatoColour(const QColor& colour)
{
    QPalette pal = Stato->palette();
    pal.setColor(QPalette::Text, colour);
    Stato->setPalette(pal);
}

void RegisterLinkWindows()
{
    Registry::instance().registerWindow(win::SERIAL_STATE, [] { return new CommStateWindow; });
}

} // namespace hx
