#include "shell/commands.h"

namespace hx {

void CmdHelp() {}

} // namespace hx
