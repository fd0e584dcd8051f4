// The knob: value pairs numbered from 1 and a range of doubles, changes
// raised alike for code and user, values from code kept exactly, and the
// press and focus that engage it.
#include "widgets/knob.h"

#include <QSignalSpy>
#include <QtTest>

using namespace hx;

namespace {

QList<Knob::Pair> Scales()
{
    return {{"2 V", 32}, {"5 V", 64}, {"10 V", 128}, {"20 V", 256}};
}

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

    void pressAndFocusEngage()
    {
        QWidget w;
        auto* other = new QWidget(&w);
        other->setFocusPolicy(Qt::StrongFocus);
        auto* k = new Knob(&w);
        k->setRange(-10, 10, 0.01);
        k->move(0, 40);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        other->setFocus();
        QSignalSpy engaged(k, &Knob::engaged);
        k->setFocus(Qt::TabFocusReason);
        QCOMPARE(engaged.count(), 1);
        QTest::mousePress(k, Qt::LeftButton, {}, k->rect().center());
        QTest::mouseRelease(k, Qt::LeftButton, {}, k->rect().center());
        QCOMPARE(engaged.count(), 2);
    }
};

QTEST_MAIN(TestKnob)
#include "test_knob.moc"
