// The editor window: its controls built from the page tables, its load,
// the page tree and its unload.
#include "editor/editorwindow.h"

#include "editor/fields.h"
#include "editor/icons.h"
#include "editor/pages.h"
#include "link/drivecmds.h"
#include "link/protocol.h"
#include "link/state.h"
#include "link/steps.h"
#include "platform/center.h"
#include "platform/menus.h"
#include "platform/messagebox.h"
#include "platform/registry.h"
#include "platform/windowids.h"
#include "widgets/numedit.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace hx {

using namespace editor;

namespace {

const QColor kGrey(224, 224, 224); // window, groups and labels

// Auto fill has to be switched on as well, since a child widget does not otherwise paint its own
// palette background.
void paintBackground(QWidget* w)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, kGrey);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

// The page tables hold UTF-8 text, so captions with accented letters must come through here;
// QLatin1String serves for object names and keys.
QString Text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// A check box whose user toggle goes only between checked and unchecked,
// also out of the grey third state that a raw value other than 0 or 1 shows.
class EditorCheck : public QCheckBox {
public:
    explicit EditorCheck(QWidget* parent) : QCheckBox(parent) {}

protected:
    void nextCheckState() override
    {
        // A grey box is not Checked, so the first click turns it to checked; from there clicks
        // alternate between the two states.
        setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        // Showing a partially checked state turns tristate on in Qt, so it is taken back here once
        // the user has chosen a definite state.
        setTristate(false);
    }
};

// The tree: key, text, image key; the last node for 5200 only.
struct Node {
    // The key goes into the item's user data, but TreeView1_NodeClick picks the page by the text;
    // a text changed in the table below must be changed there too.
    const char* key;
    const char* text;
    const char* image;
};
const Node kNodes[] = {
    {"second1", "Drive Parameters", "Drive"}, {"second4", "Sensor Position", "Sensor"},
    {"second5", "Control Loop", "Loop"},      {"second6", "Motor Parameters", "Motor"},
    {"second7", "Variables", "Variables"},    {"second8", "Variables DACS", "Variables"},
};

// The controls that the release gating switches.
const char* const kGatedOn5200[] = {"max_sfasa",  "ini_sfasa", "deadband", "notchenable", "i2tenable",
                                    "faulti2ten", "timei2t",   "rren",     "rrpower",     "rrtimecoeff"};
// These get a text from gateByRelease instead of being enabled or disabled.
const char* const kNotPresentBoxes[] = {"i2tigbton", "igbttrigger", "igbtcounter"};

// What the keypad gate switches, in its order.
const char* const kKeypadGated[] = {"motorpar", "variables", "controlloop", "drivepar", "Encoder", "resolver",
                                    "dacs",     "Frame1",    "Frame2",      "Frame3",   "Frame4",  "Frame5",
                                    "Frame6",   "Frame7",    "Frame8",      "Frame9",   "Frame10", "Label57"};

// Compares single release numbers, not a range: 3202 gives false, and gateByRelease then leaves
// the gated controls as they were built.
bool Is32xx(int release)
{
    return release == 3200 || release == 3201 || release == 3203 || release == 3204 || release == 3205;
}

} // namespace

// ---- EntryBox ----

EntryBox::EntryBox(QWidget* parent) : QLineEdit(parent)
{
    // textEdited reports the user's typing only. A value put in with setText does not become
    // pending and so is not sent back as an entry.
    connect(this, &QLineEdit::textEdited, this, [this] { pending_ = true; });
}

// Both Enter and a focus change end here; the flag makes sure that one edit is announced once, and
// that Enter on an unedited box does nothing.
void EntryBox::commit()
{
    if (!pending_)
        return;
    // Cleared before the signal: a handler that opens a box takes the focus away, and
    // focusOutEvent would otherwise commit the same entry again.
    pending_ = false;
    emit committed(); // last: the handler may close the window
}

void EntryBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The key is accepted and kept from QLineEdit, so it neither travels on to the parent
        // widgets nor sets off the base class's own Return handling.
        event->accept();
        commit();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void EntryBox::focusOutEvent(QFocusEvent* event)
{
    // The base class goes first because a commit may end with this box destroyed; nothing may
    // touch the object after it.
    QLineEdit::focusOutEvent(event);
    // If the focus did not move within the window by this test, the entry stays pending. It can
    // still be committed later, or dropped by forgetEntry when the window unloads.
    if (pending_ && FocusMovedWithinWindow(this))
        commit();
}

