#pragma once
// The banded report renderer: a report's sections placed on pages
// (pagination, a plain function tested without painting) and the pages
// painted with QPainter in twips.
#include "parfiles/reportlayout.h"

#include <QPageLayout>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVector>

class QPagedPaintDevice;
class QPainter;
class QPrinter;

namespace hx::report {

constexpr int kTwipsPerInch = 1440;
constexpr int kTwipsPerPoint = 20;

// One printed line of a report: the three fields of a print record.
struct Record {
    QString variabile; // name
    QString valore;    // value as printed
    QString unita;     // unit
    bool operator==(const Record& o) const
    {
        return variabile == o.variabile && valore == o.valore && unita == o.unita;
    }
};

// One placed element of a page, in twips from the paper's top-left corner.
struct Item {
    enum Kind { Text, Line, Picture };
    Kind kind = Text;
    QString name;          // the control's name (Label3, txtvariabile, ...)
    QRect rect;            // a line runs from rect's top-left along its width or height
    QString text;
    QString family;        // design face, see StandInFamily
    int sizeTwips = 0;     // font size: points × 20
    bool bold = false;
    int align = 0;         // Qt::Alignment
};

struct Page {
    QVector<Item> items;
    int count(const QString& name) const;
};

// Page margins in twips.
struct Margins {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};

// The margins a print uses: each wanted margin raised to the page layout's
// minimum margin of its side where it is smaller (that minimum taken in the
// layout's own units and rounded up to whole twips).
Margins UsedMargins(const QPageLayout& page, const Margins& wanted);

// The report's pages: the report header once, the page header on every page,
// one detail row per record (a row never splits: one that does not fit above
// the page footer goes to the next page), the page footer at the bottom of
// every page, the report footer after the last row (an empty one never opens
// a page). `title` is printed by the title label.
QVector<Page> Paginate(const QVector<Record>& records, const Layout& layout, const QSize& pageTwips,
                       const Margins& margins, const QString& title);

// Paints one page; the painter's unit must be the twip, its origin the
// paper's top-left corner. `grey`: the picture's colours as greys.
void PaintPage(QPainter* painter, const Page& page, bool grey = false);

// Whether the printer asks for the page (counted from 1): every page, or
// only those of the page range that the print dialog set.
bool PageWanted(const QPrinter* printer, int page);

// What a print put out: the pages printed of the report's pages.
struct PrintedPages {
    int printed = 0;
    int total = 0;
};

// Prints the records onto the printer: its paper size and minimum margins
// decide the pages, the margins are clamped to its minimum, and only the
// pages it asks for are printed (PageWanted). When the range lies beyond the
// last page nothing is printed and the printer is not started (a file it
// would write is not touched): true with done->printed 0. Returns false when
// the printer cannot start. With `onto`, a device set up with the printer's
// paper and resolution, the pages chosen by the printer are painted there
// instead, in grey where the printer is set to grey, and the printer is not
// started.
bool PrintReport(QPrinter* printer, const QVector<Record>& records, const Layout& layout,
                 const Margins& margins, const QString& title, PrintedPages* done = nullptr,
                 QPagedPaintDevice* onto = nullptr);

} // namespace hx::report
