// The strip chart: its trace store (minimum and maximum of any range, the
// ring of the newest 1 757 810 samples, roll), what a frame shows, and its
// cursors by code, mouse and keys.
#include "widgets/chart.h"
#include "widgets/trace.h"

#include <QImage>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

using namespace hx;

namespace {

QByteArray Random(int count, quint32 seed)
{
    QRandomGenerator gen(seed);
    QByteArray out(count, '\0');
    for (char& c : out)
        c = static_cast<char>(gen.bounded(256));
    return out;
}

TraceBuffer::Extent BruteForce(const QByteArray& data, qint64 base, qint64 from, qint64 to)
{
    TraceBuffer::Extent e;
    for (qint64 x = std::max(from, base); x < std::min<qint64>(to, base + data.size()); ++x) {
        const int v = static_cast<uint8_t>(data.at(static_cast<int>(x - base)));
        e.min = e.empty ? v : std::min(e.min, v);
        e.max = e.empty ? v : std::max(e.max, v);
        e.empty = false;
    }
    return e;
}

const QColor kTrace(0, 230, 60);

// The rows that hold trace pixels in the columns x - 1 to x + 1.
QSet<int> TraceRows(const QImage& image, int x)
{
    QSet<int> rows;
    for (int column = x - 1; column <= x + 1; ++column)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixelColor(column, y) == kTrace)
                rows.insert(y);
    return rows;
}

} // namespace

class TestChart : public QObject {
    Q_OBJECT
private slots:
    // The minimum and maximum of ranges of every length and alignment equal
    // a plain scan of the same samples.
    void extentOfAnyRange()
    {
        TraceBuffer t;
        const QByteArray data = Random(300000, 7);
        t.append(data.left(1000));
        t.append(data.mid(1000));
        QCOMPARE(t.count(), qint64(300000));
        QRandomGenerator gen(11);
        const QList<QPair<qint64, qint64>> fixed{{0, 1},        {0, 16},       {15, 17},      {16, 272},
                                                 {4095, 4097},  {0, 65536},    {1, 200001},   {65535, 196609},
                                                 {299990, 300100}, {-5, 3},    {10, 10},      {0, 300000}};
        QList<QPair<qint64, qint64>> ranges = fixed;
        for (int i = 0; i < 300; ++i) {
            const qint64 from = gen.bounded(300000);
            ranges.append({from, from + gen.bounded(1 << (1 + gen.bounded(18)))});
        }
        for (const auto& [from, to] : ranges) {
            const TraceBuffer::Extent want = BruteForce(data, 0, from, to);
            const TraceBuffer::Extent got = t.extent(from, to);
            QVERIFY2(got.empty == want.empty && (got.empty || (got.min == want.min && got.max == want.max)),
                     qPrintable(QString("%1..%2").arg(from).arg(to)));
        }
    }

    // A rising ramp puts each block's maximum at its end: ranges that stop
    // one short of a block's end, or start one after its start, must not
    // take the whole block's extremes.
    void extentAtBlockEdges()
    {
        TraceBuffer t;
        QByteArray ramp;
        for (int i = 0; i < 200000; ++i)
            ramp.append(static_cast<char>(i % 256));
        t.append(ramp);
        for (qint64 size : {16, 256, 4096, 65536}) {
            for (const auto& [from, to] : QList<QPair<qint64, qint64>>{
                     {0, size - 1}, {1, size}, {size, 2 * size - 1}, {size + 1, 2 * size + 3}}) {
                const TraceBuffer::Extent want = BruteForce(ramp, 0, from, to);
                const TraceBuffer::Extent got = t.extent(from, to);
                QVERIFY2(got.min == want.min && got.max == want.max,
                         qPrintable(QString("%1..%2: %3..%4").arg(from).arg(to).arg(got.min).arg(got.max)));
            }
        }
    }