// ---- WheelProofList ----

WheelProofList::WheelProofList(QWidget* parent) : QComboBox(parent)
{
    // QComboBox accepts focus from the wheel by default; StrongFocus leaves only Tab and click.
    setFocusPolicy(Qt::StrongFocus); // never by the wheel
}

void WheelProofList::wheelEvent(QWheelEvent* event)
{
    // An ignored wheel event passes on to the parent widget, and the selected row stays as it is.
    event->ignore();
}

// ---- PickList ----

PickList::PickList(QWidget* parent) : WheelProofList(parent)
{
    // QComboBox also emits activated when a key moves the row on the closed list. keyPressEvent
    // sets moving_ around that case, so such a move does not count as a pick.
    connect(this, &QComboBox::activated, this, [this] {
        if (!moving_)
            emit picked(); // a pick in the open list
    });
    // Installed after the open list's own filters, so this one sees the open
    // list's keys and releases first.
    view()->installEventFilter(this);
    // An item view gets its keys itself but its mouse events through the viewport, so the filter
    // has to sit on both.
    view()->viewport()->installEventFilter(this);
}

void PickList::showPopup()
{
    // Both fields are set before the list opens, as its events can follow at once. For example, if
    // row 3 shows, a later click on row 3 only closes the list, while a click on row 5 picks.
    shownRow_ = currentIndex();
    pressedOnRow_ = false;
    QComboBox::showPopup();
}

// Tells real picks in the open list from the clicks and releases that merely open or close it.
// Returning true swallows the event before the list's own filters can turn it into a pick;
// everything else goes on to the base class.
bool PickList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view() && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyRelease)) {
        // Return and Enter in the open list are held keys of the list as on
        // the closed one: a box that a pick brings up knows they are down.
        // The open list picks on the shortcut check that comes before a
        // key's press, so the check is the press here; the press itself
        // reaches the view only once the list has closed and the pick has
        // run to its end (its box included), and counts no more.
        const auto& key = *static_cast<QKeyEvent*>(event);
        // Releases of any key are passed on, but only Return and Enter are noted as pressed, as
        // they are the keys that pick.
        if (event->type() == QEvent::KeyRelease)
            keyboard_.release(key);
        else if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter)
            keyboard_.press(key);
    } else if (watched == view()->viewport() && view()->isVisible()) {
        if (event->type() == QEvent::MouseButtonPress) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // A press on an empty part of the list gives an invalid index, so its release is
            // swallowed below just like the one that opened the list.
            pressedOnRow_ = view()->indexAt(mouse->position().toPoint()).isValid();
        } else if (event->type() == QEvent::MouseButtonRelease) {
            // A pick is a press and a release on a row of the open list. The
            // release of the press that opened it, held however long and
            // over whatever row, picks nothing and leaves the list open.
            if (!pressedOnRow_)
                return true;
            pressedOnRow_ = false;
            // With no row selected at opening, shownRow_ is -1 and this shortcut is off, so a
            // click on any row is a pick.
            if (shownRow_ >= 0 && view()->currentIndex().row() == shownRow_) {
                // A click on the row it showed as it opened (over the closed
                // list, where a click to close it lands) only closes it.
                hidePopup();
                // Swallowed after closing, so the release does not reach the code that would emit
                // activated and start a pick.
                return true;
            }
        }
    }
    return WheelProofList::eventFilter(watched, event);
}

void PickList::keyPressEvent(QKeyEvent* event)
{
    // On the closed list Return or Enter picks the row that shows, which lets the user move with
    // the arrows first and decide afterwards. With no row selected the key goes to the base class.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex() >= 0) {
        event->accept();
        // The held-key record decides whether this press counts.
        if (keyboard_.press(*event))
            emit picked(); // last: the handler may close the window
        return;
    }
    // Set only for the length of the base call, in which activated is emitted directly; left on,
    // it would suppress real picks in the open list.
    moving_ = true;
    QComboBox::keyPressEvent(event);
    moving_ = false;
}

void PickList::keyReleaseEvent(QKeyEvent* event)
{
    keyboard_.release(*event);
    QComboBox::keyReleaseEvent(event);
}

HeldKeys PickList::takeHeldKeys()
{
    // Copied before the reset: the caller takes over the keys that are down, and this list no
    // longer counts them as held.
    const HeldKeys held = keyboard_;
    keyboard_.reset();
    return held;
}

