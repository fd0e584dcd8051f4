// The phasing-check window, made for one customer: the main window shows it
// from the item "Orvelle Phasing Procedure" at the end of Utility, which
// exists only with service/PhasingCheck=true in hxloader.conf. Elsewhere the
// words it reads and writes (981 to 997) may be other words of the drive.
#include "platform/registry.h"
#include "platform/windowids.h"
#include "shell/commands.h"
#include "shell/password.h"

#include <QSettings>

namespace hx {

bool PhasingCheckConfigured()
{
    const QSettings settings(PasswordSettingsPath(), QSettings::IniFormat);
    return settings.value(QStringLiteral("service/PhasingCheck")).toString().compare(QLatin1String("true"),
                                                                                     Qt::CaseInsensitive)
        == 0;
}

void ShowPhasingCheck()
{
    // No close list and no port step: the window reads what it needs.
    Registry::instance().show(win::ORVELLE);
}

} // namespace hx
