#pragma once
// HX_LOADER_MENUPAR, the on-line parameter editor: a page tree and seven pages
// of fields. Its load gates single fields by release, builds the tree, takes
// limits from the drive, applies the keypad gate and the sensor options and
// reads every parameter; a four-second timer refreshes the live values and
// watches the link; every change of a writable field is written at once.
//
// A numeric field set by code raises no value-changed notification, so the
// read pass, the live refresh, mirror copies and limit links write nothing
// through the fields' handlers. Two things write values that code puts in:
// the read pass writes var01 to var06 back as it reads them (on 5200), and a
// picked motor's ten values are each written by their field's handler.
#include "platform/form.h"
#include "platform/messagebox.h"
#include "widgets/heldkeys.h"
#include "widgets/keyboardwatch.h"
#include "widgets/numedit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QString>
#include <functional>

class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace hx {

namespace editor {
struct NumericWrite;
}

// A text box whose typed entry is committed by Enter or by the focus moving
// to another control of its window (the rule of FocusMovedWithinWindow),
// never by a message box taking the focus.
class EntryBox : public QLineEdit {
    Q_OBJECT
public:
    explicit EntryBox(QWidget* parent = nullptr);
    bool hasPendingEntry() const { return pending_; }
    // Drops a typed entry without committing it (the text stays as typed
    // until the owner puts another one in).
    void forgetEntry() { pending_ = false; }

signals:
    void committed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void commit();
    bool pending_ = false;
};

// A drop-down list that the wheel neither turns nor focuses: it takes the
// focus by a click or Tab only. A wheel turned over it therefore never moves
// the focus away from a field with a typed entry (which would commit that
// entry to the drive), and never changes the choice; it goes on to the
// controls beneath.
class WheelProofList : public QComboBox {
    Q_OBJECT
public:
    explicit WheelProofList(QWidget* parent = nullptr);

protected:
    void wheelEvent(QWheelEvent* event) override;
};

// A drop-down list whose choice acts only when it is picked: a click (a
// press and a release on a row of the open list) on another row than the one
// it showed when it opened, Enter in the open list, or Enter/Return on the
// closed list that has the focus, once a press (held, its repeats pick
// nothing, by the rule of HeldKeys). The release of the press that opened
// the list picks nothing, however long the button was held. A click on the
// row it showed only closes the open list (the list opens with that row over
// the closed list, where a second click to close it lands). The arrows and
// typed letters on the closed list only move the choice; the wheel does
// nothing.
class PickList : public WheelProofList {
    Q_OBJECT
public:
    explicit PickList(QWidget* parent = nullptr);

    void showPopup() override;
    // Return and Enter as the list knows them held, on it or in its open
    // list (none once the focus left it), handed over to a box that takes
    // the keyboard now: the list forgets them, as when the focus leaves it
    // (the box may have the keys' releases, and the list never see them).
    HeldKeys takeHeldKeys();

signals:
    void picked();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool moving_ = false;       // a key on the closed list is moving the choice
    int shownRow_ = -1;         // the row the list showed as it opened
    bool pressedOnRow_ = false; // a button went down on a row of the open list
    HeldKeys keyboard_;         // Return and Enter as the keyboard holds them
};

class EditorWindow : public Form {
    Q_OBJECT
public:
    EditorWindow();
    ~EditorWindow() override;

    void onLoad() override;
    void onUnload() override;
    // Centres the window in the main window's work area.
    void onPlaced() override;

    // Event handlers, callable as the window's events would call them.
    void TreeView1_NodeClick(QTreeWidgetItem* node);
    void Command2_Click(); // the read pass
    void Timer1_Timer();   // the live refresh; skipped while a box of the editor is up
    void Command4_Click(); // fills the code list of the chosen series
    void type_motor_Click();
    void changemotor_Click(); // copies the chosen motor into the fields
    void ApplyEnglishCaptions();

    // What a write handler did.
    enum class Outcome {
        Written,  // the drive took it
        GaveUp,   // five failed attempts: the give-up box
        Refused,  // not sent: gated off, an interlock, or a value the word cannot hold
        Closed,   // the window closed meanwhile
    };
    // The writable fields' handlers, by field name.
    Outcome NumericChanged(const QString& field);
    Outcome CheckClicked(const QString& field);
    Outcome OptionClicked(const QString& field);
    Outcome VarCommitted(const QString& field);
    void CarrierChanged(const QString& carrier);