void PickList::focusOutEvent(QFocusEvent* event)
{
    // The keyboard's keys go elsewhere now (its open list, a box, another
    // control): none counts as down here.
    keyboard_.reset();
    QComboBox::focusOutEvent(event);
}

// ---- EditorWindow ----


EditorWindow::EditorWindow() : Form(win::MENUPAR)
{
    setWindowTitle(QStringLiteral("HX4400 Loader Menu Parameter"));
    paintBackground(this);

    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setRootIsDecorated(true); // lines that start at the root
    TreeView1->setAccessibleName(QStringLiteral("Pages"));
    TreeView1->setMinimumWidth(200);
    // itemClicked covers the mouse only; the filter makes Return and Enter on the current node do
    // the same.
    TreeView1->installEventFilter(this);
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { TreeView1_NodeClick(item); });

    auto* area = new QWidget(this);
    area->setObjectName(QStringLiteral("pages"));
    // Fills controls_ and sets type_motor and changemotor, on which the load and the marking code
    // rely.
    buildPages(area);

    Command2 = new QPushButton(QStringLiteral("Read Parameter"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    // Never shown: onLoad calls the handler directly to start the read pass.
    Command2->hide();
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Only prepared here, not started; onUnload stops it again.
    Timer1->setInterval(4000);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(TreeView1);
    // The stretch gives extra width to the pages, while the tree keeps its own.
    layout->addWidget(area, 1);
}

EditorWindow::~EditorWindow() = default;

// Builds each page by going through the whole caption table and taking the rows that name it. A
// row becomes a field, with a label and a unit where the table has them, placed in the page's
// current block. Pages, groups, fields and labels go into controls_ under their object names, so
// names must be unique across all pages. The finished pages share one grid cell and start hidden.
void EditorWindow::buildPages(QWidget* area)
{
    auto* stack = new QGridLayout(area);
    stack->setContentsMargins(0, 0, 0, 0);
    QSize largest;
    for (const PageDef& pd : kPages) {
        auto* page = new QGroupBox(Text(pd.caption), area);
        page->setObjectName(QLatin1String(pd.name));
        paintBackground(page);
        controls_.insert(page->objectName(), page);
        auto* grid = new QGridLayout(page);
        // The Place values index this array, so they must stay within 0 to 4.
        QVBoxLayout* places[5];
        for (auto*& v : places)
            v = new QVBoxLayout;
        grid->addLayout(places[int(Place::Left)], 0, 0);
        grid->addLayout(places[int(Place::Right)], 0, 1);
        grid->addLayout(places[int(Place::BelowLeft)], 1, 0);
        grid->addLayout(places[int(Place::BelowRight)], 1, 1);
        grid->addLayout(places[int(Place::Bottom)], 2, 0, 1, 2);

        QFormLayout* form = nullptr;
        QHBoxLayout* row = nullptr;
        QString block; // place and group of the rows being laid out
        for (int i = 0; i < kCaptionCount; ++i) {
            const CaptionRow& c = kCaptions[i];
            // Unit rows are used up by the field row in front of them, further down, and must not
            // start a row of their own.
            if (QLatin1String(c.page) != page->objectName() || c.kind == Kind::Unit)
                continue;
            const QString group = c.group ? QLatin1String(c.group) : QString();
            // A place of value 1 with group Frame4 gives "1Frame4"; without a group it is just
            // "1". Rows of one block must stand together in the table: if another block of the
            // page came between them, a second frame of the same name would be built and would
            // replace the first in controls_.
            const QString here = QString::number(int(c.place)) + group;
            if (here != block) {
                block = here;
                form = nullptr;
                row = nullptr;
                QVBoxLayout* place = places[int(c.place)];
                if (c.group) {
                    // The result is used unchecked, so every group named in the caption table
                    // needs an entry in the group table.
                    const GroupDef* g = GroupOf(group);
                    auto* frameBox = new QGroupBox(Text(g->italian), page);
                    frameBox->setObjectName(group);
                    paintBackground(frameBox);
                    controls_.insert(group, frameBox);
                    place->addWidget(frameBox);
                    // Exactly one of row and form is set for a block, and the code that adds the
                    // finished field relies on that.
                    if (g->oneRow)
                        row = new QHBoxLayout(frameBox);
                    else
                        form = new QFormLayout(frameBox);
                } else {
                    form = new QFormLayout;
                    place->addLayout(form);
                }
                if (form)
                    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
            }
            QWidget* parent = c.group ? controls_.value(group) : page;

            // The field.
            const QString name = QLatin1String(c.field);
            QWidget* field = nullptr;
            switch (c.kind) {
            case Kind::Numeric: {
                // Used unchecked: each numeric row needs a design entry. The write entry looked up
                // below may be missing, and then the resolution is left alone.
                const NumericDesign* d = NumericDesignOf(name);
                auto* e = new NumEdit(parent);
                e->setRange(d->minimum, d->maximum);
                e->setSingleStep(d->step);
                e->setPageStep(d->further);
                e->setDecimals(NumEdit::DecimalsOfFormat(QLatin1String(d->format)));
                const NumericWrite* w = NumericWriteOf(name);
                if (w && w->factor == Factor::Div10)
                    e->setResolution(10); // the drive holds it in tens
                // The connect comes after this, so setting the design value does not call
                // NumericChanged while the page is being built.
                e->setValue(d->value);
                if (d->displayOnly) {
                    e->setReadOnly(true);
                    e->setButtonSymbols(QAbstractSpinBox::NoButtons);
                } else {
                    connect(e, &NumEdit::valueChanged, this, [this, name] { NumericChanged(name); });
                }
                field = e;
                break;
            }
            case Kind::Check: {
                auto* b = new EditorCheck(parent);
                b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed); // the box is all there is to click
                // clicked comes from the user's click and not from setCheckState, so showing a
                // value read from the drive does not run the handler. The option buttons below use
                // it for the same reason.
                connect(b, &QCheckBox::clicked, this, [this, name] { CheckClicked(name); });
                field = b;
                break;
            }
            case Kind::Options: {
                const GroupDef* g = GroupOf(name);
                auto* frameBox = new QGroupBox(Text(g->italian), parent);
                paintBackground(frameBox);
                auto* buttons = new QHBoxLayout(frameBox);
                for (const OptionGroup& og : kOptionGroups) {
                    if (name != QLatin1String(og.group))
                        continue;
                    for (const char* b : og.buttons) {
                        // A group with fewer buttons than the array has places leaves null
                        // entries.
                        if (!b)
                            continue;
                        const QString bn = QLatin1String(b);
                        // The buttons share the frame as parent, which is what makes Qt treat them
                        // as one exclusive group.
                        auto* r = new QRadioButton(Text(OptionWriteOf(bn)->caption), frameBox);
                        r->setObjectName(bn);
                        controls_.insert(bn, r);
                        buttons->addWidget(r);
                        connect(r, &QRadioButton::clicked, this, [this, bn] { OptionClicked(bn); });
                    }
                }
                buttons->addStretch(1); // each button only as wide as it reads
                // Without a label there is no later step that names the group for accessibility,
                // so its own title is used.
                if (!c.label)
                    frameBox->setAccessibleName(Text(g->italian));
                field = frameBox;
                break;
            }
            case Kind::Display: {
                auto* b = new QLineEdit(parent);
                b->setReadOnly(true);
                field = b;
                break;
            }
            case Kind::TextBox: {
                auto* b = new EntryBox(parent);
                // Tied to the finished entry, not to each keystroke, so a half-typed value does
                // not reach VarCommitted.
                connect(b, &EntryBox::committed, this, [this, name] { VarCommitted(name); });
                field = b;
                break;
            }
            case Kind::List: {
                if (name == QLatin1String("type_motor")) {
                    auto* l = new WheelProofList(parent);
                    for (const char* s : kMotorSeries)
                        l->addItem(QLatin1String(s));
                    // Qt selects the first item when it is added to an empty list; this goes back
                    // to no choice until the user makes one.
                    l->setCurrentIndex(-1);
                    type_motor = l;
                    connect(l, &QComboBox::activated, this, [this] { type_motor_Click(); });
                    field = l;
                } else {
                    // A motor is copied, and written, only when its code is
                    // picked.
                    auto* l = new PickList(parent);
                    l->setEnabled(false);
                    changemotor = l;
                    connect(l, &PickList::picked, this, [this] { changemotor_Click(); });
                    field = l;
                }
                break;
            }
            // Not reached, as Unit rows are skipped at the top of the loop; it keeps the switch
            // complete for the enum.
            case Kind::Unit:
                break;
            }
            field->setObjectName(name);
            controls_.insert(name, field);

            // A unit label right of the field.
            QWidget* cell = field;
            // Only the kind of the next row is checked, not its page or group, so a Unit row must
            // directly follow its field in the table.
            if (i + 1 < kCaptionCount && kCaptions[i + 1].kind == Kind::Unit) {
                const CaptionRow& u = kCaptions[i + 1];
                cell = new QWidget(parent);
                auto* h = new QHBoxLayout(cell);
                h->setContentsMargins(0, 0, 0, 0);
                field->setParent(cell);
                h->addWidget(field);
                auto* unit = new QLabel(Text(u.italian), cell);
                unit->setObjectName(QLatin1String(u.label));
                controls_.insert(unit->objectName(), unit);
                h->addWidget(unit);
            }

            QLabel* lab = nullptr;
            if (c.label) {
                lab = new QLabel(Text(c.italian), parent);
                lab->setObjectName(QLatin1String(c.label));
                controls_.insert(lab->objectName(), lab);
                QWidget* buddy = field;
                // The frame itself takes no input, so a shortcut on the label goes to the first
                // radio button.
                if (c.kind == Kind::Options)
                    buddy = field->findChild<QRadioButton*>();
                lab->setBuddy(buddy);
            }
            if (row) {
                if (lab)
                    row->addWidget(lab);
                row->addWidget(cell, 1);
            } else if (lab) {
                form->addRow(lab, cell);
            } else {
                form->addRow(cell);
            }
        }
        // Takes up the spare height, so the fields stay together at the top of each place.
        for (QVBoxLayout* v : places)
            v->addStretch(1);

        // Hidden helpers of the pages.
        if (page->objectName() == QLatin1String("resolver")) {
            // Line edits the user never sees. textChanged also fires for setText, unlike
            // textEdited, so a value put in by code reaches CarrierChanged; setting the same text
            // again does not.
            for (const char* carrier : {"zerosel", "selimp"}) {
                auto* b = new QLineEdit(page);
                b->setObjectName(QLatin1String(carrier));
                b->hide();
                controls_.insert(b->objectName(), b);
                const QString cn = b->objectName();
                connect(b, &QLineEdit::textChanged, this, [this, cn] { CarrierChanged(cn); });
            }
        } else if (page->objectName() == QLatin1String("motorpar")) {
            Command4 = new QPushButton(QStringLiteral("Connect Db Motor"), page);
            Command4->setObjectName(QStringLiteral("Command4"));
            Command4->hide();
            connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
        }

        stack->addWidget(page, 0, 0, Qt::AlignLeft | Qt::AlignTop);
        // Collects the largest width and height over all pages, so the area need not change size
        // when another page is shown.
        largest = largest.expandedTo(page->sizeHint());
        page->hide();
    }
    area->setMinimumSize(largest);

    // Each label names its field; the field shows the value.
    for (int i = 0; i < kCaptionCount; ++i) {
        // The captions may carry blanks as padding, hence the trimming. ApplyEnglishCaptions
        // repeats this step for the texts it replaces.
        const CaptionRow& c = kCaptions[i];
        if (c.field && c.label)
            control(QLatin1String(c.field))->setAccessibleName(label(QLatin1String(c.label))->text().trimmed());
    }
}

