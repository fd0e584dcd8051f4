/*
 * Shows the drive's faults and states on two pages and lets the user change single bits of the
 * control word. The constructor builds both pages from the tables with their design captions;
 * loading applies language and release, opens the port and starts the timer, and unloading stops
 * it. Each tick tests the link, reads the fault words and then the state words, and decodes them
 * onto lamps and options found by name. The read loops count failures in members and report a link
 * error when a count reaches its limit. A click on a writable option reads the control word,
 * changes one bit and writes it back.
 */
#include "monitor/statuswindow.h"

#include "link/drivecmds.h"
#include "link/protocol.h"
#include "link/serialwindow.h"
#include "link/state.h"
#include "link/steps.h"
#include "monitor/pictures.h"
#include "monitor/tickscope.h"
#include "monitor/statustables.h"
#include "platform/windowids.h"
#include "widgets/lamp.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace hx {

using namespace status;

namespace {

const QColor kGrey(0xE0, 0xE0, 0xE0); // window, frames, labels and options
constexpr int kPollMs = 200;
// The retry loops compare with != and not with <, so a count has to be put back to 0 once it gets
// here; a loop entered at the limit would make no try at all.
constexpr int kMaxFailures = 5;

// These texts are both the captions of the tree nodes and what TreeView1_NodeClick compares to
// choose the page, so the two uses have to share one constant.
const QString kStatusNode = QStringLiteral("HX4400 Status");
const QString kFaultsNode = QStringLiteral("HX4400 Faults");

QString Name(const char* name)
{
    return QString::fromLatin1(name);
}

// The word of a value text as its 16-bit pattern.
int Pattern(const QString& valueText)
{
    // A negative word becomes the unsigned number with the same bits: -32768 gives 0x8000 and -1
    // gives 0xFFFF, so the masks of the tables apply to it directly.
    return static_cast<quint16>(WordValue(valueText));
}

} // namespace

