// Shown values and typed values of the parameter-file editor's table.
#include "parfiles/values.h"

#include <QtTest>

using namespace hx;
using namespace hx::values;

namespace {
// Checks the two directions of a table cell: a raw integer multiplied by its scale and shown as
// text, and typed text turned back into a raw integer under a row's limits, step and scale. QtTest
// runs each test slot once per row of the slot with the same name plus _data. Scales and steps
// stand in the tables as text with a point and pass through Num at run time, while shown values
// carry a comma. The rows therefore serve as the worked examples of rounding, snapping, clamping
// and refusal.
dec::Fixed Num(const char* text)
{
    dec::Fixed v = 0;
    // The separator is passed as a point because the tables write "0.01", unlike the shown values
    // with their comma.
    dec::Parse(QString::fromLatin1(text), QLatin1Char('.'), true, &v);
    return v;
}
} // namespace

// QtTest finds tests through the meta-object, so a new test has to be a private slot, and its rows
// belong in a slot of the same name ending in _data.
class TestValues : public QObject {
    Q_OBJECT
private slots:
    void shownValue_data()
    {
        // Column types must match the streamed values exactly, hence the qint64 casts in the rows;
        // a plain int would be rejected when the table is built.
        QTest::addColumn<qint64>("raw");
        QTest::addColumn<QString>("scale");
        QTest::addColumn<QString>("shown");
        QTest::newRow("12,34") << qint64(1234) << "0.01" << "12,34";
        // The scale fixes the number of decimals, so 150 * 0.01 keeps its trailing zero.
        QTest::newRow("1,50") << qint64(150) << "0.01" << "1,50";
        QTest::newRow("scale 1") << qint64(1234) << "1" << "1234";
        QTest::newRow("scale 10") << qint64(1234) << "10" << "12340";
        QTest::newRow("99990") << qint64(9999) << "10" << "99990";
        QTest::newRow("-0,5") << qint64(-5) << "0.1" << "-0,5";
        // Zero keeps the scale's decimals too.
        QTest::newRow("0,000") << qint64(0) << "0.001" << "0,000";
        QTest::newRow("0,007") << qint64(7) << "0.001" << "0,007";
        // A trailing zero in the scale adds no decimal: 15 * 0.10 gives "1,5", not "1,50".
        QTest::newRow("scale 0.10") << qint64(15) << "0.10" << "1,5";
        QTest::newRow("negative status") << qint64(-24576) << "1" << "-24576";
        // A zero scale gives empty text instead of "0".
        QTest::newRow("scale 0") << qint64(5) << "0" << "";
    }
    void shownValue()
    {
        QFETCH(qint64, raw);
        QFETCH(QString, scale);
        // The Latin-1 temporary lives until the end of the full expression, so the pointer stays
        // valid while Num reads it.
        QTEST(ShownValue(raw, Num(scale.toLatin1().constData())), "shown");
    }