// ---- Boxes ----

HeldKeys EditorWindow::takeKeysDown()
{
    // The code list is the editor's one control that follows held keys.
    if (auto* list = qobject_cast<PickList*>(changemotor))
        return list->takeHeldKeys();
    return HeldKeys();
}

void EditorWindow::showBox(const QString& text, MsgIcon icon)
{
    boxed([&] { return MsgBox(text, icon, MsgButtons::Ok, QStringLiteral("HX4400 Loader")); });
}

// ---- Marks ----

QList<QWidget*> EditorWindow::markTargets(const QString& field) const
{
    // Marking by a button or by its carrier leads to the same widgets: the hidden carrier and the
    // visible frame around the buttons. A button without a carrier gives the frame alone, and a
    // plain field gives itself.
    if (QRadioButton* r = option(field)) {
        const OptionWrite* o = OptionWriteOf(field);
        if (o && o->carrier)
            return {control(QLatin1String(o->carrier)), r->parentWidget()};
        return {r->parentWidget()}; // the option group as a whole
    }
    const QList<const OptionWrite*> options = OptionsOfCarrier(field);
    if (!options.isEmpty())
        return {control(field), option(QLatin1String(options.first()->field))->parentWidget()};
    return {control(field)};
}

void EditorWindow::markField(const QString& field, bool on)
{
    for (QWidget* w : markTargets(field))
        setUnconfirmed(w, on);
}

