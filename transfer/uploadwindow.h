#pragma once
// HX_LOADER_DOWN, the upload window: it polls the drive every 500 ms and
// closes itself when the link is lost; its start label "UpLoad" asks for a
// file name and saves the drive's 1024-word parameter image into it.
#include "transfer/transferform.h"

class QLabel;
class QLineEdit;
class QRadioButton;
class QTimer;

namespace hx {

class LinkLabel;

class UploadWindow : public TransferForm {
    Q_OBJECT
public:
    UploadWindow();

    void onLoad() override;
    void onUnload() override;

    // Handlers, callable as the controls and the timer call them.
    void tempo_Timer();
    void Label2_Click();
    void UploadParamFile();

    QGroupBox* Frame1 = nullptr;
    QRadioButton* opzione = nullptr; // element 1 of its array
    QGroupBox* Frame4 = nullptr;
    LinkLabel* Label2 = nullptr;
    QGroupBox* Frame6 = nullptr;
    QLabel* Label7 = nullptr;
    QLineEdit* destination = nullptr;
    QLabel* Label1 = nullptr;
    QTimer* tempo = nullptr;

protected:
    QList<QWidget*> ownControls() const override;

private:
    // The window closes (when it is still open), six drive menus go off and
    // the communication-state window reconnects. Touches no control: it may
    // run after the window was closed.
    void linkLost();
};

} // namespace hx
