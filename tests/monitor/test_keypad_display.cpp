// The front panel's logic without its window: the display-code mapping, the
// cells and their drawing rule, the keypad's pending key with its hold
// counter, and the test that refuses Enter.
#include "monitor/displaycodes.h"
#include "monitor/keypadstate.h"

#include <QtTest>

using namespace hx;

// Drives three pieces of panel logic as plain values, with no window and no drive: display words
// become text and then cells, key presses and ticks become values for the key word, and a pair of
// display lines decides whether Enter is refused. Most tests are tables: QtTest runs the function
// once for each row of its _data partner, and QFETCH takes the row's columns by name and type. The
// display and keypad objects are local to the test bodies, so no drawn cell or hold count carries
// over from one row to the next.
class TestKeypadDisplay : public QObject {
    Q_OBJECT
private slots:
    // One display word: its two characters, high byte first, and what the
    // two cells draw.
    void displayWord_data()
    {
        // Apart from the hexadecimal row, value is the decimal text of a signed 16-bit word, so a
        // high byte from 0x80 up gives a negative number: -32736 is 0x8020, the euro and then a
        // blank. The text and cells columns differ where the converted character is not what the
        // cell draws.
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("cells");
        QTest::addColumn<bool>("symbolHigh");
        QTest::addColumn<bool>("symbolLow");
        QTest::newRow("0x0241: less-than, A") << "577" << "<A" << "<A" << false << false;
        QTest::newRow("0: two e acute") << "0" << QString::fromUtf8("éé") << QString::fromUtf8("éé") << false << false;
        QTest::newRow("-3: 255 and 253") << "-3" << QString::fromUtf8("ÿý") << QString::fromUtf8("ÿý") << false << false;
        QTest::newRow("0x0603: plus-minus, greater-than") << "1539" << QString::fromUtf8("±>") << QString::fromUtf8("±>") << false << false;
        QTest::newRow("0x07DF: superscript two, ordinal") << "2015" << QString::fromUtf8("²º") << QString::fromUtf8("²º") << false << false;
        // Bytes 126 and 244 both become '~' in the text, and the cell draws that character as
        // omega with its symbol flag set. 32288 is 0x7E20 and -3040 is 0xF420, so in both rows the
        // low byte is an ordinary blank.
        QTest::newRow("126: omega") << "32288" << "~ " << QString::fromUtf8("Ω ") << true << false;
        QTest::newRow("244: omega") << "-3040" << "~ " << QString::fromUtf8("Ω ") << true << false;
        QTest::newRow("4 and 5: copyright, registered") << "1029" << QString(QChar(4)) + QChar(5)
                                                         << QString::fromUtf8("©®") << true << true;
        QTest::newRow("0x80: euro") << "-32736" << QString::fromUtf8("€ ") << QString::fromUtf8("€ ") << false << false;
        // A code with nothing to draw keeps its character in the text, while its cell becomes a
        // blank. It still takes up its place: in the row for 127, 0x7F41 puts the A in the second
        // cell, not the first.
        QTest::newRow("0x81: undefined, blank") << "-32480" << QString(QChar(0x81)) + " " << "  " << false << false;
        QTest::newRow("0x9F: Y diaeresis") << "-24800" << QString::fromUtf8("Ÿ ") << QString::fromUtf8("Ÿ ") << false << false;
        QTest::newRow("1: blank") << "288" << QString(QChar(1)) + " " << "  " << false << false;
        QTest::newRow("127: blank") << "32577" << QString(QChar(127)) + "A" << " A" << false << false;
        QTest::newRow("hexadecimal text") << "&H4142" << "AB" << "AB" << false << false;
    }
    void displayWord()
    {
        QFETCH(QString, value);
        QFETCH(QString, text);
        QFETCH(QString, cells);
        QFETCH(bool, symbolHigh);
        QFETCH(bool, symbolLow);
        QCOMPARE(DisplayWordText(value), text);
        DisplayCells display;
        display.drawLine(0, text);
        QCOMPARE(display.lineText(0).left(2), cells);
        QCOMPARE(display.cell(0, 0).symbol, symbolHigh);
        QCOMPARE(display.cell(0, 1).symbol, symbolLow);
    }

