#include "shell/commands.h"

namespace hx {

void CmdAnalogOut(int) {}

} // namespace hx
