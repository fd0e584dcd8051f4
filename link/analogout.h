#pragma once
// The drive's fifteen analog-output quantities and their menu items: item
// Index = 41 + selection number N.
#include <QString>
#include <array>

namespace hx {

struct AnalogOutItem {
    const char* name;      // menu item name
    int index;             // menu item Index
    const char* italian;   // design caption
    const char* english;   // caption after the English choice
};

extern const std::array<AnalogOutItem, 15> kAnalogOutItems;

inline constexpr int kAnalogOutFirstIndex = 41;

} // namespace hx
