#pragma once
// HX_LOADER_FRONT, the front-panel mirror: the drive's two-line display with
// its fault backlight, polled tick after tick, and the virtual keypad whose
// pending key goes out at the start of every tick.
#include "monitor/keypadstate.h"
#include "platform/form.h"
#include "widgets/heldkeys.h"

#include <QString>
#include <array>

class QLabel;
class QTimer;

namespace hx {

class FrontDisplay;
class SphereButton;

class FrontWindow : public Form {
    Q_OBJECT
public:
    FrontWindow();
    ~FrontWindow() override;

    void onLoad() override;
    void onUnload() override;

    // One poll tick: the key step, the 16 display words, the two fault
    // words. Any request that fails ends the window through its link-lost
    // steps; only a tick whose every request succeeded changes the display
    // and the backlight. A tick that falls due while one runs is dropped.
    void Timer1_Timer();
    // Copies the line texts Label1 and Label2 into the display's cells.
    void frontalino();

    // The keypad's events, by key index 0 to 6.
    void keyDown(int index);
    void keyUp();
    // A PC key typed while a key has the focus: "<", ">", space, Esc.
    void keyPress(int character);

    // The line texts (a change redraws the cells) and the fault-word texts
    // of the last good tick.
    QString Label1;
    QString Label2;
    QString Text4;
    QString Text3;
    void setLine1(const QString& text);
    void setLine2(const QString& text);

    FrontDisplay* Shape1 = nullptr;
    std::array<SphereButton*, keypad::kKeys> CandySphere1{};
    QLabel* Image1 = nullptr;
    QLabel* Image2 = nullptr;
    QTimer* Timer1 = nullptr;

    const KeypadState& keypadState() const { return keypad_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setBacklightFrom(const QString& fault1, const QString& fault2);
    // Ends a key held by the mouse or by Return.
    void endHeldKey();
    // The keyboard's keys go elsewhere from now on: a key held now is let
    // go, and none counts as down.
    void keyboardLeft();
    void linkLost(const QString& result);
    void refuseEnter();

    KeypadState keypad_;
    int heldKey_ = -1;
    // Return and the PC keys as the keyboard holds them: one press a hold.
    HeldKeys keyboard_;
    // The key under a left mouse press, and whether that press went out
    // (the pointer may leave the key and come back while it is held).
    int mouseKey_ = -1;
    bool mousePressSent_ = false;
    // The display shown was read in a tick that wrote no key, after the
    // last key written.
    bool displayShown_ = false;
    bool ticking_ = false;
};

} // namespace hx
