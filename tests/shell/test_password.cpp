// The sensor-resistor items and the password window, against the simulated
// drive. The service password's suffix is set by each test in a
// configuration folder of this test program's own.
#include "shell/commands.h"
#include "shell/mainwindow.h"
#include "shell/password.h"

#include "link/protocol.h"
#include "shell/cmdfixture.h"
#include "shell/windowlists.h"

#include <QAccessible>
#include <QApplication>
#include <QEventLoop>
#include <QMdiSubWindow>
#include <QTimer>
#include <QDate>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace hx;
using namespace cmdtest;

namespace {

const QString kTitle = QStringLiteral("HX4400 Loader");
// In the INI file the part before the slash becomes the section and the rest the key within it.
const QString kKey = QStringLiteral("service/PasswordSuffix");

// Every working window but the password window itself is a stand-in.
QStringList StandIns()
{
    // The fixture gets this list without the password window, which leaves that id free for the
    // real PasswordWindow that init registers.
    QStringList ids = kWorkingWindows;
    ids.removeAll(win::PSW);
    return ids;
}

// An invalid QVariant removes the key, which differs from storing an empty value;
// suffixNotConfigured tests both. The sync puts the change on disk before the window under test
// looks for it.
void SetSuffix(const QVariant& value)
{
    QSettings s(PasswordSettingsPath(), QSettings::IniFormat);
    if (value.isValid())
        s.setValue(kKey, value);
    else
        s.remove(kKey);
    s.sync();
}

// The date half of the right password: the system locale's short format, with the suffix appended
// directly and no separator. Other formats of the same day must be refused.
QString Today()
{
    return QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
}

// The enabled and checked states of the two sensor items taken together, so that one comparison
// shows whether a command changed either of them.
struct Sensors {
    bool ntcEnabled, ntcChecked, ptcEnabled, ptcChecked;
    static Sensors now()
    {
        return {MenuEnabled("NTC_Sensor", 42), MenuChecked("NTC_Sensor", 42), MenuEnabled("PTC_Sensor", 43),
                MenuChecked("PTC_Sensor", 43)};
    }
    void set() const
    {
        SetMenuEnabled("NTC_Sensor", 42, ntcEnabled);
        SetMenuChecked("NTC_Sensor", 42, ntcChecked);
        SetMenuEnabled("PTC_Sensor", 43, ptcEnabled);
        SetMenuChecked("PTC_Sensor", 43, ptcChecked);
    }
    bool operator==(const Sensors& o) const
    {
        return ntcEnabled == o.ntcEnabled && ntcChecked == o.ntcChecked && ptcEnabled == o.ptcEnabled
            && ptcChecked == o.ptcChecked;
    }
};
// Both enabled and checked: a state no successful write leaves behind.
const Sensors kUntouched{true, true, true, true};
// The state after 0 has been written to the drive: the NTC item enabled and checked, the PTC item
// neither. kPtc is its mirror image, for a written 1.
const Sensors kNtc{true, true, false, false};
const Sensors kPtc{false, false, true, true};

// The password window's controls.
struct Psw {
    // These pointers are borrowed from the window and may dangle once it has closed and been
    // deleted. Tests that look at a control after closing hold it in a QPointer instead.
    Form* form = nullptr;
    QLineEdit* user = nullptr;
    QLineEdit* password = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    QGroupBox* frame = nullptr;
    QRadioButton* option1 = nullptr;
    QRadioButton* option2 = nullptr;
    QLabel* label0 = nullptr;
    QLabel* label1 = nullptr;