    // Minimum and maximum count raw units, while step is in shown units: at scale 0.1 a maximum of
    // 1000 means 100 shown, and a step of 0.5 spans 5 raw units. Rows with ok false fill the last
    // three columns only to complete the row, since entry() returns before comparing them.
    void entry_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("scale");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("raw");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("outOfRange");
        // The grid starts at the minimum: 0, 5, 10, 15, 20, so 17 falls back to 15.
        QTest::newRow("snap 17 to 15") << "17" << "P" << 0 << 100 << "5" << "1" << true << qint64(15) << "15" << false;
        QTest::newRow("50,5 at 0.1") << "50,5" << "P" << 0 << 1000 << "0.1" << "0.1" << true << qint64(505) << "50,5" << false;
        // 200 / 0.1 is 2000 raw, above 1000; the entry is still accepted, but clamped and flagged.
        QTest::newRow("200 above max") << "200" << "P" << 0 << 1000 << "0.1" << "0.1" << true << qint64(1000) << "100" << true;
        QTest::newRow("scale 10: 1234") << "1234" << "P" << 0 << 500 << "10" << "10" << true << qint64(123) << "1230" << false;
        QTest::newRow("scale 10: 6000") << "6000" << "P" << 0 << 500 << "10" << "10" << true << qint64(500) << "5000" << true;
        // Raw 9999 passes at scale 10 although the maximum is 500, and it is not flagged; 6000 in
        // the row before is clamped.
        QTest::newRow("scale 10: 99990 unchecked") << "99990" << "P" << 0 << 500 << "10" << "10" << true << qint64(9999) << "99990" << false;
        // 99999 / 10 is 9999.9 and drops to 9999 instead of rounding up to 10000.
        QTest::newRow("scale 10: 99999 too") << "99999" << "P" << 0 << 500 << "10" << "10" << true << qint64(9999) << "99990" << false;
        QTest::newRow("scale 10 below min") << "15" << "P" << 5 << 500 << "10" << "10" << true << qint64(5) << "50" << true;
        // At scale 0.1 the step takes effect for names that begin with a capital "SG": 107 raw
        // drops to 105. The "sg" row keeps 107.
        QTest::newRow("SG snaps at 0.1") << "10,7" << "SG" << 0 << 1000 << "0.5" << "0.1" << true << qint64(105) << "10,5" << false;
        QTest::newRow("SG param snaps") << "10,7" << "SG param" << 0 << 1000 << "0.5" << "0.1" << true << qint64(105) << "10,5" << false;
        QTest::newRow("sg does not") << "10,7" << "sg" << 0 << 1000 << "0.5" << "0.1" << true << qint64(107) << "10,7" << false;
        QTest::newRow("1,15 at 0.01") << "1,15" << "P" << 0 << 1000 << "0.01" << "0.01" << true << qint64(115) << "1,15" << false;
        // 505.5 raw rounds half up to 506.
        QTest::newRow("50,55 at 0.1 rounds up") << "50,55" << "P" << 0 << 1000 << "0.1" << "0.1" << true << qint64(506) << "50,6" << false;
        QTest::newRow("1,2345 at 0.001") << "1,2345" << "P" << 0 << 9000 << "0.001" << "0.001" << true << qint64(1235) << "1,235" << false;
        QTest::newRow("1,2344 at 0.001") << "1,2344" << "P" << 0 << 9000 << "0.001" << "0.001" << true << qint64(1234) << "1,234" << false;
        QTest::newRow(",5 is 0,5") << ",5" << "P" << 0 << 1000 << "0.1" << "0.1" << true << qint64(5) << "0,5" << false;
        // The entry's text is "5", not "5,0", whereas ShownValue keeps trailing zeros, as in
        // "1,50".
        QTest::newRow("5, is 5") << "5," << "P" << 0 << 1000 << "0.1" << "0.1" << true << qint64(50) << "5" << false;
        QTest::newRow("below min") << "5" << "P" << 10 << 100 << "1" << "1" << true << qint64(10) << "10" << true;
        // The grid runs -5, -3, -1, 1; 0 lies halfway and goes down to -1.
        QTest::newRow("grid from a negative min") << "0" << "P" << -5 << 100 << "2" << "1" << true << qint64(-1) << "-1" << false;
        // Fifteen digits are still read and clamped; the sixteen of the next row are refused.
        QTest::newRow("15 digits") << "999999999999999" << "P" << 0 << 100 << "1" << "1" << true << qint64(100) << "100" << true;
        QTest::newRow("16 digits") << "1234567890123456" << "P" << 0 << 100 << "1" << "1" << false << qint64(0) << "" << false;
        QTest::newRow("empty") << "" << "P" << 0 << 100 << "1" << "1" << false << qint64(0) << "" << false;
        QTest::newRow("comma") << "," << "P" << 0 << 100 << "1" << "0.1" << false << qint64(0) << "" << false;
        QTest::newRow("two commas") << ",," << "P" << 0 << 100 << "1" << "0.1" << false << qint64(0) << "" << false;
        QTest::newRow("1,2,3") << "1,2,3" << "P" << 0 << 100 << "1" << "0.1" << false << qint64(0) << "" << false;
        // A zero step refuses even a plain number within the limits.
        QTest::newRow("step 0") << "5" << "P" << 0 << 100 << "0" << "1" << false << qint64(0) << "" << false;
        // A leading minus, and the point as a decimal separator like the comma.
        QTest::newRow("-4") << "-4" << "P" << -50 << 50 << "1" << "1" << true << qint64(-4) << "-4" << false;
        QTest::newRow("-100 below -50") << "-100" << "P" << -50 << 50 << "1" << "1" << true << qint64(-50) << "-50" << true;
        QTest::newRow("-2 snapped down to -3 (grid from -5 by 2)") << "-2" << "P" << -5 << 5 << "2" << "1" << true << qint64(-3) << "-3" << false;
        QTest::newRow("1.5 at 0.1") << "1.5" << "P" << 0 << 1000 << "0.1" << "0.1" << true << qint64(15) << "1,5" << false;
        QTest::newRow(".5 is 0,5") << ".5" << "P" << 0 << 1000 << "0.1" << "0.1" << true << qint64(5) << "0,5" << false;
        QTest::newRow("-1.25 at 0.01") << "-1.25" << "P" << -1000 << 1000 << "0.01" << "0.01" << true << qint64(-125) << "-1,25" << false;
        // -0.5 raw goes to -1, the mirror of rounding a positive half up.
        QTest::newRow("-0,05 rounds away from 0") << "-0,05" << "P" << -1000 << 1000 << "0.1" << "0.1" << true << qint64(-1) << "-0,1" << false;
        // -1.5 raw goes down to -2, not towards zero.
        QTest::newRow("scale 10: -15 down to -20") << "-15" << "P" << -500 << 500 << "10" << "10" << true << qint64(-2) << "-20" << false;
        QTest::newRow("lone minus") << "-" << "P" << -50 << 50 << "1" << "1" << false << qint64(0) << "" << false;
        QTest::newRow("two minus") << "--4" << "P" << -50 << 50 << "1" << "1" << false << qint64(0) << "" << false;
        QTest::newRow("minus behind") << "4-" << "P" << -50 << 50 << "1" << "1" << false << qint64(0) << "" << false;
        QTest::newRow("plus") << "+4" << "P" << -50 << 50 << "1" << "1" << false << qint64(0) << "" << false;
        QTest::newRow("point and comma") << "1.2,3" << "P" << 0 << 100 << "1" << "0.1" << false << qint64(0) << "" << false;
        QTest::newRow("two points") << "1.2.3" << "P" << 0 << 100 << "1" << "0.1" << false << qint64(0) << "" << false;
    }
    void entry()
    {
        QFETCH(QString, typed);
        QFETCH(QString, name);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(QString, step);
        QFETCH(QString, scale);
        // The fields are filled by position, and step and scale have the same type, so swapping
        // them would still compile.
        const RowRule rule{name, minimum, maximum, Num(step.toLatin1().constData()), Num(scale.toLatin1().constData())};
        const Entry e = EnterValue(typed, rule);
        QTEST(e.ok, "ok");
        // A refused entry promises nothing about its other fields.
        if (!e.ok)
            return;
        QTEST(e.raw, "raw");
        QTEST(e.shown, "shown");
        QTEST(e.outOfRange, "outOfRange");
    }
};

// The guiless main creates no GUI application, so this test runs without a display.
QTEST_GUILESS_MAIN(TestValues)
#include "test_values.moc"
