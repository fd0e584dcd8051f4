/*
 * Runs drive commands, checks the fault words, reads back the keypad lock and tells the user when
 * communication fails. Requests go through SendReceive, which leaves its result in the shared
 * LastCommError, and that is tested before a read value is used or a further request is sent.
 * WordValue sends nothing: it borrows BuildFrame to get the bytes a write would carry.
 */
#include "link/drivecmds.h"

#include "link/protocol.h"
#include "link/releases.h"
#include "link/state.h"
#include "link/steps.h"
#include "platform/form.h"
#include "platform/messagebox.h"
#include "platform/registry.h"
#include "platform/windowids.h"

namespace hx {

namespace {
const QString kTitle = QStringLiteral("HX4400 Loader");
} // namespace

qint16 WordValue(const QString& text)
{
    // The value bytes of a write of the text; none when the link refuses it.
    const QByteArray frame = BuildFrame(0, 0, true, true, text);
    // A write frame has six bytes, the value in bytes 3 and 4; a refused value gives an empty
    // frame. For "40000" the bytes are 0x9C and 0x40, which join to -25536.
    if (frame.size() < 5)
        return 0;
    int word = 0;
    JoinWord(static_cast<uint8_t>(frame.at(3)), static_cast<uint8_t>(frame.at(4)), word);
    return static_cast<qint16>(word);
}

void ShowSerialErrorBox()
{
    // Any index but 0 gets the English text, unlike the link box below, which appears only for 0
    // and 1.
    const QString text = LanguageIndex == 0 ? QStringLiteral("Errore di comunicazione seriale!!")
                                            : QStringLiteral("Communication Error!!");
    MsgBox(text, MsgIcon::Critical, MsgButtons::Ok, kTitle);
}

bool DriveAddressesReady()
{
    if (ReleaseAddressesSet(DriveRelease))
        return true;
    LastCommError = kTimeoutError;
    return false;
}

void SendDriveCommand(const QString& code)
{
    if (!DriveAddressesReady()) {
        ShowSerialErrorBox();
        return;
    }
    QString value = code;
    SendReceive(DriveNumber, CmdCodeAddr, true, true, value, LastCommError);
    if (LastCommError != kNoError) {
        // The execute register would run whatever code the drive still
        // holds, so nothing is executed.
        ShowSerialErrorBox();
        return;
    }
    QString execute = QStringLiteral("1");
    SendReceive(DriveNumber, CmdExecAddr, true, true, execute, LastCommError);
    if (LastCommError != kNoError)
        ShowSerialErrorBox();
}

bool DriveHasNoFault()
{
    QString fault1;
    QString fault2;
    // The first failed read ends the check, so the second word is not requested and only one box
    // appears.
    for (auto [address, value] : {std::pair<int, QString*>{addr::FaultWord1, &fault1},
                                  std::pair<int, QString*>{addr::FaultWord2, &fault2}}) {
        SendReceive(DriveNumber, address, false, true, *value, LastCommError);
        if (LastCommError != kNoError) {
            ShowSerialErrorBox();
            return false;
        }
    }
    // A non-zero word gives false without a box; LastCommError is then kNoError, which tells a
    // fault from a failed read.
    return ReadNumber(fault1) == 0 && ReadNumber(fault2) == 0;
}

void RefreshKeypadLock()
{
    InputFlush();
    QString value;
    SendReceive(DriveNumber, addr::ControlWord, false, true, value, LastCommError);
    if (LastCommError != kNoError)
        return;
    // Reads leave signed text, so the bit is tested on the 16-bit word: "-8192" is 0xE000, which
    // has 0x2000 set, and false is passed.
    SetKeypadMarks((WordValue(value) & kKeypadLockBit) == 0);
}

void ShowLinkErrorBox()
{
    ShowLinkErrorBoxWith(QString(), QString());
}

void ShowLinkErrorBoxWith(const QString& italianDetail, const QString& englishDetail)
{
    const auto withDetail = [](QString text, const QString& detail) {
        if (!detail.isEmpty())
            text += QLatin1Char('\r') + detail;
        return text;
    };
    if (LanguageIndex == 0)
        MsgBox(withDetail(QStringLiteral("ERRORE di comunicazione tra HX4400 e personal computer!!"), italianDetail),
               MsgIcon::Critical, MsgButtons::Ok, QStringLiteral("Errore di comunicazione"));
    else if (LanguageIndex == 1)
        MsgBox(withDetail(QStringLiteral("Communication error between HX4400 and PC!!"), englishDetail),
               MsgIcon::Critical, MsgButtons::Ok, QStringLiteral("Communication Error"));
}

void LinkLostSteps(Form& window)
{
    // The id is copied first so that nothing after the unload needs window.
    const QString id = window.formId();
    ShowLinkErrorBox();
    Registry::instance().unload(id);
    SetDisconnectedMenuState();
    Registry::instance().show(win::SERIAL_STATE);
}

} // namespace hx
