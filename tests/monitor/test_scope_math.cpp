// The oscilloscope's arithmetic without a window: axes, readings and their
// number form, the position text in two locales, the time-base clamp, the
// captions and the screen's rest.
#include "monitor/scopemath.h"

#include <QtTest>

using namespace hx::scope;

// Feeds fixed inputs to the oscilloscope's pure functions and compares the results with worked
// values. Qt Test runs a test slot once for each row that its _data twin fills in, so a QFETCH
// must repeat the name and type of its column. The slots share no state and need no order among
// themselves. Texts are compared character by character, leading and trailing blanks included,
// while volts and axis ends are allowed a small rounding error.
class TestScopeMath : public QObject {
    Q_OBJECT
private slots:
    // The number comes in as whole hundredths. The first character is the sign's place, a blank
    // unless the number is negative; a zero before the point and zeros at the end are dropped, so
    // 50 gives " .5" and 1010 gives " 10.1".
    void gridNumbers_data()
    {
        // Qt Test checks the type of each value against its column, which is why the rows below
        // cast their literals to qint64.
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<QString>("text");
        QTest::newRow("one half") << qint64(50) << " .5";
        QTest::newRow("minus one and a quarter") << qint64(-125) << "-1.25";
        QTest::newRow("twelve") << qint64(1200) << " 12";
        // The integer division -4 / 100 gives 0, which has no sign, so the minus cannot be taken
        // from the whole part.
        QTest::newRow("minus four hundredths") << qint64(-4) << "-.04";
        QTest::newRow("eleven forty-two") << qint64(1142) << " 11.42";
        QTest::newRow("zero") << qint64(0) << " 0";
        // The zero between the point and the digit has to stay: without it one hundredth would
        // read as a tenth.
        QTest::newRow("one hundredth") << qint64(1) << " .01";
        QTest::newRow("ten and a tenth") << qint64(1010) << " 10.1";
        // These are the 1757810 samples of the longest time base, in hundredths; they must come
        // out in full, with no exponent and no grouping.
        QTest::newRow("a long count") << qint64(175781000) << " 1757810";
    }
    void gridNumbers()
    {
        QFETCH(qint64, cents);
        QFETCH(QString, text);
        QCOMPARE(GridNumber(cents), text);
    }

    // The readings of the cursors 1 and 2: X in samples cut to hundredths,
    // Y in volts cut toward zero, Diff. X and the asymmetric Diff. Y.
    void readings_data()
    {
        QTest::addColumn<double>("x1");
        QTest::addColumn<double>("y1");
        QTest::addColumn<double>("x2");
        QTest::addColumn<double>("y2");
        QTest::addColumn<QStringList>("shown"); // X1, Y1, X2, Y2, Diff. X, Diff. Y
        // Y = 127 is -0.0448 V, cut toward zero; 255 is 11.42 V; their
        // difference -11.4648 is floored before its sign goes.
        QTest::newRow("127 and 255") << 5.0 << 127.0 << 10.0 << 255.0
                                     << QStringList{" 5", "-.04", " 10", " 11.42", " 5", " 11.47"};
        // The cursors where the measure puts them: -0.9405 V and 0.8509 V.
        QTest::newRow("117 and 137") << 5.0 << 117.0 << 10.0 << 137.0
                                     << QStringList{" 5", "-.94", " 10", " .85", " 5", " 1.8"};
        // The low end and the centre of the count range, -11.42 V and 0 V. The difference is a
        // whole number of hundredths, so the floor must not add one to it as it does in the first
        // row.
        QTest::newRow("0 and 127.5") << 0.0 << 0.0 << 0.5 << 127.5
                                     << QStringList{" 0", "-11.42", " .5", " 0", " .5", " 11.42"};
        // 100 * 0.29 and 100 * 4.35 are a hair below 29 and 435 in binary.
        QTest::newRow("X of 0.29 and 4.35") << 0.29 << 127.5 << 4.35 << 127.5
                                            << QStringList{" .29", " 0", " 4.35", " 0", " 4.06", " 0"};
        // The cut drops the third decimal and does not round: 12.345 shows 12.34. The difference
        // comes to 10.24 whether it is taken before the cut (10.245) or after it (12.34 - 2.1).
        QTest::newRow("fractional X") << 12.345 << 127.5 << 2.1 << 127.5
                                      << QStringList{" 12.34", " 0", " 2.1", " 0", " 10.24", " 0"};
    }
    void readings()
    {
        QFETCH(double, x1);
        QFETCH(double, y1);
        QFETCH(double, x2);
        QFETCH(double, y2);
        QFETCH(QStringList, shown);
        const Readings r = CursorReadings(x1, y1, x2, y2);
        // The order of this list is the order of the strings in the "shown" column.
        QCOMPARE((QStringList{r.x1, r.y1, r.x2, r.y2, r.diffX, r.diffY}), shown);
    }

