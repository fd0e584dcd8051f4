// The phasing-check window: its arithmetic, its load, the check and the
// phasing command against the simulated drive, and its Utility item that
// only the service setting offers.
#include "monitor/phasingwindow.h"

#include "monitor/phasingcheck.h"
#include "monitorfixture.h"
#include "shell/commands.h"
#include "sim/phasing.h"
#include "widgets/numedit.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace hx;
using namespace montest;

namespace {

// Title of the box that follows a failed drive request. It tells a communication failure from the
// check's own messages, whose boxes are titled "HX4400 Loader".
const QString kCommTitleIt = QStringLiteral("Errore di comunicazione");

// Builds the traffic expected of a check: one read for each word from 982 up to and including
// upTo. The default covers all sixteen readings, 994 the thirteen before word 995, and 989 the
// eight before a failure at word 990.
QStringList ReadingReads(int upTo = 997)
{
    QStringList out;
    for (int a = 982; a <= upTo; ++a)
        out << QStringLiteral("R %1").arg(a);
    return out;
}

// Showing the window also runs its load, so the port and the drive's words must be prepared before
// this call. The cast gives null if the registry returns something other than a PhasingWindow.
PhasingWindow* OpenPhasing()
{
    return qobject_cast<PhasingWindow*>(Registry::instance().show(win::ORVELLE));
}

// Keeps the order of the boxes, so index k in the result belongs to the reading in word 982 + k.
QStringList Texts(const std::array<QLineEdit*, 16>& boxes)
{
    QStringList out;
    for (QLineEdit* b : boxes)
        out << b->text();
    return out;
}

} // namespace

