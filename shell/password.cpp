#include "shell/commands.h"

namespace hx {

void CmdSensor() {}

} // namespace hx
