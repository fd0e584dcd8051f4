/*
 * Builds the oscilloscope window and runs its display. On each 5 ms tick the bytes waiting in
 * CWSerial1 go into engine_, whose step() returns the samples that CWGraph1 draws. The knobs and
 * the mode slide pass the time base, mode and trigger level to the engine and the axes to the
 * graph. Hold stops that tick and leaves a slower timer reading, so that a hang-up is still
 * noticed. Run and Acquire go through StartScopeStream and the unload through ScopeHandBack; both
 * work on this window's controls and share channelStarted and linkLost with it.
 */
#include "monitor/scopewindow.h"

#include "link/drivecmds.h"
#include "link/serialwindow.h"
#include "link/state.h"
#include "monitor/scopemath.h"
#include "monitor/scopestream.h"
#include "platform/registry.h"
#include "platform/windowids.h"
#include "widgets/chart.h"
#include "widgets/knob.h"

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QtMath>
#include <algorithm>

namespace hx {

using scope::Mode;

namespace {

// At one sample every 1.024 ms, a tick brings about five samples.
constexpr int kTickMs = 5;
const QString kDesignCaption = QStringLiteral("HX4400 Loader Scope");

// The measure cursors' places.
constexpr double kCursor1X = 5;
constexpr double kCursor2X = 10;
// Ten counts either side of the axes' 0 V count of 127, so the cursors start 20 * 11.42 / 127.5 =
// 1.79 V apart.
constexpr double kCursor1Y = 117;
constexpr double kCursor2Y = 137;
// The design range of the X axis, before any time-base change.
constexpr double kDesignXMax = 200;
// Columns 1 to 6 are 600 twips wide: 40 pixels at 15 twips a pixel.
constexpr int kGridColumnWidth = 40;
constexpr int kGridTitleWidth = 80;

// The handlers address the cells by these column numbers: a change of order here must be made in
// CWGraph1_CursorChange too.
const char* const kGridTitles[7] = {"", "X1", "Y1", "X2", "Y2", "Diff. X", "Diff. Y"};

// A reading column: at least the design's width, and as wide as the widest
// reading needs in the grid's font, an X at the end of the widest screen
// that measures (" 4882.81", "5 S": the cursors are shown in NoTrigg and
// Norm only, whose time bases end there; the volts have fewer digits), with
// the cell's margins and its grid line.
int GridColumnWidth(const QTableWidget* grid)
{
    // 5 s are 5000 / 1.024 = 4882.8125 samples, which FloorCents cuts to 488281 hundredths.
    const QString widest =
        scope::GridNumber(scope::FloorCents(scope::TimeBaseOfPair(scope::kLastScreenPair).samples));
    // Qt's item delegate insets a cell's text by the focus margin plus one pixel on each side;
    // without this room the text would be elided.
    const int margins = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
    const int line = grid->showGrid() ? 1 : 0;
    // The cell cuts a text whose exact width exceeds its room by a fraction.
    const int text = qCeil(QFontMetricsF(grid->font()).horizontalAdvance(widest));
    // With a text of 50 pixels, a focus margin of 2 and the grid line, the column takes 50 + 6 + 1
    // = 57 pixels instead of 40.
    return std::max(kGridColumnWidth, text + margins + line);
}

// A button whose caption follows its state.
QPushButton* StateButton(QWidget* parent, const char* name, const QString& off, const QString& on)
{
    auto* b = new QPushButton(off, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setCheckable(true);
    // The caption follows the signal, not the click, so a setChecked() from code changes it too.
    // This connection is made before the window's own, so the caption is already right when the
    // window's handler runs.
    QObject::connect(b, &QPushButton::toggled, b, [b, off, on](bool checked) { b->setText(checked ? on : off); });
    return b;
}

Knob* NamedKnob(QWidget* parent, const char* name, const QString& accessible)
{
    auto* k = new Knob(parent);
    k->setObjectName(QString::fromLatin1(name));
    k->setAccessibleName(accessible);
    return k;
}

QLineEdit* TextBox(QWidget* parent, const char* name, const QString& accessible)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignCenter);
    e->setAccessibleName(accessible);
    e->setMaximumWidth(110);
    return e;
}

QLabel* Caption(QWidget* parent, const QString& text, QWidget* buddy)
{
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    l->setBuddy(buddy);
    return l;
}

} // namespace