    // A shorter text draws only its own cells: the rest keep character and
    // face; an empty text draws nothing.
    void cellsBeyondTheLength()
    {
        DisplayCells display;
        QCOMPARE(display.lineText(0), QString(16, ' '));
        // The '~' stands at index 14 so that the later text of 13 characters ends before it: cells
        // 0 to 12 are replaced, and N, omega and P in cells 13 to 15 have to survive.
        display.drawLine(0, "ABCDEFGHIJKLMN~P");
        display.drawLine(1, "second line here");
        QVERIFY(display.cell(0, 14).symbol);
        display.drawLine(0, "Timeout error");
        display.drawLine(1, "");
        QCOMPARE(display.lineText(0), QString::fromUtf8("Timeout errorNΩP"));
        QVERIFY(display.cell(0, 14).symbol);
        QVERIFY(!display.cell(0, 12).symbol);
        QCOMPARE(display.lineText(1), QString("second line here"));
        display.drawLine(1, "a text longer than sixteen");
        QCOMPARE(display.lineText(1), QString("a text longer th"));
    }

    // Key events and ticks: "press N", "release", "tick N" (each tick's
    // value written with success).
    void keySequences_data()
    {
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QList<int>>("sent");
        // Stands for n ticks that each send v. The first ten ticks of a hold send the plain key
        // value; from the eleventh on 16384 is added, so minus goes from 128 to 16512 and plus
        // from 8 to 16392.
        const auto times = [](int n, int v) { return QList<int>(n, v); };
        QTest::newRow("minus held 15 ticks") << QStringList{"press 0", "tick 15"} << times(10, 128) + times(5, 16512);
        QTest::newRow("plus held 12 ticks") << QStringList{"press 1", "tick 12"} << times(10, 8) + times(2, 16392);
        QTest::newRow("Esc clicked") << QStringList{"press 3", "release", "tick 3"} << QList<int>{2};
        // Unlike minus and plus, a held Esc sends its value once and then nothing, the same as a
        // click.
        QTest::newRow("Esc held") << QStringList{"press 3", "tick 3"} << QList<int>{2};
        QTest::newRow("less-than, greater-than")
            << QStringList{"press 4", "tick 1", "press 5", "tick 2"} << QList<int>{64, 32};
        QTest::newRow("Enter") << QStringList{"press 2", "tick 2"} << QList<int>{4};
        // The release comes before the first tick, yet the press is not lost: its value goes out
        // exactly once.
        QTest::newRow("quick click of minus") << QStringList{"press 0", "release", "tick 3"} << QList<int>{128};
        QTest::newRow("minus released after its write")
            << QStringList{"press 0", "tick 2", "release", "tick 2"} << QList<int>{128, 128};
        // The hold count does not belong to one key. After twelve ticks of minus, less-than goes
        // out as 64 + 16384 = 16448, but still only once: the second tick and the one after the
        // release add nothing.
        QTest::newRow("less-than during a long hold")
            << QStringList{"press 0", "tick 12", "press 4", "tick 2", "release", "tick 1"}
            << times(10, 128) + times(2, 16512) + QList<int>{16448};
        QTest::newRow("a press replaces the pending key, the count goes on")
            << QStringList{"press 0", "tick 10", "press 5", "tick 1"} << times(10, 128) + QList<int>{16416};
        QTest::newRow("an idle tick starts the count again")
            << QStringList{"press 0", "tick 11", "release", "tick 1", "press 0", "tick 1"}
            << times(10, 128) + QList<int>{16512, 128};
        QTest::newRow("contrast key") << QStringList{"press 6", "tick 2"} << QList<int>{};
        QTest::newRow("unknown key") << QStringList{"press 9", "tick 2"} << QList<int>{};
    }
    void keySequences()
    {
        QFETCH(QStringList, script);
        QFETCH(QList<int>, sent);
        KeypadState keypad;
        QList<int> out;
        for (const QString& op : script) {
            const QStringList parts = op.split(' ');
            if (parts[0] == "press") {
                keypad.press(parts[1].toInt());
            } else if (parts[0] == "release") {
                keypad.release();
            } else {
                for (int i = 0; i < parts[1].toInt(); ++i) {
                    // A tick with nothing to send returns 0 and leaves no entry in out. written()
                    // follows only a value that was sent, and comes before the next step(), so the
                    // next tick sees that write as done.
                    if (const int v = keypad.step()) {
                        out << v;
                        keypad.written();
                    }
                }
            }
        }
        QCOMPARE(out, sent);
    }