    // Looks the controls up by object name. With no open window every pointer stays null, and a
    // control that is not found is null too, so callers test complete() before they use the
    // result.
    static Psw find()
    {
        Psw p;
        p.form = Registry::instance().find(win::PSW);
        if (!p.form)
            return p;
        p.user = p.form->findChild<QLineEdit*>("txtUserName");
        p.password = p.form->findChild<QLineEdit*>("txtPassword");
        p.ok = p.form->findChild<QPushButton*>("cmdOK");
        p.cancel = p.form->findChild<QPushButton*>("cmdCancel");
        p.frame = p.form->findChild<QGroupBox*>("Frame1");
        p.option1 = p.form->findChild<QRadioButton*>("Option1");
        p.option2 = p.form->findChild<QRadioButton*>("Option2");
        p.label0 = p.form->findChild<QLabel*>("lblLabels0");
        p.label1 = p.form->findChild<QLabel*>("lblLabels1");
        return p;
    }
    bool complete() const
    {
        return form && user && password && ok && cancel && frame && option1 && option2 && label0 && label1;
    }
    // Uses isHidden rather than isVisible, because isHidden reports the control's own state and
    // does not depend on whether the surrounding windows are on screen. It dereferences every
    // control, so complete() must hold first.
    bool loginShown() const
    {
        return !ok->isHidden() && !cancel->isHidden() && !label0->isHidden() && !label1->isHidden()
            && !user->isHidden() && !password->isHidden() && frame->isHidden() && option1->isHidden()
            && option2->isHidden();
    }
    // The exact reverse of loginShown for each control. A window with a mixture of the two views
    // satisfies neither check.
    bool optionsShown() const
    {
        return ok->isHidden() && cancel->isHidden() && label0->isHidden() && label1->isHidden() && user->isHidden()
            && password->isHidden() && !frame->isHidden() && !option1->isHidden() && !option2->isHidden();
    }
};

} // namespace

// Each data row gets a fresh Fixture, the real password window and the valid suffix qzkw. A test
// usually opens the window with CmdSensor, works its controls through Psw, then checks four
// things: the message boxes in fx->seam, PasswordOk, the drive's requests and the two sensor
// items. The window closes by itself on a communication error, so the pointers in Psw must not be
// used after one.
class TestPassword : public QObject {
    Q_OBJECT

    std::unique_ptr<Fixture> fx;

    // Opens the window through the sensor item.
    Psw open()
    {
        // Gives an empty Psw when the command opened no window, for instance because the release
        // was refused or the password is already accepted.
        CmdSensor();
        return Psw::find();
    }
    // Opens it and gets past the login with today's password.
    Psw openWithPassword()
    {
        // The click runs the handler before it returns, and the same window then changes from
        // login to options, so the pointers found before the click still serve the caller. An
        // incomplete window is returned without a click.
        const Psw p = open();
        if (p.complete()) {
            p.password->setText(Today() + "qzkw");
            p.ok->click();
        }
        return p;
    }

private slots:
    void initTestCase()
    {
        // Stops the run unless the settings path lies inside the folder set up by main(), because
        // SetSuffix would otherwise overwrite the user's own settings file.
        const QString home = qEnvironmentVariable("XDG_CONFIG_HOME");
        QVERIFY(!home.isEmpty());
        QVERIFY2(PasswordSettingsPath().startsWith(home + "/"), qPrintable(PasswordSettingsPath()));
    }
    void init()
    {
        fx = std::make_unique<Fixture>(3200, StandIns());
        QVERIFY(fx->ok);
        QVERIFY(fx->link.open()); // as the good connect left it
        Registry::instance().registerWindow(win::PSW, [] { return new PasswordWindow; });
        // Starting from a state that no write produces lets a test tell items left alone from
        // items set again to the same values.
        kUntouched.set();
        // Written again for each row, since suffixNotConfigured leaves malformed values or no key
        // behind.
        SetSuffix(QStringLiteral("qzkw"));
    }
    // Destroys the fixture before init builds the next one. With the assignment in init alone, the
    // new Fixture would be constructed while the old one still existed.
    void cleanup() { fx.reset(); }