// Sets the design values first and connects the handlers last, so none of these settings runs a
// handler; onLoad then brings texts, axes and engine into line. The engine's lambda reads clock_
// only when called, which lets the body set clock_ after the engine is built.
ScopeWindow::ScopeWindow()
    : Form(win::OSCILLO)
    , engine_([this] { return clock_(); })
{
    setWindowTitle(kDesignCaption);
    // Shared with the lambda, which keeps the timer alive after the constructor returns.
    auto monotonic = std::make_shared<QElapsedTimer>();
    monotonic->start();
    clock_ = [monotonic] { return monotonic->elapsed(); };

    CWGraph1 = new Chart(this);
    CWGraph1->setObjectName(QStringLiteral("CWGraph1"));
    CWGraph1->setAccessibleName(QStringLiteral("Graph"));
    CWGraph1->setXCaption(QStringLiteral("mSec"));
    CWGraph1->setVoltCaption(QStringLiteral("Volt"));
    CWGraph1->setXRange(0, kDesignXMax);
    CWGraph1->setCountRange(0, 255);
    CWGraph1->setVoltRange(-11.42, 11.42);
    CWGraph1->setCursorX(1, kCursor1X);
    CWGraph1->setCursorY(1, kCursor1Y);
    CWGraph1->setCursorX(2, kCursor2X);
    CWGraph1->setCursorY(2, kCursor2Y);
    CWGraph1->setCursorY(3, scope::kZeroCount);

    QList<Knob::Pair> times;
    // Appended in the table's order, because Xscale_Change uses the knob's pair index as the pair
    // number for TimeBaseOfPair.
    for (const scope::TimeBase& t : scope::kTimeBaseTable)
        times.append({QString::fromLatin1(t.name), t.samples});
    Xscale = NamedKnob(this, "Xscale", QStringLiteral("X Scale"));
    Xscale->setPairs(times);
    Xscale->setPairIndex(scope::kFirstTimePair);

    QList<Knob::Pair> volts;
    for (const scope::VoltScale& v : scope::kVoltScaleTable)
        volts.append({QString::fromLatin1(v.name), v.halfSpan});
    Yscale = NamedKnob(this, "Yscale", QStringLiteral("Y Scale"));
    Yscale->setPairs(volts);
    Yscale->setPairIndex(scope::kFirstVoltPair);

    CWKnob1 = NamedKnob(this, "CWKnob1", QStringLiteral("Vertical Position"));
    CWKnob1->setRange(-10, 10, 0.1);
    CWKnob2 = NamedKnob(this, "CWKnob2", QStringLiteral("Trigger Level"));
    // In counts around 0 V: with 127 added the level runs from -223 to 477, beyond the samples' 0
    // to 255.
    CWKnob2->setRange(-350, 350, 1);

    CWSlide1 = new QSlider(Qt::Horizontal, this);
    CWSlide1->setObjectName(QStringLiteral("CWSlide1"));
    CWSlide1->setAccessibleName(QStringLiteral("Mode"));
    // The slide's limits are the first and last enum values, so that mode() can cast its value
    // directly.
    CWSlide1->setRange(int(Mode::Roll), int(Mode::Norm));
    CWSlide1->setPageStep(1);
    CWSlide1->setTickPosition(QSlider::TicksBelow);
    CWSlide1->setTickInterval(1);
    CWSlide1->setValue(int(Mode::NoTrigg));
    CWSlide1->setAccessibleDescription(QString::fromLatin1(scope::kModeNames[int(Mode::NoTrigg)]));

    CWButton1 = StateButton(this, "CWButton1", QStringLiteral("Run"), QStringLiteral("Save"));
    CWButton2 = StateButton(this, "CWButton2", QStringLiteral("Measure Value"), QStringLiteral("Real Value"));
    CWButton3 = StateButton(this, "CWButton3", QStringLiteral("Off"), QStringLiteral("On"));
    CWButton3->setAccessibleName(QStringLiteral("Level On/Off"));
    CWButton3->setAccessibleDescription(QStringLiteral("Off"));
    CWButton4 = new QPushButton(QStringLiteral("Acquire"), this);
    CWButton4->setObjectName(QStringLiteral("CWButton4"));

    xvalore = TextBox(this, "xvalore", QStringLiteral("X Scale value"));
    yvalore = TextBox(this, "yvalore", QStringLiteral("Y Scale value"));
    allposition = TextBox(this, "allposition", QStringLiteral("Vertical Position value"));

    MSFlexGrid1 = new QTableWidget(2, 7, this);
    MSFlexGrid1->setObjectName(QStringLiteral("MSFlexGrid1"));
    MSFlexGrid1->setAccessibleName(QStringLiteral("Readings"));
    MSFlexGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MSFlexGrid1->horizontalHeader()->hide();
    MSFlexGrid1->verticalHeader()->hide();
    MSFlexGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    MSFlexGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MSFlexGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 7; ++c) {
            // Every cell gets its item here, since setGridText uses item() without testing it for
            // null.
            auto* item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignCenter);
            MSFlexGrid1->setItem(r, c, item);
        }
    MSFlexGrid1->resizeRowsToContents();
    // The scroll bars are off, so the fixed size must hold both rows and all columns plus the
    // frame; onLoad gives the columns the same widths as are summed here.
    MSFlexGrid1->setFixedHeight(MSFlexGrid1->rowHeight(0) + MSFlexGrid1->rowHeight(1) + 2 * MSFlexGrid1->frameWidth());
    MSFlexGrid1->setFixedWidth(kGridTitleWidth + 6 * GridColumnWidth(MSFlexGrid1) + 2 * MSFlexGrid1->frameWidth());

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kTickMs);
    // Qt's precise type asks for millisecond accuracy, which matters at an interval of 5 ms.
    Timer1->setTimerType(Qt::PreciseTimer);
    HoldLook = new QTimer(this);
    HoldLook->setObjectName(QStringLiteral("HoldLook"));
    // Not started here: it runs only during a hold, in place of Timer1.
    HoldLook->setInterval(kHoldLookMs);

    // Layout: the graph with the knobs on its right; below it the measure,
    // level and acquire controls and the grid of readings.
    auto* knobs = new QGridLayout;
    knobs->setVerticalSpacing(2);
    knobs->addWidget(Caption(this, QStringLiteral("X Scale"), Xscale), 0, 0);
    knobs->addWidget(Caption(this, QStringLiteral("Y Scale"), Yscale), 0, 1);
    knobs->addWidget(Xscale, 1, 0);
    knobs->addWidget(Yscale, 1, 1);
    knobs->addWidget(xvalore, 2, 0, Qt::AlignHCenter);
    knobs->addWidget(yvalore, 2, 1, Qt::AlignHCenter);
    knobs->addWidget(Caption(this, QStringLiteral("Vertical Position"), CWKnob1), 3, 0);
    knobs->addWidget(CWKnob1, 4, 0);
    knobs->addWidget(allposition, 5, 0, Qt::AlignHCenter);
    auto* trigger = new QGroupBox(QString::fromUtf8("Trigger Menù"), this);
    auto* triggerColumn = new QVBoxLayout(trigger);
    triggerColumn->addWidget(CWKnob2);
    auto* modeLabel = new QLabel(QStringLiteral("Mode"), trigger);
    modeLabel->setBuddy(CWSlide1);
    triggerColumn->addWidget(modeLabel);
    triggerColumn->addWidget(CWSlide1);
    auto* modeNames = new QHBoxLayout;
    for (int m = 0; m < 3; ++m) {
        auto* l = new QLabel(QString::fromLatin1(scope::kModeNames[m]), trigger);
        // Equal stretch with left, centre and right alignment puts each name under its stop of the
        // slide.
        modeNames->addWidget(l, 1, m == 0 ? Qt::AlignLeft : m == 1 ? Qt::AlignHCenter : Qt::AlignRight);
    }
    triggerColumn->addLayout(modeNames);
    // Spans rows 3 to 5, beside the caption, knob and text of the vertical position.
    knobs->addWidget(trigger, 3, 1, 3, 1);

    auto* top = new QHBoxLayout;
    top->addWidget(CWGraph1, 1);
    top->addLayout(knobs);

    auto* cursorLabel = new QLabel(QStringLiteral("Cursor"), this);
    cursorLabel->setBuddy(CWButton2);
    auto* levelLabel = new QLabel(QStringLiteral("Level On/Off"), this);
    levelLabel->setBuddy(CWButton3);
    auto* acquire = new QGroupBox(QString::fromUtf8("Acquire Menù"), this);
    auto* acquireRow = new QHBoxLayout(acquire);
    acquireRow->addWidget(CWButton4);
    acquireRow->addWidget(CWButton1);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(cursorLabel);
    bottom->addWidget(CWButton2);
    bottom->addSpacing(12);
    bottom->addWidget(levelLabel);
    bottom->addWidget(CWButton3);
    bottom->addSpacing(12);
    bottom->addWidget(MSFlexGrid1);
    bottom->addStretch(1);
    bottom->addWidget(acquire);

    auto* column = new QVBoxLayout(this);
    column->addLayout(top, 1);
    column->addLayout(bottom);
    resize(980, 640);

    // Each call places its second widget right after its first, so the chain must be built from
    // front to back. It differs from the order of creation: Acquire comes before Run.
    setTabOrder(CWGraph1, Xscale);
    setTabOrder(Xscale, Yscale);
    setTabOrder(Yscale, CWKnob1);
    setTabOrder(CWKnob1, CWKnob2);
    setTabOrder(CWKnob2, CWSlide1);
    setTabOrder(CWSlide1, CWButton2);
    setTabOrder(CWButton2, CWButton3);
    setTabOrder(CWButton3, CWButton4);
    setTabOrder(CWButton4, CWButton1);

    // The handlers, connected once the design values stand.
    connect(Xscale, &Knob::knobChanged, this, [this] { Xscale_Change(); });
    connect(Yscale, &Knob::knobChanged, this, [this] { Yscale_Change(); });
    connect(CWKnob1, &Knob::knobChanged, this, [this] { CWKnob1_Change(); });
    connect(CWKnob2, &Knob::knobChanged, this, [this] { CWKnob2_Change(); });
    connect(CWKnob2, &Knob::engaged, this, [this] { CWKnob2_Mouse(); });
    connect(CWSlide1, &QSlider::valueChanged, this, [this] { CWSlide1_Change(); });
    connect(CWButton1, &QPushButton::toggled, this, [this](bool on) { CWButton1_Change(on); });
    connect(CWButton2, &QPushButton::toggled, this, [this](bool on) { CWButton2_Change(on); });
    connect(CWButton3, &QPushButton::toggled, this, [this](bool on) { CWButton3_Change(on); });
    // Press and release share one handler, which acts on the release only.
    connect(CWButton4, &QPushButton::pressed, this, [this] { CWButton4_Change(true); });
    connect(CWButton4, &QPushButton::released, this, [this] { CWButton4_Change(false); });
    connect(CWGraph1, &Chart::pressed, this, [this] { CWGraph1_Mouse(); });
    connect(CWGraph1, &Chart::cursorChanged, this, [this] { CWGraph1_CursorChange(); });
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
    connect(HoldLook, &QTimer::timeout, this, [this] { HoldLook_Timer(); });
}

