#pragma once
// Puts a parameter image file into the simulated drive's non-volatile
// parameter area: line k (0 to 1023) becomes word 0x3800 + k, its low 16 bits.
// The simulator's own reader: one whole number per line, blanks or tabs
// around it, CR LF or LF line ends; later lines are not read.
#include <string>

namespace hxsim {

class Drive;

constexpr int kNvImageBase = 0x3800;
constexpr int kNvImageWords = 1024;

// False, with the line (counted from 1) and what is wrong in *error, when the
// file cannot be read or a line does not hold a number; the drive is then
// unchanged.
bool LoadNvImage(const std::string& path, Drive& drive, std::string* error);

} // namespace hxsim
