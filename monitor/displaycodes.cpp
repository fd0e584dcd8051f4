#include "monitor/displaycodes.h"

#include "link/protocol.h"

namespace hx {

namespace {

// The drive's own codes that differ from the character shown.
struct CodeRow {
    int drive;
    int shown;
};
constexpr CodeRow kDriveCodes[] = {
    {0, 233},   // e with acute accent
    {2, 60},    // less-than sign
    {3, 62},    // greater-than sign
    {6, 177},   // plus-minus sign
    {7, 178},   // superscript two
    {223, 186}, // masculine ordinal indicator
    {244, 126}, // drawn as the capital omega
};

// Windows-1252 0x80 to 0x9F; 0 where the code page defines no character.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

constexpr char16_t kOmega = 0x03A9;
constexpr char16_t kRegistered = 0x00AE;
constexpr char16_t kCopyright = 0x00A9;

// A character code (0 to 255) as text: Windows-1252 where it defines the
// code, the code itself otherwise.
QChar CodeChar(int code)
{
    if (code >= 0x80 && code <= 0x9F && kCp1252High[code - 0x80] != 0)
        return QChar(kCp1252High[code - 0x80]);
    return QChar(static_cast<char16_t>(code));
}

} // namespace

int DisplayCode(int driveByte)
{
    for (const CodeRow& row : kDriveCodes)
        if (row.drive == driveByte)
            return row.shown;
    return driveByte;
}

QString DisplayWordText(const QString& valueText)
{
    int high = 0;
    int low = 0;
    SplitWord(ReadNumber(valueText), high, low);
    QString text;
    text.append(CodeChar(DisplayCode(high)));
    text.append(CodeChar(DisplayCode(low)));
    return text;
}

DisplayCell CellFor(QChar c)
{
    const char16_t u = c.unicode();
    switch (u) {
    case 126:
        return {QChar(kOmega), true};
    case 5:
        return {QChar(kRegistered), true};
    case 4:
        return {QChar(kCopyright), true};
    default:
        break;
    }
    // Control codes, and the codes Windows-1252 leaves undefined (they stay
    // raw in the text), draw blank.
    if (u < 32 || u == 127 || (u >= 0x80 && u <= 0x9F))
        return {QLatin1Char(' '), false};
    return {c, false};
}

void DisplayCells::drawLine(int line, const QString& text)
{
    if (line < 0 || line >= kLines)
        return;
    const int n = std::min<int>(static_cast<int>(text.size()), kColumns);
    for (int i = 0; i < n; ++i)
        cells_[line][i] = CellFor(text.at(i));
}

QString DisplayCells::lineText(int line) const
{
    QString text;
    for (const DisplayCell& c : cells_[line])
        text.append(c.ch);
    return text;
}

QString TrimBlanks(const QString& text)
{
    int start = 0;
    int end = static_cast<int>(text.size());
    while (start < end && text.at(start) == QLatin1Char(' '))
        ++start;
    while (end > start && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(start, end - start);
}

} // namespace hx