    void sensorItemOpensTheLoginView()
    {
        OpenAll(StandIns());
        const Psw p = open();
        QVERIFY(p.complete());
        QStringList expected = UnloadsOf(kListSensor);
        QCOMPARE(g_events, expected);
        // These two windows are not on the sensor item's close list and have to survive it.
        QVERIFY(Registry::instance().isOpen(win::INFO));
        QVERIFY(Registry::instance().isOpen(win::CONV40));

        QCOMPARE(p.form->windowTitle(), kTitle);
        QVERIFY(p.loginShown());
        QCOMPARE(p.label0->text(), QStringLiteral("User Name:"));
        QCOMPARE(p.label1->text(), QStringLiteral("&Password:"));
        QCOMPARE(p.ok->text(), QStringLiteral("OK"));
        QCOMPARE(p.cancel->text(), QStringLiteral("Annulla"));
        QCOMPARE(p.frame->title(), QStringLiteral("R101 Value"));
        QCOMPARE(p.option1->text(), QStringLiteral("R101 = 47 KOhm - PTC or NTC Sensor"));
        QCOMPARE(p.option2->text(), QStringLiteral("R101 = 5.6 KOhm - PTC Sensor"));
        QCOMPARE(p.password->echoMode(), QLineEdit::Password);
        QVERIFY(p.password->text().isEmpty());
        // Opening the window sends nothing; the drive is first asked once a password has been
        // accepted.
        QVERIFY(fx->drive().requests().isEmpty());

        // A second click leaves the open window as it is.
        p.password->setText(QStringLiteral("typed"));
        const Psw again = open();
        QCOMPARE(again.form, p.form);
        QCOMPARE(again.password->text(), QStringLiteral("typed"));
        QVERIFY(again.loginShown());
    }