bool EditorWindow::isUnconfirmed(const QString& name) const
{
    const QWidget* w = control(name);
    // The mark lives in a dynamic property on the widget. One that was never set reads as false,
    // so a field starts out unmarked.
    return w && w->property("hxUnconfirmed").toBool();
}

void EditorWindow::setUnconfirmed(QWidget* w, bool on)
{
    // Accepts null, which a name lookup may give, and skips a mark that is already as wanted, so
    // palette and texts are not set again on every refresh.
    if (!w || w->property("hxUnconfirmed").toBool() == on)
        return;
    w->setProperty("hxUnconfirmed", on);
    const QString note = !on ? QString()
        : LanguageIndex == 0 ? QStringLiteral("Valore non confermato dal drive")
                             : QStringLiteral("Value not confirmed by the drive");
    // Numeric fields show the mark through their own warning and get an empty note when it is
    // cleared; the tooltip and colours below are for the other widgets.
    if (auto* e = qobject_cast<NumEdit*>(w)) {
        e->setWarning(note);
        return;
    }
    w->setToolTip(note);
    w->setAccessibleDescription(note);
    if (on) {
        QPalette pal = w->palette();
        // Base is the background of text entries, Window that of frames, so both are tinted and
        // one path serves either kind.
        pal.setColor(QPalette::Base, MarkTint());
        pal.setColor(QPalette::Window, MarkTint());
        w->setPalette(pal);
        w->setAutoFillBackground(true);
    } else {
        // An empty palette takes its colours from the parents again. A frame that no longer fills
        // itself lets the page's grey, the same kGrey, show behind it.
        w->setPalette(QPalette());
        w->setAutoFillBackground(false);
    }
}