ScopeWindow::~ScopeWindow() = default;

Mode ScopeWindow::mode() const
{
    return Mode(CWSlide1->value());
}

void ScopeWindow::onLoad()
{
    Registry::instance().unload(win::SERIAL_STATE);
    // ScopeHandBack sets this flag in the window and in the engine; while it stands, both timer
    // handlers return at once.
    ScopeClosing = false;
    engine_.setClosing(false);

    for (int c = 0; c < 7; ++c)
        setGridText(0, c, QString::fromLatin1(kGridTitles[c]));
    MSFlexGrid1->setColumnWidth(0, kGridTitleWidth);
    for (int c = 1; c < 7; ++c)
        MSFlexGrid1->setColumnWidth(c, GridColumnWidth(MSFlexGrid1));
    setGridText(1, 0, QStringLiteral("Real Value"));
    MSFlexGrid1->hide();

    yvalore->setText(QStringLiteral("10 V"));
    // Stands only until Xscale_Change below writes the text of the knob's pair. The position's "0"
    // stays, as CWKnob1_Change is not run here.
    xvalore->setText(QStringLiteral(" 1 Sec "));
    allposition->setText(QStringLiteral("0"));

    CWSerial1().setCommPort(ScopeComPort);
    CWSerial1().setPolled(true);
    SetScopeCaption();

    // The knobs, texts and axes agree from the start: " 2 Sec " over 0 to
    // 1953.125 under the "2 S" knob, the volt axes of "10 V".
    Xscale_Change();
    Yscale_Change();
    // The slide got its value before its handler was connected, so the engine has to be told the
    // mode here.
    engine_.setMode(mode());
    // Ticks may come before the stream is started: with the channel closed they read nothing, and
    // while channelStarted is false endedByHangUp takes nothing for a lost link.
    Timer1->start();
}

