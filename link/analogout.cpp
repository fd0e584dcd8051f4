/*
 * Holds the constant table that links each analog-output selection number to its menu item and its
 * Italian and English captions; the connect tick reads the number from the drive and uses it
 * directly as the subscript.
 */
#include "link/analogout.h"

namespace hx {

// Row order is part of the meaning: a drive reading of 5 picks the sixth row, PosElU, whose Index
// is 41 + 5 = 46. A moved row would tick the wrong menu item.
const std::array<AnalogOutItem, 15> kAnalogOutItems = {{
    {"AzzAnalogOut", 41, "Azzeramento Analog out", "Zero Setting Analog Out"},
    {"RifVel", 42, "Rif. Velocità [10 V/Velmax]", "Speed Reference [10V/Velmax]"},
    {"ErrVelocity", 43, "Err. velocità [100V/VelMax]", "Speed Error [100V/Velmax]"},
    {"RifCorr", 44, "Rif. Corrente [10V/Imax]", "Current Ref.[10V/IMax]"},
    {"ilimit", 45, "ILIMIT [10V/100%]", "Ilimit [10V/100%]"},
    {"PosElU", 46, "Pos. El. Fase U [20V p.p.]", "U Phase El. Pos.[20V p.p.]"},
    {"PosElV", 47, "Pos. El. Fase V [20V p.p.]", "V Phase El. Pos.[20V p.p.]"},
    {"CorrU", 48, "Corr. Mis. Fase U [10V/IMax]", "U Phase Det. Cur.[10V/IMax]"},
    {"CorrV", 49, "Corr. Mis. Fase V [10V/IMax]", "V Phase Det. Cur.[10V/IMax]"},
    {"FemU", 50, "FEM Fase U [10/500 V]", "U Phase B.E.M.F.[10/500V]"},
    {"FemV", 51, "FEM Fase V [10/500 V]", "V Phase B.E.M.F.[10/500V]"},
    {"TensU", 52, "Tensione Fase U [10/500 V]", "U Phase Voltage [10/500V]"},
    {"FaseV", 53, "Tensione Fase V [10/500 V]", "V Phase Voltage [10/500V]"},
    {"vbus", 54, "Tensione Bus [10/1000 V]", "Bus Voltage [10/1000V]"},
    {"Tacho", 55, "Tachimetrica [VelMax/Scala]", "Tacho [MaxSpeed/Scale]"},
}};

} // namespace hx
