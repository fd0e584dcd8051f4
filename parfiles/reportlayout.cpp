#include "parfiles/reportlayout.h"

namespace hx::report {

namespace {

constexpr auto RH = TitleSection::ReportHeader;
constexpr auto PH = TitleSection::PageHeader;

// Columns: name, data member, report width, x0;
//   report header height, heading top, width, height, family; picture left, width;
//   title section, top, width; page header, page footer, report footer heights; report font size;
//   "Property" left, top; "Value" left, top, width, height; upper rule, lower rule, second lower rule;
//   vertical header rules at x0, x0 + 2268, x0 + 5102 (top, length);
//   detail height, detail rule length, name box width, unit box width, value box top, value box offset.
const Layout kLayouts[] = {
    {"DataReport10", "parameter", 11055, 2835,
     1545, 567, 6803, 555, "MS Sans Serif", 6803, 3960,
     RH, 1300, 10205, 588, 240, 0, 8.25,
     3402, 233, 5669, 248, 1695, 285, 167, 567, 0,
     {{183, 405}, {167, 405}, {177, 390}},
     255, 255, 2070, 990, 15, 2835},
    {"DataReport11", "parameter11", 11070, 2835,
     1640, 567, 4530, 645, "MS Sans Serif", 6803, 3960,
     RH, 1400, 10205, 588, 240, 0, 8.25,
     3402, 233, 5669, 248, 1695, 285, 167, 567, 0,
     {{183, 405}, {167, 405}, {177, 390}},
     255, 255, 2070, 990, 15, 2835},
    {"DataReport14", "parameter14", 11070, 3402,
     1215, 567, 4530, 645, "Microsoft Sans Serif", 6803, 3960,
     PH, 0, 10205, 1155, 240, 120, 8.25,
     3969, 800, 6236, 815, 1695, 285, 734, 1134, 0,
     {{750, 405}, {734, 405}, {744, 390}},
     255, 255, 2070, 990, 15, 2835},
    {"DataReport20", "parameter20", 11055, 3402,
     1215, 567, 4530, 645, "Microsoft Sans Serif", 6803, 3960,
     PH, 0, 10205, 1155, 240, 120, 8.25,
     3969, 800, 6236, 815, 1695, 285, 734, 1134, 0,
     {{750, 405}, {734, 405}, {744, 390}},
     255, 255, 2070, 990, 15, 2835},
    {"DataReport30", "parameter30", 11055, 3402,
     1640, 567, 4530, 645, "Microsoft Sans Serif", 7370, 3390,
     RH, 1400, 10000, 1155, 240, 120, 8.25,
     3969, 800, 6236, 815, 1695, 285, 734, 1134, 0,
     {{750, 405}, {734, 405}, {744, 390}},
     255, 255, 2070, 990, 15, 2835},
    {"DataReport32", "parameter32", 11010, 3402,
     660, 200, 4530, 367, "MS Sans Serif", 7370, 3390,
     PH, 0, 9990, 905, 0, 90, 8.25,
     3969, 500, 6236, 500, 1695, 285, 500, 500, 900,
     {{500, 405}, {500, 405}, {500, 390}},
     255, 255, 2070, 990, 0, 2834},
    {"DataReport40", "parameter40", 10935, 3402,
     1140, 567, 4530, 567, "Microsoft Sans Serif", 6803, 3960,
     PH, 0, 10000, 1155, 240, 60, 8.25,
     3969, 800, 6236, 815, 1695, 285, 734, 1134, 0,
     {{750, 405}, {734, 405}, {744, 390}},
     255, 255, 2070, 990, 15, 2835},
    {"DataReport50", "parameter50", 11040, 3402,
     1640, 567, 4530, 600, "MS Sans Serif", 6803, 3960,
     RH, 1400, 10000, 1164, 246, 120, 7.5,
     3969, 800, 6236, 815, 1692, 288, 734, 1134, 0,
     {{750, 408}, {734, 408}, {744, 396}},
     258, 252, 2064, 984, 15, 2835},
    {"DataReport52", "parameter52", 11040, 3402,
     1215, 567, 4535, 645, "MS Sans Serif", 6803, 3960,
     PH, 0, 10000, 1164, 246, 120, 7.5,
     3969, 800, 6236, 815, 1692, 288, 734, 1134, 0,
     {{750, 408}, {734, 408}, {744, 396}},
     258, 252, 2064, 984, 15, 2835},
};

} // namespace

const Layout* FindLayout(const QString& name)
{
    for (const Layout& layout : kLayouts) {
        if (name == QLatin1String(layout.name))
            return &layout;
    }
    return nullptr;
}

} // namespace hx::report
