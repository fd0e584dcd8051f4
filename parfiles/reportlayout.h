#pragma once
// The nine printed parameter reports DataReport10 to DataReport52: banded
// layouts (report header, page header, one detail row per record, page
// footer, report footer) with every position and size in twips, relative to
// the report's left edge and to the top of its section.
#include <QString>

namespace hx::report {

enum class TitleSection { ReportHeader, PageHeader };

// A vertical rule: top and length.
struct VRule {
    int top;
    int length;
};

struct Layout {
    const char* name;        // "DataReport10"
    const char* dataMember;  // the command that feeds it
    int reportWidth;
    int x0;                  // left edge of the table
    // Report header: its height; the heading label's top, width and height;
    // the picture box's left and width.
    int reportHeaderHeight;
    int headingTop;
    int headingWidth;
    int headingHeight;
    const char* headingFamily;
    int pictureLeft;
    int pictureWidth;
    // The title label: its section, top and width.
    TitleSection titleSection;
    int titleTop;
    int titleWidth;
    int pageHeaderHeight;
    int pageFooterHeight;
    int reportFooterHeight;
    double reportFontSize;   // Arial, points
    // Page header rows: the "Property" and "Value" headings (left, top), the
    // "Value" heading's size, the horizontal rules' tops (a second lower rule
    // where lowerRule2 is not 0), the vertical rules at x0, x0 + 2268 and
    // x0 + 5102.
    int propertyLeft;
    int propertyTop;
    int valueLeft;
    int valueTop;
    int valueHeadingWidth;
    int valueHeadingHeight;
    int upperRule;
    int lowerRule;
    int lowerRule2;
    VRule headerRules[3];
    // Detail row: its height, its vertical rules' length, the name and unit
    // boxes' widths, the value box's top and offset from x0.
    int detailHeight;
    int detailRuleLength;
    int nameBoxWidth;
    int unitBoxWidth;
    int valueBoxTop;
    int valueBoxOffset;
};

// Figures the nine reports share.
namespace common {
inline const QString kHeading = QStringLiteral("HX4400 Parameter File");
constexpr int kHeadingLeft = 567;
constexpr double kHeadingSize = 18;          // bold
constexpr int kPictureTop = 0;
constexpr int kPictureHeight = 570;
inline const QString kProperty = QStringLiteral("Property");
inline const QString kValue = QStringLiteral("Value");
constexpr int kPropertyWidth = 1200;
constexpr int kPropertyHeight = 300;
inline const QString kColumnFamily = QStringLiteral("Arial");
constexpr double kColumnSize = 12;           // bold
constexpr int kRuleLength = 5100;            // horizontal rules
constexpr int kValueColumn = 2268;           // from x0
constexpr int kTableRight = 5102;            // from x0
constexpr int kBoxHeight = 240;              // detail text boxes
constexpr int kBoxTop = 15;
constexpr int kValueBoxWidth = 1140;
constexpr int kUnitBoxOffset = 3969;         // from x0
inline const QString kDetailFamily = QStringLiteral("Arial");
constexpr double kDetailSize = 8.25;
constexpr int kTitleLeft = 567;
constexpr int kTitleHeight = 240;
inline const QString kReportFamily = QStringLiteral("Arial");
} // namespace common

// The layout of a report by name; nullptr for an unknown name.
const Layout* FindLayout(const QString& name);

} // namespace hx::report
