#pragma once
// What the two transfer windows share: the progress bar, the file-move
// animation with its two direction pictures, and the running of one transfer.
// While a transfer runs nothing else works (the main menu, the other windows
// and this window's own controls are off), and closing this window or the
// main window asks first whether to abort it.
#include "platform/form.h"
#include "transfer/engine.h"
#include "transfer/messages.h"

#include <QList>
#include <functional>

class QGroupBox;
class QProgressBar;

namespace hx {

class DirectionPicture;
class FileMoveAnimation;
class LinkLabel;

class TransferForm : public Form {
    Q_OBJECT
public:
    explicit TransferForm(const QString& id);

    // While a transfer runs: "Interrompere il trasferimento in corso?" /
    // "Abort the transfer in progress?". Yes stops it after the request in
    // flight, as cancelled, and lets the close go on; No keeps it running.
    bool queryClose() override;
    bool transferRunning() const { return running_; }

    QProgressBar* ProgressBar1 = nullptr;
    FileMoveAnimation* anmAVI = nullptr;
    DirectionPicture* Picture1 = nullptr; // into the drive
    DirectionPicture* Picture2 = nullptr; // from the drive

protected:
    using Job = std::function<TransferOutcome(const TransferHooks&)>;

    // Runs one transfer: everything else off, the animation of its
    // direction started, the progress bar from 0 to maximum, an event pass
    // after every word. The caller holds a HandlerGuard and touches no
    // control afterwards when the window went meanwhile.
    TransferOutcome runTransfer(int maximum, bool intoDrive, const Job& job);
    // Stops a running transfer at its next event pass (the window is going).
    void cancelTransfer() { cancel_ = true; }

    // The controls that a transfer turns off; they come back as they were.
    virtual QList<QWidget*> ownControls() const = 0;

    AnimationParts animation();
    // Animation stopped, pictures and bar hidden.
    void putDisplayAway();

    // The window's look: its grey, frames, and a row of the animation with
    // the upload picture at its left and the download picture at its right.
    static QGroupBox* makeFrame(QWidget* parent, const char* name, const QString& caption);
    // The start label Label2, drawn as a link in "Bookman Old Style" at the
    // given size, weight 600, (128, 0, 0) on the window's grey, (192, 192,
    // 192) under the mouse; off until the window allows a start.
    static LinkLabel* makeStartLabel(QWidget* parent, const QString& text, qreal pointSize);
    QWidget* makeAnimationRow(QWidget* parent);
    // Widgets that come and go keep their place, so that the window keeps
    // its size (its sub-window is fixed to it).
    static void keepPlace(QWidget* w);

private:
    bool running_ = false;
    bool cancel_ = false;
};

// The parameter filters of the open and save dialogs ("display|pattern"). The
// release digits, the one rule of both windows, are 10 x floor(R / 1000) +
// floor(R / 10) - 10 x floor(R / 100): the first and third digit of a
// four-digit release (1700 gives 10), and so on beyond (12345 gives 124,
// -1700 gives -20).
int ReleaseDigits(int release);
// The download window's: 5200 and 3200, 3201, 3203, 3204, 3205 by name, any
// other release (3202 among them) by its digits, which it leaves in
// ParamFileType.
QString DownloadParamFilter(int release);
// The upload window's: 5200 and 3200 to 3205 by name, any other release by
// its digits.
QString UploadParamFilter(int release);

// Registers the upload window HX_LOADER_DOWN and the download window
// HX_LOADER_PRG.
void RegisterTransferWindows();

} // namespace hx