    // The ring holds the newest 1 757 810 samples; older ones are gone, and
    // ranges over them count only what is held.
    void ringHoldsTheNewest()
    {
        TraceBuffer t;
        const QByteArray data = Random(1757810 + 70000, 3);
        t.append(data);
        QCOMPARE(t.count(), qint64(1827810));
        QCOMPARE(t.firstHeld(), qint64(70000));
        QVERIFY(!t.isHeld(69999));
        QVERIFY(t.isHeld(70000));
        QCOMPARE(t.at(70000), int(static_cast<uint8_t>(data.at(70000))));
        QCOMPARE(t.at(1827809), int(static_cast<uint8_t>(data.at(1827809))));
        QVERIFY(t.extent(0, 70000).empty);
        for (const auto& [from, to] : QList<QPair<qint64, qint64>>{{0, 70001}, {65536, 131072}, {69000, 200000},
                                                                  {1700000, 1827810}, {0, 1827810}}) {
            const TraceBuffer::Extent want = BruteForce(data.mid(70000), 70000, from, to);
            const TraceBuffer::Extent got = t.extent(from, to);
            QCOMPARE(got.empty, want.empty);
            QCOMPARE(got.min, want.min);
            QCOMPARE(got.max, want.max);
        }
    }

    // After a clear the next sample is X = 0 and the old ones are gone.
    void clearStartsAgain()
    {
        TraceBuffer t;
        t.append(QByteArray(5000, char(200)));
        t.clear();
        QCOMPARE(t.count(), qint64(0));
        QVERIFY(t.extent(0, 5000).empty);
        t.append(QByteArray(3, char(9)));
        const TraceBuffer::Extent e = t.extent(0, 5000);
        QCOMPARE(e.min, 9);
        QCOMPARE(e.max, 9);
    }

    // Roll shows the newest ceil(T) samples from X = 0; the other modes the
    // samples from X = 0 on.
    void rollShowsTheNewest_data()
    {
        QTest::addColumn<bool>("roll");
        QTest::addColumn<int>("count");
        QTest::addColumn<qint64>("from");
        QTest::newRow("roll, not full") << true << 1000 << qint64(0);
        QTest::newRow("roll, exactly full") << true << 1954 << qint64(0);
        QTest::newRow("roll, scrolled") << true << 3000 << qint64(1046);
        QTest::newRow("screen mode") << false << 3000 << qint64(0);
    }
    void rollShowsTheNewest()
    {
        QFETCH(bool, roll);
        QFETCH(int, count);
        QFETCH(qint64, from);
        Chart c;
        c.setXRange(0, 1953.125);
        c.setRoll(roll);
        c.chart(QByteArray(count, char(1)));
        QCOMPARE(c.shownFrom(), from);
    }

    // A column of many samples draws their whole span; a trace where it
    // is, none where it is not.
    void frameDrawsMinimumAndMaximum()
    {
        Chart c;
        c.resize(640, 400);
        c.setXRange(0, 1000);
        c.setCountRange(0, 255);
        QByteArray square;
        for (int i = 0; i < 1000; ++i)
            square.append(char(i % 2 ? 40 : 220));
        c.chart(square.left(500)); // only the left half
        const qint64 before = c.frames();
        const QImage image = c.grab().toImage();
        QVERIFY(c.frames() > before);
        // The plot spans x 46..587 and y 10..363 (margins 46, 52, 10, 36):
        // the left quarter holds the trace from count 40 (row 308) to
        // count 220 (row 58), every row between; the right quarter none.
        const int left = 46 + 542 / 4;
        const int right = 46 + 542 * 3 / 4;
        const QSet<int> rows = TraceRows(image, left);
        for (int y = 60; y <= 306; ++y)
            QVERIFY2(rows.contains(y), qPrintable(QString::number(y)));
        QVERIFY(!rows.contains(50) && !rows.contains(316));
        QVERIFY(TraceRows(image, right).isEmpty());
    }

