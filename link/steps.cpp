/*
 * Gives the link's commands their shared steps: opening the serial port, checking the drive's
 * release, switching menus and check marks, and reporting errors. The two checks return true to go
 * on; on false the user has already been told, so the caller just stops. These functions work on
 * shared state: the one port, LanguageIndex, DriveRelease and KeypadUnlocked. Language 0 is
 * Italian; the port and release messages use English for any other index, while the communication
 * error also has French.
 */
#include "link/steps.h"

#include "link/analogout.h"
#include "link/releases.h"
#include "link/serialwindow.h"
#include "link/state.h"
#include "platform/menus.h"
#include "platform/messagebox.h"

namespace hx {

namespace {
const QString kTitle = QStringLiteral("HX4400 Loader");
}

bool OpenPortIfClosed()
{
    SerialPortControl& port = MSComm1();
    if (port.PortOpen())
        return true;
    if (port.setPortOpen(true))
        return true;
    ShowPortOpenError(port);
    return false;
}

void ShowPortOpenError(const SerialPortControl& port)
{
    // The port number fills %1 first and the error text goes in last, so a percent sign inside
    // that text is not taken for a marker.
    const QString text = LanguageIndex == 0
        ? QStringLiteral("Impossibile aprire la porta seriale COM%1.\r%2").arg(port.CommPort()).arg(port.errorText())
        : QStringLiteral("The serial port COM%1 cannot be opened.\r%2").arg(port.CommPort()).arg(port.errorText());
    MsgBox(text, MsgIcon::Critical, MsgButtons::Ok, kTitle);
}

void InputFlush()
{
    QByteArray discard;
    MSComm1().Input(discard);
}

// The lookup's null result is the whole test, so the address tables decide which releases pass,
// not the wording of the refusal.
bool IsGatedRelease(int release)
{
    return AddressesOfRelease(release) != nullptr;
}

QString ReleaseGateText(int languageIndex, GateText english)
{
    if (languageIndex == 0)
        return QString::fromUtf8("Modalità disponibile SOLO nelle versioni 3.20x e 5.2000");
    return english == GateText::Release200
        ? QStringLiteral("Function is available for 3.200 version and 5.200 version.")
        : QStringLiteral("Function is available for 3.20x version and 5.200 version.");
}

bool ReleaseGate(GateText english)
{
    if (IsGatedRelease(DriveRelease))
        return true;
    MsgBox(ReleaseGateText(LanguageIndex, english), MsgIcon::Critical, MsgButtons::Ok, kTitle);
    return false;
}

namespace {
struct MenuRef {
    const char* name;
    int index;
};
// The drive menus in the order the link switches them.
const MenuRef kConnectOrder[] = {
    {"UpPar", 2}, {"Down", 3}, {"StaFaul", 4}, {"Scope", 5}, {"Param", 6},
    {"HX4400RT", 7}, {"Utile", 12}, {"KeyBoard", 34}, {"R101", 36}, {"AnalogOut", 22},
};
} // namespace

void SetConnectedMenuState()
{
    for (const MenuRef& m : kConnectOrder)
        SetMenuEnabled(m.name, m.index, true);
}

void SetDisconnectedMenuState()
{
    // Only Down stays enabled. Wrapping both names compares their characters; a bare == would
    // compare pointers.
    for (const MenuRef& m : kConnectOrder)
        SetMenuEnabled(m.name, m.index, QLatin1String(m.name) == QLatin1String("Down"));
    // Disabling a menu entry does not clear its check mark, so the analog output marks are taken
    // off separately.
    for (const AnalogOutItem& item : kAnalogOutItems)
        SetMenuChecked(QString::fromLatin1(item.name), item.index, false);
}

void SetKeypadMarks(bool unlocked)
{
    // The two marks are always opposites and change together with KeypadUnlocked, so set them
    // through here to keep all three in step.
    SetMenuChecked(QStringLiteral("Keylock"), 13, !unlocked);
    SetMenuChecked(QStringLiteral("Keyunlocked"), 14, unlocked);
    KeypadUnlocked = unlocked;
}

void ShowCommError(int& languageIndex)
{
    struct Msg {
        const char* title;
        const char* lines[3];
    };
    static const Msg kMsgs[] = {
        {"Errore di comunicazione",
         {"ERRORE di comunicazione tra HX4400 e personal computer.",
          "Controllare che il cavo di collegamento sia cablato correttamente",
          "Ripetere la procedura; se l'errore persiste consultare la Guida in Linea (F1)"}},
        {"Communication Error",
         {"Communication error between HX4400 and PC.",
          "Check PINouts of the connection cable.",
          "Follow again the procedure,if always in error see the Help on Line."}},
        {"Erreur de Communication",
         {"Erreur de communication entre HX4400 et ordinateur(PC).",
          "Controller le cablage de liaison soit correct.",
          "Repeter la procedure,si l'erreur persiste,consulter la Guide en Ligne."}},
    };
    // The index goes straight into kMsgs, so this range must match its three rows.
    if (languageIndex < 0 || languageIndex > 2)
        return;
    const Msg& m = kMsgs[languageIndex];
    const QString text = JoinLines({QString::fromUtf8(m.lines[0]), QString::fromUtf8(m.lines[1]),
                                    QString::fromUtf8(m.lines[2])});
    MsgBox(text, MsgIcon::Critical, MsgButtons::Ok, QString::fromUtf8(m.title));
}

QString ReleaseDisplay(const QString& valueText)
{
    const QString t = valueText.trimmed();
    if (t.isEmpty())
        return QString();
    // " 5200 " is trimmed, then split into "5" and "200", giving "5.200"; a single "5" gives "5.".
    return t.left(1) + QLatin1Char('.') + t.mid(1);
}

} // namespace hx
