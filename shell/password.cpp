// The sensor-resistor items and their password window.
#include "shell/password.h"

#include "link/closelists.h"
#include "link/protocol.h"
#include "link/state.h"
#include "link/steps.h"
#include "platform/menus.h"
#include "platform/messagebox.h"
#include "platform/registry.h"
#include "platform/windowids.h"
#include "shell/commands.h"
#include "link/drivecmds.h"

#include <QCoreApplication>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace hx {

namespace {

// Guards the drive's R101 word behind a service password and then lets the user switch it between
// two values. CmdSensor opens the window in its login stage; an accepted password sets the shared
// flag PasswordOk, swaps the login controls for two radio buttons and reads the word from the
// drive. Checking a radio button, by hand or after that read, goes through optionChosen, which
// writes the word and then sets the two sensor menu items to match. A communication error in
// either transfer ends in failAndClose, which clears the flag and unloads the window.
const QString kTitle = QStringLiteral("HX4400 Loader");
const QString kSuffixKey = QStringLiteral("service/PasswordSuffix");

// The password box shows "*" for each character, whatever the style's own
// password character.
class StarPasswordStyle : public QProxyStyle {
public:
    // Answers one hint itself and passes the rest to the proxied style, so the box otherwise looks
    // like its neighbours.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == QStyle::SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// QWidget::setStyle does not take ownership, so one shared style object is parented to the
// application and outlives each window that uses it. The QPointer turns null when the application
// deletes the style, so a later call builds a new one instead of returning a dangling pointer.
QStyle* PasswordBoxStyle()
{
    static QPointer<QStyle> style;
    if (!style) {
        style = new StarPasswordStyle;
        style->setParent(QCoreApplication::instance());
    }
    return style;
}

// Accepts "abcd" but not "abc", "Abcd" or "abc1". The plain range test keeps out accented
// lower-case letters, which QChar::isLower would let through.
bool IsValidSuffix(const QString& s)
{
    if (s.size() != 4)
        return false;
    for (const QChar c : s)
        if (c < QLatin1Char('a') || c > QLatin1Char('z'))
            return false;
    return true;
}

} // namespace

// PhasingCheckConfigured reads its key from this same file, so a changed path moves both settings.
QString PasswordSettingsPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::ConfigLocation) + QStringLiteral("/hxloader.conf");
}

// The file is consulted on each call, not once at start. A missing file or key gives an invalid
// QVariant, which fails the type test below and ends as the empty text.
QString PasswordSuffix()
{
    const QSettings settings(PasswordSettingsPath(), QSettings::IniFormat);
    const QVariant v = settings.value(kSuffixKey);
    // A list or any other kind of value is not a suffix.
    if (v.typeId() != QMetaType::QString)
        return QString();
    const QString s = v.toString();
    return IsValidSuffix(s) ? s : QString();
}

// The list is closed before the release gate is asked, so a refused gate still leaves those
// windows closed. While PasswordOk is set, no password window opens.
void CmdSensor()
{
    CloseList(closelist::Sensor);
    if (!ReleaseGate(GateText::Release200))
        return;
    if (!PasswordOk)
        Registry::instance().show(win::PSW);
}