    void sensorItemGate_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("text");
        QTest::newRow("it") << 0 << QString::fromUtf8("Modalità disponibile SOLO nelle versioni 3.20x e 5.2000");
        QTest::newRow("en") << 1 << QStringLiteral("Function is available for 3.200 version and 5.200 version.");
    }
    void sensorItemGate()
    {
        QFETCH(int, language);
        QFETCH(QString, text);
        LanguageIndex = language;
        // A neighbour of the supported release 3200: the gate must refuse 3202 even though its
        // Italian message speaks of versions 3.20x.
        DriveRelease = 3202;
        OpenAll(StandIns());
        CmdSensor();
        QStringList expected = UnloadsOf(kListSensor);
        // The box is recorded in the same list as the unloads, so this also fixes the order:
        // windows close first, then the message appears.
        expected << "box " + kTitle;
        QCOMPARE(g_events, expected);
        QCOMPARE(fx->seam.boxes.size(), 1);
        QCOMPARE(fx->seam.boxes[0].text, text);
        QCOMPARE(fx->seam.boxes[0].icon, MsgIcon::Critical);
        QVERIFY(!Registry::instance().isOpen(win::PSW));
    }

    void passwordAlreadyAccepted()
    {
        // With the password accepted earlier, the item still closes the windows on its list but
        // does not open the password window.
        PasswordOk = true;
        OpenAll(StandIns());
        CmdSensor();
        QCOMPARE(g_events, UnloadsOf(kListSensor));
        QVERIFY(!Registry::instance().isOpen(win::PSW));
        QVERIFY(fx->seam.boxes.isEmpty());
    }

    // The drive's word selects an option, and that selection writes it back
    // and sets the sensor items.
    void acceptedPassword_data()
    {
        QTest::addColumn<int>("release");
        QTest::addColumn<int>("r101");
        QTest::addColumn<int>("written");
        QTest::newRow("3200 word 0") << 3200 << 0 << 0;
        QTest::newRow("3200 word 1") << 3200 << 1 << 1;
        // Any nonzero word selects the second option, and the selection writes 1. The drive's 2 is
        // therefore replaced by 1, as is the -1 in the 5200 row.
        QTest::newRow("3200 word 2") << 3200 << 2 << 1;
        QTest::newRow("5200 word 0") << 5200 << 0 << 0;
        QTest::newRow("5200 word -1") << 5200 << -1 << 1;
    }
    void acceptedPassword()
    {
        QFETCH(int, release);
        QFETCH(int, r101);
        QFETCH(int, written);
        // The program's idea of the release and the simulated drive's own are separate settings
        // and have to agree.
        SetRelease(release);
        fx->drive().setRelease(release);
        fx->drive().setWord(R101Addr, r101);
        const Psw p = open();
        QVERIFY(p.complete());
        p.password->setText(Today() + "qzkw");
        p.ok->click();

        QVERIFY2(fx->seam.boxes.isEmpty(), qPrintable(fx->seam.boxes.value(0).text));
        QVERIFY(PasswordOk);
        QVERIFY(p.optionsShown());
        QVERIFY(p.password->text().isEmpty());
        QCOMPARE(p.option1->isChecked(), written == 0);
        QCOMPARE(p.option2->isChecked(), written == 1);
        const QString a = QString::number(R101Addr);
        // The read picks the option and picking it triggers the write, so a write follows even if
        // the drive already holds that value. For word 2 the traffic is one read, then a write of
        // 1.
        QCOMPARE(Traffic(fx->drive()), (QStringList{"R " + a, QStringLiteral("W %1=%2").arg(a).arg(written)}));
        QCOMPARE(int(fx->drive().word(R101Addr)), written);
        QVERIFY(Sensors::now() == (written == 0 ? kNtc : kPtc));

        // The other option, chosen by the user, is written at once.
        fx->drive().clearRequests();
        (written == 0 ? p.option2 : p.option1)->click();
        QCOMPARE(Traffic(fx->drive()), QStringList{QStringLiteral("W %1=%2").arg(a).arg(1 - written)});
        QVERIFY(Sensors::now() == (written == 0 ? kPtc : kNtc));
        QVERIFY(Registry::instance().isOpen(win::PSW));

        // Closed with its close box, it does not come back while the
        // password stays accepted.
        p.form->close();
        QVERIFY(!Registry::instance().isOpen(win::PSW));
        QVERIFY(PasswordOk);
        // The item is used again after the close: PasswordOk outlives the window, so the login is
        // not offered a second time.
        CmdSensor();
        QVERIFY(!Registry::instance().isOpen(win::PSW));
    }

    void refusedPassword_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        const QString it = QStringLiteral("Password non valida. Riprovare.");
        const QString en = QStringLiteral("System Password NOT true.");
        const QString today = Today();
        // The comparison is exact: the suffix's case counts and a trailing blank is not trimmed.
        // The date only row uses language 2, which gets the English text.
        QTest::newRow("capital letter") << 0 << today + "qzkW" << it;
        QTest::newRow("other date format") << 1 << QDate::currentDate().toString(Qt::ISODate) + "qzkw" << en;
        QTest::newRow("long date") << 1 << QLocale::system().toString(QDate::currentDate(), QLocale::LongFormat) + "qzkw"
                                   << en;
        QTest::newRow("yesterday") << 0 << QLocale::system().toString(QDate::currentDate().addDays(-1), QLocale::ShortFormat) + "qzkw"
                                   << it;
        QTest::newRow("suffix only") << 1 << "qzkw" << en;
        QTest::newRow("date only") << 2 << today << en;
        QTest::newRow("trailing blank") << 0 << today + "qzkw " << it;
        QTest::newRow("empty") << 1 << QString() << en;
    }
    void refusedPassword()
    {
        QFETCH(int, language);
        QFETCH(QString, typed);
        QFETCH(QString, text);
        // On a system whose short date looks like the ISO or the long form, that row would type
        // the right password, and a refusal could not be expected.
        if (typed == Today() + "qzkw")
            QSKIP("the system's short date has this form");
        LanguageIndex = language;
        const Psw p = open();
        QVERIFY(p.complete());
        p.password->setText(typed);
        // Clears any selection beforehand, so the later check on selectedText shows that the
        // handler itself selected the refused text for retyping.
        p.password->deselect();
        p.ok->click();

        QCOMPARE(fx->seam.boxes.size(), 1);
        QCOMPARE(fx->seam.boxes[0].text, text);
        // A refused password is shown without an icon, unlike the communication errors, which are
        // Critical.
        QCOMPARE(fx->seam.boxes[0].icon, MsgIcon::None);
        QCOMPARE(fx->seam.boxes[0].title, kTitle);
        QVERIFY(!PasswordOk);
        QVERIFY(p.loginShown());
        // focusWidget of the form tells which child holds the focus inside it, even if the test's
        // window is not the active one.
        QCOMPARE(p.form->focusWidget(), p.password);
        QCOMPARE(p.password->selectedText(), typed);
        QVERIFY(fx->drive().requests().isEmpty());

        // The user tries again at once.
        p.password->setText(Today() + "qzkw");
        p.ok->click();
        QVERIFY(PasswordOk);
        QVERIFY(p.optionsShown());
    }

    // Without a well-formed suffix no password is accepted, and the message
    // gives nothing of the password away.
    void suffixNotConfigured_data()
    {
        // The rows surround the accepted form, four lower-case letters without accents such as
        // qzkw: wrong case, one letter too few, one too many, a digit, an accented letter and a
        // value stored as a list.
        QTest::addColumn<QVariant>("suffix");
        QTest::addColumn<int>("language");
        QTest::newRow("missing") << QVariant() << 1;
        QTest::newRow("empty") << QVariant(QString()) << 0;
        QTest::newRow("capitals") << QVariant(QStringLiteral("ABCD")) << 1;
        QTest::newRow("three letters") << QVariant(QStringLiteral("abc")) << 0;
        QTest::newRow("five letters") << QVariant(QStringLiteral("abcde")) << 1;
        QTest::newRow("digit") << QVariant(QStringLiteral("ab1d")) << 1;
        QTest::newRow("accented") << QVariant(QString::fromUtf8("àbcd")) << 1;
        QTest::newRow("list") << QVariant(QStringList{"ab", "cd"}) << 1;
    }
    void suffixNotConfigured()
    {
        QFETCH(QVariant, suffix);
        QFETCH(int, language);
        SetSuffix(suffix);
        LanguageIndex = language;
        // Each malformed value is reported as an empty suffix, so the window cannot tell it from
        // an absent one.
        QCOMPARE(PasswordSuffix(), QString());
        const Psw p = open();
        QVERIFY(p.complete());
        const QString raw = suffix.typeId() == QMetaType::QStringList ? suffix.toStringList().join(", ") : suffix.toString();
        // Types the date followed by the configured value as it stands, for example ABCD or, for
        // the list, "ab, cd". A plain comparison with the stored text would accept this, so the
        // refusal must come from the check on the suffix's form.
        const QString typed = Today() + raw;
        p.password->setText(typed);
        p.ok->click();

        QVERIFY(!PasswordOk);
        QVERIFY(p.loginShown());
        QCOMPARE(fx->seam.boxes.size(), 1);
        const MsgRecord& box = fx->seam.boxes[0];
        QCOMPARE(box.title, kTitle);
        QVERIFY2(box.text.contains(language == 0 ? QStringLiteral("non configurata") : QStringLiteral("not configured")),
                 qPrintable(box.text));
        QVERIFY(!box.text.contains(Today()));
        // Every string contains the empty string, so the check makes sense only if there was a
        // suffix to give away.
        if (!raw.isEmpty())
            QVERIFY(!box.text.contains(raw));
        QVERIFY(fx->drive().requests().isEmpty());
    }

    void readFails_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("text");
        QTest::newRow("it") << 0 << QStringLiteral("Errore di comunicazione seriale!!");
        QTest::newRow("en") << 1 << QStringLiteral("Communication Error!!");
    }
    void readFails()
    {
        QFETCH(int, language);
        QFETCH(QString, text);
        LanguageIndex = language;
        fx->drive().setWord(997, 0);
        hxsim::Fault f;
        f.kind = hxsim::FaultKind::WrongChecksum;
        // Limits the fault to the one word the window reads after the login.
        f.address = 997;
        fx->drive().setFault(f);
        const Psw p = open();
        QVERIFY(p.complete());
        p.password->setText(Today() + "qzkw");
        p.ok->click();

        QCOMPARE(fx->seam.boxes.size(), 1);
        QCOMPARE(fx->seam.boxes[0].text, text);
        QCOMPARE(fx->seam.boxes[0].icon, MsgIcon::Critical);
        QCOMPARE(fx->seam.boxes[0].title, kTitle);
        // The right password alone is not enough: acceptance stands only if the drive's word can
        // be read. On a failed read the window closes and the sensor items keep their state.
        QVERIFY(!PasswordOk);
        QVERIFY(!Registry::instance().isOpen(win::PSW));
        QVERIFY(Sensors::now() == kUntouched);
        for (const hxsim::Request& r : fx->drive().requests())
            QVERIFY(!r.write);
    }

    void writeFails()
    {
        LanguageIndex = 1;
        fx->drive().setWord(997, 0);
        const Psw p = openWithPassword();
        QVERIFY(p.complete());
        // The first write has succeeded and set the items to NTC. That is the state the failed
        // second write must leave in place.
        QVERIFY(Sensors::now() == kNtc);

        hxsim::Fault f;
        f.kind = hxsim::FaultKind::Silent;
        f.address = 997;
        fx->drive().setFault(f);
        p.option2->click();

        QCOMPARE(fx->seam.boxes.size(), 1);
        QCOMPARE(fx->seam.boxes[0].text, QStringLiteral("Communication Error!!"));
        // A failed write withdraws the acceptance given earlier, so the password has to be entered
        // again the next time.
        QVERIFY(!PasswordOk);
        QVERIFY(!Registry::instance().isOpen(win::PSW));
        QVERIFY(Sensors::now() == kNtc);
        QCOMPARE(int(fx->drive().word(997)), 0);
    }

    void cancel()
    {
        // Shown through the Registry because CmdSensor would not open the window once PasswordOk
        // is true. The flag is set beforehand to make its reset by the cancel button visible.
        Registry::instance().show(win::PSW);
        PasswordOk = true;
        const Psw p = Psw::find();
        QVERIFY(p.complete());
        QPointer<QLineEdit> password = p.password;
        password->setText(QStringLiteral("half typed"));
        p.cancel->click();
        QVERIFY(!PasswordOk);
        QVERIFY(!Registry::instance().isOpen(win::PSW));
        // The window is no longer registered as open, but its controls still exist at this point,
        // so the test can check that the typed text was wiped and not merely destroyed later.
        QVERIFY(password && password->text().isEmpty());
        QVERIFY(fx->drive().requests().isEmpty());
        QVERIFY(Sensors::now() == kUntouched);
    }

    // Return in either box presses OK.
    void returnPressesOK_data()
    {
        QTest::addColumn<bool>("inPasswordBox");
        QTest::addColumn<bool>("right"); // the right password typed
        QTest::newRow("password box, right") << true << true;
        QTest::newRow("password box, wrong") << true << false;
        QTest::newRow("user box, right") << false << true;
    }
    void returnPressesOK()
    {
        QFETCH(bool, inPasswordBox);
        QFETCH(bool, right);
        LanguageIndex = 1;
        const Psw p = open();
        QVERIFY(p.complete());
        // Sends real key events instead of calling setText, so the text and the Return key take
        // the same path as a user's typing.
        QTest::keyClicks(p.password, right ? Today() + "qzkw" : QStringLiteral("qzkw"));
        QTest::keyClick(inPasswordBox ? p.password : p.user, Qt::Key_Return);
        QCOMPARE(PasswordOk, right);
        QCOMPARE(p.optionsShown(), right);
        QCOMPARE(fx->seam.boxes.size(), right ? 0 : 1);
        if (!right)
            QCOMPARE(fx->seam.boxes[0].text, QStringLiteral("System Password NOT true."));
    }

    // The password box shows a "*" for each character typed.
    void passwordShowsStars()
    {
        const Psw p = open();
        QVERIFY(p.complete());
        QTest::keyClicks(p.password, QStringLiteral("17/12/26wxyz"));
        // Eight characters of date and four letters give twelve stars, while text() still returns
        // what was typed.
        QCOMPARE(p.password->displayText(), QStringLiteral("************"));
        QCOMPARE(p.password->text(), QStringLiteral("17/12/26wxyz"));
        // Nor does the accessibility interface tell the typed text.
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(p.password);
        QVERIFY(iface);
        QVERIFY(!iface->text(QAccessible::Value).contains("wxyz"));
        QVERIFY(!iface->text(QAccessible::Name).contains("wxyz"));
    }

    // In the main window's work area the window grows to the size its
    // options need once the password is accepted.
    void optionsFitTheWindow()
    {
        MainWindow* main = MainWindow::showMain();
        const Psw p = openWithPassword();
        QVERIFY(p.complete());
        QMdiSubWindow* sub = main->subWindowOf(p.form);
        QVERIFY(sub);
        QVERIFY(p.optionsShown());
        // Lets pending layout and resize events run; the sizes measured below could otherwise be
        // those of the login view.
        QCoreApplication::processEvents();
        for (QRadioButton* option : {p.option1, p.option2}) {
            // A button narrower than its size hint would cut off its text. The rectangles are then
            // mapped into the subwindow's coordinates, because each widget's own geometry is
            // relative to its parent.
            QVERIFY2(option->width() >= option->sizeHint().width(),
                     qPrintable(QString("%1: %2 < %3").arg(option->text()).arg(option->width()).arg(option->sizeHint().width())));
            const QRect inSub(option->mapTo(sub, QPoint(0, 0)), option->size());
            QVERIFY2(sub->contentsRect().contains(inSub), qPrintable(option->text()));
        }
        const QRect frameInSub(p.frame->mapTo(sub, QPoint(0, 0)), p.frame->size());
        QVERIFY(sub->contentsRect().contains(frameInSub));
        // Comes last because the checks above use the subwindow and the controls inside this main
        // window.
        delete main;
    }

    // A connect tick that closes the window while its error box is up: the
    // handler resumes on a window that still exists and touches nothing.
    void windowClosedUnderItsErrorBox()
    {
        LanguageIndex = 1;
        fx->drive().setWord(997, 0);
        const Psw p = openWithPassword();
        QVERIFY(p.complete());
        QVERIFY(p.optionsShown());

        hxsim::Fault f;
        f.kind = hxsim::FaultKind::WrongEcho;
        f.address = 997;
        fx->drive().setFault(f);
        // The box waits in an event loop of its own, as a real box does; a
        // connect tick's close list runs in it.
        QPointer<Form> window = p.form;
        bool closedWhileUp = false;
        fx->seam.onBox = [&closedWhileUp](const MsgRecord&) {
            QEventLoop loop;
            // The window is closed after 10 ms and the box's loop ends after 100 ms, so the close
            // falls well inside the time the handler is waiting. Both timers are bound to the loop
            // and end with it.
            QTimer::singleShot(10, &loop, [&closedWhileUp] {
                CloseList({win::PSW});
                closedWhileUp = !Registry::instance().isOpen(win::PSW);
            });
            QTimer::singleShot(100, &loop, &QEventLoop::quit);
            loop.exec();
        };
        // Returns only after the nested loop has ended and the handler has finished, so the checks
        // that follow see the final state.
        p.option2->click();

        QVERIFY(closedWhileUp);
        QVERIFY(!PasswordOk);
        QVERIFY(!Registry::instance().isOpen(win::PSW));
        QVERIFY(Sensors::now() == kNtc);
        // The window's deletion may be deferred to the event loop. QTRY_VERIFY keeps that loop
        // running until the pointer turns null or its time runs out.
        QTRY_VERIFY(window.isNull());
    }

    // However the window goes, the typed text goes with it; only cancel
    // touches PasswordOk.
    void passwordClearedOnClose_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("close box") << 0;
        QTest::newRow("close list") << 1;
    }
    void passwordClearedOnClose()
    {
        QFETCH(int, how);
        const Psw p = open();
        QVERIFY(p.complete());
        // Keeps hold of the box after the window closes: the check below needs it to exist still
        // and to be empty, which covers the time between closing and deletion.
        QPointer<QLineEdit> password = p.password;
        QTest::keyClicks(password, QStringLiteral("01/02/03wxyz"));
        QCOMPARE(password->text(), QStringLiteral("01/02/03wxyz"));
        if (how == 0)
            p.form->close();
        else
            CmdSaveParam(); // closes the password window first
        QVERIFY(!Registry::instance().isOpen(win::PSW));
        QVERIFY(password && password->text().isEmpty());
        QVERIFY(!PasswordOk);
    }
};

// Written out instead of using QTEST_MAIN, which creates the application before any code of this
// file could set the variable. The folder is declared first and so destroyed last, after the test
// object and the application.
int main(int argc, char** argv)
{
    // The settings file of the service password lives in a configuration
    // folder of this run's own, set before the application reads any path.
    QTemporaryDir config;
    // Without a folder of its own the run ends here, before anything could write to the user's
    // settings.
    if (!config.isValid())
        return 1;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QApplication app(argc, argv);
    TestPassword test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_password.moc"
