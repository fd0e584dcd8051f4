// The knob: value pairs numbered from 1 and a range of doubles, changes
// raised alike for code and user, values from code kept exactly, and the
// press, focus, wheel turn and key that engage it.
#include "widgets/knob.h"
#include "support/desktopkeys.h"
#include "support/wheel.h"

#include <QAccessible>
#include <QApplication>
#include <QSignalSpy>
#include <QtTest>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

using namespace hx;

namespace {

QList<Knob::Pair> Scales()
{
    return {{"2 V", 32}, {"5 V", 64}, {"10 V", 128}, {"20 V", 256}};
}

// What the accessibility layer is told about one object, as a screen reader
// hears it: each event's type with the object's accessible description at
// that moment. The platform's accessibility is switched on as a screen
// reader switches it on, so that Qt tells at all.
class AccessibilityLog {
public:
    struct Told {
        QAccessible::Event type;
        QString description;
    };

    explicit AccessibilityLog(QObject* watched)
    {
        watched_ = watched;
        told_.clear();
        previous_ = QAccessible::installUpdateHandler(&AccessibilityLog::handle);
        if (QPlatformAccessibility* a = QGuiApplicationPrivate::platformIntegration()->accessibility())
            a->setActive(true);
    }
    ~AccessibilityLog()
    {
        if (QPlatformAccessibility* a = QGuiApplicationPrivate::platformIntegration()->accessibility())
            a->setActive(false);
        QAccessible::installUpdateHandler(previous_);
        watched_ = nullptr;
    }
    AccessibilityLog(const AccessibilityLog&) = delete;
    AccessibilityLog& operator=(const AccessibilityLog&) = delete;

    bool active() const { return QAccessible::isActive(); }
    void clear() { told_.clear(); }
    // The description that came with the last event of this type; a null
    // string when none came.
    QString lastWith(QAccessible::Event type) const
    {
        for (auto it = told_.crbegin(); it != told_.crend(); ++it)
            if (it->type == type)
                return it->description;
        return QString();
    }

private:
    static void handle(QAccessibleEvent* event)
    {
        if (event->object() != watched_)
            return;
        QAccessibleInterface* iface = event->accessibleInterface();
        told_.append({event->type(), iface ? iface->text(QAccessible::Description) : QString()});
    }

    static inline QObject* watched_ = nullptr;
    static inline QList<Told> told_;
    QAccessible::UpdateHandler previous_ = nullptr;
};

} // namespace

