#pragma once
// HX_LOADER_PRG, the download window: choose the port (the drive is to be
// switched off), Verify (the drive switched on in download mode answers its
// release to drive number 0), choose "Programma" or "Parametri", then the
// start label "Download" asks for the file and writes it into the drive. After
// a download the window closes and the communication-state window reconnects.
#include "transfer/transferform.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace hx {

class LinkLabel;

class DownloadWindow : public TransferForm {
    Q_OBJECT
public:
    DownloadWindow();

    void onLoad() override;
    void onUnload() override;

    // Handlers, callable as the controls call them.
    void Combo2_Click();
    void Command2_Click(); // Verify
    void opzione_Click(int index);
    void Label2_Click();   // start

    // The captions that follow the language.
    void ApplyLanguage(int languageIndex);

    QGroupBox* Frame3 = nullptr;
    QLabel* Label4 = nullptr;
    QComboBox* Combo2 = nullptr;
    QPushButton* Command2 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* errorcom = nullptr;
    QGroupBox* Frame1 = nullptr;
    QRadioButton* opzione[2] = {nullptr, nullptr};
    QGroupBox* Frame4 = nullptr;
    LinkLabel* Label2 = nullptr;
    QGroupBox* Frame6 = nullptr;
    QLineEdit* source = nullptr;

protected:
    QList<QWidget*> ownControls() const override;

private:
    void showResult(const QString& text, const QColor& colour);
    // The steps of a Verify that failed, and of a download that lost the
    // link: the start off, the result in red, the port closed.
    void failedLink(const QString& result);

    bool verified_ = false; // the last Verify succeeded and no port was chosen since
};

} // namespace hx