// Builds the controls of both stages once; onLoad and showOptions only switch their visibility.
PasswordWindow::PasswordWindow() : Form(win::PSW)
{
    setWindowTitle(kTitle);
    // Inside the work area the caption is the sub-window's; the window
    // itself carries it for screen readers.
    setAccessibleName(kTitle);

    lblLabels0_ = new QLabel(QStringLiteral("User Name:"), this);
    lblLabels0_->setObjectName(QStringLiteral("lblLabels0"));
    txtUserName_ = new QLineEdit(this);
    txtUserName_->setObjectName(QStringLiteral("txtUserName"));
    txtUserName_->setAccessibleName(QStringLiteral("User Name"));
    lblLabels0_->setBuddy(txtUserName_);

    lblLabels1_ = new QLabel(QStringLiteral("&Password:"), this);
    lblLabels1_->setObjectName(QStringLiteral("lblLabels1"));
    txtPassword_ = new QLineEdit(this);
    txtPassword_->setObjectName(QStringLiteral("txtPassword"));
    txtPassword_->setAccessibleName(QStringLiteral("Password"));
    txtPassword_->setEchoMode(QLineEdit::Password);
    txtPassword_->setStyle(PasswordBoxStyle());
    lblLabels1_->setBuddy(txtPassword_);

    cmdOK_ = new QPushButton(QStringLiteral("OK"), this);
    cmdOK_->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel_ = new QPushButton(QStringLiteral("Annulla"), this);
    cmdCancel_->setObjectName(QStringLiteral("cmdCancel"));

    Frame1_ = new QGroupBox(QStringLiteral("R101 Value"), this);
    Frame1_->setObjectName(QStringLiteral("Frame1"));
    // Both buttons have Frame1_ as parent, which makes them exclusive: checking one unchecks the
    // other.
    Option1_ = new QRadioButton(QStringLiteral("R101 = 47 KOhm - PTC or NTC Sensor"), Frame1_);
    Option1_->setObjectName(QStringLiteral("Option1"));
    Option2_ = new QRadioButton(QStringLiteral("R101 = 5.6 KOhm - PTC Sensor"), Frame1_);
    Option2_->setObjectName(QStringLiteral("Option2"));
    auto* options = new QVBoxLayout(Frame1_);
    options->addWidget(Option1_);
    options->addWidget(Option2_);

    auto* login = new QGridLayout;
    login->addWidget(lblLabels0_, 0, 0);
    login->addWidget(txtUserName_, 0, 1);
    login->addWidget(lblLabels1_, 1, 0);
    login->addWidget(txtPassword_, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK_);
    buttons->addWidget(cmdCancel_);

    auto* top = new QVBoxLayout(this);
    top->addLayout(login);
    top->addLayout(buttons);
    top->addWidget(Frame1_);
    top->addStretch();

    connect(cmdOK_, &QPushButton::clicked, this, [this] { cmdOKClick(); });
    // Return in either box presses OK.
    connect(txtPassword_, &QLineEdit::returnPressed, cmdOK_, &QPushButton::click);
    connect(txtUserName_, &QLineEdit::returnPressed, cmdOK_, &QPushButton::click);
    connect(cmdCancel_, &QPushButton::clicked, this, [this] { cmdCancelClick(); });
    // Selecting an option, by the user or by the program after reading the
    // drive's word, writes it to the drive.
    connect(Option1_, &QRadioButton::toggled, this, [this](bool on) {
        // A change of choice toggles both buttons, one off and one on. Reacting only to the one
        // switched on gives a single write to the drive.
        if (on)
            optionChosen(0);
    });
    connect(Option2_, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            optionChosen(1);
    });
}

// Sets the login stage, the reverse of what showOptions does. A control added to one stage has to
// be listed in both methods.
void PasswordWindow::onLoad()
{
    for (QWidget* w : std::initializer_list<QWidget*>{cmdOK_, cmdCancel_, lblLabels0_, lblLabels1_, txtUserName_, txtPassword_})
        w->setVisible(true);
    Frame1_->setVisible(false);
    Option1_->setVisible(false);
    Option2_->setVisible(false);
}

// Wipes the typed text however the window gets closed; showOptions has already done so after an
// accepted password.
void PasswordWindow::onUnload()
{
    txtPassword_->clear();
}

void PasswordWindow::cmdCancelClick()
{
    PasswordOk = false;
    Registry::instance().unload(win::PSW);
}