// ScopeHandBack checks the hold button, which runs CWButton1_Change; as ScopeClosing is set by
// then, that does not start HoldLook again.
void ScopeWindow::onUnload()
{
    HoldLook->stop();
    ScopeHandBack(*this);
}

// Passes the present title along, so that a selection outside 0 to 14 leaves it unchanged.
void ScopeWindow::SetScopeCaption()
{
    setWindowTitle(scope::ScopeCaption(AnalogOutSelection, windowTitle()));
}

// Graph and engine must work with the same screen width, so both are set only here once the window
// is built; the width is in samples, not milliseconds.
void ScopeWindow::setXAxis(double samples)
{
    CWGraph1->setXRange(0, samples);
    engine_.setTimeBase(samples);
}

// A pair the mode does not allow is replaced on the knob. That runs this method a second time,
// nested; the outer call then reads the knob afresh and sets the same text and axis again.
void ScopeWindow::Xscale_Change()
{
    const int allowed = scope::AllowedTimePair(Xscale->pairIndex(), mode());
    if (allowed != Xscale->pairIndex())
        Xscale->setPairIndex(allowed); // raises this change again
    xvalore->setText(QString::fromLatin1(scope::TimeBaseOfPair(Xscale->pairIndex()).text));
    setXAxis(Xscale->value());
}

