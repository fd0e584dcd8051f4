// One press per hold: the rule for held keys, fed with the events a desktop
// delivers. A row is a script of events; each event answers with a word:
// a press "new" or "rep", a release "up" or "-", a settle the number of keys
// it found up.
#include "widgets/heldkeys.h"

#include <QKeyEvent>
#include <QtTest>

using namespace hx;

namespace {

// p press, P press flagged as auto-repeat, r release, R release flagged,
// s settle, x reset; the key: e Return (X key code 36), g ">" (60), d "."
// (the same key without Shift), G and D the same without a scan code;
// "@T" the time stamp.
QString Run(HeldKeys& keys, const QString& script)
{
    QStringList out;
    for (const QString& token : script.split(' ', Qt::SkipEmptyParts)) {
        const QChar op = token.at(0);
        if (op == 's') {
            out << QString::number(keys.settle().size());
            continue;
        }
        if (op == 'x') {
            keys.reset();
            out << "x";
            continue;
        }
        const QChar which = token.at(1);
        const ulong at = token.section('@', 1).toULong();
        Qt::Key key = Qt::Key_Return;
        quint32 scan = 36;
        if (which.toLower() == 'g' || which.toLower() == 'd') {
            key = which.toLower() == 'g' ? Qt::Key_Greater : Qt::Key_Period;
            scan = 60;
        }
        if (which.isUpper())
            scan = 0;
        const bool press = op.toLower() == 'p';
        QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, key, Qt::NoModifier, scan, 0, 0, QString(),
                        op.isUpper());
        event.setTimestamp(at);
        if (press)
            out << (keys.press(event) ? "new" : "rep");
        else
            out << (keys.release(event) ? "up" : "-");
    }
    return out.join(' ');
}

} // namespace

class TestHeldKeys : public QObject {
    Q_OBJECT
private slots:
    void rule_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("answers");
        QTest::newRow("X11 hold: release and press with one time stamp")
            << "pe@100 re@600 pe@600 re@633 pe@633 re@900 s pe@1500" << "new - rep - rep - 1 new";
        QTest::newRow("hold that Qt flags") << "pe@100 Re@600 Pe@600 re@900 s pe@1500" << "new - rep - 1 new";
        QTest::newRow("flags and plain pairs mixed")
            << "pe@100 re@600 pe@600 Re@633 Pe@633 re@666 pe@666 re@700 s" << "new - rep - rep - rep - 1";
        QTest::newRow("a press of a key that is down") << "pe@100 pe@200 Pe@300" << "new rep rep";
        QTest::newRow("quick taps, no settle between") << "pe@100 re@150 pe@300 re@350 pe@500"
                                                       << "new - new - new";
        QTest::newRow("events without time stamps") << "pe@0 re@0 pe@0 re@0 pe@0" << "new up new up new";
        QTest::newRow("settled too early: its press is still a repeat")
            << "pe@100 re@600 s pe@600 re@700 s pe@800" << "new - 1 rep - 1 new";
        QTest::newRow("a hold that began elsewhere") << "re@600 pe@600 re@633 pe@633 re@700 s pe@900"
                                                     << "- rep - rep - 1 new";
        QTest::newRow("a hold that began elsewhere, flagged") << "Re@600 Pe@600 Re@633 Pe@633 re@700 s pe@900"
                                                              << "- rep - rep - 1 new";
        // Qt flags the first press after a key came up where the program did
        // not see it: the key is up here, so the press is new.
        QTest::newRow("flagged press after a release never seen")
            << "pe@100 Re@600 Pe@600 x Pe@1500 re@1600 s pe@1700" << "new - rep x new - 1 new";
        QTest::newRow("flagged press of a key never pressed") << "Pe@1500 Pe@1533 re@1600 s" << "new rep - 1";
        QTest::newRow("reset: the next press is new") << "pe@100 x pe@200" << "new x new";
        QTest::newRow("nothing down, nothing settles") << "s re@100 s" << "0 - 0";
        QTest::newRow("Shift let go first: the key comes up as another text")
            << "pg@100 rd@600 pd@600 rd@800 s pg@900" << "new - rep - 1 new";
        QTest::newRow("two keys apart") << "pe@100 pg@150 re@600 pe@600 rg@700 s pg@800 pe@850"
                                        << "new new - rep - 1 new rep";
        QTest::newRow("no scan code: known by the Qt key")
            << "pG@100 rG@600 pG@600 rG@700 s pD@800 pG@900" << "new - rep - 1 new new";
    }
    void rule()
    {
        QFETCH(QString, script);
        QFETCH(QString, answers);
        HeldKeys keys;
        QCOMPARE(Run(keys, script), answers);
    }

    // What settles names the key by its Qt key code, as the press gave it.
    void settleNamesTheKey()
    {
        HeldKeys keys;
        Run(keys, "pg@100 rd@600");
        QCOMPARE(keys.settle(), QList<int>{Qt::Key_Greater});
    }
};

QTEST_MAIN(TestHeldKeys)
#include "test_heldkeys.moc"