    // A difference of volts with a third decimal: floor before the sign is
    // dropped, so the negative one reads a hundredth more.
    void diffYIsAsymmetric_data()
    {
        QTest::addColumn<double>("v1");
        QTest::addColumn<double>("v2");
        QTest::addColumn<QString>("diffY");
        // The difference is the first cursor less the second: 1.0 - 2.234 is -123.4 hundredths,
        // floored to -124, shown as 1.24. Swapped, 123.4 floors to 123 and shows 1.23.
        QTest::newRow("-1.234") << 1.0 << 2.234 << " 1.24";
        QTest::newRow("+1.234") << 2.234 << 1.0 << " 1.23";
    }
    void diffYIsAsymmetric()
    {
        QFETCH(double, v1);
        QFETCH(double, v2);
        QFETCH(QString, diffY);
        // Counts for the volts: c = (V + 11.42) * 127.5 / 11.42.
        const double y1 = (v1 + 11.42) * 127.5 / 11.42;
        // Going through counts and back may leave a tiny rounding error. The volts in the rows lie
        // 0.4 of a hundredth from the nearest whole one, so such an error cannot move the floor.
        const double y2 = (v2 + 11.42) * 127.5 / 11.42;
        QCOMPARE(CursorReadings(0, y1, 0, y2).diffY, diffY);
    }

    // The scale is a straight line, (count - 127.5) * 11.42 / 127.5. Its zero lies between two
    // whole counts, so neither 127 nor 128 reads as exactly 0 V.
    void countToVolts_data()
    {
        QTest::addColumn<double>("count");
        QTest::addColumn<double>("volts");
        QTest::newRow("0") << 0.0 << -11.42;
        QTest::newRow("127.5") << 127.5 << 0.0;
        QTest::newRow("255") << 255.0 << 11.42;
    }
    void countToVolts()
    {
        QFETCH(double, count);
        QFETCH(double, volts);
        // An absolute bound is used because QCOMPARE's tolerance for doubles is relative and gives
        // no room when the expected value is 0.
        QVERIFY(qAbs(CountToVolts(count) - volts) < 1e-12);
    }

    // The position is in volts and the half span in counts. Here 128 counts stand for 11.42 V
    // around a centre of 127, unlike the readings, which use 127.5 for both. A half span of 32
    // gives 127 - 32 = 95 to 159, and 32 * 11.42 / 128 = 2.855 V each way.
    void axes_data()
    {
        QTest::addColumn<double>("position");
        QTest::addColumn<double>("halfSpan");
        QTest::addColumn<double>("countMin");
        QTest::addColumn<double>("countMax");
        QTest::addColumn<double>("voltMin");
        QTest::addColumn<double>("voltMax");
        QTest::newRow("10 V, position 0") << 0.0 << 128.0 << -1.0 << 255.0 << -11.42 << 11.42;
        QTest::newRow("2 V, position 0") << 0.0 << 32.0 << 95.0 << 159.0 << -2.855 << 2.855;
        // Centres 127 - 2.35 * 128 / 11.42 = 100.6602... and
        // 127 + 10 * 128 / 11.42 = 239.0841...
        QTest::newRow("20 V, position -2.35") << -2.35 << 256.0 << 100.66024518388792 - 256
                                              << 100.66024518388792 + 256 << -2.35 - 22.84 << -2.35 + 22.84;
        // The upper end is about 303, beyond the count 255: the axis follows the position and is
        // not clamped to the range of the samples.
        QTest::newRow("5 V, position 10") << 10.0 << 64.0 << 239.08406304728547 - 64 << 239.08406304728547 + 64
                                          << 10 - 5.71 << 10 + 5.71;
    }
    void axes()
    {
        QFETCH(double, position);
        QFETCH(double, halfSpan);
        QFETCH(double, countMin);
        QFETCH(double, countMax);
        QFETCH(double, voltMin);
        QFETCH(double, voltMax);
        const VerticalAxes a = AxesFor(position, halfSpan);
        // Seventeen significant digits tell any two doubles apart, so a failure prints the exact
        // value to compare.
        QVERIFY2(qAbs(a.countMin - countMin) < 1e-9, qPrintable(QString::number(a.countMin, 'g', 17)));
        QVERIFY(qAbs(a.countMax - countMax) < 1e-9);
        QVERIFY2(qAbs(a.voltMin - voltMin) < 1e-9, qPrintable(QString::number(a.voltMin, 'g', 17)));
        QVERIFY(qAbs(a.voltMax - voltMax) < 1e-9);
    }

