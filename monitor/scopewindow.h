#pragma once
// HX_LOADER_OSCILLO, the oscilloscope: the drive's analog monitor output,
// sampled by the drive itself and streamed on the serial line to the
// window's own channel CWSerial1 while the program's port is closed
// (scopestream.h starts the stream and hands the port over and back).
//
// Its graph CWGraph1 shows the samples in one of three modes (Roll, NoTrigg,
// Norm); the acquisition engine (scopeengine.h) decides what each tick of
// its 5 ms timer draws. Knobs set the time base (Xscale), the vertical scale
// (Yscale), the vertical position (CWKnob1) and the trigger level (CWKnob2),
// which the level cursor 3 follows; the measure button shows cursors 1 and 2
// and a grid of their readings.
#include "monitor/scopeengine.h"
#include "platform/form.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTableWidget;
class QTimer;

namespace hx {

class Chart;
class Knob;

class ScopeWindow : public Form {
    Q_OBJECT
public:
    ScopeWindow();
    ~ScopeWindow() override;

    void onLoad() override;
    // The hand-back (scopestream.h): the channel closed, the program's port
    // open again and the stream stopped.
    void onUnload() override;

    void SetScopeCaption();

    // Handlers, as the controls raise them.
    void Xscale_Change();
    void Yscale_Change();
    void CWKnob1_Change();
    void CWKnob2_Change();
    void CWSlide1_Change();
    void CWButton1_Change(bool on);
    void CWButton2_Change(bool on);
    void CWButton3_Change(bool on);
    void CWButton4_Change(bool on);
    void CWKnob2_Mouse();
    void CWGraph1_Mouse();
    void CWGraph1_CursorChange();
    // One acquisition tick: takes what the channel holds and steps the
    // engine once. The channel is read here, every 5 ms while the display
    // runs (a polled port: it wakes the program for these reads, not for
    // every byte of the stream). A channel that the line closed (a hang-up)
    // ends the window as a lost link ends the other working windows.
    void Timer1_Timer();
    // Held, the display keeps its screen and Timer1 stands still; a slow
    // look (every kHoldLookMs) reads the channel, dropping what came (the
    // next run's start would discard it), so that a hang-up under a held
    // display ends the window as it ends a running one, within a second.
    void HoldLook_Timer();
    static constexpr int kHoldLookMs = 250;

    scope::Mode mode() const;

    Chart* CWGraph1 = nullptr;
    Knob* Xscale = nullptr;
    Knob* Yscale = nullptr;
    Knob* CWKnob1 = nullptr;
    Knob* CWKnob2 = nullptr;
    QSlider* CWSlide1 = nullptr;
    QPushButton* CWButton1 = nullptr;
    QPushButton* CWButton2 = nullptr;
    QPushButton* CWButton3 = nullptr;
    QPushButton* CWButton4 = nullptr;
    QLineEdit* xvalore = nullptr;
    QLineEdit* yvalore = nullptr;
    QLineEdit* allposition = nullptr;
    QTableWidget* MSFlexGrid1 = nullptr;
    QTimer* Timer1 = nullptr;
    // The slow look at the channel while held (HoldLook_Timer).
    QTimer* HoldLook = nullptr;

    // Set first by the close: a fill or search in progress draws nothing.
    bool ScopeClosing = false;
    // The hand-back showed the port-open message (a failed start shows it
    // only once).
    bool portMessageShown = false;
    // The start opened the channel for the stream; cleared by the close.
    bool channelStarted = false;
    // The line hung up under the channel: the link-error box has said so,
    // and the close shows no box of its own.
    bool linkLost = false;

    ScopeEngine& engine() { return engine_; }

private:
    void setXAxis(double samples);
    void setVerticalAxes();
    void setGridText(int row, int column, const QString& text);
    // Reads what waits in the channel into the engine's queue.
    void takeInput();
    // The line closed the started channel (a hang-up): the lost link's
    // steps run (true); the window is gone afterwards.
    bool endedByHangUp();

    ScopeEngine engine_;
    ScopeEngine::Clock clock_;
    bool ticking_ = false;
};

} // namespace hx
