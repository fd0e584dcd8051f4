// Printing without windows: the choice of the print procedure from a file
// name, the print records built from the editor's rows and status bits, the
// placing of the report's sections on pages, and the painting into a PDF.
#include "parfiles/printing.h"
#include "parfiles/report.h"
#include "parfiles/reportlayout.h"

#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace hx;
using hx::report::Record;

namespace {

// A4 in twips (210 × 297 mm).
const QSize kA4(11906, 16838);

// `n` parameter rows "P1" ... with values "v1" ... and units "u1" ...; rows
// given by number (from 1) replaced.
QVector<print::ParamRow> Rows(int n, const QHash<int, print::ParamRow>& special = {})
{
    // `special` is keyed by the row's number, counted from 1, and `value()` falls back to the
    // generated row when the number is not in the hash. Rows(3, {{2, STATUS}}) gives P1, the
    // STATUS row, P3. A key above `n` adds nothing, since only 1 to `n` are looked up.
    QVector<print::ParamRow> rows;
    for (int r = 1; r <= n; ++r)
        rows << special.value(r, print::ParamRow{QString("P%1").arg(r), QString("v%1").arg(r), QString("u%1").arg(r)});
    return rows;
}

// The records of rows from..to as the rows above print them.
QStringList Plain(int from, int to)
{
    // Both ends are included, and the text has the same name|value|unit form that Texts() makes of
    // a record, so the two lists can be compared directly. One arg() call fills all three places:
    // Plain(3, 4) gives "P3|v3|u3" and "P4|v4|u4".
    QStringList out;
    for (int r = from; r <= to; ++r)
        out << QString("P%1|v%1|u%1").arg(r);
    return out;
}

// Sixteen bits: bit 0 "Off"/"On", bit 1 "x" both ways, bit 2 "X" both ways,
// bit 3 "x"/"Set3", bit 4 " x "/"On4", the rest "x".
QVector<print::BitText> Bits()
{
    // The position in the vector is the bit's number, so the order of the entries matters. Each
    // entry holds the name, the text for a clear bit and the text for a set bit.
    QVector<print::BitText> bits;
    bits << print::BitText{"B0", "Off", "On"} << print::BitText{"B1", "x", "x"} << print::BitText{"B2", "X", "X"}
         << print::BitText{"B3", "x", "Set3"} << print::BitText{"B4", " x ", "On4"};
    // Fills up to the sixteen bits of a status word. These bits have "x" for both states, so none
    // of them may show up in the expected lists of records().
    for (int b = 5; b < 16; ++b)
        bits << print::BitText{QString("B%1").arg(b), "x", "x"};
    return bits;
}

// Joins each record's three fields into one string, so that a single QCOMPARE checks content,
// order and number of records together. An empty unit leaves a closing bar, as in "STATUS|13|".
QStringList Texts(const QVector<Record>& records)
{
    QStringList out;
    for (const Record& r : records)
        out << r.variabile + "|" + r.valore + "|" + r.unita;
    return out;
}

const report::Layout& LayoutOf(const char* name)
{
    // FindLayout() answers with a pointer that may be null for an unknown name. In a debug build
    // the assertion stops a misspelt name here, before Paginate() gets it.
    const report::Layout* l = report::FindLayout(name);
    Q_ASSERT(l);
    return *l;
}

QVector<Record> Numbered(int n)
{
    // Name and value both carry the record's number, so a test can tell from an item's text which
    // record landed on which page: the last value on the last page of 60 records is "60".
    QVector<Record> records;
    for (int i = 1; i <= n; ++i)
        records << Record{QString("name%1").arg(i), QString("%1").arg(i), "rpm"};
    return records;
}

// The items of a page with the given name, in order.
QVector<report::Item> Named(const report::Page& page, const QString& name)
{
    // Keeps the order in which the page holds its items. The tests rely on it: `nth` in
    // placement() and the fixed positions in detailRules() count within this list.
    QVector<report::Item> out;
    for (const report::Item& item : page.items)
        if (item.name == name)
            out << item;
    return out;
}

} // namespace