class TestKnob : public QObject {
    Q_OBJECT
private slots:
    void pairsNumberedFromOne()
    {
        Knob k;
        k.setPairs(Scales());
        QCOMPARE(k.pairCount(), 4);
        QCOMPARE(k.pairIndex(), 1);
        QCOMPARE(k.value(), 32.0);
        QSignalSpy changed(&k, &Knob::knobChanged);
        k.setPairIndex(3);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toDouble(), 128.0);
        QCOMPARE(k.valueText(), QString("10 V"));
        QCOMPARE(k.accessibleDescription(), QString("10 V"));
        k.setPairIndex(3); // the pair it stands on: no change
        QCOMPARE(changed.count(), 1);
        k.setPairIndex(9); // held to the last pair
        QCOMPARE(k.pairIndex(), 4);
        k.setValue(70); // the nearest pair
        QCOMPARE(k.pairIndex(), 2);
        QCOMPARE(changed.count(), 3);
    }

    // The user's turn raises the change as code's does.
    void userTurnsRaiseTheChange_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("pair");
        QTest::newRow("up") << int(Qt::Key_Up) << 3;
        QTest::newRow("down") << int(Qt::Key_Down) << 1;
        QTest::newRow("end") << int(Qt::Key_End) << 4;
    }
    void userTurnsRaiseTheChange()
    {
        QFETCH(int, key);
        QFETCH(int, pair);
        Knob k;
        k.setPairs(Scales());
        k.setPairIndex(2);
        QSignalSpy changed(&k, &Knob::knobChanged);
        QTest::keyClick(&k, Qt::Key(key));
        QCOMPARE(k.pairIndex(), pair);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toDouble(), Scales().at(pair - 1).second);
    }

    // The scale a screen reader speaks follows every turn, the user's and
    // code's: the description says the new scale, and the accessibility
    // layer hears of the new value and of the new description with the new
    // scale already in place.
    void spokenScaleFollowsTheTurn_data()
    {
        QTest::addColumn<bool>("range"); // a range of -350 to 350 at 0, else the four scales on "5 V"
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("spoken");
        QTest::newRow("wheel, one notch up") << false << "wheel up" << "10 V";
        QTest::newRow("wheel, one notch down") << false << "wheel down" << "2 V";
        QTest::newRow("Up key") << false << "key up" << "10 V";
        QTest::newRow("Down key") << false << "key down" << "2 V";
        QTest::newRow("End key") << false << "key end" << "20 V";
        QTest::newRow("pair set by code") << false << "code" << "20 V";
        QTest::newRow("range, wheel up") << true << "wheel up" << "3";
        QTest::newRow("range, Down key") << true << "key down" << "-1";
        QTest::newRow("range, value set by code") << true << "code" << "12.375";
    }
    void spokenScaleFollowsTheTurn()
    {
        QFETCH(bool, range);
        QFETCH(QString, how);
        QFETCH(QString, spoken);
        QWidget w;
        auto* k = new Knob(&w);
        k->setAccessibleName("Y Scale");
        if (range) {
            k->setRange(-350, 350, 1);
        } else {
            k->setPairs(Scales());
            k->setPairIndex(2);
        }
        k->resize(k->sizeHint());
        w.resize(k->size());
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        k->setFocus();
        AccessibilityLog told(k);
        QVERIFY(told.active());
        // X key codes of a PC keyboard.
        auto key = [&](Qt::Key code, quint32 scan) {
            hxtest::DesktopKey pressed(code, QString(), scan);
            pressed.press(k);
            pressed.release(k);
        };
        if (how == "wheel up")
            QVERIFY(hxtest::TurnWheel(k, 1));
        else if (how == "wheel down")
            QVERIFY(hxtest::TurnWheel(k, -1));
        else if (how == "key up")
            key(Qt::Key_Up, 111);
        else if (how == "key down")
            key(Qt::Key_Down, 116);
        else if (how == "key end")
            key(Qt::Key_End, 115);
        else if (range)
            k->setValue(12.375);
        else
            k->setPairIndex(4);
        QCOMPARE(k->accessibleDescription(), spoken);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(k);
        QVERIFY(iface);
        QCOMPARE(iface->text(QAccessible::Description), spoken);
        QCOMPARE(told.lastWith(QAccessible::ValueChanged), spoken);
        QCOMPARE(told.lastWith(QAccessible::DescriptionChanged), spoken);
    }

    // A range knob keeps a value from code exactly, holds it within the
    // range, and turns in its steps.
    void rangeOfDoubles()
    {
        Knob k;
        k.setRange(-350, 350, 1);
        QCOMPARE(k.value(), 0.0);
        QSignalSpy changed(&k, &Knob::knobChanged);
        k.setValue(12.375);
        QCOMPARE(k.value(), 12.375);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(k.accessibleDescription(), QString("12.375"));
        k.setValue(12.375);
        QCOMPARE(changed.count(), 1);
        k.setValue(400);
        QCOMPARE(k.value(), 350.0);
        k.setValue(-1000);
        QCOMPARE(k.value(), -350.0);
        QCOMPARE(changed.count(), 3);
        QTest::keyClick(&k, Qt::Key_Up);
        QCOMPARE(k.value(), -349.0);
        QCOMPARE(changed.count(), 4);
    }

    // Every way the user works the knob engages it, before the change it
    // brings: a press, the focus, a wheel turn, a key.
    void userEngages_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<double>("value"); // after the action
        QTest::newRow("focus") << "focus" << 0.0;
        QTest::newRow("press") << "press" << qQNaN(); // turns the dial to the point
        QTest::newRow("wheel, one notch up") << "wheel" << 3.0; // three steps a notch
        QTest::newRow("wheel, the focus elsewhere") << "unfocused wheel" << 3.0;
        QTest::newRow("key up") << "key" << 1.0;
    }
    void userEngages()
    {
        QFETCH(QString, how);
        QFETCH(double, value);
        QWidget w;
        auto* other = new QWidget(&w);
        other->setFocusPolicy(Qt::StrongFocus);
        auto* k = new Knob(&w);
        k->setRange(-350, 350, 1);
        k->move(0, 40);
        k->resize(k->sizeHint());
        w.resize(k->x() + k->width(), k->y() + k->height()); // the whole knob in the window
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // A wheel turn or a key engages the knob also while it has the
        // focus already (something else led meanwhile).
        if (how == "wheel" || how == "key")
            k->setFocus();
        else
            other->setFocus();
        QStringList order;
        connect(k, &Knob::engaged, k, [&order] { order << "engaged"; });
        connect(k, &Knob::knobChanged, k, [&order](double v) { order << "changed " + QString::number(v); });
        const QPoint centre = k->rect().center();
        if (how == "focus") {
            k->setFocus(Qt::TabFocusReason);
        } else if (how == "press") {
            QTest::mousePress(k, Qt::LeftButton, {}, centre);
            QTest::mouseRelease(k, Qt::LeftButton, {}, centre);
        } else if (how.endsWith("wheel")) {
            // As the desktop sends it: it would move the focus to a knob
            // that took the focus by the wheel, and engage it twice.
            QVERIFY(hxtest::TurnWheel(k, 1, centre));
            QCOMPARE(k->hasFocus(), how == "wheel");
        } else {
            QTest::keyClick(k, Qt::Key_Up);
        }
        if (qIsNaN(value)) {
            QCOMPARE(order.value(0), QString("engaged"));
            return;
        }
        QCOMPARE(k->value(), value);
        if (value == 0.0)
            QCOMPARE(order, QStringList{"engaged"});
        else
            QCOMPARE(order, (QStringList{"engaged", "changed " + QString::number(value)}));
    }
};

QTEST_MAIN(TestKnob)
#include "test_knob.moc"
