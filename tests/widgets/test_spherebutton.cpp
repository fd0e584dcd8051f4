// The round push button of the front panel's keys: focus, its round face,
// its press and release signals, its name for screen readers.
#include "widgets/spherebutton.h"

#include <QSignalSpy>
#include <QtTest>

using hx::SphereButton;

// Each case builds its own button and drives it with synthetic mouse and key events or grabs its
// picture, so no case depends on another.
class TestSphereButton : public QObject {
    Q_OBJECT
private slots:
    void pressAndRelease_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<int>("clicks");
        // The face is a circle of radius 17 in the 34 pixel square. (17, 4) lies 13 from its
        // centre and hits; (1, 1) lies about 22.6 away and must miss, though it is inside the
        // widget.
        QTest::newRow("centre") << QPoint(17, 17) << 1;
        QTest::newRow("near the rim") << QPoint(17, 4) << 1;
        QTest::newRow("corner, off the face") << QPoint(1, 1) << 0;
    }
    void pressAndRelease()
    {
        QFETCH(QPoint, at);
        QFETCH(int, clicks);
        SphereButton b;
        b.resize(b.sizeHint());
        // The points in the table hold only for this size, so a changed size hint fails here
        // first.
        QCOMPARE(b.size(), QSize(34, 34));
        QSignalSpy pressed(&b, &QAbstractButton::pressed);
        QSignalSpy released(&b, &QAbstractButton::released);
        QSignalSpy clicked(&b, &QAbstractButton::clicked);
        QTest::mouseClick(&b, Qt::LeftButton, {}, at);
        // A miss must leave the press silent too, not just the click.
        QCOMPARE(pressed.count(), clicks);
        QCOMPARE(released.count(), clicks);
        QCOMPARE(clicked.count(), clicks);
    }

    void focusAndName()
    {
        QWidget window;
        auto* first = new SphereButton(&window);
        auto* second = new SphereButton(&window);
        second->move(40, 0);
        first->setAccessibleName("Minus");
        QCOMPARE(first->focusPolicy(), Qt::StrongFocus);
        QCOMPARE(first->accessibleName(), QString("Minus"));
        window.show();
        // Only an active window gives its children keyboard focus; without the wait hasFocus()
        // could fail at random.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        first->setFocus();
        QTest::keyClick(first, Qt::Key_Tab);
        QVERIFY(second->hasFocus());
    }

    // The icon is drawn on the face, the sphere in its colour.
    void paintsIconAndColour()
    {
        SphereButton b;
        b.resize(b.sizeHint());
        b.setSphereColour(QColor(0, 0, 200));
        QPixmap icon(18, 18);
        icon.fill(QColor(255, 0, 0));
        b.setIcon(QIcon(icon));
        const QImage image = b.grab().toImage();
        // An 18 pixel icon centred on the face covers about 8 to 25, so row 17 shows the icon and
        // row 5 the bare sphere. The loose limits leave room for shading.
        const QColor centre = image.pixelColor(17, 17);
        QVERIFY2(centre.red() > 200 && centre.blue() < 60, qPrintable(centre.name()));
        const QColor face = image.pixelColor(17, 5);
        QVERIFY2(face.blue() > face.red() && face.blue() > 100, qPrintable(face.name()));
    }
};

QTEST_MAIN(TestSphereButton)
#include "test_spherebutton.moc"