// Tests the phasing check from its bare arithmetic up to clicks in the window. The arithmetic rows
// call CheckReadings directly; the other tests build a Fixture around a simulated drive, open the
// window and compare the drive's request log, the recorded message boxes and the window's fields.
// Drive words are set before the window opens, because opening reads them. Where a click is
// tested, the log is cleared after opening so that it holds only what the click caused, and faults
// meant for the check are set then too, or the load would meet them first.
class TestPhasing : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls this after each data row, even when a failed QVERIFY or QCOMPARE has returned
    // from the test early; a call at the end of a test body would then be skipped.
    void cleanup() { Clean(); }

    void arithmetic_data()
    {
        QTest::addColumn<QList<int>>("readings");
        QTest::addColumn<double>("allowed");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<bool>("abort");
        QTest::addColumn<int>("average");
        QTest::addColumn<bool>("accepted");
        // One reading that differs from fifteen equal ones keeps the sums easy to follow:
        // with(522, 500) adds up to 8022, and 8022 / 16 = 501.375 rounds to 501.
        const auto with = [](int first, int rest) {
            QList<int> r(16, rest);
            r[0] = first;
            return r;
        };
        // Only a spread above the allowed difference aborts: 522 - 500 = 22 passes, 23 does not.
        // The abort flag and the acceptance of the average are independent, so the next row has
        // both true.
        QTest::newRow("spread equal to the difference") << with(522, 500) << 22.0 << 522 << 500 << false << 501 << true;
        QTest::newRow("spread one more") << with(523, 500) << 22.0 << 523 << 500 << true << 501 << true;
        // A half goes to the even neighbour: 8 / 16 = 0.5 gives 0 and 24 / 16 = 1.5 gives 2, where
        // rounding halves up would give 1 and 2. The second row allows 30 so that its spread of 24
        // does not abort.
        QTest::newRow("sum 8: half to even 0") << with(8, 0) << 22.0 << 8 << 0 << false << 0 << true;
        QTest::newRow("sum 24: half to even 2") << with(24, 0) << 30.0 << 24 << 0 << false << 2 << true;
        // The accepted averages run from 0 to 1024 with both ends included; the rows for -1 and
        // 1025 lie just outside.
        QTest::newRow("average 0") << QList<int>(16, 0) << 22.0 << 0 << 0 << false << 0 << true;
        QTest::newRow("average 1024") << QList<int>(16, 1024) << 22.0 << 1024 << 1024 << false << 1024 << true;
        QTest::newRow("average -1") << QList<int>(16, -1) << 22.0 << 0 << -1 << false << -1 << false;
        QTest::newRow("average 1025") << QList<int>(16, 1025) << 22.0 << 1025 << 1025 << false << 1025 << false;
        // The largest value starts from 0 and the smallest from 2000, and a reading replaces them
        // only by going beyond. Here the spread is therefore 0 - (-5) = 5, not the 2 between the
        // readings; sixteen times 2100 likewise gives 2100 - 2000 = 100, just equal to the allowed
        // 100.
        QTest::newRow("all negative: maximum 0") << with(-5, -3) << 22.0 << 0 << -5 << false << -3 << false;
        QTest::newRow("all above 2000: minimum 2000") << QList<int>(16, 2100) << 100.0 << 2100 << 2000 << false << 2100 << false;
        // Sixteen times 30000 is 480000, which a 16-bit sum could not hold. The readings are all
        // equal and still abort, because the smallest value stays at its start: 30000 - 2000 =
        // 28000.
        QTest::newRow("sum beyond 16 bits") << QList<int>(16, 30000) << 22.0 << 30000 << 2000 << true << 30000 << false;
    }
    void arithmetic()
    {
        QFETCH(QList<int>, readings);
        QFETCH(double, allowed);
        QFETCH(int, maximum);
        QFETCH(int, minimum);
        QFETCH(bool, abort);
        QFETCH(int, average);
        QFETCH(bool, accepted);
        std::array<int, 16> r{};
        // std::copy does not check the size of its target, so a row must not hold more than
        // sixteen readings. With fewer, the remaining ones would stay 0 and count in the average.
        std::copy(readings.begin(), readings.end(), r.begin());
        const PhasingVerdict v = CheckReadings(r, allowed);
        QCOMPARE(v.maximum, maximum);
        QCOMPARE(v.minimum, minimum);
        QCOMPARE(v.spread, maximum - minimum);
        QCOMPARE(v.abort, abort);
        QCOMPARE(v.average, average);
        QCOMPARE(v.accepted, accepted);
    }

    // The load: the pole count picks the start button, then the offset and
    // the two currents; a failed read leaves its field and one box follows.
    void load_data()
    {
        QTest::addColumn<int>("poles");
        QTest::addColumn<int>("failing");
        QTest::addColumn<bool>("button32");
        QTest::addColumn<bool>("button12");
        QTest::addColumn<int>("offset");
        QTest::newRow("32 poles") << 32 << 0 << true << false << 512;
        QTest::newRow("12 poles") << 12 << 0 << false << true << 512;
        QTest::newRow("0 poles: both") << 0 << 0 << true << true << 512;
        // The failed read leaves the offset at 0 instead of 512 but does not end the load: the two
        // currents, read after it, must still arrive.
        QTest::newRow("offset read fails") << 32 << 981 << true << false << 0;
    }
    void load()
    {
        QFETCH(int, poles);
        QFETCH(int, failing);
        QFETCH(bool, button32);
        QFETCH(bool, button12);
        QFETCH(int, offset);
        Fixture fx(5200);
        QVERIFY(fx.ok);
        QVERIFY(fx.link.open()); // the load takes the port as it is
        fx.drive().setWord(737, poles);
        fx.drive().setWord(981, 512);
        fx.drive().setWord(970, 12);
        fx.drive().setWord(971, 6);
        if (failing)
            fx.drive().setFault(FailRequests(failing, 1));
        PhasingWindow* w = OpenPhasing();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QString("Orvelle Phasing Procedure"));
        // isHidden() tells whether the button itself is hidden, whereas isVisible() would also be
        // false if the window around it were not on the screen.
        QCOMPARE(!w->Command1->isHidden(), button32);
        QCOMPARE(!w->Command2->isHidden(), button12);
        QCOMPARE(w->average->value(), double(offset));
        QCOMPARE(w->current_lock->value(), 12.0);
        QCOMPARE(w->current_move->value(), 6.0);
        QCOMPARE(w->range->value(), 22.0);
        if (failing) {
            QCOMPARE(fx.seam.boxes.size(), 1);
            QCOMPARE(fx.seam.boxes[0].title, kCommTitleIt);
            QCOMPARE(fx.seam.boxes[0].text.count('\r'), 2);
        } else {
            QVERIFY(fx.seam.boxes.isEmpty());
        }
        // Opening the window must leave the drive as it was: the log may hold reads but no write.
        QCOMPARE(fx.traffic().filter("W "), QStringList{});
    }

    // The check against the drive: the readings, the verdict and, for an
    // accepted average, its write before "Average Value is OK".
    void check_data()
    {
        QTest::addColumn<int>("release");
        QTest::addColumn<int>("centre");
        QTest::addColumn<int>("spread");
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("written"); // -1: nothing
        QTest::addColumn<QString>("max");
        QTest::addColumn<QString>("min");
        // The simulated readings rise from 512 - 7 = 505 to 519: reading k is 505 + 14 * k / 15
        // with the fraction dropped. They add up to 8185, and 8185 / 16 = 511.56 rounds to the 512
        // that is written.
        QTest::newRow("good, 5200") << 5200 << 512 << 14 << "Average Value is OK" << 512 << "519" << "505";
        QTest::newRow("average refused") << 5200 << 1100 << 10 << "Average Value is NOT OK" << -1 << "1105" << "1095";
        // The readings run from 497 to 527, a spread of 30 against the 22 that the range field
        // holds after the load, so the check ends before it judges the average.
        QTest::newRow("spread too large") << 5200 << 512 << 30 << "Phasing ABORT System" << -1 << "527" << "497";
    }
    void check()
    {
        QFETCH(int, release);
        QFETCH(int, centre);
        QFETCH(int, spread);
        QFETCH(QString, box);
        QFETCH(int, written);
        QFETCH(QString, max);
        QFETCH(QString, min);
        Fixture fx(release);
        QVERIFY(fx.ok);
        QVERIFY(fx.link.open());
        // 300 differs from each average in the table, so a word 981 or an average field that the
        // check left alone can be told from one it filled.
        fx.drive().setWord(981, 300);
        hxsim::Phasing::attach(fx.drive()).setReadings(centre, spread);
        PhasingWindow* w = OpenPhasing();
        QVERIFY(w);
        fx.drive().clearRequests();
        int offsetDuringBox = 0;
        // Reads word 981 at the moment the message appears. This pins the order of write and
        // message: the new offset must already be in the drive when success is announced, which a
        // comparison after the click could not show.
        fx.seam.onBox = [&](const MsgRecord&) { offsetDuringBox = fx.drive().word(981); };
        QTest::mouseClick(w->Command1, Qt::LeftButton);

        QCOMPARE(fx.seam.boxes.size(), 1);
        QCOMPARE(fx.seam.boxes[0].text, box);
        QCOMPARE(fx.seam.boxes[0].title, QString("HX4400 Loader"));
        QCOMPARE(fx.seam.boxes[0].icon, box == "Average Value is OK" ? MsgIcon::None : MsgIcon::Critical);
        QStringList traffic = ReadingReads();
        if (written >= 0)
            traffic << QStringLiteral("W 981=%1").arg(written);
        QCOMPARE(fx.traffic(), traffic);
        QCOMPARE(offsetDuringBox, written >= 0 ? written : 300);
        QCOMPARE(w->orv_max->text(), max);
        QCOMPARE(w->orv_min->text(), min);
        QCOMPARE(w->difference->text(), QString::number(max.toInt() - min.toInt()));
        QCOMPARE(w->orv[0]->text(), QString::number(centre - spread / 2));
        if (box == "Phasing ABORT System")
            QCOMPARE(w->average->value(), 300.0); // no verdict on the average
        else
            QCOMPARE(w->average->value(), double(centre));
        // A refused average is still shown, marked as out of range: the field holds 1100, above
        // the limit of 1024, while the drive keeps its 300.
        QCOMPARE(w->average->isOutOfRange(), box == "Average Value is NOT OK");
    }

    // On 3200 to 3205 words 995 to 997 are the command-code, command-execute
    // and sensor-resistor words, not readings: the check shows the thirteen
    // readings, says why it stops and gives no verdict, whatever the
    // registers hold. Offsets near 0 (average 11) would otherwise pass with
    // the registers averaged in.
    void checkStopsBeforeTheRegisters_data()
    {
        QTest::addColumn<int>("release");
        QTest::addColumn<QList<int>>("registers"); // 995, 996, 997
        QTest::newRow("3200, registers 0") << 3200 << QList<int>{0, 0, 0};
        QTest::newRow("3200, last command 9") << 3200 << QList<int>{9, 1, 0};
        // The numbers alone could not give the registers away. The thirteen readings add up to
        // 118; with three times 11 the sum is 151, the average 9 and the spread 15 - 4 = 11, all
        // within the limits. The stop therefore has to depend on the release.
        QTest::newRow("3205, registers at the offsets") << 3205 << QList<int>{11, 11, 11};
        QTest::newRow("3202, registers at the offsets") << 3202 << QList<int>{11, 11, 11};
    }
    void checkStopsBeforeTheRegisters()
    {
        QFETCH(int, release);
        QFETCH(QList<int>, registers);
        Fixture fx(release);
        QVERIFY(fx.ok);
        QVERIFY(fx.link.open());
        fx.drive().setWord(981, 300);
        hxsim::Phasing::attach(fx.drive()).setReadings(11, 14); // 4 to 18
        // Done after setReadings, so that the row's values are the last ones given to words 995 to
        // 997.
        for (int i = 0; i < 3; ++i)
            fx.drive().setWord(995 + i, registers[i]);
        PhasingWindow* w = OpenPhasing();
        QVERIFY(w);
        fx.drive().clearRequests();
        QTest::mouseClick(w->Command1, Qt::LeftButton);

        // The last read is word 994, so the check stops without even reading the registers, and
        // the log has no write.
        QCOMPARE(fx.traffic(), ReadingReads(994));
        QCOMPARE(int(fx.drive().word(981)), 300);
        QCOMPARE(fx.seam.boxes.size(), 1);
        QCOMPARE(fx.seam.boxes[0].text, QString("Readings 13 to 15 are the drive's command registers and sensor-resistor word on this release: no verdict."));
        QCOMPARE(fx.seam.boxes[0].title, QString("HX4400 Loader"));
        QCOMPARE(fx.seam.boxes[0].icon, MsgIcon::Critical);
        const QStringList texts = Texts(w->orv);
        // Reading k is 4 + 14 * k / 15 with the fraction dropped: k = 0 and k = 1 both give 4, and
        // k = 12 gives 4 + 11 = 15.
        QCOMPARE(texts.mid(0, 13), QStringList({"4", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15"}));
        QCOMPARE(texts.mid(13), QStringList({"", "", ""}));
        QCOMPARE(w->orv_max->text(), QString());
        QCOMPARE(w->orv_min->text(), QString());
        QCOMPARE(w->difference->text(), QString());
        // Still the value from the load: no average of just the thirteen readings is put in its
        // place.
        QCOMPARE(w->average->value(), 300.0);
    }

    // The readings and the test values only show: the user cannot type into
    // them.
    void readOnlyBoxes_data()
    {
        QTest::addColumn<QString>("box");
        // The object names count from 1 and the readings from 0, so orv_1 is Reading[0] and orv_16
        // is Reading[15].
        QTest::newRow("Reading[0]") << "orv_1";
        QTest::newRow("Reading[15]") << "orv_16";
        QTest::newRow("Max Value") << "orv_max";
        QTest::newRow("Min Value") << "orv_min";
        QTest::newRow("Diff") << "difference";
    }
    void readOnlyBoxes()
    {
        QFETCH(QString, box);
        Fixture fx(5200);
        QVERIFY(fx.ok);
        QVERIFY(fx.link.open());
        hxsim::Phasing::attach(fx.drive()).setReadings(512, 14);
        PhasingWindow* w = OpenPhasing();
        QVERIFY(w);
        QTest::mouseClick(w->Command1, Qt::LeftButton);
        auto* edit = w->findChild<QLineEdit*>(box);
        QVERIFY(edit);
        const QString shown = edit->text();
        QVERIFY(!shown.isEmpty());
        edit->setFocus();
        // The keys are chosen so that an editable box could not end up with its old text: 505
        // would become 50577, then 5057 after Backspace and 057 after Delete at the start.
        QTest::keyClick(edit, Qt::Key_End);
        QTest::keyClicks(edit, "77");
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClick(edit, Qt::Key_Home);
        QTest::keyClick(edit, Qt::Key_Delete);
        QCOMPARE(edit->text(), shown);
    }

    // A failed reading stops the check: the box, nothing shown of it or
    // after it, no verdict, nothing written. A failed write: the box, no OK.
    void checkFailures_data()
    {
        QTest::addColumn<int>("failing");
        QTest::addColumn<QStringList>("traffic");
        QTest::addColumn<int>("filled");
        // Word 990 is 982 + 8, so boxes 0 to 7 are filled. The failing request appears six times
        // in the log before the check gives up, and no later word is read.
        QTest::newRow("reading 8 fails") << 990 << ReadingReads(989) + QStringList(6, "R 990") << 8;
        // The check writes word 981 but does not read it, so this fault strikes at the last step,
        // when the sixteen readings are already shown.
        QTest::newRow("the write fails") << 981 << ReadingReads() + QStringList(6, "W 981=512") << 16;
    }
    void checkFailures()
    {
        QFETCH(int, failing);
        QFETCH(QStringList, traffic);
        QFETCH(int, filled);
        Fixture fx(5200);
        QVERIFY(fx.ok);
        QVERIFY(fx.link.open());
        hxsim::Phasing::attach(fx.drive()).setReadings(512, 14);
        PhasingWindow* w = OpenPhasing();
        fx.drive().clearRequests();
        // Set only now because the load reads word 981 as well and would run into the fault of the
        // second row.
        fx.drive().setFault(FailRequests(failing, 1));
        QTest::mouseClick(w->Command1, Qt::LeftButton);
        QCOMPARE(fx.seam.boxes.size(), 1);
        QCOMPARE(fx.seam.boxes[0].title, kCommTitleIt);
        QCOMPARE(fx.traffic(), traffic);
        const QStringList texts = Texts(w->orv);
        for (int k = 0; k < 16; ++k)
            QCOMPARE(texts[k].isEmpty(), k >= filled);
        // The largest value appears only once all sixteen readings are in, and a write that fails
        // afterwards does not clear it.
        QCOMPARE(w->orv_max->text().isEmpty(), filled < 16);
    }

    // A check starts empty: a failed check after a good one shows only its
    // own readings, and no largest, smallest or spread of the earlier one.
    void checkClearsTheEarlierOne()
    {
        Fixture fx(5200);
        QVERIFY(fx.ok);
        QVERIFY(fx.link.open());
        auto& phasing = hxsim::Phasing::attach(fx.drive());
        phasing.setReadings(512, 14);
        PhasingWindow* w = OpenPhasing();
        QTest::mouseClick(w->Command1, Qt::LeftButton);
        QCOMPARE(fx.seam.boxes.size(), 1);
        QCOMPARE(fx.seam.boxes[0].text, QString("Average Value is OK"));
        QCOMPARE(Texts(w->orv), QStringList({"505", "505", "506", "507", "508", "509", "510", "511", "512", "513",
                                             "514", "515", "516", "517", "518", "519"}));
        QCOMPARE(w->orv_max->text(), QString("519"));
        QCOMPARE(w->orv_min->text(), QString("505"));
        QCOMPARE(w->difference->text(), QString("14"));

        // Readings 380 apart, and the eighth reading (word 990) fails.
        phasing.setReadings(700, 380);
        fx.drive().setFault(FailRequests(990, 1));
        QTest::mouseClick(w->Command1, Qt::LeftButton);
        QCOMPARE(fx.seam.boxes.size(), 2);
        QCOMPARE(fx.seam.boxes[1].title, kCommTitleIt);
        // The readings start at 700 - 190 = 510 and rise by 380 / 15, about 25.3, with fractions
        // dropped. None of the eight equals what its box showed after the first check, so a
        // leftover value would be noticed.
        QCOMPARE(Texts(w->orv), QStringList({"510", "535", "560", "586", "611", "636", "662", "687", "", "", "", "",
                                             "", "", "", ""}));
        QCOMPARE(w->orv_max->text(), QString());
        QCOMPARE(w->orv_min->text(), QString());
        QCOMPARE(w->difference->text(), QString());
    }

    // A drive that stays silent: the first reading's time-out ends the check.
    void silentDrive()
    {
        Fixture fx(5200);
        QVERIFY(fx.ok);
        QVERIFY(fx.link.open());
        PhasingWindow* w = OpenPhasing();
        fx.drive().clearRequests();
        // The drive falls silent only after the load has been answered, so the one box belongs to
        // the check.
        fx.drive().setSilent(true);
        QTest::mouseClick(w->Command1, Qt::LeftButton);
        fx.drive().setSilent(false);
        QCOMPARE(fx.seam.boxes.size(), 1);
        QCOMPARE(fx.seam.boxes[0].title, kCommTitleIt);
        // Six attempts at the first word and none at 983: the check does not wait through a
        // time-out for each of the sixteen readings.
        QCOMPARE(fx.traffic(), QStringList(6, "R 982"));
        QVERIFY(w->orv[0]->text().isEmpty());
    }

    // The phasing command: the release gate, the port, the fault words,
    // then code 5 and the execute word.
    void phasingCommand_data()
    {
        QTest::addColumn<int>("release");
        QTest::addColumn<int>("fault780");
        QTest::addColumn<QStringList>("traffic");
        QTest::addColumn<QList<int>>("executed");
        QTest::addColumn<QString>("box");
        // The code and execute words depend on the release: 995 and 996 on 3200, 973 and 974 on
        // 5200, where 995 to 997 are readings. The code is written first, so it is in place when
        // the execute word starts the command.
        QTest::newRow("3200") << 3200 << 0 << QStringList{"R 779", "R 780", "W 995=5", "W 996=1"} << QList<int>{5}
                              << QString();
        QTest::newRow("5200") << 5200 << 0 << QStringList{"R 779", "R 780", "W 973=5", "W 974=1"} << QList<int>{5}
                              << QString();
        // A nonzero word 780 ends the command after both fault words have been read: nothing is
        // written, and no box explains it.
        QTest::newRow("a fault") << 3200 << 4 << QStringList{"R 779", "R 780"} << QList<int>{} << QString();
        QTest::newRow("release 1700") << 1700 << 0 << QStringList{} << QList<int>{}
                                      << "Function is available for 3.20x version and 5.200 version.";
    }
    void phasingCommand()
    {
        QFETCH(int, release);
        QFETCH(int, fault780);
        QFETCH(QStringList, traffic);
        QFETCH(QList<int>, executed);
        QFETCH(QString, box);
        Fixture fx(release);
        QVERIFY(fx.ok);
        // The refusal text in the table is the one expected with language index 1.
        LanguageIndex = 1;
        auto& phasing = hxsim::Phasing::attach(fx.drive());
        fx.drive().setWord(780, fault780);
        PhasingWindow* w = OpenPhasing(); // its reads fail at once: the port is closed
        QCOMPARE(fx.seam.boxes.size(), 1);
        // The box of the failed load has been counted and is removed here, so the checks below see
        // only boxes from the command itself.
        fx.seam.boxes.clear();
        fx.drive().clearRequests();
        QTest::mouseClick(w->Command3, Qt::LeftButton);
        QCOMPARE(fx.traffic(), traffic);
        QList<int> codes;
        for (const hxsim::ExecutedCommand& c : fx.drive().executedCommands())
            codes << c.code;
        QCOMPARE(codes, executed);
        // The simulated drive refills its readings once for each executed command, so a command
        // that was stopped must leave the count at 0.
        QCOMPARE(phasing.refills(), executed.size());
        // Only the release row expects a box, so this line also says that the command opens the
        // closed port by itself, even when a fault then stops it, and that the release is tested
        // before the port is touched.
        QCOMPARE(MSComm1().PortOpen(), box.isEmpty());
        if (box.isEmpty()) {
            QVERIFY(fx.seam.boxes.isEmpty());
        } else {
            QCOMPARE(fx.seam.boxes.size(), 1);
            QCOMPARE(fx.seam.boxes[0].text, box);
        }
    }

    // "Start Read 12 poles" does nothing.
    void twelvePoles()
    {
        Fixture fx(5200);
        QVERIFY(fx.ok);
        QVERIFY(fx.link.open());
        // With twelve poles the load shows Command2, so the click goes to a button that is on
        // offer.
        fx.drive().setWord(737, 12);
        PhasingWindow* w = OpenPhasing();
        fx.drive().clearRequests();
        QTest::mouseClick(w->Command2, Qt::LeftButton);
        QVERIFY(fx.traffic().isEmpty());
        QVERIFY(fx.seam.boxes.isEmpty());
    }

    // The Utility item exists only with service/PhasingCheck=true; it opens
    // the window, which reads the drive.
    void utilityItem_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<bool>("offered");
        // This row still uses the empty temporary folder, so a configuration of the user who runs
        // the test cannot change the result.
        QTest::newRow("no file") << QByteArray() << false;
        QTest::newRow("false") << QByteArray("[service]\nPhasingCheck=false\n") << false;
        QTest::newRow("true") << QByteArray("[service]\nPhasingCheck=true\n") << true;
    }
    void utilityItem()
    {
        QFETCH(QByteArray, config);
        QFETCH(bool, offered);
        QTemporaryDir dir;
        if (!config.isEmpty()) {
            // The file object ends with this block, which closes the file and flushes its contents
            // before the Fixture is built.
            QFile f(dir.filePath("hxloader.conf"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(config);
        }
        const QByteArray before = qgetenv("XDG_CONFIG_HOME");
        // The variable points to the temporary folder only while the Fixture is being built, so
        // that is when the setting has to be found. It is put back before the first check that
        // could leave the test early.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
        Fixture fx(5200);
        qputenv("XDG_CONFIG_HOME", before);
        QVERIFY(fx.ok);
        QVERIFY(fx.link.open());
        fx.drive().setWord(981, 512);
        QAction* item = MenuItems::instance().item("PhasingCheck");
        // Without the setting the item does not exist at all, rather than being disabled, so the
        // test has to return before it uses the pointer.
        QCOMPARE(item != nullptr, offered);
        if (!offered)
            return;
        QCOMPARE(item->text(), QString("Orvelle Phasing Procedure"));
        QMenu* utility = MenuItems::instance().item("Utile", 12)->menu();
        QCOMPARE(utility->actions().last(), item);
        Registry::instance().show(win::STATUS);
        // Cleared once the status window has been shown, so the log compared at the end begins
        // with the phasing load: poles, offset and the two currents, in that order.
        fx.drive().clearRequests();
        item->trigger();
        auto* w = qobject_cast<PhasingWindow*>(Registry::instance().find(win::ORVELLE));
        QVERIFY(w);
        QVERIFY(Registry::instance().isOpen(win::STATUS)); // no close list
        QCOMPARE(w->average->value(), 512.0);
        QCOMPARE(fx.traffic(), (QStringList{"R 737", "R 981", "R 970", "R 971"}));
    }
};

QTEST_MAIN(TestPhasing)
#include "test_phasing.moc"
