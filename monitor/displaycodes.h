#pragma once
// The drive's display as the front-panel mirror shows it: the display-code
// table that turns the drive's bytes into character codes, the character
// each code draws (Windows-1252 text; three codes drawn in a serif symbol
// face), and the 2 x 16 cells with the drawing rule that leaves the cells
// beyond a line's length as they were.
#include <QChar>
#include <QString>
#include <array>

namespace hx {

// A byte from the drive (0 to 255) turned into the character code shown.
int DisplayCode(int driveByte);

// The characters of one display word (a value text from the drive): the
// high byte's, then the low byte's, each through DisplayCode and taken as
// Windows-1252 text.
QString DisplayWordText(const QString& valueText);

// One cell on the display.
struct DisplayCell {
    QChar ch = QLatin1Char(' ');
    bool symbol = false; // drawn in the serif symbol face at 8 pt, bold
    bool operator==(const DisplayCell& o) const { return ch == o.ch && symbol == o.symbol; }
};

// What a character of a line's text draws: 126 the capital omega, 5 the
// registered sign and 4 the copyright sign in the symbol face; every other
// code itself in the monospace face, except codes below 32, 127 and the five
// codes Windows-1252 leaves undefined, which draw blank.
DisplayCell CellFor(QChar c);

class DisplayCells {
public:
    static constexpr int kLines = 2;
    static constexpr int kColumns = 16;

    // Draws a line's text into its cells: cell i takes character i for i
    // below the text's length (and below 16); the cells at or beyond the
    // length keep their character and face.
    void drawLine(int line, const QString& text);

    const DisplayCell& cell(int line, int column) const { return cells_[line][column]; }
    // A line as shown, 16 characters.
    QString lineText(int line) const;

private:
    std::array<std::array<DisplayCell, kColumns>, kLines> cells_{};
};

// The text with leading and trailing blanks (spaces only) removed.
QString TrimBlanks(const QString& text);

} // namespace hx
