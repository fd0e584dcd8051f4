// The oscilloscope window offscreen: its load and caption, the time base
// and its clamp, the vertical axes and position text, the measure cursors
// and their readings, the level cursor and the trigger knob without echo
// and the engine's level that follows them, the graph's share of the
// window's height, the three modes against a streaming drive, and run, hold
// and acquire.
#include "scopefixture.h"
#include "support/wheel.h"
#include "widgets/chart.h"
#include "widgets/knob.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

using namespace hx;
using namespace scopetest;

namespace {

// The window as the Oscilloscope command opens it, without the stream.
ScopeWindow* OpenScope()
{
    ScopeComPort = MSComm1().CommPort();
    return qobject_cast<ScopeWindow*>(Registry::instance().show(win::OSCILLO));
}

QString Cell(ScopeWindow* w, int row, int column)
{
    return w->MSFlexGrid1->item(row, column)->text();
}

QStringList Row(ScopeWindow* w, int row)
{
    QStringList out;
    for (int c = 0; c < 7; ++c)
        out << Cell(w, row, c);
    return out;
}

bool Near(double a, double b)
{
    return qAbs(a - b) < 1e-9;
}

// What the graph shows, sample by sample.
QByteArray Shown(ScopeWindow* w)
{
    QByteArray b;
    const TraceBuffer& t = w->CWGraph1->trace();
    for (qint64 x = t.firstHeld(); x < t.count(); ++x)
        b.append(char(t.at(x)));
    return b;
}

// The screens the graph shows, each one once: looked at after every tick of
// the window's timer (the ticks alone draw).
class Screens {
public:
    explicit Screens(ScopeWindow* w) : w_(w), last_(Shown(w))
    {
        QObject::connect(w->Timer1, &QTimer::timeout, &context_, [this] {
            QByteArray now = Shown(w_);
            if (now != last_) {
                list << now;
                last_ = now;
            }
        });
    }
    QList<QByteArray> list;

private:
    ScopeWindow* w_;
    QByteArray last_;
    QObject context_;
};

// True when the bytes count on by one, 255 followed by 0 (the ramp).
bool Continuous(const QByteArray& samples)
{
    for (int i = 1; i < samples.size(); ++i)
        if (uint8_t(samples[i]) != uint8_t(uint8_t(samples[i - 1]) + 1))
            return false;
    return true;
}

// True when the first samples of a screen, some of them, rise through the
// level: their first maximum at or above it, their first minimum at or
// below it, and the maximum after the minimum.
bool BeginsRisingThrough(const QByteArray& screen, int level)
{
    int max = -1;
    int maxAt = -1;
    int min = 256;
    int minAt = -1;
    for (int i = 0; i < screen.size(); ++i) {
        const int v = uint8_t(screen[i]);
        if (v > max) {
            max = v;
            maxAt = i;
        }
        if (v < min) {
            min = v;
            minAt = i;
        }
        if (max >= level && min <= level && maxAt > minAt)
            return true;
    }
    return false;
}

// A wave with a small bump to 150 counts and a big one to 240 on a floor of
// 20, each rising in ten steps and held for 40 samples: 240 samples a round.
// Only the big one rises through 177; both rise through 127 and 50.
QByteArray TwoBumps()
{
    QByteArray w;
    const auto bump = [&w](int top) {
        w.append(60, char(20));
        for (int i = 1; i <= 10; ++i)
            w.append(char(20 + (top - 20) * i / 10));
        w.append(40, char(top));
        for (int i = 9; i >= 0; --i)
            w.append(char(20 + (top - 20) * i / 10));
    };
    bump(150);
    bump(240);
    return w;
}

} // namespace