// ---- Load ----

void EditorWindow::onLoad()
{
    // Opening the port or showing a box can end with this window gone, so alive() is asked after
    // such a step before any member is used again.
    HandlerGuard guard(this);

    // 1. No other poller beside the editor.
    Registry::instance().unload(win::SERIAL_STATE);
    // 2. Captions.
    if (LanguageIndex == 1)
        ApplyEnglishCaptions();
    // The %1 and %2 go to the fields unfilled, since takeLimits still changes limits later in the
    // load.
    const QString outside = LanguageIndex == 0 ? QStringLiteral("Fuori dai limiti %1 ... %2")
                                               : QStringLiteral("Outside %1 to %2");
    for (QWidget* w : std::as_const(controls_))
        if (auto* e = qobject_cast<NumEdit*>(w))
            e->setOutOfRangeText(outside);
    // 3. The centring waits for the work area (onPlaced).
    // 4. Release gating.
    gateByRelease();
    // 5. The port.
    if (!OpenPortIfClosed()) {
        // The editor is of no use without the port and unloads itself. The return must follow at
        // once, as the object may no longer exist.
        if (guard.alive())
            Registry::instance().unload(formId());
        return;
    }
    if (!guard.alive())
        return;
    // 6 to 10.
    PollErrorCount = 0;
    buildTree();
    // Comes before the read pass, so that the values read meet the drive's own limits rather than
    // the design ones.
    takeLimits();
    keypadGate();
    if (!guard.alive())
        return;
    sensorOptions();
    // 11. The read pass, which starts the live refresh.
    Command2_Click();
}

void EditorWindow::onPlaced()
{
    CenterChildForm(window(), this);
}

// Release 5200 switches the gated controls off and the 32xx ones switch them on; any other release
// leaves them as built. Release 3204 passes both tests: its gated controls are on, but
// accelerazione and decelerazione are off.
void EditorWindow::gateByRelease()
{
    const bool is5200 = Is5200(DriveRelease);
    const bool is32xx = Is32xx(DriveRelease);
    if (is5200 || is32xx) {
        for (const char* name : kGatedOn5200)
            control(QLatin1String(name))->setEnabled(is32xx);
        for (const char* name : kNotPresentBoxes)
            box(QLatin1String(name))->setText(is5200 ? QStringLiteral("NOT Present") : QStringLiteral(" "));
    }
    const bool accel = DriveRelease != 3204;
    num(QStringLiteral("accelerazione"))->setEnabled(accel);
    num(QStringLiteral("decelerazione"))->setEnabled(accel);
}

