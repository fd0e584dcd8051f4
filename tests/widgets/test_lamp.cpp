// The indicator lamp: its colours, its texts, what it tells a screen reader,
// and that it never takes the focus.
#include "widgets/lamp.h"

#include <QImage>
#include <QtTest>

using hx::Lamp;

namespace {
// The colour at the middle of the lamp's square.
QColor SquareColour(Lamp& lamp)
{
    // Renders the widget off screen, so the lamp needs no window and need not be shown first.
    const QImage image = lamp.grab().toImage();
    const int side = lamp.fontMetrics().height();
    // The sample counts on a square as high as the font, one pixel in from the left and centred
    // vertically. It is taken two pixels right of and below the centre: with a font height of 16,
    // x is 1 + 8 + 2 = 11.
    return image.pixelColor(1 + side / 2 + 2, lamp.height() / 2 + 2);
}
} // namespace

class TestLamp : public QObject {
    Q_OBJECT
private slots:
    void states_data()
    {
        QTest::addColumn<QString>("onText");
        QTest::addColumn<QString>("offText");
        QTest::addColumn<bool>("lit");
        QTest::addColumn<QString>("described");
        // With no texts set, the lamp describes itself with the built-in words "Off" and "On".
        QTest::newRow("plain off") << QString() << QString() << false << "Off";
        QTest::newRow("plain lit") << QString() << QString() << true << "On";
        QTest::newRow("texts off") << "Recupero Inserito" << "Recupero Disinserito" << false << "Recupero Disinserito";
        QTest::newRow("texts lit") << "Recupero Inserito" << "Recupero Disinserito" << true << "Recupero Inserito";
    }
    void states()
    {
        QFETCH(QString, onText);
        QFETCH(QString, offText);
        QFETCH(bool, lit);
        QFETCH(QString, described);
        Lamp lamp;
        lamp.setOnText(onText);
        lamp.setOffText(offText);
        lamp.setAccessibleName("RR Status");
        lamp.setValue(lit);
        // The lamp is in no layout, so it gets its size here, after the texts that the hint
        // depends on and before the colour is sampled.
        lamp.resize(lamp.sizeHint());
        QCOMPARE(lamp.value(), lit);
        QCOMPARE(lamp.accessibleDescription(), described);
        QCOMPARE(lamp.accessibleName(), QString("RR Status"));
        const QColor c = SquareColour(lamp);
        // Lit is red and unlit is green; the wide thresholds leave room for shading.
        if (lit)
            QVERIFY2(c.red() > 150 && c.green() < 80, qPrintable(c.name()));
        else
            QVERIFY2(c.green() > 150 && c.red() < 80, qPrintable(c.name()));
        // The hint must exceed the bare off text, also in the lit row, where the other text shows.
        if (!onText.isEmpty())
            QVERIFY(lamp.sizeHint().width() > lamp.fontMetrics().horizontalAdvance(offText));
    }

    // Texts changed while lit describe the lamp at once.
    void textsFollowTheLanguage()
    {
        Lamp lamp;
        lamp.setValue(true);
        lamp.setOnText("Recupero Inserito");
        QCOMPARE(lamp.accessibleDescription(), QString("Recupero Inserito"));
        lamp.setOnText("RR Protection Enable");
        QCOMPARE(lamp.accessibleDescription(), QString("RR Protection Enable"));
        // No off text was set, so the built-in word returns and the on text must not linger.
        lamp.setValue(false);
        QCOMPARE(lamp.accessibleDescription(), QString("Off"));
    }

    void takesNoFocus()
    {
        QWidget window;
        auto* lamp = new Lamp(&window);
        QCOMPARE(lamp->focusPolicy(), Qt::NoFocus);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The lamp is the window's only child, so Tab has no other widget to go to.
        QTest::keyClick(&window, Qt::Key_Tab);
        QVERIFY(!lamp->hasFocus());
    }
};

QTEST_MAIN(TestLamp)
#include "test_lamp.moc"