class TestScopeWindow : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        QLocale::setDefault(QLocale::c());
        TriggerKnobActive = false;
    }
    void cleanup()
    {
        montest::Clean();
        QLocale::setDefault(QLocale::c());
    }

    void caption_data()
    {
        QTest::addColumn<int>("selection");
        QTest::addColumn<QString>("caption");
        QTest::newRow("speed reference") << 1 << "HX4400 Loader Scope - Speed Reference [10V/VelMax]";
        QTest::newRow("bus voltage") << 13 << "HX4400 Loader Scope - Bus Voltage [10/1000V]";
        QTest::newRow("zero setting") << 0 << "HX4400 Loader Scope - Zero Setting Analog Out";
        QTest::newRow("15 keeps the design caption") << 15 << "HX4400 Loader Scope";
    }
    void caption()
    {
        QFETCH(int, selection);
        QFETCH(QString, caption);
        ScopeFixture fx;
        AnalogOutSelection = selection;
        ScopeWindow* w = OpenScope();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), caption);
    }

    // After the load the knobs, texts and axes agree.
    void loadState()
    {
        ScopeFixture fx;
        Registry::instance().show(win::SERIAL_STATE);
        montest::g_events.clear();
        ScopeComPort = 3;
        ScopeWindow* w = qobject_cast<ScopeWindow*>(Registry::instance().show(win::OSCILLO));
        QVERIFY(w);
        QCOMPARE(montest::g_events, QStringList{"unload HX_LOADER_SERIAL_STATE"});
        QVERIFY(!w->ScopeClosing);
        QCOMPARE(CWSerial1().CommPort(), 3);
        QCOMPARE(w->Xscale->pairIndex(), 7);
        QCOMPARE(w->xvalore->text(), QString(" 2 Sec "));
        QCOMPARE(w->CWGraph1->xMin(), 0.0);
        QCOMPARE(w->CWGraph1->xMax(), 1953.125);
        QCOMPARE(w->Yscale->pairIndex(), 3);
        QCOMPARE(w->yvalore->text(), QString("10 V"));
        QCOMPARE(w->allposition->text(), QString("0"));
        QCOMPARE(w->CWGraph1->countMin(), -1.0);
        QCOMPARE(w->CWGraph1->countMax(), 255.0);
        QVERIFY(Near(w->CWGraph1->voltMin(), -11.42) && Near(w->CWGraph1->voltMax(), 11.42));
        QCOMPARE(w->CWKnob1->value(), 0.0);
        QCOMPARE(w->CWKnob2->value(), 0.0);
        QCOMPARE(w->CWSlide1->value(), 1); // NoTrigg
        QCOMPARE(w->CWButton1->text(), QString("Run"));
        QVERIFY(!w->CWButton1->isChecked());
        QCOMPARE(w->CWButton2->text(), QString("Measure Value"));
        QVERIFY(w->CWButton2->isEnabled());
        QCOMPARE(w->CWButton3->text(), QString("Off"));
        QVERIFY(!w->CWGraph1->cursorVisible(3));
        QVERIFY(!w->CWGraph1->cursorVisible(1) && !w->CWGraph1->cursorVisible(2));
        QCOMPARE(w->CWButton4->text(), QString("Acquire"));
        QVERIFY(w->MSFlexGrid1->isHidden());
        QCOMPARE(w->MSFlexGrid1->rowCount(), 2);
        QCOMPARE(w->MSFlexGrid1->columnCount(), 7);
        QCOMPARE(Row(w, 0), (QStringList{"", "X1", "Y1", "X2", "Y2", "Diff. X", "Diff. Y"}));
        QCOMPARE(Row(w, 1), (QStringList{"Real Value", "", "", "", "", "", ""}));
        for (int c = 1; c < 7; ++c)
            QCOMPARE(w->MSFlexGrid1->item(1, c)->textAlignment(), int(Qt::AlignCenter));
        QVERIFY(w->Timer1->isActive());
        QCOMPARE(w->Timer1->interval(), 5);
    }

    // The reading columns 1 to 6 are 600 twips, 40 pixels, wide where the
    // grid's font lets the widest reading fit (a font that needs more gets
    // wider columns: no reading is cut).
    void gridColumnsOfTheDesign()
    {
        const QFont before = QApplication::font();
        QFont small = before;
        small.setPixelSize(6);
        QApplication::setFont(small);
        ScopeFixture fx;
        ScopeWindow* w = OpenScope();
        QApplication::setFont(before);
        QVERIFY(w);
        QCOMPARE(w->MSFlexGrid1->font().pixelSize(), 6);
        for (int c = 1; c < 7; ++c)
            QCOMPARE(w->MSFlexGrid1->columnWidth(c), 40);
    }

    // Every control by its name, with an accessible name, reachable by the
    // keyboard; the values shown are exposed beside the names.
    void controlsByName()
    {
        ScopeFixture fx;
        ScopeWindow* w = OpenScope();
        const QList<QPair<QString, QString>> named{
            {"CWGraph1", "Graph"},        {"Xscale", "X Scale"},      {"Yscale", "Y Scale"},
            {"CWKnob1", "Vertical Position"}, {"CWKnob2", "Trigger Level"}, {"CWSlide1", "Mode"},
            {"CWButton3", "Level On/Off"}, {"xvalore", "X Scale value"}, {"yvalore", "Y Scale value"},
            {"allposition", "Vertical Position value"}, {"MSFlexGrid1", "Readings"},
        };
        for (const auto& [name, accessible] : named) {
            auto* c = w->findChild<QWidget*>(name);
            QVERIFY2(c, qPrintable(name));
            QCOMPARE(c->accessibleName(), accessible);
            QVERIFY2(c->focusPolicy() & Qt::TabFocus, qPrintable(name));
        }
        for (const char* name : {"CWButton1", "CWButton2", "CWButton4"})
            QVERIFY(w->findChild<QPushButton*>(name));
        QCOMPARE(w->Xscale->accessibleDescription(), QString("2 S"));
        QCOMPARE(w->Yscale->accessibleDescription(), QString("10 V"));
        QCOMPARE(w->CWSlide1->accessibleDescription(), QString("NoTrigg"));
        QCOMPARE(w->CWButton3->accessibleDescription(), QString("Off"));
    }

    // The time base follows its knob; pairs after "5 S" are Roll's only.
    void timeBase_data()
    {
        QTest::addColumn<int>("firstMode");
        QTest::addColumn<int>("pair");
        QTest::addColumn<int>("thenMode"); // -1: stays
        QTest::addColumn<int>("shownPair");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("xMax");
        QTest::newRow("pair 12 in Roll, then NoTrigg") << 0 << 12 << 1 << 8 << " 5 Sec " << 4882.81;
        QTest::newRow("pair 10 in Norm") << 2 << 10 << -1 << 8 << " 5 Sec " << 4882.81;
        QTest::newRow("pair 14 in Roll") << 0 << 14 << -1 << 14 << " 30 Min " << 1757810.0;
        QTest::newRow("pair 11 in Roll") << 0 << 11 << -1 << 11 << " 2 Min " << 117187.0;
        QTest::newRow("pair 3 in NoTrigg") << 1 << 3 << -1 << 3 << "100 mSec" << 97.656;
        QTest::newRow("pair 1 in Norm, then Roll") << 2 << 1 << 0 << 1 << " 20 mSec " << 19.53;
    }
    void timeBase()
    {
        QFETCH(int, firstMode);
        QFETCH(int, pair);
        QFETCH(int, thenMode);
        QFETCH(int, shownPair);
        QFETCH(QString, text);
        QFETCH(double, xMax);
        ScopeFixture fx;
        ScopeWindow* w = OpenScope();
        w->CWSlide1->setValue(firstMode);
        w->Xscale->setPairIndex(pair);
        if (thenMode >= 0)
            w->CWSlide1->setValue(thenMode);
        QCOMPARE(w->Xscale->pairIndex(), shownPair);
        QCOMPARE(w->xvalore->text(), text);
        QCOMPARE(w->CWGraph1->xMax(), xMax);
        QCOMPARE(w->CWGraph1->roll(), w->CWSlide1->value() == 0);
    }

    // Position and vertical scale set both vertical axes; the position's
    // text is floored to tenths in the locale's form.
    void vertical_data()
    {
        QTest::addColumn<double>("position");
        QTest::addColumn<int>("scalePair");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("positionText");
        QTest::addColumn<QString>("voltsText");
        QTest::addColumn<double>("centre");
        QTest::addColumn<double>("halfSpan");
        QTest::addColumn<double>("halfVolts");
        // 127 - 2.35 * 128 / 11.42 = 100.66...
        QTest::newRow("-2.35 V on 10 V") << -2.35 << 3 << "C" << "-2.4" << "10 V" << 100.66024518388792 << 128.0
                                         << 11.42;
        QTest::newRow("-2.35 V, Italian") << -2.35 << 3 << "it_IT" << "-2,4" << "10 V" << 100.66024518388792
                                          << 128.0 << 11.42;
        QTest::newRow("0 V on 2 V") << 0.0 << 1 << "C" << "0" << "2 V" << 127.0 << 32.0 << 2.855;
        QTest::newRow("4.35 V on 20 V") << 4.35 << 4 << "C" << "4.3" << "20 V" << 175.7565674255692 << 256.0
                                        << 22.84;
        QTest::newRow("-0.05 V on 5 V") << -0.05 << 2 << "C" << "-0.1" << "5 V" << 126.43957968476357 << 64.0
                                        << 5.71;
    }
    void vertical()
    {
        QFETCH(double, position);
        QFETCH(int, scalePair);
        QFETCH(QString, locale);
        QFETCH(QString, positionText);
        QFETCH(QString, voltsText);
        QFETCH(double, centre);
        QFETCH(double, halfSpan);
        QFETCH(double, halfVolts);
        QLocale::setDefault(QLocale(locale));
        ScopeFixture fx;
        ScopeWindow* w = OpenScope();
        w->Yscale->setPairIndex(scalePair);
        w->CWKnob1->setValue(position);
        QCOMPARE(w->allposition->text(), positionText);
        QCOMPARE(w->yvalore->text(), voltsText);
        QVERIFY2(Near(w->CWGraph1->countMin(), centre - halfSpan), qPrintable(QString::number(w->CWGraph1->countMin(), 'g', 17)));
        QVERIFY(Near(w->CWGraph1->countMax(), centre + halfSpan));
        QVERIFY(Near(w->CWGraph1->voltMin(), position - halfVolts));
        QVERIFY(Near(w->CWGraph1->voltMax(), position + halfVolts));
    }

    // The measure button in Roll changes nothing and is disabled; in the
    // screen modes it shows the cursors at their places and an empty grid.
    void measure()
    {
        ScopeFixture fx;
        ScopeWindow* w = OpenScope();
        w->CWSlide1->setValue(0);
        QVERIFY(!w->CWButton2->isEnabled());
        w->CWButton2->setChecked(true); // from code, as the user cannot
        QVERIFY(!w->CWGraph1->cursorVisible(1));
        QVERIFY(w->MSFlexGrid1->isHidden());
        w->CWButton2->setChecked(false);

        w->CWSlide1->setValue(2);
        QVERIFY(w->CWButton2->isEnabled());
        QTest::keyClick(w->CWButton2, Qt::Key_Space);
        QCOMPARE(w->CWButton2->text(), QString("Real Value"));
        QVERIFY(w->CWGraph1->cursorVisible(1) && w->CWGraph1->cursorVisible(2));
        QCOMPARE(w->CWGraph1->cursorX(1), 5.0);
        QCOMPARE(w->CWGraph1->cursorY(1), 117.0);
        QCOMPARE(w->CWGraph1->cursorX(2), 10.0);
        QCOMPARE(w->CWGraph1->cursorY(2), 137.0);
        QVERIFY(!w->MSFlexGrid1->isHidden());
        // The readings stay empty until a cursor moves.
        QCOMPARE(Row(w, 1), (QStringList{"Real Value", "", "", "", "", "", ""}));

        // Roll while measuring: the button goes off and grey, the cursors
        // and the grid go.
        w->CWSlide1->setValue(0);
        QVERIFY(!w->CWButton2->isChecked());
        QVERIFY(!w->CWButton2->isEnabled());
        QVERIFY(!w->CWGraph1->cursorVisible(1) && !w->CWGraph1->cursorVisible(2));
        QVERIFY(w->MSFlexGrid1->isHidden());
    }

    // A cursor moved by the user fills the readings; measure again empties
    // them and puts the cursors back.
    void readings()
    {
        ScopeFixture fx;
        ScopeWindow* w = OpenScope();
        QTest::keyClick(w->CWButton2, Qt::Key_Space);
        w->CWGraph1->setFocus();
        QTest::keyClick(w->CWGraph1, Qt::Key_1);
        QTest::keyClick(w->CWGraph1, Qt::Key_Up); // Y1 118: -0.8509 V
        QCOMPARE(Row(w, 1), (QStringList{"Real Value", " 5", "-.85", " 10", " .85", " 5", " 1.71"}));
        QTest::keyClick(w->CWGraph1, Qt::Key_2);
        QTest::keyClick(w->CWGraph1, Qt::Key_Down, Qt::ShiftModifier); // Y2 127: -0.0448 V
        QTest::keyClick(w->CWGraph1, Qt::Key_Down);                      // Y2 126
        QCOMPARE(Row(w, 1).mid(3), (QStringList{" 10", "-.13", " 5", " .72"}));
        QTest::keyClick(w->CWButton2, Qt::Key_Space); // off
        QTest::keyClick(w->CWButton2, Qt::Key_Space); // on again
        QCOMPARE(Row(w, 1), (QStringList{"Real Value", "", "", "", "", "", ""}));
        QCOMPARE(w->CWGraph1->cursorY(1), 117.0);
        QCOMPARE(w->CWGraph1->cursorY(2), 137.0);
    }

    // The level knob moves the level cursor while the knob leads, and the
    // dragged cursor moves the knob while the graph leads; neither echoes.
    void levelCursorWithoutEcho()
    {
        ScopeFixture fx;
        ScopeWindow* w = OpenScope();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QTest::keyClick(w->CWButton3, Qt::Key_Space);
        QCOMPARE(w->CWButton3->text(), QString("On"));
        QVERIFY(w->CWGraph1->cursorVisible(3));
        QCOMPARE(w->CWGraph1->cursorY(3), 127.0);

        QSignalSpy cursorChanged(w->CWGraph1, &Chart::cursorChanged);
        QSignalSpy knobChanged(w->CWKnob2, &Knob::knobChanged);
        w->CWKnob2->setFocus(Qt::TabFocusReason); // the knob leads
        QVERIFY(TriggerKnobActive);
        QTest::keyClick(w->CWKnob2, Qt::Key_Up);
        QCOMPARE(w->CWKnob2->value(), 1.0);
        QCOMPARE(w->CWGraph1->cursorY(3), 128.0);
        w->CWKnob2->setValue(50);
        QCOMPARE(w->CWGraph1->cursorY(3), 177.0);
        QCOMPARE(cursorChanged.count(), 0);

        // A press on the graph: the cursor leads.
        QTest::mouseClick(w->CWGraph1, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!TriggerKnobActive);
        knobChanged.clear();
        w->CWGraph1->setCursorY(3, 130.25); // kept exactly
        QTest::keyClick(w->CWGraph1, Qt::Key_3);
        QTest::keyClick(w->CWGraph1, Qt::Key_Up);
        QCOMPARE(w->CWGraph1->cursorY(3), 131.25);
        QCOMPARE(w->CWKnob2->value(), 4.25);
        QCOMPARE(knobChanged.count(), 1);
        QCOMPARE(cursorChanged.count(), 1); // the knob's change did not move it back
        // A knob turned by code while the graph leads leaves the cursor.
        w->CWKnob2->setValue(-20);
        QCOMPARE(w->CWGraph1->cursorY(3), 131.25);

        QTest::keyClick(w->CWButton3, Qt::Key_Space);
        QVERIFY(!w->CWGraph1->cursorVisible(3));
    }

    // Whichever of the trigger knob and the level cursor the user worked
    // last leads; the engine's trigger level is the knob's value plus 127
    // counts. After a press on the graph (the cursor leads), a wheel turn
    // or a key on the knob takes the lead back at once.
    void levelFollowsTheUser_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<double>("level"); // counts
        QTest::newRow("ten wheel notches up on the knob") << "wheel" << 157.0; // three steps a notch
        QTest::newRow("two wheel notches down on the knob") << "wheel down" << 121.0;
        QTest::newRow("a key on the knob") << "key" << 128.0;
        QTest::newRow("the level cursor moved up by a key") << "cursor" << 128.0;
        QTest::newRow("the level cursor moved down ten") << "cursor down" << 117.0;
    }
    void levelFollowsTheUser()
    {
        QFETCH(QString, how);
        QFETCH(double, level);
        ScopeFixture fx;
        ScopeWindow* w = OpenScope();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QTest::keyClick(w->CWButton3, Qt::Key_Space); // the level line shown
        w->CWKnob2->setFocus(Qt::TabFocusReason);
        QTest::mouseClick(w->CWGraph1, Qt::LeftButton, {}, QPoint(5, 5)); // the cursor leads
        QVERIFY(!TriggerKnobActive);
        if (how.startsWith("wheel")) {
            // Through the window system, one notch at a time, over the
            // knob's centre. The oscilloscope reaches past the main window
            // as the offscreen screen sizes it: the main window grows to
            // hold it, as on a desktop's screen, so that the knob lies
            // under the wheel.
            QWidget* main = w->window();
            const QPoint corner = w->mapTo(main, QPoint(w->width(), w->height())) + QPoint(40, 40);
            main->resize(main->size().expandedTo(QSize(corner.x(), corner.y())));
            const QPoint centre = w->CWKnob2->mapTo(main, w->CWKnob2->rect().center());
            QTRY_COMPARE(main->childAt(centre), static_cast<QWidget*>(w->CWKnob2));
            const bool down = how.endsWith("down");
            QWidget* focus = QApplication::focusWidget();
            QVERIFY(focus != w->CWKnob2);
            for (int notch = 0; notch < (down ? 2 : 10); ++notch)
                QVERIFY(hxtest::TurnWheel(w->CWKnob2, down ? -1 : 1));
            // The wheel takes the lead, not the focus.
            QCOMPARE(QApplication::focusWidget(), focus);
        } else if (how == "key") {
            QTest::keyClick(w->CWKnob2, Qt::Key_Up);
        } else {
            w->CWGraph1->setFocus();
            QTest::keyClick(w->CWGraph1, Qt::Key_3);
            if (how.endsWith("down"))
                QTest::keyClick(w->CWGraph1, Qt::Key_Down, Qt::ShiftModifier);
            else
                QTest::keyClick(w->CWGraph1, Qt::Key_Up);
        }
        QCOMPARE(w->CWKnob2->value(), level - 127);
        QCOMPARE(w->CWGraph1->cursorY(3), level);
        // The next tick gives the engine the level.
        QTRY_COMPARE(w->engine().level(), level);
    }

    // The window's height added goes to the graph.
    void graphTakesTheAddedHeight()
    {
        ScopeFixture fx;
        ScopeWindow* w = OpenScope();
        QWidget* frame = w->window() == w ? static_cast<QWidget*>(w) : w->parentWidget();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QTRY_VERIFY(w->CWGraph1->height() > 0);
        const int graph = w->CWGraph1->height();
        const int window = w->height();
        frame->resize(frame->width(), frame->height() + 200);
        QTRY_COMPARE(w->height(), window + 200);
        QTRY_COMPARE(w->CWGraph1->height(), graph + 200);
    }

    // Roll charts every sample as it comes, without a clear: more than a
    // screen's worth of the ramp, each after the one before.
    void rollAppendsWhatArrives()
    {
        ScopeFixture fx;
        ScopeWindow* w = StartStreaming(fx);
        QVERIFY(w);
        w->CWSlide1->setValue(0);
        const qint64 from = w->CWGraph1->trace().count();
        QTRY_VERIFY_WITH_TIMEOUT(w->CWGraph1->trace().count() > from + 2000, 20000); // "2 S" is 1954
        QVERIFY(Continuous(Shown(w).mid(int(from))));
    }

    // NoTrigg draws screens of the time base's length, one after the other
    // in the stream. It comes from Norm at a level that never triggers, so
    // nothing is drawn until the mode changes.
    void noTriggDrawsScreensOfTheTimeBase()
    {
        ScopeFixture fx;
        ScopeWindow* w = StartStreaming(fx);
        QVERIFY(w);
        w->CWKnob2->setValue(350); // 477 counts
        w->CWSlide1->setValue(2);
        w->Xscale->setPairIndex(3); // "100 mS": 97.656 samples
        Screens screens(w);
        // Three screens' worth of samples: Norm draws none of them.
        const qint64 sent = fx.stream.sent();
        QTRY_VERIFY_WITH_TIMEOUT(fx.stream.sent() > sent + 300, 20000);
        QCoreApplication::processEvents();
        QCOMPARE(screens.list.size(), 0);
        w->CWSlide1->setValue(1);
        QTRY_VERIFY_WITH_TIMEOUT(screens.list.size() >= 5, 20000);
        for (int i = 0; i < screens.list.size(); ++i) {
            const QByteArray& screen = screens.list[i];
            QCOMPARE(screen.size(), 98);
            QVERIFY(Continuous(screen));
            if (i > 0)
                QCOMPARE(uint8_t(screen[0]), uint8_t(uint8_t(screens.list[i - 1].back()) + 1));
        }
    }

    // Norm with the knob at 50 (177 counts) draws only screens that begin
    // with a block rising through 177: the big bump's rise, never the small
    // one's. A screen is at least the time base's 49 samples.
    void normDrawsScreensRisingThroughTheLevel()
    {
        ScopeFixture fx;
        hxsim::ScopeStream::Waveform wave;
        wave.wave = hxsim::ScopeStream::Wave::Script;
        wave.script = TwoBumps();
        fx.stream.setWaveform(wave);
        ScopeWindow* w = StartStreaming(fx);
        QVERIFY(w);
        w->Xscale->setPairIndex(2); // "50 mS": 48.828 samples
        w->CWKnob2->setValue(50);
        Screens screens(w);
        w->CWSlide1->setValue(2);
        QTRY_VERIFY_WITH_TIMEOUT(screens.list.size() >= 6, 30000);
        for (const QByteArray& screen : screens.list) {
            QVERIFY2(screen.size() >= 49, qPrintable(QString::number(screen.size())));
            QVERIFY2(BeginsRisingThrough(screen, 177), screen.left(20).toHex(' ').constData());
        }
    }

    // Save holds the display; Run starts the stream again (the program's
    // port is closed: no request) and the timer; Acquire released while
    // held runs again.
    void runHoldAcquire()
    {
        ScopeFixture fx;
        ScopeWindow* w = OpenScope();
        QVERIFY(!MSComm1().PortOpen());
        QTest::keyClick(w->CWButton1, Qt::Key_Space);
        QCOMPARE(w->CWButton1->text(), QString("Save"));
        QVERIFY(!w->Timer1->isActive());
        QVERIFY(w->engine().held());
        QTest::keyClick(w->CWButton1, Qt::Key_Space);
        QCOMPARE(w->CWButton1->text(), QString("Run"));
        QVERIFY(w->Timer1->isActive());
        QVERIFY(CWSerial1().PortOpen());

        QTest::keyClick(w->CWButton1, Qt::Key_Space); // held again
        QVERIFY(!w->Timer1->isActive());
        QTest::keyPress(w->CWButton4, Qt::Key_Space);
        QVERIFY(w->CWButton1->isChecked()); // nothing on the press
        QTest::keyRelease(w->CWButton4, Qt::Key_Space);
        QVERIFY(!w->CWButton1->isChecked());
        QVERIFY(w->Timer1->isActive());
        QVERIFY(!w->engine().held());
        QVERIFY(CWSerial1().PortOpen());
        QVERIFY(fx.streamWrites().isEmpty());
        QVERIFY(fx.seam.boxes.isEmpty());
    }

    // Acquire released while Norm fills a screen (a start while the display
    // runs, which empties what waited) ends that fill: every screen of the
    // ramp is one stretch of the signal, none joins its trigger block to
    // samples from after the gap.
    void acquireDuringANormFill()
    {
        ScopeFixture fx;
        ScopeWindow* w = StartStreaming(fx);
        QVERIFY(w);
        w->Xscale->setPairIndex(6); // "1 S": a fill of about a second
        Screens screens(w);
        w->CWSlide1->setValue(2); // Norm at 127 counts
        for (int round = 0; round < 3; ++round) {
            // Well into a fill: the trigger block taken, samples waiting.
            QVERIFY(QTest::qWaitFor(
                [&] { return w->engine().phase() == ScopeEngine::Phase::Fill && w->engine().waiting() > 200; },
                20000));
            QTest::keyPress(w->CWButton4, Qt::Key_Space);
            QTest::keyRelease(w->CWButton4, Qt::Key_Space);
        }
        QTRY_VERIFY_WITH_TIMEOUT(screens.list.size() >= 2, 20000);
        QVERIFY(fx.seam.boxes.isEmpty());
        for (const QByteArray& screen : screens.list) {
            QCOMPARE(screen.size(), 977);
            QVERIFY2(Continuous(screen), screen.left(12).toHex(' ').constData());
        }
    }

    // Held for a few seconds, then Run: the first screen is samples from
    // after the Run, one stretch of the ramp. While held the drive sends a
    // flat line, so a screen of what came before the Run is not the ramp.
    void runAfterAHoldStartsAfresh()
    {
        ScopeFixture fx;
        ScopeWindow* w = StartStreaming(fx);
        QVERIFY(w);
        w->Xscale->setPairIndex(1); // screens of 20 samples
        QTRY_VERIFY(w->CWGraph1->trace().count() == 20);
        QTest::keyClick(w->CWButton1, Qt::Key_Space); // Save: held
        hxsim::ScopeStream::Waveform flat;
        flat.wave = hxsim::ScopeStream::Wave::Constant;
        flat.low = 0;
        fx.stream.setWaveform(flat);
        const qint64 sent = fx.stream.sent();
        QTRY_VERIFY_WITH_TIMEOUT(fx.stream.sent() > sent + 3000, 30000); // about 3 s
        hxsim::ScopeStream::Waveform ramp;
        ramp.wave = hxsim::ScopeStream::Wave::Ramp;
        fx.stream.setWaveform(ramp);
        Screens screens(w);
        QTest::keyClick(w->CWButton1, Qt::Key_Space); // Run
        QTRY_VERIFY_WITH_TIMEOUT(!screens.list.isEmpty(), 10000);
        QCOMPARE(screens.list[0].size(), 20);
        QVERIFY2(Continuous(screens.list[0]), screens.list[0].toHex(' ').constData());
    }

    // Held, the graph keeps its screen while the drive streams.
    void heldDisplayKeepsItsScreen()
    {
        ScopeFixture fx;
        ScopeWindow* w = StartStreaming(fx);
        QVERIFY(w);
        w->Xscale->setPairIndex(1); // screens of 20 samples
        QTRY_VERIFY(w->CWGraph1->trace().count() == 20);
        QTest::keyClick(w->CWButton1, Qt::Key_Space);
        const QByteArray shown = [&] {
            QByteArray b;
            for (qint64 x = 0; x < w->CWGraph1->trace().count(); ++x)
                b.append(char(w->CWGraph1->trace().at(x)));
            return b;
        }();
        const qint64 sent = fx.stream.sent();
        QTRY_VERIFY(fx.stream.sent() > sent + 100);
        QCOMPARE(w->CWGraph1->trace().count(), qint64(20));
        for (qint64 x = 0; x < 20; ++x)
            QCOMPARE(char(w->CWGraph1->trace().at(x)), shown.at(int(x)));
        QCOMPARE(w->engine().waiting(), 0);
    }

};

QTEST_MAIN(TestScopeWindow)
#include "test_scope_window.moc"