// Follows a printout through its stages: a file name gives a release number, that number a
// procedure, the procedure turns the editor's rows and bits into records, and Paginate() places
// the records as items on pages to be painted. Most slots check one stage alone with input of
// their own, so they share no state. Qt Test runs a slot that has a `_data` partner once for each
// row the partner adds.
class TestReport : public QObject {
    Q_OBJECT
private slots:
    // The release number from the file name chooses the procedure; any other
    // number prints with the release-1.0 procedure.
    void dispatch_data()
    {
        // Column names and types have to match the QFETCH calls in dispatch(), which look the
        // values up by name at run time.
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<QString>("recordset");
        QTest::addColumn<QString>("report");
        QTest::addColumn<int>("stopRow");
        QTest::addColumn<bool>("statusPrinted");
        QTest::addColumn<bool>("codesNamed");
        QTest::addColumn<int>("top");
        // In the rows for known releases two groups show: 1.0 to 2.0 print the STATUS row and
        // leave codes as numbers, while 3.0 and later do the reverse. The top margin is 100 except
        // in 3.2 and 5.2, where it is 50.
        QTest::newRow("a.10d") << "/x/a.10d" << 10 << "apritabella" << "rsparameter" << "DataReport10" << 21 << true << false << 100;
        QTest::newRow("a.11d") << "a.11d" << 11 << "apritabella11" << "rsparameter11" << "DataReport11" << 21 << true << false << 100;
        QTest::newRow("a.14d") << "a.14d" << 14 << "apritabella14" << "rsparameter14" << "DataReport14" << 22 << true << false << 100;
        QTest::newRow("a.20d") << "a.20d" << 20 << "apritabella20" << "rsparameter20" << "DataReport20" << 21 << true << false << 100;
        QTest::newRow("a.30d") << "a.30d" << 30 << "apritabella30" << "rsparameter30" << "DataReport30" << 31 << false << true << 100;
        QTest::newRow("a.32d") << "a.32d" << 32 << "apritabella32" << "rsparameter32" << "DataReport32" << 48 << false << true << 50;
        QTest::newRow("a.40d") << "a.40d" << 40 << "apritabella40" << "rsparameter40" << "DataReport40" << 31 << false << true << 100;
        QTest::newRow("a.50d") << "a.50d" << 50 << "apritabella50" << "rsparameter50" << "DataReport50" << 31 << false << true << 100;
        QTest::newRow("a.52d") << "a.52d" << 52 << "apritabella52" << "rsparameter52" << "DataReport52" << 36 << false << true << 50;
        // From here on no procedure belongs to the file, for two different reasons. "x.hx2",
        // "a.3xd" and "ab" yield no release number, so it is 0; "a.33d" yields 33, which is read
        // properly but has no procedure. Both ways end at the release-1.0 procedure.
        QTest::newRow("x.hx2") << "x.hx2" << 0 << "apritabella" << "rsparameter" << "DataReport10" << 21 << true << false << 100;
        QTest::newRow("a.33d") << "a.33d" << 33 << "apritabella" << "rsparameter" << "DataReport10" << 21 << true << false << 100;
        QTest::newRow("a.3xd: no release") << "a.3xd" << 0 << "apritabella" << "rsparameter" << "DataReport10" << 21 << true << false << 100;
        QTest::newRow("short name") << "ab" << 0 << "apritabella" << "rsparameter" << "DataReport10" << 21 << true << false << 100;
    }
    void dispatch()
    {
        QFETCH(QString, file);
        QFETCH(int, number);
        QFETCH(QString, procedure);
        QFETCH(QString, recordset);
        QFETCH(QString, report);
        QFETCH(int, stopRow);
        QFETCH(bool, statusPrinted);
        QFETCH(bool, codesNamed);
        QFETCH(int, top);
        // Checked ahead of the procedure, because a failed QCOMPARE leaves the function: a wrong
        // number is then reported as such and not as a wrong procedure.
        QCOMPARE(print::ReleaseNumber(file), number);
        const print::Procedure& p = print::ProcedureFor(number);
        QCOMPARE(QString(p.name), procedure);
        QCOMPARE(QString(p.recordset), recordset);
        QCOMPARE(QString(p.report), report);
        QCOMPARE(p.stopRow, stopRow);
        QCOMPARE(p.statusPrinted, statusPrinted);
        QCOMPARE(p.codesNamed, codesNamed);
        // Left, right and bottom are the same for every release, so they are written here instead
        // of taking a column; only the top margin varies.
        QCOMPARE(p.margins.left, 50);
        QCOMPARE(p.margins.right, 200);
        QCOMPARE(p.margins.top, top);
        QCOMPARE(p.margins.bottom, 1440);
        // A procedure refers to its layout by name alone. This makes sure that the name leads to a
        // layout.
        QVERIFY(report::FindLayout(report));
    }