    // floor(P * 10) / 10 in the locale's number form.
    void positionText_data()
    {
        QTest::addColumn<double>("position");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        // -2.35 * 10 is -23.5 and its floor is -24, hence -2.4; cutting toward zero would give
        // -2.3.
        QTest::newRow("-2.35") << -2.35 << "C" << "-2.4";
        QTest::newRow("-2.35, Italian") << -2.35 << "it_IT" << "-2,4";
        QTest::newRow("0") << 0.0 << "C" << "0";
        // A negative zero must lose its sign, or the text would read "-0".
        QTest::newRow("-0") << -0.0 << "it_IT" << "0";
        QTest::newRow("0.29") << 0.29 << "C" << "0.2";
        QTest::newRow("0.3") << 0.3 << "it_IT" << "0,3";
        // The floor takes even a small negative position down a full step: -0.1 becomes -1, shown
        // as -0.1.
        QTest::newRow("-0.01") << -0.01 << "C" << "-0.1";
        QTest::newRow("10") << 10.0 << "C" << "10";
        QTest::newRow("-10") << -10.0 << "it_IT" << "-10";
    }
    void positionText()
    {
        QFETCH(double, position);
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QCOMPARE(PositionText(position, QLocale(locale)), text);
    }

    // Roll leaves the pair as it is, while NoTrigg and Norm hold it to 8 at most, the "5 S" time
    // base. Pairs of 8 and below pass unchanged in those modes too.
    void allowedTimePair_data()
    {
        QTest::addColumn<int>("pair");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("allowed");
        QTest::newRow("12 in Roll") << 12 << int(Mode::Roll) << 12;
        QTest::newRow("12 in NoTrigg") << 12 << int(Mode::NoTrigg) << 8;
        QTest::newRow("10 in Norm") << 10 << int(Mode::Norm) << 8;
        QTest::newRow("8 in Norm") << 8 << int(Mode::Norm) << 8;
        QTest::newRow("7 in NoTrigg") << 7 << int(Mode::NoTrigg) << 7;
        QTest::newRow("14 in Roll") << 14 << int(Mode::Roll) << 14;
    }
    void allowedTimePair()
    {
        QFETCH(int, pair);
        QFETCH(int, mode);
        QFETCH(int, allowed);
        // The mode travels through the table as an int and is turned back into the enum here.
        QCOMPARE(AllowedTimePair(pair, Mode(mode)), allowed);
    }

    void timeBases_data()
    {
        QTest::addColumn<int>("pair");
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("samples");
        QTest::addColumn<QString>("text");
        // The knob's 14 pairs: the duration divided by 1.024 ms.
        QTest::newRow("1") << 1 << "20 mS" << 19.53 << " 20 mSec ";
        QTest::newRow("2") << 2 << "50 mS" << 48.828 << " 50 mSec ";
        // The three-digit texts have no blanks around them, while the others have one on each
        // side; the comparison is exact, so the padding counts.
        QTest::newRow("3") << 3 << "100 mS" << 97.656 << "100 mSec";
        QTest::newRow("4") << 4 << "200 mS" << 195.31 << "200 mSec";
        QTest::newRow("5") << 5 << "500 mS" << 488.28 << "500 mSec";
        QTest::newRow("6") << 6 << "1 S" << 976.56 << " 1 Sec ";
        QTest::newRow("7") << 7 << "2 S" << 1953.125 << " 2 Sec ";
        QTest::newRow("8") << 8 << "5 S" << 4882.81 << " 5 Sec ";
        QTest::newRow("9") << 9 << "10 S" << 9765.62 << " 10 Sec ";
        QTest::newRow("10") << 10 << "1 Min" << 58593.7 << " 1 Min ";
        QTest::newRow("11") << 11 << "2 Min" << 117187.0 << " 2 Min ";
        QTest::newRow("12") << 12 << "5 Min" << 292969.0 << " 5 Min ";
        QTest::newRow("13") << 13 << "10 Min" << 585937.0 << " 10 Min ";
        // The expected samples are the table's own shortened figures, not the exact quotients:
        // 1800000 / 1.024 is 1757812.5, but the entry is 1757810. Computing them afresh would fail
        // this row.
        QTest::newRow("14") << 14 << "30 Min" << 1757810.0 << " 30 Min ";
    }
    void timeBases()
    {
        QFETCH(int, pair);
        QFETCH(QString, name);
        QFETCH(double, samples);
        QFETCH(QString, text);
        const TimeBase& t = TimeBaseOfPair(pair);
        QCOMPARE(QString(t.name), name);
        // For doubles QCOMPARE allows a relative error of about one part in 10^12, far finer than
        // the shortening of the figures.
        QCOMPARE(t.samples, samples);
        QCOMPARE(QString(t.text), text);
    }

