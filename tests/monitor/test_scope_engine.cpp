// The oscilloscope's acquisition engine with a clock the test moves and
// bytes the test hands it: Roll, NoTrigg's screens and silence, Norm's
// trigger, and holding or changing the mode in the middle of a screen.
#include "monitor/scopeengine.h"

#include <QtTest>

using namespace hx;
using scope::Mode;

namespace {

QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(static_cast<char>(v));
    return out;
}

QByteArray Counting(int from, int count)
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out.append(static_cast<char>((from + i) & 0xFF));
    return out;
}

struct Bench {
    qint64 now = 1000;
    ScopeEngine engine{[this] { return now; }};
    // One tick after the bytes arrived, 5 ms later than the last.
    ScopeEngine::Draw tick(const QByteArray& arrived = QByteArray())
    {
        engine.append(arrived);
        now += 5;
        return engine.step();
    }
};

} // namespace

class TestScopeEngine : public QObject {
    Q_OBJECT
private slots:
    // Held: arrivals are dropped and ticks draw nothing, in every mode.
    void heldChangesNothing_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("Roll") << int(Mode::Roll);
        QTest::newRow("NoTrigg") << int(Mode::NoTrigg);
        QTest::newRow("Norm") << int(Mode::Norm);
    }
    void heldChangesNothing()
    {
        QFETCH(int, mode);
        Bench b;
        b.engine.setMode(Mode(mode));
        b.engine.setTimeBase(19.53);
        b.engine.setHeld(true);
        for (int i = 0; i < 200; ++i) {
            const ScopeEngine::Draw d = b.tick(Counting(i, 30));
            QVERIFY(!d.clear);
            QVERIFY(d.samples.isEmpty());
        }
        QCOMPARE(b.engine.waiting(), 0);
        // Resumed, only what arrives afterwards counts.
        b.engine.setHeld(false);
        if (Mode(mode) == Mode::Roll)
            QCOMPARE(b.tick(Bytes({7, 8})).samples, Bytes({7, 8}));
    }

    // Roll charts exactly what arrived, tick by tick, and nothing when
    // nothing came.
    void rollAppendsWhatArrived()
    {
        Bench b;
        b.engine.setMode(Mode::Roll);
        const QList<QByteArray> arrivals{Bytes({1, 2, 3}), QByteArray(), Bytes({4}), Counting(5, 40)};
        for (const QByteArray& a : arrivals) {
            const ScopeEngine::Draw d = b.tick(a);
            QVERIFY(!d.clear);
            QCOMPARE(d.samples, a);
        }
        b.now += 2000;
        QVERIFY(b.engine.step().samples.isEmpty());
    }

    // NoTrigg draws ceil(T) bytes once more than T wait and leaves the rest
    // for the next screen, for the eight screen time bases.
    void noTriggScreens_data()
    {
        QTest::addColumn<double>("timeBase");
        QTest::addColumn<int>("screen");
        QTest::newRow("20 mS") << 19.53 << 20;
        QTest::newRow("50 mS") << 48.828 << 49;
        QTest::newRow("100 mS") << 97.656 << 98;
        QTest::newRow("200 mS") << 195.31 << 196;
        QTest::newRow("500 mS") << 488.28 << 489;
        QTest::newRow("1 S") << 976.56 << 977;
        QTest::newRow("2 S") << 1953.125 << 1954;
        QTest::newRow("5 S") << 4882.81 << 4883;
    }
    void noTriggScreens()
    {
        QFETCH(double, timeBase);
        QFETCH(int, screen);
        Bench b;
        b.engine.setTimeBase(timeBase);
        // One byte short of a screen: still filling.
        QCOMPARE(b.tick(Counting(0, screen - 1)).clear, false);
        QCOMPARE(b.engine.phase(), ScopeEngine::Phase::Fill);
        // A screen and a half: exactly one screen, the rest carried.
        const ScopeEngine::Draw d = b.tick(Counting(screen - 1, screen / 2 + 2));
        QVERIFY(d.clear);
        QCOMPARE(d.samples, Counting(0, screen));
        QCOMPARE(b.engine.waiting(), screen / 2 + 1);
        // The next screen starts with what was carried.
        const ScopeEngine::Draw next = b.tick(Counting(screen + screen / 2 + 1, screen));
        QVERIFY(next.clear);
        QCOMPARE(next.samples, Counting(screen, screen));
    }

    // With more than a screen waiting at a tick, that tick draws the screen.
    void noTriggWholeScreenAtOnce()
    {
        Bench b;
        b.engine.setTimeBase(48.828);
        const ScopeEngine::Draw d = b.tick(Counting(10, 120));
        QVERIFY(d.clear);
        QCOMPARE(d.samples, Counting(10, 49));
        QCOMPARE(b.tick().samples, Counting(59, 49));
        QCOMPARE(b.engine.waiting(), 22);
    }

    // No new byte for 0.5 s is not yet the end of a fill; just after it is,
    // and the screen is what waits.
    void silenceEdge_data()
    {
        QTest::addColumn<qint64>("quietMs");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("0.499 s") << qint64(499) << false;
        QTest::newRow("0.5 s") << qint64(500) << false;
        QTest::newRow("0.501 s") << qint64(501) << true;
    }
    void silenceEdge()
    {
        QFETCH(qint64, quietMs);
        QFETCH(bool, drawn);
        Bench b;
        b.engine.setTimeBase(97.656);
        QVERIFY(!b.tick(Counting(0, 30)).clear);
        const qint64 lastNew = b.now;
        QVERIFY(!b.tick(Counting(30, 10)).clear); // new bytes restart the wait
        const qint64 restarted = b.now;
        QVERIFY(restarted > lastNew);
        b.now = restarted + quietMs;
        const ScopeEngine::Draw d = b.engine.step();
        QCOMPARE(d.clear, drawn);
        if (drawn)
            QCOMPARE(d.samples, Counting(0, 40));
    }

    // A fill that ends in silence with nothing waiting clears the graph and
    // draws nothing.
    void silenceWithNothingWaiting()
    {
        Bench b;
        QVERIFY(!b.tick().clear);
        b.now += 501;
        const ScopeEngine::Draw d = b.engine.step();
        QVERIFY(d.clear);
        QVERIFY(d.samples.isEmpty());
    }

    // Which blocks trigger at which level.
    void trigger_data()
    {
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<double>("level");
        QTest::addColumn<bool>("triggers");
        QTest::newRow("all equal to L") << Bytes({127, 127, 127}) << 127.0 << false;
        QTest::newRow("falling only") << Bytes({200, 150, 100, 50}) << 127.0 << false;
        QTest::newRow("rising through L") << Bytes({50, 100, 150, 200}) << 127.0 << true;
        QTest::newRow("rising to exactly L") << Bytes({50, 127}) << 127.0 << true;
        QTest::newRow("rising from exactly L") << Bytes({127, 128}) << 127.0 << true;
        QTest::newRow("rising below L") << Bytes({10, 20, 30}) << 127.0 << false;
        QTest::newRow("L of -1") << Bytes({0, 255}) << -1.0 << false;
        QTest::newRow("L of 256") << Bytes({0, 255}) << 256.0 << false;
        QTest::newRow("L of 0, rising from 0") << Bytes({0, 9}) << 0.0 << true;
        QTest::newRow("L of 255, rising to 255") << Bytes({9, 255}) << 255.0 << true;
        // The first maximum (index 0) stands before the first minimum.
        QTest::newRow("repeated maximum, first one first") << Bytes({200, 10, 200}) << 127.0 << false;
        // The first minimum (index 0) stands before the first maximum.
        QTest::newRow("repeated minimum, first one first") << Bytes({10, 200, 10}) << 127.0 << true;
        QTest::newRow("one byte at L") << Bytes({127}) << 127.0 << false;
    }
    void trigger()
    {
        QFETCH(QByteArray, block);
        QFETCH(double, level);
        QFETCH(bool, triggers);
        QCOMPARE(ScopeEngine::Triggers(block, level), triggers);
    }

    void firstExtremes()
    {
        const ScopeEngine::Extremes e = ScopeEngine::FirstExtremes(Bytes({5, 9, 1, 9, 1}));
        QCOMPARE(e.max, 9);
        QCOMPARE(e.maxIndex, 1);
        QCOMPARE(e.min, 1);
        QCOMPARE(e.minIndex, 2);
    }

    // Norm: the search empties the queue as it starts, takes each tick's
    // arrivals as one block (the level read anew for each), and the screen
    // is the block followed by fresh bytes up to ceil(T) in all.
    void normScreen()
    {
        Bench b;
        b.engine.setMode(Mode::Norm);
        b.engine.setTimeBase(19.53);
        b.engine.setLevel(127);
        QVERIFY(b.tick(Bytes({10, 250})).samples.isEmpty()); // emptied as the search starts
        QCOMPARE(b.engine.phase(), ScopeEngine::Phase::Search);
        QVERIFY(!b.tick(Bytes({200, 100, 50})).clear);     // falls: no trigger
        b.engine.setLevel(300);
        QVERIFY(!b.tick(Bytes({50, 100, 200})).clear);     // rises, but below a level of 300
        b.engine.setLevel(127);
        QVERIFY(!b.tick(Bytes({50, 100, 200})).clear);     // triggers; the fill waits
        QCOMPARE(b.engine.phase(), ScopeEngine::Phase::Fill);
        QVERIFY(!b.tick(Counting(0, 16)).clear);           // 16: not more than 19.53 - 3
        const ScopeEngine::Draw d = b.tick(Counting(16, 5));
        QVERIFY(d.clear);
        QCOMPARE(d.samples, Bytes({50, 100, 200}) + Counting(0, 17));
        // The next search starts afresh: what waited is dropped.
        QVERIFY(!b.tick().clear);
        QCOMPARE(b.engine.waiting(), 0);
    }

    // A triggering block of ceil(T) bytes or more is a screen by itself.
    void normBlockFillsTheScreen_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("ceil(T)") << 20;
        QTest::newRow("more") << 35;
    }
    void normBlockFillsTheScreen()
    {
        QFETCH(int, size);
        Bench b;
        b.engine.setMode(Mode::Norm);
        b.engine.setTimeBase(19.53);
        b.engine.setLevel(127);
        b.tick();
        const QByteArray block = Counting(110, size); // rises through 127
        const ScopeEngine::Draw d = b.tick(block);
        QVERIFY(d.clear);
        QCOMPARE(d.samples, block);
        QCOMPARE(b.engine.phase(), ScopeEngine::Phase::Idle);
    }

    // Holding, changing the mode, discarding what waits (a start while the
    // display runs) or closing during a fill draws nothing of it: no screen
    // joins bytes from before the gap to bytes after it.
    void interruptions_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("what");
        for (Mode m : {Mode::NoTrigg, Mode::Norm})
            for (const char* what : {"hold", "mode", "discard", "close"})
                QTest::newRow(qPrintable(QString("%1, %2").arg(scope::kModeNames[int(m)], what)))
                    << int(m) << QString(what);
    }
    void interruptions()
    {
        QFETCH(int, mode);
        QFETCH(QString, what);
        Bench b;
        b.engine.setMode(Mode(mode));
        b.engine.setTimeBase(97.656);
        b.engine.setLevel(127);
        b.tick();
        if (Mode(mode) == Mode::Norm)
            b.tick(Bytes({0, 255})); // triggers
        b.tick(Counting(0, 60));
        QCOMPARE(b.engine.phase(), ScopeEngine::Phase::Fill);
        if (what == "hold")
            b.engine.setHeld(true);
        else if (what == "mode")
            b.engine.setMode(Mode::Roll == Mode(mode) ? Mode::Norm : Mode(3 - mode));
        else if (what == "discard")
            b.engine.discard();
        else
            b.engine.setClosing(true);
        QCOMPARE(b.engine.waiting(), what == "mode" ? 60 : 0);
        QCOMPARE(b.engine.phase(), ScopeEngine::Phase::Idle);
        b.now += 2000;
        const ScopeEngine::Draw d = b.tick(Counting(60, 200));
        if (what == "mode") {
            // The other screen mode starts over; Norm from an empty queue.
            if (Mode(mode) == Mode::NoTrigg)
                QVERIFY(!d.clear);
            else
                QCOMPARE(d.samples, Counting(0, 98));
        } else if (what == "discard") {
            // NoTrigg: a screen of the bytes after the gap alone; Norm: a
            // new search, which empties the queue as it starts, and a new
            // trigger before any screen.
            if (Mode(mode) == Mode::NoTrigg) {
                QVERIFY(d.clear);
                QCOMPARE(d.samples, Counting(60, 98));
            } else {
                QVERIFY(!d.clear);
                QCOMPARE(b.engine.phase(), ScopeEngine::Phase::Search);
                QVERIFY(!b.tick(Bytes({100, 150})).clear); // rises through 127
                QCOMPARE(b.engine.phase(), ScopeEngine::Phase::Fill);
                const ScopeEngine::Draw screen = b.tick(Counting(200, 100));
                QVERIFY(screen.clear);
                QCOMPARE(screen.samples, Bytes({100, 150}) + Counting(200, 96));
            }
        } else {
            QVERIFY(!d.clear);
            QVERIFY(d.samples.isEmpty());
        }
    }
};

QTEST_GUILESS_MAIN(TestScopeEngine)
#include "test_scope_engine.moc"