    // The records of the edge cases of printing.
    void records_data()
    {
        QTest::addColumn<int>("release");
        QTest::addColumn<QVector<print::ParamRow>>("rows");
        QTest::addColumn<QStringList>("expected");
        // 13 is 8 + 4 + 1. A bit is left out when the text for its state is "x": B1 drops out, and
        // so does the clear B4 with " x ", so spaces around it do not count. Case does count,
        // since B2 prints its "X". The third field, "x", is the unit of every bit record.
        const QStringList bits13{"B0|On|x", "B2|X|x", "B3|Set3|x"};     // word 13: bits 0, 2, 3
        // With bit 3 clear, B3 has the text "x" and disappears, while B0 changes to "Off". B2
        // remains because its capital "X" is printed in either state.
        const QStringList bitsNone{"B0|Off|x", "B2|X|x"};                // word 0
        // Of the 25 rows those from 22 on are cut off by stop row 21. The STATUS row keeps its
        // place as row 2, and the bit records come after the last printed row, not after STATUS.
        QTest::newRow("1.0: STATUS in place, bits after row 21")
            << 10 << Rows(25, {{2, {"STATUS", "13", ""}}})
            << QStringList{"P1|v1|u1", "STATUS|13|"} + Plain(3, 21) + bits13;
        // The suppressed STATUS row still counts towards the stop row: rows 2 to 31 are printed,
        // which makes 30 lines and not 31. Its value is used for the bits all the same.
        QTest::newRow("3.0: no STATUS line, bits after row 31")
            << 30 << Rows(40, {{1, {"STATUS", "13", ""}}})
            << Plain(2, 31) + bits13;
        // Only an exact code is replaced by its name: "3" becomes "Curr. Ref.", but " 3" with a
        // space and the unknown "15" stay as they are. The row's name is matched without its outer
        // spaces but with its case, so "conf. anal." is not converted. The printed name keeps the
        // spaces it came with. " STATUS " is recognised too, and its 0 gives the bit records for a
        // clear word.
        QTest::newRow("3.0: analog-output codes")
            << 30 << Rows(6, {{1, {" STATUS ", "0", ""}}, {2, {"Conf. Anal.", "3", ""}}, {3, {"Conf. Anal.", "15", ""}},
                              {4, {"Conf. Anal.", " 3", ""}}, {5, {"conf. anal.", "3", ""}}, {6, {" Conf. Anal. ", "14", "-"}}})
            << QStringList{"Conf. Anal.|Curr. Ref.|", "Conf. Anal.|15|", "Conf. Anal.| 3|", "conf. anal.|3|",
                           " Conf. Anal. |Tacho Scale|-"} + bitsNone;
        // The same code 3 that release 3.0 turns into a name stays a number here, because
        // `codesNamed` is false for release 1.0.
        QTest::newRow("1.0: codes printed as stored")
            << 10 << Rows(2, {{1, {"Conf. Anal.", "3", ""}}, {2, {"STATUS", "0", ""}}})
            << QStringList{"Conf. Anal.|3|", "STATUS|0|"} + bitsNone;
        // Unlike "Conf. Anal.", STATUS is recognised in any case shown here. The row is suppressed
        // together with its unit "w", and its value 13 still yields the bits.
        QTest::newRow("3.0: lower-case status is the STATUS row")
            << 30 << Rows(3, {{2, {"status", "13", "w"}}})
            << QStringList{"P1|v1|u1", "P3|v3|u3"} + bits13;
        // The stop row limits what is printed, not where STATUS is looked for: row 49 lies beyond
        // 48 and is not printed, yet its bits are.
        QTest::newRow("3.2: STATUS after the stop row")
            << 32 << Rows(50, {{49, {"STATUS", "13", ""}}})
            << Plain(1, 48) + bits13;
        // A table without STATUS differs from one whose STATUS is 0: the latter prints "B0|Off|x"
        // and "B2|X|x", the former no bit record at all.
        QTest::newRow("1.0: no STATUS row, no bits")
            << 10 << Rows(30)
            << Plain(1, 21);
        // The stop row of release 5.2 is 36, but the table ends at row 10. The printing ends with
        // the table, and the bits follow as usual.
        QTest::newRow("5.2: table shorter than the stop row")
            << 52 << Rows(10, {{1, {"STATUS", "13", ""}}})
            << Plain(2, 10) + bits13;
        // With two STATUS rows the later value counts; the 0 of the first would have given
        // "B0|Off|x". The low 16 bits of -65523 are -65523 + 65536 = 13, so a negative value is
        // cut to the word and not refused.
        QTest::newRow("the last STATUS printed; its low 16 bits")
            << 50 << Rows(2, {{1, {"STATUS", "0", ""}}, {2, {"STATUS", "-65523", ""}}})
            << bits13;
    }
    void records()
    {
        QFETCH(int, release);
        QFETCH(QVector<print::ParamRow>, rows);
        QFETCH(QStringList, expected);
        QCOMPARE(Texts(print::BuildRecords(rows, Bits(), print::ProcedureFor(release))), expected);
    }

    // 60 records of the 3.2 report on A4: 54 rows on the first page, 6 on the
    // second; the page header and the title it holds on both, the heading once.
    void paginationPageHeaderTitle()
    {
        // The 54 follows from the heights. Paper 16838 less margins 50 and 1440 leaves 15348
        // twips; the report header takes 660 and the page header 905, which leaves 13783. At 255
        // twips a row, 54 rows take 13770 and a 55th does not fit.
        const QVector<report::Page> pages =
            report::Paginate(Numbered(60), LayoutOf("DataReport32"), kA4, {50, 200, 50, 1440}, "/data/a.32d");
        QCOMPARE(pages.size(), 2);
        QCOMPARE(pages.at(0).count("txtvariabile"), 54);
        QCOMPARE(pages.at(1).count("txtvariabile"), 6);
        // Together with the counts this shows that the page break neither drops nor repeats a
        // record: page one ends with record 54 and page two starts with 55.
        QCOMPARE(Named(pages.at(1), "txtvariabile").first().text, QString("name55"));
        QCOMPARE(Named(pages.at(1), "txtvalore").last().text, QString("60"));
        // These labels belong to the page header of this layout, so each page has them exactly
        // once. Label4 carries the title handed to Paginate().
        for (const report::Page& page : pages) {
            QCOMPARE(page.count("Label1"), 1);
            QCOMPARE(page.count("Label2"), 1);
            QCOMPARE(Named(page, "Label4").size(), 1);
            QCOMPARE(Named(page, "Label4").first().text, QString("/data/a.32d"));
        }
        // The heading and the picture belong to the report header, which is placed on the first
        // page only. That is why the second page has room for more rows than the first.
        QCOMPARE(pages.at(0).count("Label3"), 1);
        QCOMPARE(pages.at(0).count("Image1"), 1);
        QCOMPARE(pages.at(1).count("Label3"), 0);
        QCOMPARE(pages.at(1).count("Image1"), 0);
        // No row reaches into the bottom margin.
        for (const report::Item& item : Named(pages.at(0), "Line"))
            QVERIFY(item.rect.y() + item.rect.height() <= kA4.height() - 1440);
    }