void EditorWindow::buildTree()
{
    // Empties the tree first, so building it again does not double the nodes.
    TreeView1->clear();
    auto* root = new QTreeWidgetItem(TreeView1, {QStringLiteral("HX4400 Drive")});
    // The root's text matches no page in TreeView1_NodeClick, so clicking it leaves the current
    // page in place.
    root->setData(0, Qt::UserRole, QStringLiteral("r"));
    root->setIcon(0, TreeIcon(QStringLiteral("Drive")));
    for (const Node& n : kNodes) {
        if (QLatin1String(n.key) == QLatin1String("second8") && !Is5200(DriveRelease))
            continue;
        auto* item = new QTreeWidgetItem(root, {QLatin1String(n.text)});
        item->setData(0, Qt::UserRole, QLatin1String(n.key));
        item->setIcon(0, TreeIcon(QLatin1String(n.image)));
    }
}

void EditorWindow::takeLimits()
{
    // A limit comes only from a read the drive answered properly; otherwise
    // the design limit stays, and so do the limits derived from it.
    auto read = [](int address, int* value) {
        QString text;
        SendReceive(DriveNumber, address, false, true, text, LastCommError);
        // LastCommError is shared and belongs to the latest exchange, so it is tested before
        // anything else can send.
        if (LastCommError != kNoError)
            return false;
        *value = WordValue(text);
        return true;
    };
    int v = 0;
    if (read(733, &v)) {
        DriveSizeRaw = v;
        // A raw 200 gives a maximum of 20. The tenths are rounded away here, while corr_rif below
        // keeps them: a raw 25 gives 2.5.
        const double size = RoundHalfEven(v / 10.0);
        num(QStringLiteral("tglmot"))->setMaximum(size);
        num(QStringLiteral("irefmax"))->setMaximum(size);
        num(QStringLiteral("irefmax"))->setMinimum(0);
        num(QStringLiteral("id_ref"))->setMaximum(size);
    }
    if (read(676, &v)) {
        num(QStringLiteral("corr_rif"))->setMaximum(v / 10.0);
        num(QStringLiteral("corr_rif"))->setMinimum(0);
    }
    // Both results are kept because further limits below depend on them. If 863 answers 6000 and
    // 722 answers 3000, velmax goes up to 6000, velrif runs from 0 to 3000, rpmmot starts at 3000
    // and ini_sfasa runs from 100 to 6000.
    const bool maxSpeed = read(863, &v);
    if (maxSpeed)
        num(QStringLiteral("velmax"))->setMaximum(v);
    const bool refSpeed = read(722, &v);
    NumEdit* velrif = num(QStringLiteral("velrif"));
    if (refSpeed) {
        velrif->setMaximum(v);
        velrif->setMinimum(0);
    }
    // The read pass runs only after takeLimits, so velrif has not yet been read from the drive
    // here.
    num(QStringLiteral("velmax"))->setMinimum(velrif->value());
    if (refSpeed)
        num(QStringLiteral("rpmmot"))->setMinimum(velrif->maximum());
    // Takes the maximum back from velmax, so it must come after velmax has received its own.
    if (maxSpeed)
        num(QStringLiteral("ini_sfasa"))->setMaximum(num(QStringLiteral("velmax"))->maximum());
    num(QStringLiteral("ini_sfasa"))->setMinimum(100);
}

void EditorWindow::keypadGate()
{
    // The user is told first and the controls are switched afterwards; the window may close while
    // the box is open, hence the guard.
    if (!KeypadUnlocked) {
        HandlerGuard guard(this);
        const QString text = LanguageIndex == 0
            ? JoinLines({QStringLiteral("Impossibile effettuare modifiche!La tastiera risulta ancora bloccata!"),
                         QString::fromUtf8("Utilizzare il relativo comando da menù!")})
            : QStringLiteral("Keyboard is Locked!!Is NOT possible to modify the HX4400's parameters!");
        showBox(text, MsgIcon::Information);
        if (!guard.alive())
            return;
    }
    // Runs in both states. Disabling a page disables everything in it, while enabling it leaves a
    // child that gateByRelease switched off still off. The tree is not in the list, so the pages
    // can be looked at while the keypad is locked.
    for (const char* name : kKeypadGated)
        control(QLatin1String(name))->setEnabled(KeypadUnlocked);
}