// Position and scale both enter both axes, so a change of either knob recomputes all four limits.
// At a position of 2 V the count axis centres on 127 + 2 * 128 / 11.42 = 149.4.
void ScopeWindow::setVerticalAxes()
{
    const scope::VerticalAxes a = scope::AxesFor(CWKnob1->value(), Yscale->value());
    CWGraph1->setCountRange(a.countMin, a.countMax);
    CWGraph1->setVoltRange(a.voltMin, a.voltMax);
}

void ScopeWindow::Yscale_Change()
{
    yvalore->setText(Yscale->valueText());
    setVerticalAxes();
}

// The text is rounded down to tenths, away from zero for negative values: -2.35 would show as
// -2.4.
void ScopeWindow::CWKnob1_Change()
{
    CWKnob1->update();
    allposition->setText(scope::PositionText(CWKnob1->value(), QLocale()));
    setVerticalAxes();
}

void ScopeWindow::CWKnob2_Change()
{
    // Only while the knob leads does the cursor follow, at 157 for a knob value of 30. When the
    // cursor leads, CWGraph1_CursorChange sets the knob, and this test stops the knob from moving
    // the cursor in turn.
    if (TriggerKnobActive)
        CWGraph1->setCursorY(3, CWKnob2->value() + scope::kZeroCount);
}