void PasswordWindow::cmdOKClick()
{
    // The boxes below wait in an event loop in which a connect tick may close
    // this window.
    const HandlerGuard guard(this);
    const QString suffix = PasswordSuffix();
    bool match = false;
    if (suffix.isEmpty()) {
        MsgBox(LanguageIndex == 0 ? QStringLiteral("Password di servizio non configurata.")
                                  : QStringLiteral("The service password is not configured."),
               MsgIcon::Critical, MsgButtons::Ok, kTitle);
    } else {
        // The date is taken at the moment OK is pressed, so a window left open past midnight
        // expects the new day's text. The comparison is exact, including the separators of the
        // system's short date format.
        const QString expected = QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat) + suffix;
        match = txtPassword_->text() == expected;
        if (!match)
            MsgBox(LanguageIndex == 0 ? QStringLiteral("Password non valida. Riprovare.")
                                      : QStringLiteral("System Password NOT true."),
                   MsgIcon::None, MsgButtons::Ok, kTitle);
    }
    // No member may be touched before this test, because the window may have gone while a box was
    // open.
    if (!guard.alive())
        return;
    if (!match) {
        // Selects the rejected text so that the next typing replaces it. The missing-suffix case
        // comes here too.
        txtPassword_->setFocus();
        txtPassword_->selectAll();
        return;
    }

    // Set before the drive is asked; failAndClose takes it back if the read fails.
    PasswordOk = true;
    showOptions();

    QString value;
    SendReceive(DriveNumber, R101Addr, false, true, value, LastCommError);
    if (LastCommError != kNoError) {
        failAndClose();
        return;
    }
    // Checking a button fires its toggled handler at once, so the write runs inside setChecked. A
    // word of 0 checks Option1_ and writes 0; any other number, say 3, checks Option2_ and writes
    // 1. That write may fail and close the window, so nothing follows it here.
    if (ReadNumber(value) == 0)
        Option1_->setChecked(true);
    else
        Option2_->setChecked(true);
}

void PasswordWindow::showOptions()
{
    for (QWidget* w : std::initializer_list<QWidget*>{cmdOK_, cmdCancel_, lblLabels0_, lblLabels1_, txtUserName_, txtPassword_})
        w->setVisible(false);
    txtPassword_->clear();
    Frame1_->setVisible(true);
    Option1_->setVisible(true);
    Option2_->setVisible(true);

    // The window takes the size its options need.
    layout()->activate();
    // Inside the work area the frame belongs to the sub-window, so that is what must be resized;
    // without one the window resizes itself. The layout is activated first so that the size hint
    // no longer counts the hidden login controls.
    QWidget* outer = this;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        outer = sub;
    outer->resize(outer->sizeHint());
}

void PasswordWindow::optionChosen(int r101Value)
{
    // The error box waits in an event loop in which a connect tick may close
    // this window.
    const HandlerGuard guard(this);
    // The word travels as text, "0" or "1"; the third argument of SendReceive is true here for a
    // write and false for the read in cmdOKClick.
    QString value = QString::number(r101Value);
    SendReceive(DriveNumber, R101Addr, true, true, value, LastCommError);
    if (LastCommError != kNoError) {
        failAndClose();
        return;
    }
    // Reached only after a write without error, so the menu never shows a choice whose write
    // failed. Exactly one of the two items ends up enabled and checked.
    if (r101Value == 0) {
        SetMenuEnabled(QStringLiteral("PTC_Sensor"), 43, false);
        SetMenuChecked(QStringLiteral("PTC_Sensor"), 43, false);
        SetMenuEnabled(QStringLiteral("NTC_Sensor"), 42, true);
        SetMenuChecked(QStringLiteral("NTC_Sensor"), 42, true);
    } else {
        SetMenuEnabled(QStringLiteral("PTC_Sensor"), 43, true);
        SetMenuChecked(QStringLiteral("PTC_Sensor"), 43, true);
        SetMenuEnabled(QStringLiteral("NTC_Sensor"), 42, false);
        SetMenuChecked(QStringLiteral("NTC_Sensor"), 42, false);
    }
}

// The box comes first and the window may close while it waits, so the lines after it use only the
// shared flag and the registry, no member.
void PasswordWindow::failAndClose()
{
    ShowSerialErrorBox();
    PasswordOk = false;
    Registry::instance().unload(win::PSW);
}

} // namespace hx
