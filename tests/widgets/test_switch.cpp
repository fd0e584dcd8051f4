// The on/off switch: a click on either of its words toggles it just as a
// click on its track does.
#include "switchwords.h"
#include "widgets/switch.h"

#include <QSignalSpy>
#include <QtTest>

using hx::Switch;

// One table-driven case clicks the same spot twice and expects the value to flip and then to come
// back.
class TestSwitch : public QObject {
    Q_OBJECT
private slots:
    void clickAnywhereToggles_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("from");
        // Each spot is tried from both states: a click on "Off" while already off must switch on,
        // which a word that merely selected its own value would fail.
        QTest::newRow("Off word, switched off") << "Off" << false;
        QTest::newRow("Off word, switched on") << "Off" << true;
        QTest::newRow("track, switched off") << "track" << false;
        QTest::newRow("track, switched on") << "track" << true;
        QTest::newRow("On word, switched off") << "On" << false;
        QTest::newRow("On word, switched on") << "On" << true;
    }
    void clickAnywhereToggles()
    {
        QFETCH(QString, where);
        QFETCH(bool, from);
        QWidget window;
        auto* sw = new Switch(&window);
        sw->setValue(from);
        sw->resize(sw->sizeHint());
        const switchtest::Words words = switchtest::FindWords(*sw);
        // Were both words found at nearly the same place, the rows would test one spot twice.
        QVERIFY(words.on.x() - words.off.x() > 20);
        const QPoint at = where == "Off" ? words.off : where == "On" ? words.on : words.track;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The spy starts after setValue, so the starting state is not counted as a change.
        QSignalSpy changed(sw, &Switch::valueChanged);

        QTest::mouseClick(sw, Qt::LeftButton, Qt::NoModifier, at);
        QCOMPARE(sw->value(), !from);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toBool(), !from);

        // The second click shows that the spot works in both directions on one widget.
        QTest::mouseClick(sw, Qt::LeftButton, Qt::NoModifier, at);
        QCOMPARE(sw->value(), from);
        QCOMPARE(changed.count(), 2);
    }
};

QTEST_MAIN(TestSwitch)
#include "test_switch.moc"