void ScopeWindow::CWKnob2_Mouse()
{
    TriggerKnobActive = true;
}

// A press on the graph gives the lead to the level cursor until the trigger knob is engaged again.
void ScopeWindow::CWGraph1_Mouse()
{
    TriggerKnobActive = false;
}

// Applies the mode to engine and graph, then the time base. Leaving Roll may make the knob's pair
// invalid, so the pair is checked last and any correction runs Xscale_Change under the new mode.
void ScopeWindow::CWSlide1_Change()
{
    const Mode m = mode();
    CWSlide1->setAccessibleDescription(QString::fromLatin1(scope::kModeNames[int(m)]));
    engine_.setMode(m);
    CWGraph1->setRoll(m == Mode::Roll);
    if (m == Mode::Roll) {
        CWButton2->setChecked(false); // its handling does nothing in Roll
        CWGraph1->setCursorVisible(1, false);
        CWGraph1->setCursorVisible(2, false);
        MSFlexGrid1->hide();
        CWButton2->setEnabled(false);
    } else {
        // The button comes back unchecked, so cursors and grid stay hidden until it is pressed.
        CWButton2->setEnabled(true);
    }
    setXAxis(Xscale->value());
    const int allowed = scope::AllowedTimePair(Xscale->pairIndex(), m);
    if (allowed != Xscale->pairIndex())
        Xscale->setPairIndex(allowed); // the time-base change runs
}

// Checked means hold, unchecked means run. The timers take turns: a hold swaps Timer1 for
// HoldLook, a release does the reverse and starts the stream again.
void ScopeWindow::CWButton1_Change(bool on)
{
    HandlerGuard guard(this);
    if (on) {
        Timer1->stop();
        engine_.setHeld(true);
        if (!ScopeClosing)
            HoldLook->start();
        return;
    }
    HoldLook->stop();
    // Released before the start, because a held engine drops the samples it is given.
    engine_.setHeld(false);
    StartScopeStream();
    // StartScopeStream unloads the window when no samples come or the channel does not open; the
    // controls must not be touched then.
    if (!guard.alive())
        return;
    Timer1->start();
}

void ScopeWindow::CWButton4_Change(bool on)
{
    if (on)
        return;
    HandlerGuard guard(this);
    // If the display was held, this runs CWButton1_Change, which already starts the stream. The
    // start below then finds the program's port closed, sends no second request and only discards
    // input and restarts the timer. If it was not held, nothing is raised here.
    CWButton1->setChecked(false);
    if (!guard.alive())
        return;
    StartScopeStream();
}

void ScopeWindow::setGridText(int row, int column, const QString& text)
{
    MSFlexGrid1->item(row, column)->setText(text);
}

void ScopeWindow::CWButton2_Change(bool on)
{
    if (mode() == Mode::Roll)
        return;
    for (int c : {5, 6, 1, 2, 3, 4})
        setGridText(1, c, QString());
    CWGraph1->setCursorVisible(1, on);
    CWGraph1->setCursorVisible(2, on);
    // The cursors return to their starting places at each switch, off as well as on, so the places
    // of an earlier measurement are not kept.
    CWGraph1->setCursorX(1, kCursor1X);
    CWGraph1->setCursorX(2, kCursor2X);
    CWGraph1->setCursorY(1, kCursor1Y);
    CWGraph1->setCursorY(2, kCursor2Y);
    MSFlexGrid1->setVisible(on);
}