    // A PC key reaches the drive as the code of its keypad key: the value
    // the next tick writes to the key word (0: nothing is written).
    void pcKeys_data()
    {
        QTest::addColumn<int>("character");
        QTest::addColumn<int>("written");
        QTest::newRow("less-than") << int('<') << 64;
        QTest::newRow("greater-than") << int('>') << 32;
        QTest::newRow("space: Enter") << int(' ') << 4;
        QTest::newRow("Esc") << 27 << 2;
        // The panel has plus and minus keys, but these characters do not reach them, and Enter is
        // the space bar, not the carriage return.
        QTest::newRow("plus sign") << int('+') << 0;
        QTest::newRow("minus sign") << int('-') << 0;
        QTest::newRow("carriage return") << int('\r') << 0;
        QTest::newRow("letter") << int('a') << 0;
    }
    void pcKeys()
    {
        QFETCH(int, character);
        QFETCH(int, written);
        KeypadState keypad;
        keypad.press(PcKeyIndex(character));
        QCOMPARE(keypad.step(), written);
    }

    // The screen titles of the three languages, as the drive shows them.
    void enterTest_data()
    {
        QTest::addColumn<QString>("line1");
        QTest::addColumn<QString>("line2");
        QTest::addColumn<bool>("refused");
        QTest::newRow("autophasing, lower case, blanks") << "  autophasing   " << "" << true;
        QTest::newRow("AUTOPHASING") << "AUTOPHASING" << "anything" << true;
        QTest::newRow("phasing") << "    Phasing     " << "" << true;
        QTest::newRow("mise en phase") << " Mise en phase  " << "" << true;
        QTest::newRow("taratura offset") << " Taratura offset" << "" << true;
        QTest::newRow("current offset") << " current offset " << "" << true;
        QTest::newRow("tarage offset") << "TARAGE OFFSET" << "" << true;
        // A split title is matched on the two lines joined: the sixteen characters "VARIABILI<
        // VO" followed by "RN" give the full title once the blanks at the end are ignored.
        QTest::newRow("variabili split") << "VARIABILI<    VO" << "RN              " << true;
        QTest::newRow("variables, one line") << "Vorn<  Variables" << "" << true;
        QTest::newRow("variables split, French") << "Variables<    Vo" << "rn" << true;
        QTest::newRow("home") << "HX4400 Rel.3.200" << "     READY" << false;
        // From here on come near misses: a title must fill the whole line, not just begin it, and
        // only blanks are stripped from its ends. In the split row the joined text ends in "VOR
        // N", and a blank inside a title counts.
        QTest::newRow("title and more") << "AUTOPHASING DONE" << "" << false;
        QTest::newRow("a tab is not a blank") << "\tAUTOPHASING" << "" << false;
        QTest::newRow("split title broken by a blank") << "VARIABILI<    VO" << "R N" << false;
        QTest::newRow("value screen") << "Speed reference" << "   1500 rpm" << false;
    }
    void enterTest()
    {
        QFETCH(QString, line1);
        QFETCH(QString, line2);
        QFETCH(bool, refused);
        // The titles are in upper case while the rows mix cases, so the comparison has to ignore
        // case. Line titles are compared with the first line alone, which is why "anything" on the
        // second line does not matter.
        const QStringList lineTitles{"AUTOPHASING", "PHASING", "MISE EN PHASE",
                                     "TARATURA OFFSET", "CURRENT OFFSET", "TARAGE OFFSET"};
        const QStringList splitTitles{"VARIABILI<    VORN", "VORN<  VARIABLES", "VARIABLES<    VORN"};
        QCOMPARE(EnterRefused(line1, line2, lineTitles, splitTitles), refused);
    }
};

QTEST_MAIN(TestKeypadDisplay)
#include "test_keypad_display.moc"