    // A report whose title sits in the report header prints it once.
    void paginationTitleInReportHeader()
    {
        // Only the sum of the rows is checked, so this test does not fix where the page breaks.
        // Its subject is Label4, which sits in the report header of this layout, while the column
        // heading Label1 still comes back on page two.
        const QVector<report::Page> pages =
            report::Paginate(Numbered(60), LayoutOf("DataReport10"), kA4, {50, 200, 100, 1440}, "t.10d");
        QCOMPARE(pages.size(), 2);
        QCOMPARE(pages.at(0).count("txtvariabile") + pages.at(1).count("txtvariabile"), 60);
        QCOMPARE(pages.at(0).count("Label4"), 1);
        QCOMPARE(pages.at(1).count("Label4"), 0);
        QCOMPARE(pages.at(1).count("Label1"), 1);
    }

    // A page filled to the last row: the empty report footer opens no page;
    // no records still print the headers.
    void paginationEnds_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("pages");
        QTest::newRow("none") << 0 << 1;
        // 54 rows are the most that page one holds, so this row and the next stand on either side
        // of the page break.
        QTest::newRow("one page full") << 54 << 1;
        QTest::newRow("one more") << 55 << 2;
        // The second page has no report header and so 660 twips more: 14443 are left for rows,
        // which hold 56 of 255 twips (14280) but not 57 (14535). At 110 records both pages are
        // full, and a third would show that the empty footer had opened it.
        QTest::newRow("two pages full") << 54 + 56 << 2;
    }
    void paginationEnds()
    {
        QFETCH(int, records);
        QFETCH(int, pages);
        const QVector<report::Page> out =
            report::Paginate(Numbered(records), LayoutOf("DataReport32"), kA4, {50, 200, 50, 1440}, "t");
        QCOMPARE(out.size(), pages);
        // Also holds for zero records: there is a first page, and it bears the heading.
        QCOMPARE(out.at(0).count("Label3"), 1);
    }

    // Where single items land on the first page, in twips from the paper's
    // corner: the left and top margins plus the section's offsets.
    void placement_data()
    {
        // `nth` counts from 0 among the items of one name, so "row 2" in a tag goes with 1. A rule
        // is a rectangle without width or height, and pictures and rules have font size 0.
        QTest::addColumn<QString>("report");
        QTest::addColumn<int>("top");       // top margin
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("nth");
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<int>("size");      // font size in twips
        QTest::addColumn<bool>("bold");
        // 3.2: report header 660, page header 905 from top 50.
        QTest::newRow("32 heading") << "DataReport32" << 50 << "Label3" << 0 << QRect(617, 250, 4530, 367) << 360 << true;
        QTest::newRow("32 picture") << "DataReport32" << 50 << "Image1" << 0 << QRect(7420, 50, 3390, 570) << 0 << false;
        // 710 is 50 + 660, the very top of the page header, which makes this title repeat on every
        // page. The left edge 617 is the margin of 50 plus an offset of 567.
        QTest::newRow("32 title") << "DataReport32" << 50 << "Label4" << 0 << QRect(617, 710, 9990, 240) << 165 << false;
        QTest::newRow("32 Property") << "DataReport32" << 50 << "Label1" << 0 << QRect(4019, 1210, 1200, 300) << 240 << true;
        QTest::newRow("32 Value") << "DataReport32" << 50 << "Label2" << 0 << QRect(6286, 1210, 1695, 285) << 240 << true;
        // The detail rows begin at 50 + 660 + 905 = 1615. The name sits 15 lower, at 1630, and the
        // value in the next line right at 1615, so the two boxes of one row differ in height on
        // the page.
        QTest::newRow("32 name row 1") << "DataReport32" << 50 << "txtvariabile" << 0 << QRect(3452, 1630, 2070, 240) << 165 << false;
        QTest::newRow("32 value row 1") << "DataReport32" << 50 << "txtvalore" << 0 << QRect(6286, 1615, 1140, 240) << 165 << false;
        // The unit of the second row: 1615 for the first row's top, 255 for its height and 15 for
        // the offset give 1885.
        QTest::newRow("32 unit row 2") << "DataReport32" << 50 << "TextBox1" << 1 << QRect(7421, 1885, 990, 240) << 165 << false;
        // 1.0: report header 1545, page header 588 from top 100.
        QTest::newRow("10 heading") << "DataReport10" << 100 << "Label3" << 0 << QRect(617, 667, 6803, 555) << 360 << true;
        // The page header starts at 100 + 1545 = 1645. The title at 1400 lies above that, inside
        // the report header, which agrees with its being printed once.
        QTest::newRow("10 title") << "DataReport10" << 100 << "Label4" << 0 << QRect(617, 1400, 10205, 240) << 165 << false;
        QTest::newRow("10 Property") << "DataReport10" << 100 << "Label1" << 0 << QRect(3452, 1878, 1200, 300) << 240 << true;
        QTest::newRow("10 name row 1") << "DataReport10" << 100 << "txtvariabile" << 0 << QRect(2885, 2248, 2070, 240) << 165 << false;
        QTest::newRow("10 value row 1") << "DataReport10" << 100 << "txtvalore" << 0 << QRect(5720, 2248, 1140, 240) << 165 << false;
        // 5.2: rows of 258, narrower boxes, title in the report font 7.5 pt.
        QTest::newRow("52 title") << "DataReport52" << 100 << "Label4" << 0 << QRect(617, 1315, 10000, 240) << 150 << false;
        QTest::newRow("52 Value") << "DataReport52" << 100 << "Label2" << 0 << QRect(6286, 2130, 1692, 288) << 240 << true;
        // One row of 258 below the first: 2494 + 258 = 2752. With the 255 of the other reports it
        // would be 2749.
        QTest::newRow("52 name row 2") << "DataReport52" << 100 << "txtvariabile" << 1 << QRect(3452, 2752, 2064, 240) << 165 << false;
        QTest::newRow("52 unit row 1") << "DataReport52" << 100 << "TextBox1" << 0 << QRect(7421, 2494, 984, 240) << 165 << false;
        // 5.0: title in the report header at 1400, 7.5 pt.
        QTest::newRow("50 title") << "DataReport50" << 100 << "Label4" << 0 << QRect(617, 1500, 10000, 240) << 150 << false;
        QTest::newRow("40 heading") << "DataReport40" << 100 << "Label3" << 0 << QRect(617, 667, 4530, 567) << 360 << true;
        // 1.1: report header 1640, page header 588 from top 100; x0 2835.
        QTest::newRow("11 heading") << "DataReport11" << 100 << "Label3" << 0 << QRect(617, 667, 4530, 645) << 360 << true;
        QTest::newRow("11 picture") << "DataReport11" << 100 << "Image1" << 0 << QRect(6853, 100, 3960, 570) << 0 << false;
        QTest::newRow("11 title") << "DataReport11" << 100 << "Label4" << 0 << QRect(617, 1500, 10205, 240) << 165 << false;
        QTest::newRow("11 Property") << "DataReport11" << 100 << "Label1" << 0 << QRect(3452, 1973, 1200, 300) << 240 << true;
        QTest::newRow("11 Value") << "DataReport11" << 100 << "Label2" << 0 << QRect(5719, 1988, 1695, 285) << 240 << true;
        // The first five "Line" items are the rules around the column headings: upper, lower, then
        // the three verticals. The left edge 2885 is the margin of 50 plus x0, and the verticals
        // follow at 2885 + 2268 = 5153 and 2885 + 5102 = 7987.
        QTest::newRow("11 upper rule") << "DataReport11" << 100 << "Line" << 0 << QRect(2885, 1907, 5100, 0) << 0 << false;
        QTest::newRow("11 lower rule") << "DataReport11" << 100 << "Line" << 1 << QRect(2885, 2307, 5100, 0) << 0 << false;
        QTest::newRow("11 rule at x0") << "DataReport11" << 100 << "Line" << 2 << QRect(2885, 1923, 0, 405) << 0 << false;
        QTest::newRow("11 rule at x0 + 2268") << "DataReport11" << 100 << "Line" << 3 << QRect(5153, 1907, 0, 405) << 0 << false;
        QTest::newRow("11 rule at x0 + 5102") << "DataReport11" << 100 << "Line" << 4 << QRect(7987, 1917, 0, 390) << 0 << false;
        QTest::newRow("11 name row 1") << "DataReport11" << 100 << "txtvariabile" << 0 << QRect(2885, 2343, 2070, 240) << 165 << false;
        QTest::newRow("11 value row 1") << "DataReport11" << 100 << "txtvalore" << 0 << QRect(5720, 2343, 1140, 240) << 165 << false;
        QTest::newRow("11 unit row 2") << "DataReport11" << 100 << "TextBox1" << 1 << QRect(6854, 2598, 990, 240) << 165 << false;
        // 1.4: report header 1215, page header 1155 holding the title, from top 100; x0 3402.
        QTest::newRow("14 heading") << "DataReport14" << 100 << "Label3" << 0 << QRect(617, 667, 4530, 645) << 360 << true;
        QTest::newRow("14 picture") << "DataReport14" << 100 << "Image1" << 0 << QRect(6853, 100, 3960, 570) << 0 << false;
        // 100 + 1215 = 1315 is the top of the page header, so here the title belongs to the
        // repeated part, as in 3.2.
        QTest::newRow("14 title") << "DataReport14" << 100 << "Label4" << 0 << QRect(617, 1315, 10205, 240) << 165 << false;
        QTest::newRow("14 Property") << "DataReport14" << 100 << "Label1" << 0 << QRect(4019, 2115, 1200, 300) << 240 << true;
        QTest::newRow("14 Value") << "DataReport14" << 100 << "Label2" << 0 << QRect(6286, 2130, 1695, 285) << 240 << true;
        QTest::newRow("14 upper rule") << "DataReport14" << 100 << "Line" << 0 << QRect(3452, 2049, 5100, 0) << 0 << false;
        QTest::newRow("14 lower rule") << "DataReport14" << 100 << "Line" << 1 << QRect(3452, 2449, 5100, 0) << 0 << false;
        QTest::newRow("14 rule at x0") << "DataReport14" << 100 << "Line" << 2 << QRect(3452, 2065, 0, 405) << 0 << false;
        QTest::newRow("14 rule at x0 + 2268") << "DataReport14" << 100 << "Line" << 3 << QRect(5720, 2049, 0, 405) << 0 << false;
        QTest::newRow("14 rule at x0 + 5102") << "DataReport14" << 100 << "Line" << 4 << QRect(8554, 2059, 0, 390) << 0 << false;
        // The rows start at 100 + 1215 + 1155 = 2470, and the name box is 15 below that.
        QTest::newRow("14 name row 1") << "DataReport14" << 100 << "txtvariabile" << 0 << QRect(3452, 2485, 2070, 240) << 165 << false;
        QTest::newRow("14 value row 1") << "DataReport14" << 100 << "txtvalore" << 0 << QRect(6287, 2485, 1140, 240) << 165 << false;
        QTest::newRow("14 unit row 2") << "DataReport14" << 100 << "TextBox1" << 1 << QRect(7421, 2740, 990, 240) << 165 << false;
        // 2.0: report header 1215, page header 1155 holding the title, from top 100; x0 3402.
        QTest::newRow("20 heading") << "DataReport20" << 100 << "Label3" << 0 << QRect(617, 667, 4530, 645) << 360 << true;
        // All expected places of the 2.0 report equal those of 1.4. They are listed again because
        // the layout is looked up by its own name, and a change to one of the two must not pass
        // unnoticed in the other.
        QTest::newRow("20 picture") << "DataReport20" << 100 << "Image1" << 0 << QRect(6853, 100, 3960, 570) << 0 << false;
        QTest::newRow("20 title") << "DataReport20" << 100 << "Label4" << 0 << QRect(617, 1315, 10205, 240) << 165 << false;
        QTest::newRow("20 Property") << "DataReport20" << 100 << "Label1" << 0 << QRect(4019, 2115, 1200, 300) << 240 << true;
        QTest::newRow("20 Value") << "DataReport20" << 100 << "Label2" << 0 << QRect(6286, 2130, 1695, 285) << 240 << true;
        QTest::newRow("20 upper rule") << "DataReport20" << 100 << "Line" << 0 << QRect(3452, 2049, 5100, 0) << 0 << false;
        QTest::newRow("20 lower rule") << "DataReport20" << 100 << "Line" << 1 << QRect(3452, 2449, 5100, 0) << 0 << false;
        QTest::newRow("20 rule at x0") << "DataReport20" << 100 << "Line" << 2 << QRect(3452, 2065, 0, 405) << 0 << false;
        QTest::newRow("20 rule at x0 + 2268") << "DataReport20" << 100 << "Line" << 3 << QRect(5720, 2049, 0, 405) << 0 << false;
        QTest::newRow("20 rule at x0 + 5102") << "DataReport20" << 100 << "Line" << 4 << QRect(8554, 2059, 0, 390) << 0 << false;
        QTest::newRow("20 name row 1") << "DataReport20" << 100 << "txtvariabile" << 0 << QRect(3452, 2485, 2070, 240) << 165 << false;
        QTest::newRow("20 value row 1") << "DataReport20" << 100 << "txtvalore" << 0 << QRect(6287, 2485, 1140, 240) << 165 << false;
        QTest::newRow("20 unit row 2") << "DataReport20" << 100 << "TextBox1" << 1 << QRect(7421, 2740, 990, 240) << 165 << false;
        // 3.0: report header 1640 holding the title, page header 1155, from top 100; x0 3402.
        QTest::newRow("30 heading") << "DataReport30" << 100 << "Label3" << 0 << QRect(617, 667, 4530, 645) << 360 << true;
        QTest::newRow("30 picture") << "DataReport30" << 100 << "Image1" << 0 << QRect(7420, 100, 3390, 570) << 0 << false;
        // The page header begins at 100 + 1640 = 1740, so the title at 1500 is part of the report
        // header.
        QTest::newRow("30 title") << "DataReport30" << 100 << "Label4" << 0 << QRect(617, 1500, 10000, 240) << 165 << false;
        // Within the page header the column headings have the same offset as in 1.4: 1740 + 800 =
        // 2540 here, 1315 + 800 = 2115 there. The rules and rows below are likewise 425 lower than
        // in 1.4.
        QTest::newRow("30 Property") << "DataReport30" << 100 << "Label1" << 0 << QRect(4019, 2540, 1200, 300) << 240 << true;
        QTest::newRow("30 Value") << "DataReport30" << 100 << "Label2" << 0 << QRect(6286, 2555, 1695, 285) << 240 << true;
        QTest::newRow("30 upper rule") << "DataReport30" << 100 << "Line" << 0 << QRect(3452, 2474, 5100, 0) << 0 << false;
        QTest::newRow("30 lower rule") << "DataReport30" << 100 << "Line" << 1 << QRect(3452, 2874, 5100, 0) << 0 << false;
        QTest::newRow("30 rule at x0") << "DataReport30" << 100 << "Line" << 2 << QRect(3452, 2490, 0, 405) << 0 << false;
        QTest::newRow("30 rule at x0 + 2268") << "DataReport30" << 100 << "Line" << 3 << QRect(5720, 2474, 0, 405) << 0 << false;
        QTest::newRow("30 rule at x0 + 5102") << "DataReport30" << 100 << "Line" << 4 << QRect(8554, 2484, 0, 390) << 0 << false;
        QTest::newRow("30 name row 1") << "DataReport30" << 100 << "txtvariabile" << 0 << QRect(3452, 2910, 2070, 240) << 165 << false;
        QTest::newRow("30 value row 1") << "DataReport30" << 100 << "txtvalore" << 0 << QRect(6287, 2910, 1140, 240) << 165 << false;
        QTest::newRow("30 unit row 2") << "DataReport30" << 100 << "TextBox1" << 1 << QRect(7421, 3165, 990, 240) << 165 << false;
    }
    void placement()
    {
        QFETCH(QString, report);
        QFETCH(int, top);
        QFETCH(QString, item);
        QFETCH(int, nth);
        QFETCH(QRect, rect);
        QFETCH(int, size);
        QFETCH(bool, bold);
        // Three records are enough for the second row that some cases ask for, and they stay on
        // page one. The braces give the margins in the order left, right, top, bottom.
        const QVector<report::Page> pages =
            report::Paginate(Numbered(3), LayoutOf(qPrintable(report)), kA4, {50, 200, top, 1440}, "title");
        const QVector<report::Item> items = Named(pages.at(0), item);
        // Guards the at() calls below, which need a valid index: a missing item fails the test
        // here instead of stopping the program.
        QVERIFY(items.size() > nth);
        QCOMPARE(items.at(nth).rect, rect);
        QCOMPARE(items.at(nth).sizeTwips, size);
        QCOMPARE(items.at(nth).bold, bold);
    }

    // The detail row's rules close a box 5100 wide and as high as the rules.
    void detailRules()
    {
        // A single record, so that the detail rules occur once and the positions in the list below
        // are fixed.
        const QVector<report::Page> pages =
            report::Paginate(Numbered(1), LayoutOf("DataReport50"), kA4, {50, 200, 100, 1440}, "t");
        const QVector<report::Item> lines = Named(pages.at(0), "Line");
        // The last four lines are the detail row's: three verticals 252 long
        // at x0, x0 + 2268 and x0 + 5102, and the bottom rule.
        const int y = 100 + 1640 + 1164;
        // Five rules of the page header come first, then the four of the one detail row; hence the
        // indexes 5 to 8 below.
        QCOMPARE(lines.size(), 5 + 4);
        QCOMPARE(lines.at(5).rect, QRect(3452, y, 0, 252));
        QCOMPARE(lines.at(6).rect, QRect(5720, y, 0, 252));
        QCOMPARE(lines.at(7).rect, QRect(8554, y, 0, 252));
        // The bottom rule lies at the lower end of the verticals: 2904 + 252 = 3156. It runs from
        // 3452 to 8552.
        QCOMPARE(lines.at(8).rect, QRect(3452, y + 252, 5100, 0));
    }

    // The print's margins: each side raised to the printer's minimum margin
    // of that side where it is smaller, that minimum given in the layout's
    // unit. In millimetres, 5, 2, 3 and 30 mm are 283.5, 113.4, 170.1 and
    // 1700.8 twips: never inside them, so 284, 114, 171 and 1701. In points
    // (20 twips each), 12.3, 7.05, 9 and 60.01 pt are 246, 141, 180 and
    // 1200.2 twips, so 246, 141, 180 and 1201.
    void usedMargins_data()
    {
        // Two orders of sides meet here. QMarginsF takes left, top, right, bottom, while the two
        // lists have left, right, top, bottom. The 3 mm in third place of `mm` is therefore the
        // right side and shows up as 171 in second place of `used`.
        QTest::addColumn<int>("units");
        QTest::addColumn<QMarginsF>("minimum"); // left, top, right, bottom
        QTest::addColumn<QList<int>>("wanted");  // left, right, top, bottom, in twips
        QTest::addColumn<QList<int>>("used");
        const QMarginsF mm(5, 2, 3, 30);
        const QMarginsF pt(12.3, 7.05, 9, 60.01);
        // Left, top and bottom are below the minimum and are raised; the wanted right margin of
        // 200 exceeds 171 and stays. Each side is decided by itself.
        QTest::newRow("millimetres") << int(QPageLayout::Millimeter) << mm << QList<int>{50, 200, 100, 1440}
                                     << QList<int>{284, 200, 114, 1701};
        // With nothing wanted, the result is the printer's minimum alone, with fractions rounded
        // up on all four sides.
        QTest::newRow("millimetres, none wanted") << int(QPageLayout::Millimeter) << mm << QList<int>{0, 0, 0, 0}
                                                  << QList<int>{284, 171, 114, 1701};
        QTest::newRow("millimetres, all wider") << int(QPageLayout::Millimeter) << mm << QList<int>{400, 300, 200, 1800}
                                                << QList<int>{400, 300, 200, 1800};
        // 12.3 and 7.05 pt come to whole twips, so rounding up must not add one to them through an
        // inexact floating-point product. Here the wanted bottom of 1440 is above the minimum of
        // 1201 and is kept.
        QTest::newRow("points") << int(QPageLayout::Point) << pt << QList<int>{50, 200, 100, 1440}
                                << QList<int>{246, 200, 141, 1440};
        QTest::newRow("points, none wanted") << int(QPageLayout::Point) << pt << QList<int>{0, 0, 0, 0}
                                             << QList<int>{246, 180, 141, 1201};
        QTest::newRow("points, all wider") << int(QPageLayout::Point) << pt << QList<int>{400, 300, 200, 1800}
                                           << QList<int>{400, 300, 200, 1800};
    }
    void usedMargins()
    {
        QFETCH(int, units);
        QFETCH(QMarginsF, minimum);
        QFETCH(QList<int>, wanted);
        // The margins of 10 are the layout's own setting and not the minimum. In millimetres they
        // would be about 567 twips, a value that none of the expected lists contains.
        const QPageLayout page(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                               QPageLayout::Unit(units), minimum);
        // Confirms that the page layout holds the minimum in the unit given, so that a wrong
        // result below comes from UsedMargins().
        QCOMPARE(page.minimumMargins(), minimum);
        const report::Margins m = report::UsedMargins(page, {wanted[0], wanted[1], wanted[2], wanted[3]});
        // QTEST fetches the column "used" itself, which is why it has no QFETCH above. The extra
        // parentheses keep the commas inside the braces from being taken for separators of macro
        // arguments.
        QTEST((QList<int>{m.left, m.right, m.top, m.bottom}), "used");
    }

    // The heading's face: MS Sans Serif in 1.0, 1.1, 3.2, 5.0 and 5.2,
    // Microsoft Sans Serif in the others.
    void headingFace_data()
    {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("family");
        // The report's name serves as the row's tag as well, so a failure names the report
        // concerned.
        for (const char* r : {"DataReport10", "DataReport11", "DataReport32", "DataReport50", "DataReport52"})
            QTest::newRow(r) << r << "MS Sans Serif";
        for (const char* r : {"DataReport14", "DataReport20", "DataReport30", "DataReport40"})
            QTest::newRow(r) << r << "Microsoft Sans Serif";
    }
    void headingFace()
    {
        QFETCH(QString, report);
        const QVector<report::Page> pages =
            report::Paginate(Numbered(1), LayoutOf(qPrintable(report)), kA4, {50, 200, 100, 1440}, "t");
        // value(0) gives a default item if the page has no heading; the test then fails on the
        // family instead of reading past the end of the list.
        QTEST(Named(pages.at(0), "Label3").value(0).family, "family");
    }

    // A text wider than its box is painted whole, beyond the box's edges.
    void textNotClipped()
    {
        // The image is far wider than the box of 200 at x = 1400, leaving blank space on both
        // sides for the text to run into.
        QImage image(3000, 400, QImage::Format_RGB32);
        // A new QImage has undefined contents. Without the white ground, leftover dark pixels
        // could count as ink.
        image.fill(Qt::white);
        report::Page page;
        report::Item item;
        item.kind = report::Item::Text;
        item.rect = QRect(1400, 100, 200, 240);
        item.text = "A name far wider than the box it sits in";
        item.family = "Arial";
        item.sizeTwips = 165;
        // Centring makes the overlong text stick out on the left and on the right, so both edges
        // are put to the test.
        item.align = Qt::AlignHCenter | Qt::AlignTop;
        page.items << item;
        QPainter painter(&image); // one pixel stands for one twip here
        report::PaintPage(&painter, page);
        // Painting has to be finished before the pixels are read.
        painter.end();
        // Looks for a dark pixel in the columns from x0 up to but not including x1, over the full
        // height. The threshold leaves out the pale edge pixels of smoothed letters.
        auto inked = [&image](int x0, int x1) {
            for (int y = 0; y < image.height(); ++y)
                for (int x = x0; x < x1; ++x)
                    if (qGray(image.pixel(x, y)) < 128)
                        return true;
            return false;
        };
        // The three ranges meet without overlapping: the box itself, then everything to its left
        // and to its right. Ink in the outer two is what clipping to the box would remove.
        QVERIFY(inked(1400, 1600));
        QVERIFY(inked(0, 1400));
        QVERIFY(inked(1600, 3000));
    }

    // Painted into a PDF: the texts come out in order, and a text wider than
    // its box is printed whole.
    void paintsPdf()
    {
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        QTemporaryDir dir;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath("r.pdf"));
        printer.setPageSize(QPageSize(QPageSize::A4));
        QVector<Record> records = Numbered(60);
        // Replaces the first record, so the number stays at 60 and the report keeps its two pages;
        // "name1" no longer occurs as a name.
        records[0] = Record{"A name far wider than the box it sits in", "12345", "unit"};
        QVERIFY(report::PrintReport(&printer, records, LayoutOf("DataReport32"), {50, 200, 50, 1440}, "/data/a.32d"));
        QProcess p;
        // The final "-" sends the text to standard output, where it is read below; "-layout" keeps
        // the texts of a row on one line.
        p.start("pdftotext", {"-layout", dir.filePath("r.pdf"), "-"});
        QVERIFY(p.waitForFinished(30000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        // The counts reflect the sections: the heading is in the report header and appears once,
        // while the column heading and the title are in the page header and appear on each of the
        // two pages. pdftotext ends every page with a form feed, so two of them mean two pages.
        QCOMPARE(text.count("HX4400 Parameter File"), 1);
        QCOMPARE(text.count("Property"), 2);
        QCOMPARE(text.count("/data/a.32d"), 2);
        QCOMPARE(text.count('\f'), 2);
        QVERIFY(text.contains("A name far wider than the box it sits in"));
        // The space after "name2" keeps the search from stopping at "name20" to "name29".
        QVERIFY(text.indexOf("name59") > text.indexOf("name2 "));
    }
};

// Supplies main() with a GUI application object, which the fonts and painters used above need. The
// moc output is included after it because the Q_OBJECT class is declared in this source file and
// not in a header.
QTEST_MAIN(TestReport)
#include "test_report.moc"