StatusWindow::StatusWindow() : Form(win::STATUS)
{
    setWindowTitle(QStringLiteral("HX4400 Loader Status System"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kGrey);
    // Black texts; disabled ones keep the style's grey.
    pal.setColor(QPalette::Active, QPalette::WindowText, Qt::black);
    pal.setColor(QPalette::Inactive, QPalette::WindowText, Qt::black);
    setPalette(pal);
    setAutoFillBackground(true);

    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setAccessibleName(QStringLiteral("HX4400"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setColumnCount(1);
    TreeView1->setFixedWidth(190);

    statusPage_ = new QWidget(this);
    statusPage_->setObjectName(QStringLiteral("statusPage"));
    buildStatusPage(statusPage_);
    faultsPage_ = new QWidget(this);
    faultsPage_->setObjectName(QStringLiteral("faultsPage"));
    buildFaultsPage(faultsPage_);

    // Both pages sit in one column and take turns: a hidden widget takes no room in a Qt layout,
    // so the page that is shown moves to the top and the stretch takes up what is left.
    auto* pages = new QVBoxLayout;
    pages->addWidget(statusPage_);
    pages->addWidget(faultsPage_);
    pages->addStretch(1);
    auto* row = new QHBoxLayout(this);
    row->addWidget(TreeView1);
    row->addLayout(pages, 1);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kPollMs);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
    // The signal is the change of the current item, not a mouse click, so moving through the tree
    // with the keyboard changes the page too.
    connect(TreeView1, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { TreeView1_NodeClick(current); });

    // Needs the pages and the window's layout in place, since it measures through them. onLoad
    // runs both calls again once language and release have settled the captions.
    fitToCaptions();
    nameLamps();
}

void StatusWindow::fitToCaptions()
{
    // The captions just set (English ones after the load's) change the size
    // hints of the frames that hold them only once each frame's own layout
    // has run: run them now, the innermost first, so that the sizes below
    // are those of today's captions.
    const QList<QWidget*> inside = findChildren<QWidget*>();
    // findChildren lists a widget before its own descendants, so walking the list backwards
    // reaches the inner frames before those around them.
    for (auto it = inside.crbegin(); it != inside.crend(); ++it) {
        if (QLayout* l = (*it)->layout()) {
            l->invalidate();
            l->activate();
        }
    }

    // One width for both pages; the height is the page's own. No page is
    // shown until the user picks one; the window then has the status page's
    // (the larger) height.
    const QSize statusSize = sizeFor(statusPage_);
    const QSize faultsSize = sizeFor(faultsPage_);
    windowWidth_ = qMax(statusSize.width(), faultsSize.width());
    // Measuring a page shows it, so this last call is what leaves both pages hidden.
    sizeFor(nullptr);
    setFixedWindowSize(QSize(windowWidth_, statusSize.height()));
}

// The base class deletes the child widgets after this body, when the window's own members are
// already gone. With the connections cut, a signal raised during that deletion cannot reach the
// handlers.
StatusWindow::~StatusWindow()
{
    TreeView1->disconnect(this);
    Timer1->disconnect(this);
}

void StatusWindow::buildStatusPage(QWidget* page)
{
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(0, 0, 0, 0);

    // Frames first (parents come before their groups in the table).
    for (const Group& g : Groups()) {
        const QString name = Name(g.name);
        const QString parentName = Name(g.parent);
        QWidget* parent = parentName.isEmpty() ? page : groups_.value(parentName);
        auto* box = new QGroupBox(CaptionFor(g.design, g.english, 0), parent);
        box->setObjectName(name);
        groups_.insert(name, box);
        if (parentName.isEmpty()) {
            // Only these two frames span more than one cell; the numbers go with the places given
            // in Groups().
            const int rowSpan = name == QLatin1String("drivesetting") ? 2 : 1;
            const int columnSpan = name == QLatin1String("utility") ? 3 : 1;
            grid->addWidget(box, g.gridRow, g.gridColumn, rowSpan, columnSpan, Qt::AlignTop);
        } else {
            auto* parentGrid = qobject_cast<QGridLayout*>(parent->layout());
            if (!parentGrid)
                parentGrid = new QGridLayout(parent);
            parentGrid->addWidget(box, g.gridRow, g.gridColumn, Qt::AlignTop);
        }
    }

    // The option pairs, each in its group.
    for (const OptionPair& pair : OptionPairs()) {
        QGroupBox* box = groups_.value(Name(pair.group));
        auto* row = new QHBoxLayout;
        QRadioButton* zero = nullptr;
        QRadioButton* one = nullptr;
        for (const auto& [opt, isOne] : {std::pair<const Option*, bool>{&pair.zero, false}, {&pair.one, true}}) {
            auto* b = new QRadioButton(CaptionFor(opt->design, opt->english, 0), box);
            b->setObjectName(Name(opt->name));
            options_.insert(b->objectName(), b);
            if (pair.use == OptionUse::Shown)
                b->setEnabled(false);
            if (pair.use == OptionUse::Write) {
                // The handler keeps a pointer into the static table, which outlives the window. It
                // hangs on clicked and not on toggled because decodeStatus checks the buttons by
                // setChecked, which raises toggled but not clicked; otherwise a poll that finds a
                // changed bit would write to the drive.
                const OptionPair* p = &pair;
                const bool set = isOne;
                // The drive changes on a click: left release over the option,
                // Space, an arrow within the pair, the accessibility action.
                connect(b, &QAbstractButton::clicked, this, [this, p, set] { optionClicked(*p, set); });
            }
            (isOne ? one : zero) = b;
        }
        row->addWidget(pair.zeroLeft ? zero : one);
        row->addWidget(pair.zeroLeft ? one : zero);
        row->addStretch(1);
        auto* layout = qobject_cast<QGridLayout*>(box->layout());
        if (!layout)
            layout = new QGridLayout(box);
        layout->addLayout(row, layout->rowCount(), 0);
        // Only the group is hidden. Its buttons exist and are registered like the others, so the
        // decode and the English captions need no special case for them.
        if (pair.use == OptionUse::Hidden)
            box->hide();
    }

    // The recovery lamp inside its frame.
    const RecoveryLamp& rr = RecoveryLampDef();
    QGroupBox* rrBox = groups_.value(Name(rr.group));
    auto* rrLamp = new Lamp(rrBox);
    rrLamp->setObjectName(Name(rr.name));
    rrLamp->setOnText(CaptionFor(rr.onDesign, rr.onEnglish, 0));
    rrLamp->setOffText(CaptionFor(rr.offDesign, rr.offEnglish, 0));
    lamps_.insert(rrLamp->objectName(), rrLamp);
    auto* rrLayout = qobject_cast<QGridLayout*>(rrBox->layout());
    if (!rrLayout)
        rrLayout = new QGridLayout(rrBox);
    rrLayout->addWidget(rrLamp, 0, 0);
}

void StatusWindow::buildFaultsPage(QWidget* page)
{
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    faults = new QGroupBox(QStringLiteral("Drive Faults"), page);
    faults->setObjectName(QStringLiteral("faults"));
    groups_.insert(faults->objectName(), faults);
    outer->addWidget(faults);
    auto* grid = new QGridLayout(faults);
    grid->setHorizontalSpacing(8);

    QHash<QString, const FaultLamp*> lampDefs;
    for (const FaultLamp& def : FaultLamps()) {
        auto* lamp = new Lamp(faults);
        lamp->setObjectName(Name(def.name));
        lamps_.insert(lamp->objectName(), lamp);
        lampDefs.insert(lamp->objectName(), &def);
        // Lamps take the even grid columns 0, 2 and 4 and their labels the odd ones beside them:
        // Fault_Igbt at column 3, row 9 gets cell 8, 4 and its labels cell 8, 5.
        grid->addWidget(lamp, def.row - 1, (def.column - 1) * 2);
    }
    for (const FaultLabel& def : FaultLabels()) {
        const FaultLamp* lampDef = lampDefs.value(Name(def.lamp));
        auto* label = new QLabel(CaptionFor(def.design, def.english, 0), faults);
        label->setObjectName(Name(def.name));
        labels_.insert(label->objectName(), label);
        // Bit 9 of word 780 has two labels at one place; the design shows
        // the I2T one.
        if (def.shownFor == LabelRelease::Only5200)
            label->hide();
        grid->addWidget(label, lampDef->row - 1, (lampDef->column - 1) * 2 + 1);
    }
    // The label columns 1, 3 and 5 share the spare width, so the lamps stay close to their texts.
    for (int c = 1; c < 6; c += 2)
        grid->setColumnStretch(c, 1);
}

// Measuring has a side effect: the given page is left visible and the other hidden, and null hides
// both. The layout is recomputed at once because the size hint would otherwise still be that of
// the page shown before.
QSize StatusWindow::sizeFor(QWidget* page)
{
    statusPage_->setVisible(page == statusPage_);
    faultsPage_->setVisible(page == faultsPage_);
    layout()->invalidate();
    layout()->activate();
    return layout()->sizeHint();
}

// The width stays the common one worked out by fitToCaptions, so only the height changes from page
// to page.
void StatusWindow::showPage(QWidget* page)
{
    const QSize size = sizeFor(page);
    setFixedWindowSize(QSize(windowWidth_, size.height()));
}

// Gives each lamp the text of its label as accessible name. Where two labels share a lamp the
// hidden one is passed over, so this has to run again after any change of captions or of label
// visibility.
void StatusWindow::nameLamps()
{
    for (const FaultLabel& def : FaultLabels()) {
        QLabel* l = labels_.value(Name(def.name));
        // isHidden asks about the label itself. isVisible would also be false for each label of a
        // page that is not showing, and no lamp would be named.
        if (!l->isHidden())
            lamps_.value(Name(def.lamp))->setAccessibleName(l->text());
    }
    const RecoveryLamp& rr = RecoveryLampDef();
    lamps_.value(Name(rr.name))->setAccessibleName(groups_.value(Name(rr.group))->title());
}

// Gives null for a name that was never registered, as do the three lookups below; the callers here
// use the result unchecked, with names taken from the tables.
Lamp* StatusWindow::lamp(const QString& name) const
{
    return lamps_.value(name);
}

QLabel* StatusWindow::label(const QString& name) const
{
    return labels_.value(name);
}

QRadioButton* StatusWindow::option(const QString& name) const
{
    return options_.value(name);
}

QGroupBox* StatusWindow::frame(const QString& name) const
{
    return groups_.value(name);
}

// The order matters: captions first, then the release's labels, then the names and sizes that
// depend on both, and the timer last, when port, counts and tree are ready.
void StatusWindow::onLoad()
{
    if (LanguageIndex == 1)
        SetEnglishCaptions();

    // Release-dependent controls; other releases keep the design.
    const bool is5200 = DriveRelease == 5200;
    const bool is32xx = DriveRelease >= 3200 && DriveRelease <= 3205;
    // At 5200 the two frames are greyed, Label32 shows and Label28 is hidden; at 3200 to 3205 it
    // is the other way round.
    if (is5200 || is32xx) {
        for (const char* name : {"Frame14", "Frame3"})
            frame(Name(name))->setEnabled(!is5200);
        for (const FaultLabel& def : FaultLabels()) {
            if (def.shownFor == LabelRelease::Only5200)
                label(Name(def.name))->setVisible(is5200);
            else if (def.shownFor == LabelRelease::Not5200)
                label(Name(def.name))->setVisible(!is5200);
        }
    }
    nameLamps();
    fitToCaptions();

    // Opened silently: when it cannot be opened, the first tick's link tests
    // fail at once and the window takes its link loss.
    if (!MSComm1().PortOpen())
        MSComm1().setPortOpen(true);

    resetCounts();

    // Emptying the tree first keeps a second load from adding the nodes twice.
    TreeView1->clear();
    auto* root = new QTreeWidgetItem(TreeView1, QStringList{QStringLiteral("HX4400")});
    root->setData(0, Qt::UserRole, QStringLiteral("r"));
    root->setIcon(0, TreePicture(QStringLiteral("Drive")));
    auto* statusNode = new QTreeWidgetItem(root, QStringList{kStatusNode});
    statusNode->setData(0, Qt::UserRole, QStringLiteral("second2"));
    statusNode->setIcon(0, TreePicture(QStringLiteral("Status")));
    auto* faultsNode = new QTreeWidgetItem(root, QStringList{kFaultsNode});
    faultsNode->setData(0, Qt::UserRole, QStringLiteral("second4"));
    faultsNode->setIcon(0, TreePicture(QStringLiteral("Faults")));
    TreeView1->setRootIsDecorated(true);

    Timer1->start();
}

void StatusWindow::onUnload()
{
    // The timer first: the keypad read below must not meet a tick.
    Timer1->stop();
    RefreshKeypadLock();
}

// Changes texts only and does not resize; the caller has to run fitToCaptions afterwards, as
// onLoad does, or longer captions may not fit the fixed window.
void StatusWindow::SetEnglishCaptions()
{
    constexpr int english = 1;
    for (const Group& g : Groups())
        frame(Name(g.name))->setTitle(CaptionFor(g.design, g.english, english));
    for (const OptionPair& pair : OptionPairs()) {
        option(Name(pair.zero.name))->setText(CaptionFor(pair.zero.design, pair.zero.english, english));
        option(Name(pair.one.name))->setText(CaptionFor(pair.one.design, pair.one.english, english));
    }
    const RecoveryLamp& rr = RecoveryLampDef();
    lamp(Name(rr.name))->setOnText(CaptionFor(rr.onDesign, rr.onEnglish, english));
    lamp(Name(rr.name))->setOffText(CaptionFor(rr.offDesign, rr.offEnglish, english));
    for (const FaultLabel& def : FaultLabels())
        label(Name(def.name))->setText(CaptionFor(def.design, def.english, english));
    nameLamps();
}

void StatusWindow::TreeView1_NodeClick(QTreeWidgetItem* node)
{
    // There is no current item when the tree is emptied. The root node matches neither text below,
    // so choosing it leaves the page as it is.
    if (!node)
        return;
    const QString text = node->text(0);
    if (text == kFaultsNode)
        showPage(faultsPage_);
    else if (text == kStatusNode)
        showPage(statusPage_);
}

void StatusWindow::resetCounts()
{
    PollFailCount = 0;
    FaultReadFailCount = 0;
    StatusReadFailCount = 0;
}

// One poll. A tick for which the scope reports no entry returns before any traffic with the drive.
void StatusWindow::Timer1_Timer()
{
    TickScope tick(this, ticking_);
    if (!tick.entered())
        return;

    // Failed tests are repeated at once within the same tick: starting from 0, five failures lead
    // to the link loss below, while a success after two goes on to the reads, which put the count
    // back to 0.
    while (PollFailCount != kMaxFailures) {
        // The link test; its value is not used.
        QString value;
        SendReceive(DriveNumber, addr::FaultWord1, false, true, value, LastCommError);
        if (LastCommError == kNoError) {
            ReadFaults();
            if (!tick.alive())
                return;
            // Runs whether or not the fault read succeeded, as long as the window is still there.
            ReadStatus();
            return;
        }
        ++PollFailCount;
    }
    LinkLostSteps(*this);
    resetCounts();
}

// Reads two words as one pass and returns true only when both came in. If the first succeeds and
// the second fails, the count goes up by one and both are read again, so a decoded pair comes from
// the same pass. The count belongs to the caller; at the limit the error box is shown and false
// returned.
bool StatusWindow::readTwo(int first, int second, QString& firstText, QString& secondText, int& failCount)
{
    HandlerGuard guard(this);
    while (failCount != kMaxFailures) {
        // A failure of the second read starts the pass again at the first.
        QString a;
        SendReceive(DriveNumber, first, false, true, a, LastCommError);
        if (LastCommError != kNoError) {
            ++failCount;
            continue;
        }
        // Stored before the second read is known to succeed, so after a false return the two texts
        // may come from different passes and must not be decoded.
        firstText = a;
        QString b;
        SendReceive(DriveNumber, second, false, true, b, LastCommError);
        if (LastCommError != kNoError) {
            ++failCount;
            continue;
        }
        secondText = b;
        return true;
    }
    ShowLinkErrorBox();
    resetCounts();
    return false;
}

void StatusWindow::ReadFaults()
{
    // isUnloaded has to be asked after the read, because the window may be closed while the read
    // or its error box is running.
    if (!readTwo(addr::FaultWord1, addr::FaultWord2, Text2, Text3, FaultReadFailCount) || isUnloaded())
        return;
    decodeFaults();
    PollFailCount = 0;
}

void StatusWindow::ReadStatus()
{
    if (!readTwo(addr::ControlWord, addr::StatusWord2, Text4, Text5, StatusReadFailCount) || isUnloaded())
        return;
    decodeStatus();
    PollFailCount = 0;
}

void StatusWindow::decodeFaults()
{
    const int words[2] = {Pattern(Text2), Pattern(Text3)};
    for (const FaultLamp& def : FaultLamps()) {
        // A lamp without a bit would test as unlit and be switched off at each poll; skipping it
        // leaves its state alone.
        if (def.mask == 0)
            continue;
        const int word = words[def.address == addr::FaultWord1 ? 0 : 1];
        const bool lit = (word & def.mask) != 0;
        Lamp* l = lamp(Name(def.name));
        // With RR_Fault, a word of 0x0400 switches the lamp on and a later 0 leaves it on.
        if (def.latching) {
            if (lit)
                l->setValue(true);
        } else {
            l->setValue(lit);
        }
    }
}

// Puts the drive's state on the options, which also takes back a clicked choice that the drive did
// not accept. A control word of 0x0103, for example, checks Option3, Option17 and Option11, and
// Option20 for the clear bit 0x0004.
void StatusWindow::decodeStatus()
{
    const int control = Pattern(Text4);
    const int second = Pattern(Text5);
    const bool bits32 = ShowsStatusBits32(DriveRelease);
    for (const OptionPair& pair : OptionPairs()) {
        if (pair.release == OptionRelease::Only32xx && !bits32)
            continue;
        const int word = pair.address == addr::ControlWord ? control : second;
        const bool one = (word & pair.mask) != 0;
        // Checking one button of the pair unchecks the other, as both have the same parent.
        option(Name(one ? pair.one.name : pair.zero.name))->setChecked(true);
    }
    if (bits32) {
        const RecoveryLamp& rr = RecoveryLampDef();
        lamp(Name(rr.name))->setValue((second & rr.mask) != 0);
    }
    // The interlocks follow the drive's bits.
    for (const Interlock& il : Interlocks())
        setInterlockTargets(il, (control & il.mask) != 0);
}

void StatusWindow::setInterlockTargets(const Interlock& il, bool bitSet)
{
    for (const char* target : il.targets)
        option(Name(target))->setEnabled(!bitSet);
}

// Called twice for each click, before and after the requests, and acts only on entries meant for
// that moment. Choosing Remote (mask 0x0100) greys Option33 before the drive is asked; choosing On
// (0x0008) greys Option9 and Option10 afterwards.
void StatusWindow::applyInterlocks(const OptionPair& pair, bool set, bool before)
{
    // Masks repeat between words: 0x0008 is also a bit of the second status word, so the mask
    // alone does not identify the interlock.
    if (pair.address != addr::ControlWord)
        return;
    for (const Interlock& il : Interlocks())
        if (il.mask == pair.mask && il.before == before)
            setInterlockTargets(il, set);
}

void StatusWindow::optionClicked(const OptionPair& pair, bool set)
{
    applyInterlocks(pair, set, true);
    InputFlush();
    QString value;
    bool written = false;
    // The word is read afresh and not taken from the last poll, so that bits changed in the
    // meantime are not written back with their old values. If this read fails, nothing is written.
    SendReceive(DriveNumber, addr::ControlWord, false, true, value, LastCommError);
    if (LastCommError == kNoError) {
        const qint16 word = WordValue(value);
        // Changes one bit and keeps the rest: from 0x0103, choosing Torque (mask 0x0002, clear)
        // gives 0x0101, sent as "257". The cast keeps the result a signed 16-bit number, so a word
        // with its top bit set goes out as a negative one.
        const auto changed = static_cast<qint16>(set ? (word | pair.mask) : (word & ~pair.mask));
        QString text = QString::number(changed);
        SendReceive(DriveNumber, addr::ControlWord, true, true, text, LastCommError);
        written = LastCommError == kNoError;
    }
    // Runs even when the write failed; the next successful decode sets the targets by the drive's
    // own bit.
    applyInterlocks(pair, set, false);
    // What came in after the write's echo is thrown away, as the last step
    // of the click (the interlocks above only change the window).
    if (written)
        InputFlush();
}

} // namespace hx