void EditorWindow::sensorOptions()
{
    QRadioButton* ptc = option(QStringLiteral("selptc"));
    QRadioButton* ntc = option(QStringLiteral("selntc"));
    if (MenuEnabled(QStringLiteral("PTC_Sensor"), 43)) {
        ptc->setEnabled(true);
        ntc->setEnabled(false);
    }
    // Comes second on purpose of order: when both entries are enabled, this one decides and both
    // buttons are on. With only the first, selntc is off; with neither, the buttons keep their
    // state.
    if (MenuEnabled(QStringLiteral("NTC_Sensor"), 42)) {
        ptc->setEnabled(true);
        ntc->setEnabled(true);
    }
}

void EditorWindow::ApplyEnglishCaptions()
{
    for (int i = 0; i < kCaptionCount; ++i) {
        const CaptionRow& c = kCaptions[i];
        // Rows without a label or an English text keep what buildPages gave them.
        if (!c.label || !c.english)
            continue;
        QLabel* l = label(QLatin1String(c.label));
        l->setText(Text(c.english));
        // buildPages took the accessible name from the Italian label, so it has to follow the new
        // text.
        if (c.field)
            control(QLatin1String(c.field))->setAccessibleName(l->text().trimmed());
    }
    // Group titles are not part of the caption rows, so this one is set separately.
    const GroupDef* g4 = GroupOf(QStringLiteral("Frame4"));
    frame(QStringLiteral("Frame4"))->setTitle(Text(g4->english));
}

// ---- Pages ----

void EditorWindow::showOnly(const QString& page)
{
    // Goes through every page, so at most one stays visible; a name that is not in the table hides
    // them all.
    for (const PageDef& pd : kPages)
        control(QLatin1String(pd.name))->setVisible(page == QLatin1String(pd.name));
}

bool EditorWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == TreeView1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // With no current node the key goes on to the base class; otherwise it is used up here, so
        // the tree does not act on it as well.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && TreeView1->currentItem()) {
            TreeView1_NodeClick(TreeView1->currentItem());
            return true;
        }
    }
    return Form::eventFilter(watched, event);
}

void EditorWindow::TreeView1_NodeClick(QTreeWidgetItem* node)
{
    if (!node)
        return;
    // The texts differ, so at most one of the tests below applies, and a node that matches none
    // changes nothing.
    const QString text = node->text(0);
    if (text == QLatin1String("Drive Parameters"))
        showOnly(QStringLiteral("drivepar"));
    if (text == QLatin1String("Sensor Position")) {
        // The old page goes before the exchange with the drive, so it does not stay on view while
        // the answer is awaited. The two sensor pages and dacs are settled after it.
        for (const char* p : {"motorpar", "variables", "controlloop", "drivepar"})
            control(QLatin1String(p))->hide();
        QString value;
        SendReceive(DriveNumber, addr::ControlWord, false, true, value, LastCommError);
        // Without an answer neither sensor page is shown.
        const bool ok = LastCommError == kNoError;
        // Bit 11 of the control word chooses the page: 0x0A00 contains 0x0800 and shows Encoder,
        // 0x0200 does not and shows resolver.
        const bool encoder = ok && (WordValue(value) & 0x0800) != 0;
        control(QStringLiteral("Encoder"))->setVisible(ok && encoder);
        control(QStringLiteral("resolver"))->setVisible(ok && !encoder);
        control(QStringLiteral("dacs"))->hide();
    }
    if (text == QLatin1String("Control Loop"))
        showOnly(QStringLiteral("controlloop"));
    if (text == QLatin1String("Motor Parameters"))
        showOnly(QStringLiteral("motorpar"));
    if (text == QLatin1String("Variables"))
        showOnly(QStringLiteral("variables"));
    if (text == QLatin1String("Variables DACS"))
        showOnly(QStringLiteral("dacs"));
}

// ---- Unload ----

void EditorWindow::onUnload()
{
    // An entry the user did not commit is dropped: nothing is written while
    // the window closes.
    for (QWidget* w : std::as_const(controls_)) {
        // Only these two kinds can hold an entry that is typed but not committed, so the other
        // controls need nothing here.
        if (auto* e = qobject_cast<NumEdit*>(w))
            e->discardEntry();
        else if (auto* b = qobject_cast<EntryBox*>(w))
            b->forgetEntry();
    }
    // Stopped so that no further timeout calls Timer1_Timer while the window goes away.
    Timer1->stop();
    RefreshKeypadLock();
}

void RegisterEditorWindows()
{
    // Hands over a factory rather than a window: each call builds a new editor, so no entries or
    // marks carry over from an earlier one.
    Registry::instance().registerWindow(win::MENUPAR, [] { return new EditorWindow; });
}

} // namespace hx
