/*
 * Turns print records into pages of placed texts, lines and a picture, and paints those pages on a
 * paged device, in twips from layout to drawing. The section builders give their items relative to
 * the section's own corner, and Place shifts them to paper coordinates as Paginate stacks the
 * sections downwards. PrintReport drives the whole: it reads paper and minimum margins from the
 * printer, has every page built in memory, picks the wanted ones and only then starts a painter.
 * The page count is therefore known before anything reaches the device. Nothing is kept between
 * calls.
 */
#include "parfiles/report.h"

#include "parfiles/fonts.h"

#include <QPageLayout>
#include <QPageRanges>
#include <QPainter>
#include <QPainterPath>
#include <QPrinter>
#include <cmath>

namespace hx::report {

namespace {

constexpr int kLineWidth = 10; // half a point

// Rounding matters for fractional sizes: 8.25 points give 165 twips and 7.5 give 150.
int FontTwips(double points) { return static_cast<int>(std::lround(points * kTwipsPerPoint)); }

Item TextItem(const char* name, const QRect& rect, const QString& text, const QString& family, double points,
              bool bold, int align)
{
    Item item;
    item.kind = Item::Text;
    item.name = QString::fromLatin1(name);
    item.rect = rect;
    item.text = text;
    item.family = family;
    item.sizeTwips = FontTwips(points);
    item.bold = bold;
    item.align = align;
    return item;
}

// dx and dy are extents, not an end point. They travel as the rect's width and height, so a rule
// has 0 in one of them.
Item LineItem(int x, int y, int dx, int dy)
{
    Item item;
    item.kind = Item::Line;
    item.name = QStringLiteral("Line");
    item.rect = QRect(x, y, dx, dy);
    return item;
}

// titleTop counts from the top of the section that titleSection names, so the item is right only
// in that section. ReportHeader and PageHeader each test for their own, which puts the title
// either on the first page alone or on every page.
Item TitleItem(const Layout& l, const QString& title)
{
    return TextItem("Label4", QRect(common::kTitleLeft, l.titleTop, l.titleWidth, common::kTitleHeight), title,
                    common::kReportFamily, l.reportFontSize, false, Qt::AlignLeft | Qt::AlignTop);
}

// The sections' contents, relative to the report's left edge and the
// section's top.
QVector<Item> ReportHeader(const Layout& l, const QString& title)
{
    QVector<Item> items;
    items << TextItem("Label3", QRect(common::kHeadingLeft, l.headingTop, l.headingWidth, l.headingHeight),
                      common::kHeading, QString::fromLatin1(l.headingFamily), common::kHeadingSize, true,
                      Qt::AlignLeft | Qt::AlignTop);
    Item picture;
    picture.kind = Item::Picture;
    picture.name = QStringLiteral("Image1");
    picture.rect = QRect(l.pictureLeft, common::kPictureTop, l.pictureWidth, common::kPictureHeight);
    items << picture;
    if (l.titleSection == TitleSection::ReportHeader)
        items << TitleItem(l, title);
    return items;
}

QVector<Item> PageHeader(const Layout& l, const QString& title)
{
    QVector<Item> items;
    if (l.titleSection == TitleSection::PageHeader)
        items << TitleItem(l, title);
    items << TextItem("Label1", QRect(l.propertyLeft, l.propertyTop, common::kPropertyWidth, common::kPropertyHeight),
                      common::kProperty, common::kColumnFamily, common::kColumnSize, true, Qt::AlignLeft | Qt::AlignTop);
    items << TextItem("Label2", QRect(l.valueLeft, l.valueTop, l.valueHeadingWidth, l.valueHeadingHeight),
                      common::kValue, common::kColumnFamily, common::kColumnSize, true, Qt::AlignHCenter | Qt::AlignTop);
    items << LineItem(l.x0, l.upperRule, common::kRuleLength, 0);
    items << LineItem(l.x0, l.lowerRule, common::kRuleLength, 0);
    if (l.lowerRule2 != 0)
        items << LineItem(l.x0, l.lowerRule2, common::kRuleLength, 0);
    // These offsets pair by index with headerRules. With x0 at 2835 the rules stand at 2835, 5103
    // and 7937.
    const int xs[3] = {0, common::kValueColumn, common::kTableRight};
    for (int i = 0; i < 3; ++i)
        items << LineItem(l.x0 + xs[i], l.headerRules[i].top, 0, l.headerRules[i].length);
    return items;
}

// Each row draws its own three vertical rules and the horizontal one beneath, so stacked rows form
// the table's grid. No row draws a top edge; above the first one stand the page header's rules.
QVector<Item> Detail(const Layout& l, const Record& r)
{
    const int centred = Qt::AlignHCenter | Qt::AlignTop;
    QVector<Item> items;
    items << TextItem("txtvariabile", QRect(l.x0, common::kBoxTop, l.nameBoxWidth, common::kBoxHeight), r.variabile,
                      common::kDetailFamily, common::kDetailSize, false, centred);
    items << TextItem("txtvalore", QRect(l.x0 + l.valueBoxOffset, l.valueBoxTop, common::kValueBoxWidth, common::kBoxHeight),
                      r.valore, common::kDetailFamily, common::kDetailSize, false, centred);
    items << TextItem("TextBox1", QRect(l.x0 + common::kUnitBoxOffset, common::kBoxTop, l.unitBoxWidth, common::kBoxHeight),
                      r.unita, common::kDetailFamily, common::kDetailSize, false, centred);
    const int xs[3] = {0, common::kValueColumn, common::kTableRight};
    for (int x : xs)
        items << LineItem(l.x0 + x, 0, 0, l.detailRuleLength);
    items << LineItem(l.x0, l.detailRuleLength, common::kRuleLength, 0);
    return items;
}

// The loop variable is a copy on purpose: the section's items stay relative, so Paginate can place
// the same page header on page after page.
void Place(Page* page, const QVector<Item>& items, int left, int top)
{
    for (Item item : items) {
        item.rect.translate(left, top);
        page->items << item;
    }
}

// A colour of the picture, or its grey for a print in grey.
QColor Ink(int r, int g, int b, bool grey)
{
    if (!grey)
        return QColor(r, g, b);
    // All three channels get one weighted value: the display's 60, 200, 90 becomes 134.
    const int v = qGray(r, g, b);
    return QColor(v, v, v);
}

// The report's picture: a drive of our own drawing beside the product name.
void DrawPicture(QPainter* p, const QRect& box, bool grey)
{
    // Antialiasing and the brush set below must not leak into the items painted after the picture,
    // since PaintPage resets neither.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const int h = box.height();
    // Every measure derives from the box height, multiplied before dividing so that integer
    // division loses little. A height of 570 gives a drive 399 wide at the box's right edge.
    const QRect drive(box.right() - h * 7 / 10, box.top(), h * 7 / 10, h);
    p->setPen(QPen(Ink(40, 40, 40, grey), kLineWidth));
    p->setBrush(Ink(70, 75, 85, grey));
    p->drawRoundedRect(drive, h / 12, h / 12);
    const QRect display(drive.left() + drive.width() / 6, drive.top() + h / 8, drive.width() * 2 / 3, h / 5);
    p->setBrush(Ink(60, 200, 90, grey));
    p->drawRect(display);
    p->setBrush(Ink(200, 200, 200, grey));
    const int r = h / 16;
    for (int i = 0; i < 3; ++i)
        p->drawEllipse(QPoint(drive.left() + drive.width() * (i + 1) / 4, drive.bottom() - h / 5), r, r);
    QFont f(StandInFamily(QStringLiteral("Arial")));
    f.setPixelSize(h * 6 / 10);
    f.setBold(true);
    f.setItalic(true);
    p->setFont(f);
    p->setPen(Ink(20, 50, 120, grey));
    // The name gets what the drive leaves, less a gap of a quarter of the height: 3960 - 399 - 142
    // = 3419 twips for the wider box.
    const QRect text(box.left(), box.top(), box.width() - drive.width() - h / 4, h);
    p->drawText(text, Qt::AlignRight | Qt::AlignVCenter | Qt::TextDontClip, QStringLiteral("HX4400"));
    p->restore();
}

} // namespace

int Page::count(const QString& name) const
{
    int n = 0;
    for (const Item& item : items)
        n += item.name == name ? 1 : 0;
    return n;
}

Margins UsedMargins(const QPageLayout& page, const Margins& wanted)
{
    // Points per unit of the layout (QPageLayout::setUnits would round them
    // to whole points).
    qreal perUnit = 1;
    // 5 mm are about 14.17 points or 283.46 twips, which round up to 284.
    switch (page.units()) {
    case QPageLayout::Millimeter: perUnit = 72 / 25.4; break;
    case QPageLayout::Point: perUnit = 1; break;
    case QPageLayout::Inch: perUnit = 72; break;
    case QPageLayout::Pica: perUnit = 12; break;
    case QPageLayout::Didot: perUnit = 0.376 * 72 / 25.4; break;
    case QPageLayout::Cicero: perUnit = 12 * 0.376 * 72 / 25.4; break;
    }
    const QMarginsF minimum = page.minimumMargins();
    // A minimum is met in whole twips: never a fraction of a twip inside it.
    auto twips = [perUnit](qreal v) { return static_cast<int>(std::ceil(v * perUnit * kTwipsPerPoint - 1e-6)); };
    // The tiny amount taken off before rounding up absorbs floating-point noise: 12.7 mm are
    // exactly 720 twips and must not become 721.
    return Margins{std::max(wanted.left, twips(minimum.left())), std::max(wanted.right, twips(minimum.right())),
                   std::max(wanted.top, twips(minimum.top())), std::max(wanted.bottom, twips(minimum.bottom()))};
}

// y is the top of the next section on the current page, and rowOnPage tells whether that page
// already holds a row. Without records the result is still one page with its headers.
QVector<Page> Paginate(const QVector<Record>& records, const Layout& layout, const QSize& pageTwips,
                       const Margins& margins, const QString& title)
{
    const QVector<Item> pageHeader = PageHeader(layout, title);
    const QVector<Item> pageFooter;   // empty in every report
    const QVector<Item> reportFooter; // empty in every report
    // The same on every page, and the lower limit for rows. DataReport10 on paper 16840 high with
    // margins of 1440 has it at 15160: rows start at 3573 on the first page, where 45 of 255 fit,
    // and at 2028 on later ones, where 51 fit.
    const int footerTop = pageTwips.height() - margins.bottom - layout.pageFooterHeight;

    QVector<Page> pages;
    int y = 0;
    bool rowOnPage = false;
    auto endPage = [&] { Place(&pages.last(), pageFooter, margins.left, footerTop); };
    auto newPage = [&] {
        // The old page must be closed before the append, because endPage works on the last page in
        // the list.
        if (!pages.isEmpty())
            endPage();
        pages.append(Page{});
        y = margins.top;
        rowOnPage = false;
        if (pages.size() == 1) {
            Place(&pages.last(), ReportHeader(layout, title), margins.left, y);
            y += layout.reportHeaderHeight;
        }
        Place(&pages.last(), pageHeader, margins.left, y);
        y += layout.pageHeaderHeight;
    };

    newPage();
    for (const Record& record : records) {
        // A row that does not fit goes to the next page; one that fits on no
        // page at all is printed on a page of its own rather than never.
        if (y + layout.detailHeight > footerTop && rowOnPage)
            newPage();
        Place(&pages.last(), Detail(layout, record), margins.left, y);
        y += layout.detailHeight;
        rowOnPage = true;
    }
    if (!reportFooter.isEmpty()) {
        if (y + layout.reportFooterHeight > footerTop)
            newPage();
        Place(&pages.last(), reportFooter, margins.left, y);
    }
    // newPage closes only the page before it, so the last one is closed here.
    endPage();
    return pages;
}

void PaintPage(QPainter* painter, const Page& page, bool grey)
{
    for (const Item& item : page.items) {
        switch (item.kind) {
        case Item::Text: {
            QFont font(StandInFamily(item.family));
            // A point size would be converted with the device's resolution and then scaled again
            // by the painter; a pixel size is scaled once.
            font.setPixelSize(item.sizeTwips); // the painter's unit is the twip
            font.setBold(item.bold);
            font.setHintingPreference(QFont::PreferNoHinting);
            painter->setFont(font);
            painter->setPen(Qt::black);
            // A text wider than its box is printed whole.
            painter->drawText(item.rect, item.align | Qt::TextDontClip | Qt::TextSingleLine, item.text);
            break;
        }
        case Item::Line:
            painter->setPen(QPen(Qt::black, kLineWidth));
            // The end is x plus width, not QRect::right(), which is one less and would tilt a
            // vertical rule of width 0.
            painter->drawLine(item.rect.x(), item.rect.y(), item.rect.x() + item.rect.width(),
                              item.rect.y() + item.rect.height());
            break;
        case Item::Picture:
            DrawPicture(painter, item.rect, grey);
            break;
        }
    }
}

bool PrintReport(QPrinter* printer, const QVector<Record>& records, const Layout& layout,
                 const Margins& margins, const QString& title, PrintedPages* done, QPagedPaintDevice* onto)
{
    printer->setFullPage(true); // our origin is the paper's corner; we keep the margins
    const QPageLayout page = printer->pageLayout();
    const QRectF paper = page.fullRect(QPageLayout::Point);
    auto twips = [](qreal points) { return static_cast<int>(std::lround(points * kTwipsPerPoint)); };
    const Margins used = UsedMargins(page, margins);
    const QVector<Page> pages = Paginate(records, layout, QSize(twips(paper.width()), twips(paper.height())), used, title);

    // Holds indexes from 0, while PageWanted counts from 1.
    QVector<int> wanted;
    for (int i = 0; i < pages.size(); ++i) {
        if (PageWanted(printer, i + 1))
            wanted << i;
    }
    // Filled in before the first return, so the caller knows the total even when nothing is
    // printed or the painter fails to begin.
    if (done)
        *done = PrintedPages{0, int(pages.size())};
    if (wanted.isEmpty())
        return true; // a range beyond the last page: nothing to print

    QPagedPaintDevice* device = onto ? onto : printer;
    // The printer greys what it prints itself; another device is told.
    const bool grey = onto && printer->colorMode() == QPrinter::GrayScale;
    QPainter painter;
    // Beginning the painter is what starts the output, hence the check for an empty selection
    // above it.
    if (!painter.begin(device))
        return false;
    // From here one painter unit is a twip: at 1200 dpi the factor is 1200 / 1440, about 0.83. The
    // axes are scaled apart because their resolutions may differ.
    painter.scale(device->logicalDpiX() / double(kTwipsPerInch), device->logicalDpiY() / double(kTwipsPerInch));
    for (int i = 0; i < wanted.size(); ++i) {
        // The device already has its first page after begin, so a new one is asked for only
        // between pages; doing it for the first would put out a blank sheet.
        if (i > 0 && !device->newPage()) {
            painter.end();
            return false;
        }
        PaintPage(&painter, pages.at(wanted.at(i)), grey);
        // Counted page by page, so that after a failed newPage it still holds the number painted
        // so far.
        if (done)
            done->printed = i + 1;
    }
    return painter.end();
}

bool PageWanted(const QPrinter* printer, int page)
{
    // Any print range setting other than PageRange lets every page through.
    if (printer->printRange() != QPrinter::PageRange)
        return true;
    const QPageRanges ranges = printer->pageRanges();
    // PageRange with no ranges set also means every page.
    return ranges.isEmpty() || ranges.contains(page);
}

} // namespace hx::report
