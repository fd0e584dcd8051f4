#pragma once
// The sensor-resistor password window HX_LOADEER_PSW: a service password
// guards the drive's R101 word (47 kOhm or 5.6 kOhm sensor resistor).
//
// The service password is the day's date in the system's short date format
// followed by the fixed word PasswordSuffix, four lower-case letters, kept in
// the key service/PasswordSuffix of hxloader.conf in the user's configuration
// folder. Without a valid word no password is accepted.
#include "platform/form.h"

#include <QString>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace hx {

// The settings file that holds the suffix.
QString PasswordSettingsPath();
// The configured suffix, or the empty text when it is missing or is not
// exactly four lower-case letters a-z.
QString PasswordSuffix();

class PasswordWindow : public Form {
    Q_OBJECT
public:
    PasswordWindow();

    void onLoad() override;
    void onUnload() override;

    // Handlers of the controls.
    void cmdOKClick();
    void cmdCancelClick();
    void optionChosen(int r101Value);

private:
    void showOptions();
    void failAndClose();

    QLabel* lblLabels0_;
    QLabel* lblLabels1_;
    QLineEdit* txtUserName_;
    QLineEdit* txtPassword_;
    QPushButton* cmdOK_;
    QPushButton* cmdCancel_;
    QGroupBox* Frame1_;
    QRadioButton* Option1_;
    QRadioButton* Option2_;
};

} // namespace hx
