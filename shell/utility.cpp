#include "shell/commands.h"

namespace hx {

void CmdSaveParam() {}
void CmdResetPar() {}
void CmdDefaultPar() {}
void CmdPhasing() {}
void CmdEncMarker() {}

} // namespace hx