    // The trace is one line from sample to sample: on the short time bases,
    // where a sample is many pixels from the next, every pixel column
    // between the first sample and the last holds trace pixels, and the
    // join between two samples covers the rows between their counts.
    void traceJoinsItsSamples_data()
    {
        QTest::addColumn<double>("timeBase");
        QTest::newRow("20 mS") << 19.53;
        QTest::newRow("50 mS") << 48.828;
        QTest::newRow("100 mS") << 97.656;
        QTest::newRow("200 mS") << 195.31;
        QTest::newRow("500 mS") << 488.28;
    }
    void traceJoinsItsSamples()
    {
        QFETCH(double, timeBase);
        Chart c;
        c.resize(640, 400);
        c.setXRange(0, timeBase);
        c.setCountRange(0, 255);
        // Counts 40 and 220 by turns: rows 308 and 58 of the plot.
        QByteArray square;
        const int samples = int(std::ceil(timeBase));
        for (int i = 0; i < samples; ++i)
            square.append(char(i % 2 ? 220 : 40));
        c.chart(square);
        const QImage image = c.grab().toImage();
        // The plot spans x 46..587 (542 columns); sample k stands in the
        // column of X = k.
        const auto column = [timeBase](int k) { return 46 + int(k * 542 / timeBase); };
        for (int x = column(0); x <= column(samples - 1); ++x) {
            bool inked = false;
            for (int y = 10; y < 364 && !inked; ++y)
                inked = image.pixelColor(x, y) == kTrace;
            QVERIFY2(inked, qPrintable(QString("column %1").arg(x)));
        }
        // Halfway between samples 0 and 1 the join crosses the middle rows.
        const QSet<int> rows = TraceRows(image, (column(0) + column(1)) / 2);
        QVERIFY(!rows.isEmpty());
        if (column(1) - column(0) >= 8)
            QVERIFY2(*std::min_element(rows.begin(), rows.end()) > 58
                         && *std::max_element(rows.begin(), rows.end()) < 308,
                     "the join is a slope, not a step");
    }

    // Positions set by code raise nothing; the mouse and the keys raise
    // cursorChanged, after pressed().
    void cursorsByCode()
    {
        Chart c;
        QSignalSpy changed(&c, &Chart::cursorChanged);
        c.setCursorVisible(1, true);
        c.setCursorX(1, 5);
        c.setCursorY(1, 117);
        c.setCursorY(3, 500); // beyond the axis, kept
        QCOMPARE(changed.count(), 0);
        QCOMPARE(c.cursorX(1), 5.0);
        QCOMPARE(c.cursorY(3), 500.0);
        QCOMPARE(c.accessibleDescription(), QString("Cursor 1: X 5, Y 117"));
    }