    // A known selection adds " - " and its own text to the base caption. Whether a blank stands
    // before the bracket differs from row to row and is part of the expected text.
    void captions_data()
    {
        QTest::addColumn<int>("selection");
        QTest::addColumn<QString>("caption");
        // The 15 analog-output selections.
        QTest::newRow("0") << 0 << "HX4400 Loader Scope - Zero Setting Analog Out";
        QTest::newRow("1") << 1 << "HX4400 Loader Scope - Speed Reference [10V/VelMax]";
        QTest::newRow("2") << 2 << "HX4400 Loader Scope - Speed Error [100V/VelMax]";
        QTest::newRow("3") << 3 << "HX4400 Loader Scope - Current Ref. [10V/IMax]";
        QTest::newRow("4") << 4 << "HX4400 Loader Scope - ILimit [10V/100%]";
        QTest::newRow("5") << 5 << "HX4400 Loader Scope - U Phase El. Pos.[20V p.p.]";
        QTest::newRow("6") << 6 << "HX4400 Loader Scope - V Phase El. Pos.[20V p.p.]";
        QTest::newRow("7") << 7 << "HX4400 Loader Scope - U Phase Det. Cur.[10V/IMax]";
        QTest::newRow("8") << 8 << "HX4400 Loader Scope - V Phase Det. Cur.[10V/IMax]";
        QTest::newRow("9") << 9 << "HX4400 Loader Scope - U Phase B.E.M.F. [10/500V]";
        QTest::newRow("10") << 10 << "HX4400 Loader Scope - V Phase B.E.M.F. [10/500V]";
        QTest::newRow("11") << 11 << "HX4400 Loader Scope - U Phase Voltage [10/500V]";
        QTest::newRow("12") << 12 << "HX4400 Loader Scope - V Phase Voltage [10/500V]";
        QTest::newRow("13") << 13 << "HX4400 Loader Scope - Bus Voltage [10/1000V]";
        QTest::newRow("14") << 14 << "HX4400 Loader Scope - Tacho [MaxSpeed/Scale]";
        // 15 is the first number past the last selection and -1 lies below the first; both must
        // return the base caption unchanged.
        QTest::newRow("15 keeps it") << 15 << "HX4400 Loader Scope";
        QTest::newRow("-1 keeps it") << -1 << "HX4400 Loader Scope";
    }
    void captions()
    {
        QFETCH(int, selection);
        QFETCH(QString, caption);
        QCOMPARE(ScopeCaption(selection, "HX4400 Loader Scope"), caption);
    }

    // The rest is the time base rounded up to whole samples, less the samples already in the
    // block: 19.53 becomes 20, and a block of 5 leaves 15.
    void screenRest_data()
    {
        QTest::addColumn<double>("timeBase");
        QTest::addColumn<qint64>("block");
        QTest::addColumn<qint64>("rest");
        QTest::newRow("20 mS, no block") << 19.53 << qint64(0) << qint64(20);
        QTest::newRow("20 mS, block of 5") << 19.53 << qint64(5) << qint64(15);
        QTest::newRow("20 mS, block of 19") << 19.53 << qint64(19) << qint64(1);
        // The block fills the screen exactly here, so nothing is left to wait for.
        QTest::newRow("20 mS, block of 20") << 19.53 << qint64(20) << qint64(0);
        QTest::newRow("2 S, no block") << 1953.125 << qint64(0) << qint64(1954);
        QTest::newRow("5 S, block of 3") << 4882.81 << qint64(3) << qint64(4880);
    }
    void screenRest()
    {
        QFETCH(double, timeBase);
        QFETCH(qint64, block);
        QFETCH(qint64, rest);
        QCOMPARE(ScreenRest(timeBase, block), rest);
    }
};

// This main creates only a QCoreApplication, so the test runs without a display.
QTEST_GUILESS_MAIN(TestScopeMath)
#include "test_scope_math.moc"