    // Controls by their names.
    QWidget* control(const QString& name) const { return controls_.value(name); }
    template <typename T>
    T* controlAs(const QString& name) const
    {
        return qobject_cast<T*>(control(name));
    }
    NumEdit* num(const QString& name) const { return controlAs<NumEdit>(name); }
    QCheckBox* check(const QString& name) const { return controlAs<QCheckBox>(name); }
    QRadioButton* option(const QString& name) const { return controlAs<QRadioButton>(name); }
    QLineEdit* box(const QString& name) const { return controlAs<QLineEdit>(name); }
    QGroupBox* frame(const QString& name) const { return controlAs<QGroupBox>(name); } // pages and groups
    QLabel* label(const QString& name) const { return controlAs<QLabel>(name); }

    // True while a field carries the mark of a value the drive did not
    // confirm (a failed read or a write given up).
    bool isUnconfirmed(const QString& name) const;

    QTreeWidget* TreeView1 = nullptr;
    QTimer* Timer1 = nullptr;
    QComboBox* type_motor = nullptr;
    QComboBox* changemotor = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command4 = nullptr;

    // The failed live reads since the window was loaded.
    int PollErrorCount = 0;
    // Word 733 as the load read it.
    int DriveSizeRaw = 0;

protected:
    // Enter on the tree acts on the current node as a click does.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Held while a message box of the editor is up: a box runs its own event
    // loop, and a live tick must not run beneath it. Taken by boxed() only.
    class Busy {
    public:
        explicit Busy(EditorWindow* w) : guard_(w), w_(w) { ++w_->busy_; }
        ~Busy() { --w_->busy_; }
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;

    private:
        HandlerGuard guard_; // the window outlives the box even when closed beneath it
        EditorWindow* w_;
    };
    // Every message box of the editor is shown through here. A box takes
    // only a key pressed while it is up: a key held down as it opens (Return
    // that picked a motor whose copy gave up, say) does nothing in it until
    // it is let go and pressed again, however its repeats come.
    template <typename Show>
    auto boxed(Show show)
    {
        Busy busy(this);
        HeldKeys down = takeKeysDown();
        KeyboardWatch watch(down, KeyboardWatch::Presses::Fresh);
        return show();
    }
    // The keys the window knows to be held down now, for a box that takes
    // the keyboard: the window's controls forget them.
    HeldKeys takeKeysDown();
    void showBox(const QString& text, MsgIcon icon);

    void buildPages(QWidget* area);
    void buildTree();
    void gateByRelease();
    void takeLimits();
    void keypadGate();
    void sensorOptions();
    void showOnly(const QString& page);
    void setUnconfirmed(QWidget* w, bool on);
    // The controls that carry the mark of a field: the field itself; for an
    // option button or a carrier box, the option group as a whole (and the
    // group's carrier box).
    QList<QWidget*> markTargets(const QString& field) const;
    void markField(const QString& field, bool on);
    void setCheckValue(QCheckBox* box, int raw);
    // Sets a field from a good read by its conversion.
    void showRead(const QString& field, int conv, const QString& text);

    // The write rule: up to five attempts, the timer stopped before each
    // (not for option buttons) and started after a good one; the give-up box
    // after the fifth failure. A good write clears the marks of the field and
    // of its mirror twin; a give-up marks every field that shows the word.
    // giveUpBox, when given, is shown in place of the communication-error box.
    Outcome writeRule(const QString& field, int address, const std::function<QString()>& text,
                      const std::function<void()>& before, const std::function<void()>& after, bool optionButton,
                      const std::function<void()>& giveUpBox = {});
    Outcome writeNumeric(const editor::NumericWrite& entry, double previous,
                         const std::function<void()>& giveUpBox = {});
    Outcome notchClicked();
    Outcome i2tClicked();
    void linkLost();

    QHash<QString, QWidget*> controls_;
    QHash<QString, QString> varTexts_; // the exchange variables as last read or written
    int busy_ = 0;                    // message boxes of the editor that are up (boxed())
};

// Registers the editor window with the window registry.
void RegisterEditorWindows();

} // namespace hx