    void cursorDraggedByMouse()
    {
        Chart c;
        c.resize(640, 400);
        c.setXRange(0, 542);
        c.setCountRange(0, 354);
        c.setCursorVisible(1, true);
        c.setCursorVisible(3, true);
        c.setCursorX(1, 100);
        c.setCursorY(1, 100);
        c.setCursorY(3, 300);
        c.show();
        QVERIFY(QTest::qWaitForWindowExposed(&c));
        QSignalSpy changed(&c, &Chart::cursorChanged);
        QSignalSpy pressed(&c, &Chart::pressed);
        // The plot is 542 x 354 pixels from (46, 10): one unit a pixel.
        // Cursor 1's vertical line is at x 146; drag it to x 246, y 110.
        QTest::mousePress(&c, Qt::LeftButton, {}, QPoint(146, 40));
        QCOMPARE(pressed.count(), 1);
        QTest::mouseMove(&c, QPoint(246, 110));
        QTest::mouseRelease(&c, Qt::LeftButton, {}, QPoint(246, 110));
        QVERIFY(changed.count() >= 1);
        QCOMPARE(changed.last().at(0).toInt(), 1);
        QCOMPARE(c.cursorX(1), 200.0);
        QCOMPARE(c.cursorY(1), 254.0);
        // The level line (y = 10 + 354 - 300 = 64) moves up and down only.
        changed.clear();
        QTest::mousePress(&c, Qt::LeftButton, {}, QPoint(400, 64));
        QTest::mouseMove(&c, QPoint(420, 114));
        QTest::mouseRelease(&c, Qt::LeftButton, {}, QPoint(420, 114));
        QCOMPARE(changed.last().at(0).toInt(), 3);
        QCOMPARE(c.cursorY(3), 250.0);
        // A press away from every cursor takes none, but is a press.
        changed.clear();
        QTest::mouseClick(&c, Qt::LeftButton, {}, QPoint(500, 300));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(pressed.count(), 3);
        // A cursor hidden while the user drags it (Roll chosen, the cursor
        // button toggled from the keyboard) stays where it was hidden and
        // reports no move; shown again, the drag that took it has ended.
        QTest::mousePress(&c, Qt::LeftButton, {}, QPoint(246, 40));
        QTest::mouseMove(&c, QPoint(236, 100));
        QCOMPARE(c.cursorX(1), 190.0);
        changed.clear();
        c.setCursorVisible(1, false);
        changed.clear();
        QTest::mouseMove(&c, QPoint(300, 200));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(c.cursorX(1), 190.0);
        QCOMPARE(c.cursorY(1), 264.0);
        c.setCursorVisible(1, true);
        changed.clear();
        QTest::mouseMove(&c, QPoint(320, 220));
        QTest::mouseRelease(&c, Qt::LeftButton, {}, QPoint(320, 220));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(c.cursorX(1), 190.0);
        QCOMPARE(c.cursorY(1), 264.0);
    }

    // Keys 1 to 3 pick a visible cursor and the arrows move it; no key moves
    // a hidden one.
    void cursorsByKeys()
    {
        Chart c;
        c.resize(640, 400);
        c.setXRange(0, 542);
        c.setCursorY(1, 117);
        c.setCursorX(2, 10);
        c.setCursorY(2, 137);
        c.setCursorY(3, 127);
        QSignalSpy changed(&c, &Chart::cursorChanged);
        QSignalSpy pressed(&c, &Chart::pressed);
        QTest::keyClick(&c, Qt::Key_Up);
        QCOMPARE(changed.count(), 0); // none is shown
        QCOMPARE(pressed.count(), 0);
        c.setCursorVisible(1, true);
        c.setCursorVisible(2, true);
        QCOMPARE(c.selectedCursor(), 1);
        QTest::keyClick(&c, Qt::Key_3); // hidden: stays on 1
        QCOMPARE(c.selectedCursor(), 1);
        QTest::keyClick(&c, Qt::Key_2);
        QCOMPARE(c.selectedCursor(), 2);
        QTest::keyClick(&c, Qt::Key_Right); // one pixel: one sample here
        QTest::keyClick(&c, Qt::Key_Up, Qt::ShiftModifier);
        QTest::keyClick(&c, Qt::Key_Down);
        QCOMPARE(c.cursorX(2), 11.0);
        QCOMPARE(c.cursorY(2), 146.0);
        QCOMPARE(changed.count(), 3);
        QCOMPARE(pressed.count(), 3);
        QCOMPARE(c.cursorY(1), 117.0);
        // The level line takes no left or right.
        c.setCursorVisible(3, true);
        QTest::keyClick(&c, Qt::Key_3);
        QTest::keyClick(&c, Qt::Key_Left);
        QCOMPARE(changed.count(), 3);
        QTest::keyClick(&c, Qt::Key_Down);
        QCOMPARE(c.cursorY(3), 126.0);
        QCOMPARE(changed.last().at(0).toInt(), 3);
    }
};

QTEST_MAIN(TestChart)
#include "test_chart.moc"