// Shows or hides the level line only; the trigger level is taken from the knob either way.
void ScopeWindow::CWButton3_Change(bool on)
{
    CWButton3->setAccessibleDescription(on ? QStringLiteral("On") : QStringLiteral("Off"));
    CWGraph1->setCursorVisible(3, on);
}

// Cursor X values are in samples and Y values in counts. At the starting places Y1 = 117 gives 117
// * 11.42 / 127.5 - 11.42 = -0.9405 V, shown as "-.94", and Y2 = 137 gives 0.8509 V, shown as "
// .85".
void ScopeWindow::CWGraph1_CursorChange()
{
    const scope::Readings r = scope::CursorReadings(CWGraph1->cursorX(1), CWGraph1->cursorY(1), CWGraph1->cursorX(2),
                                                    CWGraph1->cursorY(2));
    setGridText(1, 5, r.diffX);
    setGridText(1, 1, r.x1);
    setGridText(1, 2, r.y1);
    setGridText(1, 3, r.x2);
    setGridText(1, 4, r.y2);
    setGridText(1, 6, r.diffY);
    // While the graph leads, the knob takes the cursor's level: a cursor at 157 sets it to 30. The
    // engine reads its level from the knob, so this is how a dragged cursor reaches the trigger.
    if (!TriggerKnobActive)
        CWKnob2->setValue(CWGraph1->cursorY(3) - scope::kZeroCount);
}

// A read that fails adds nothing to the engine. It may be the one that finds a hang-up, so both
// timer handlers call endedByHangUp after it.
void ScopeWindow::takeInput()
{
    QByteArray bytes;
    if (CWSerial1().Input(bytes))
        engine_.append(bytes);
}

// Returns true when the window has been ended, and the caller must then stop at once. A channel
// that was not started, or was handed back, never counts as lost.
bool ScopeWindow::endedByHangUp()
{
    if (!channelStarted || !CWSerial1().lineClosed())
        return false;
    // The line hung up (the read found it, or the port object did): the
    // window goes as the other working windows go when the drive is lost.
    // The window is gone afterwards: no control is touched.
    HandlerGuard guard(this);
    // Keeps both timer handlers out while the lost link's steps run, as their message box lets
    // events through.
    ticking_ = true;
    // Set before the steps, because the unload they cause runs ScopeHandBack, which then skips its
    // own search for a hang-up and its port messages.
    linkLost = true;
    Timer1->stop();
    HoldLook->stop();
    LinkLostSteps(*this);
    ticking_ = false;
    return true;
}

// Goes on reading during a hold because a hang-up shows itself on a read. The result of
// endedByHangUp needs no test, as nothing follows it.
void ScopeWindow::HoldLook_Timer()
{
    if (ticking_ || isUnloaded() || ScopeClosing || !engine_.held())
        return;
    // Held, the engine drops what the read takes: the screen stays.
    if (CWSerial1().PortOpen())
        takeInput();
    endedByHangUp();
}

// One tick in fixed order: read, look for a hang-up, set the level, step the engine, draw.
// ticking_ shuts out a nested tick while the engine steps and the graph draws.
void ScopeWindow::Timer1_Timer()
{
    if (ticking_ || isUnloaded() || ScopeClosing)
        return;
    // What waits in the channel joins the queue (a read that does not wait).
    if (CWSerial1().PortOpen())
        takeInput();
    if (endedByHangUp())
        return;
    ticking_ = true;
    // Set anew on each tick, so a turn of the knob takes effect at the next step without a call
    // from its handler.
    engine_.setLevel(CWKnob2->value() + scope::kZeroCount);
    const ScopeEngine::Draw draw = engine_.step();
    // Cleared before the new samples are charted; the other way round they would be wiped as well.
    if (draw.clear)
        CWGraph1->clearData();
    CWGraph1->chart(draw.samples);
    ticking_ = false;
}

} // namespace hx
