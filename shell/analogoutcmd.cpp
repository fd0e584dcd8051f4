// The analog-output items: choosing one writes its number to drive word 790,
// moves the check mark to it and opens the front panel, where the user
// confirms the choice on the drive's own menu.
#include "link/analogout.h"
#include "link/closelists.h"
#include "link/protocol.h"
#include "link/state.h"
#include "link/steps.h"
#include "platform/menus.h"
#include "platform/messagebox.h"
#include "platform/registry.h"
#include "platform/windowids.h"
#include "shell/commands.h"

namespace hx {

void CmdAnalogOut(int index)
{
    const int n = index - kAnalogOutFirstIndex;
    if (n < 0 || n >= static_cast<int>(kAnalogOutItems.size()))
        return;

    if (!ReleaseGate(n == 0 ? GateText::Release200 : GateText::Release20x))
        return;
    CloseList(closelist::AnalogOut);
    if (!OpenPortIfClosed())
        return;
    InputFlush();

    QString value = QString::number(n);
    SendReceive(DriveNumber, addr::AnalogOut, true, true, value, LastCommError);
    if (LastCommError != kNoError) {
        ShowCommError(LanguageIndex);
        return;
    }
    // Only a selection that the drive took becomes the program's own.
    AnalogOutSelection = n;

    for (const AnalogOutItem& item : kAnalogOutItems)
        SetMenuChecked(QString::fromLatin1(item.name), item.index, item.index == index);

    const QString text = LanguageIndex == 0
        ? JoinLines({QString::fromUtf8("HX4400 Real Time: attraverso l'uso del tastierino virtuale scorrere il menù fino alla voce 'Utility'."),
                     QString::fromUtf8("Confermare nel menù 'Configurazione Analog Out' la variabile selezionata.")})
        : JoinLines({QStringLiteral("HX4400 Real Time: please move to 'Utility' menu"),
                     QStringLiteral("Please confirm the selected variable on the 'Config Analog Out' menu.")});
    MsgBox(text, MsgIcon::Information, MsgButtons::Ok, QStringLiteral("HX4400 Loader"));

    InputFlush();
    Registry::instance().show(win::FRONT);
}

} // namespace hx
