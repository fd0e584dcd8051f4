// The status and faults window against the simulated drive: its poll and
// failure counts, the link loss, the lamps and options as the drive's words
// set them, the writes of its options, the interlocks, the captions, the
// pages and the keypad marks at closing.
#include "monitor/statuswindow.h"

#include "link/protocol.h"
#include "monitorfixture.h"
#include "shell/commands.h"
#include "widgets/lamp.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QGroupBox>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

using namespace hx;
using namespace montest;

namespace {

const QStringList kGoodTick{"R 779", "R 779", "R 780", "R 640", "R 643"};

// The control-word options (bits 0 to 8 and 10 to 13 of word 640).
const QStringList kControlOptions{
    "Option2", "Option3", "Option18", "Option17", "Option20", "Option19", "Option34", "Option33",
    "Option4", "Option1", "Option22", "Option21", "Option16", "Option15", "Option14", "Option13",
    "Option12", "Option11", "Option24", "Option23", "Option10", "Option9", "Option26", "Option25",
    "Option5", "Option6"};
// The second status word's options.
const QStringList kStatusOptions{"Option8", "Option7", "Option28", "Option27", "Option32", "Option31"};

const QStringList kFaultLamps779{
    "bus_over", "bus_under", "bus_not_stabile", "bus_motor_incop", "bus_assente", "Rec_Rete_Incop",
    "Read_Vbus", "Temp_Rad", "IGBTFaultUBA", "IGBTFaultVBA", "IGBTFaultWBA", "IGBTFaultUBB",
    "IGBTFaultVBB", "IGBTFaultWBB", "IgbtRec", "ReadParFlash"};
const QStringList kFaultLamps780{
    "Read_Enc", "Imp_Enc", "V15piu", "V15meno", "Read_taglia", "temp_motor", "Lim_vel",
    "Err_Checksum", "Fault_resolver", "Fault_Igbt", "RR_Fault"};

StatusWindow* OpenStatus()
{
    auto* w = qobject_cast<StatusWindow*>(Registry::instance().show(win::STATUS));
    if (w)
        w->Timer1->stop(); // ticks are called by the test
    return w;
}

QStringList Checked(StatusWindow* w, const QStringList& names)
{
    QStringList out;
    for (const QString& n : names)
        if (w->option(n)->isChecked())
            out << n;
    return out;
}

QStringList Lit(StatusWindow* w, const QStringList& names)
{
    QStringList out;
    for (const QString& n : names)
        if (w->lamp(n)->value())
            out << n;
    return out;
}

// The caption a control shows.
QString CaptionOf(StatusWindow* w, const QString& name)
{
    if (QGroupBox* g = w->frame(name))
        return g->title();
    if (QRadioButton* o = w->option(name))
        return o->text();
    if (QLabel* l = w->label(name))
        return l->text();
    return QStringLiteral("?");
}

// A left click on the option's round mark.
void Click(QRadioButton* option, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mouseClick(option, button, {}, QPoint(6, option->height() / 2));
}

void PressByAccessibility(QWidget* button)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(button);
    QVERIFY(iface);
    QVERIFY(iface->actionInterface());
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

} // namespace

class TestStatus : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { Clean(); }

    // "Status/Faults" opens the window and its own timer polls the drive:
    // the link test, the two fault words, the two status words.
    void menuOpensAndTimerPolls()
    {
        Fixture fx(3200);
        QVERIFY(fx.ok);
        fx.drive().setWord(779, 0x0081);
        CmdStaFaul();
        auto* w = qobject_cast<StatusWindow*>(Registry::instance().find(win::STATUS));
        QVERIFY(w);
        QVERIFY(w->Timer1->isActive());
        QCOMPARE(w->Timer1->interval(), 200);
        QTRY_VERIFY_WITH_TIMEOUT(fx.traffic().size() >= 5, 10000);
        QCOMPARE(fx.traffic().mid(0, 5), kGoodTick);
        QTRY_VERIFY(w->lamp("bus_over")->value());
        QVERIFY(w->lamp("Temp_Rad")->value());
        QVERIFY(fx.seam.boxes.isEmpty());
    }

    // A good tick sends its five reads and writes nothing; the window keeps
    // the raw texts.
    void goodTick()
    {
        Fixture fx(3200);
        QVERIFY(fx.ok);
        fx.drive().setWord(779, 5);
        fx.drive().setWord(780, -2);
        fx.drive().setWord(640, 0x0446);
        fx.drive().setWord(643, 4);
        StatusWindow* w = OpenStatus();
        QVERIFY(w);
        QVERIFY(MSComm1().PortOpen()); // the load opened the port
        QVERIFY(fx.traffic().isEmpty()); // and sent nothing
        w->Timer1_Timer();
        QCOMPARE(fx.traffic(), kGoodTick);
        QCOMPARE(w->Text2, QString("5"));
        QCOMPARE(w->Text3, QString("-2"));
        QCOMPARE(w->Text4, QString("1094"));
        QCOMPARE(w->Text5, QString("4"));
        QCOMPARE(w->PollFailCount, 0);
    }

    // Four failed link tests in one tick: the fifth good one goes on to the
    // reads, no box. Five: the link is lost.
    void fourFailedLinkTests()
    {
        Fixture fx(3200);
        QVERIFY(fx.ok);
        StatusWindow* w = OpenStatus();
        fx.drive().setFault(FailRequests(779, 4));
        w->Timer1_Timer();
        QVERIFY(fx.seam.boxes.isEmpty());
        QVERIFY(Registry::instance().isOpen(win::STATUS));
        QCOMPARE(fx.traffic().mid(24), kGoodTick);
        QCOMPARE(w->PollFailCount, 0);
    }

    void linkLost_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("italian") << 0 << "Errore di comunicazione"
                                 << "ERRORE di comunicazione tra HX4400 e personal computer!!";
        QTest::newRow("english") << 1 << "Communication Error" << "Communication error between HX4400 and PC!!";
        QTest::newRow("french: no box") << 2 << QString() << QString();
    }
    void linkLost()
    {
        QFETCH(int, language);
        QFETCH(QString, title);
        QFETCH(QString, text);
        Fixture fx(3200);
        QVERIFY(fx.ok);
        LanguageIndex = language;
        SetMenuChecked("Tacho", 55, true);
        QPointer<StatusWindow> w = OpenStatus();
        fx.drive().setWord(640, 0x2000);
        fx.drive().setFault(FailRequests(779, 5));

        bool openDuringBox = false;
        int requestsDuringBox = -1;
        fx.seam.onBox = [&](const MsgRecord& box) {
            g_events << QStringLiteral("box ") + box.text;
            openDuringBox = Registry::instance().isOpen(win::STATUS);
            // A tick that falls due while the box is up is dropped.
            const int before = static_cast<int>(fx.drive().requests().size());
            w->Timer1_Timer();
            requestsDuringBox = static_cast<int>(fx.drive().requests().size()) - before;
        };
        w->Timer1_Timer();

        QStringList expected;
        if (!title.isEmpty()) {
            QCOMPARE(fx.seam.boxes.size(), 1);
            QCOMPARE(fx.seam.boxes[0].title, title);
            QCOMPARE(fx.seam.boxes[0].icon, MsgIcon::Critical);
            QVERIFY(openDuringBox);
            QCOMPARE(requestsDuringBox, 0);
            expected << "box " + text;
        } else {
            QVERIFY(fx.seam.boxes.isEmpty());
        }
        expected << "load HX_LOADER_SERIAL_STATE";
        QCOMPARE(g_events, expected);
        QVERIFY(!Registry::instance().isOpen(win::STATUS));
        // Five link tests of six tries, then the keypad read of the unload.
        QStringList traffic(30, "R 779");
        traffic << "R 640";
        QCOMPARE(fx.traffic(), traffic);
        QVERIFY(MenuChecked("Keylock", 13));
        QVERIFY(!KeypadUnlocked);
        // The disconnected menus.
        QVERIFY(MenuEnabled("Down", 3));
        QVERIFY(!MenuEnabled("StaFaul", 4));
        QVERIFY(!MenuEnabled("HX4400RT", 7));
        QVERIFY(!MenuEnabled("AnalogOut", 22));
        QVERIFY(!MenuChecked("Tacho", 55));
        // The window object waits for the event loop.
        QVERIFY(w);
        QTRY_VERIFY(!w);
    }

    // A drive that stays silent: the same link loss, after the link tests'
    // time-outs.
    void silentDrive()
    {
        Fixture fx(3200);
        QVERIFY(fx.ok);
        StatusWindow* w = OpenStatus();
        hxsim::Fault silent;
        silent.kind = hxsim::FaultKind::Silent;
        fx.drive().setFault(silent);
        w->Timer1_Timer();
        QCOMPARE(fx.seam.boxes.size(), 1);
        QVERIFY(!Registry::instance().isOpen(win::STATUS));
        QCOMPARE(g_events.last(), QString("load HX_LOADER_SERIAL_STATE"));
    }

    // A port that cannot be opened: the load opens it silently, the first
    // tick's link tests fail at once and the window takes its link loss, one
    // box in all.
    void portNotOpenable()
    {
        Fixture fx(3200);
        QTemporaryDir dir;
        qputenv("HXLOADER_COM1", QFile::encodeName(dir.filePath("no-such-device")));
        StatusWindow* w = OpenStatus();
        QVERIFY(w);
        QVERIFY(!MSComm1().PortOpen());
        QVERIFY(fx.seam.boxes.isEmpty());
        w->Timer1_Timer();
        qputenv("HXLOADER_COM1", fx.link.sim.devicePath().toLocal8Bit());
        QCOMPARE(fx.seam.boxes.size(), 1);
        QCOMPARE(fx.seam.boxes[0].text, QString("ERRORE di comunicazione tra HX4400 e personal computer!!"));
        QVERIFY(!Registry::instance().isOpen(win::STATUS));
        QVERIFY(fx.traffic().isEmpty());
    }

    // Word 780 failing twice in each of two ticks and once in the third: a
    // failed 780 starts the pass again at 779; the fifth failure gives the
    // box during the third tick, the status words are still read in that
    // tick, the window stays and the counts restart.
    void faultReadFailuresCount()
    {
        Fixture fx(3200);
        QVERIFY(fx.ok);
        StatusWindow* w = OpenStatus();
        const int perTick[] = {2, 2, 1};
        const int countAfter[] = {2, 4, 0};
        QStringList twoFailures{"R 779", "R 779"};
        twoFailures << QStringList(6, "R 780") << "R 779" << QStringList(6, "R 780") << "R 779" << "R 780"
                    << "R 640" << "R 643";
        QStringList third{"R 779", "R 779"};
        third << QStringList(6, "R 780") << "R 640" << "R 643";
        const QStringList traffic[] = {twoFailures, twoFailures, third};
        for (int tick = 0; tick < 3; ++tick) {
            fx.drive().clearRequests();
            fx.drive().setFault(FailRequests(780, perTick[tick]));
            w->Timer1_Timer();
            QCOMPARE(fx.seam.boxes.size(), tick == 2 ? 1 : 0);
            QCOMPARE(fx.traffic(), traffic[tick]);
            QCOMPARE(w->FaultReadFailCount, countAfter[tick]);
            QCOMPARE(w->StatusReadFailCount, 0);
        }
        QCOMPARE(fx.seam.boxes[0].text, QString("ERRORE di comunicazione tra HX4400 e personal computer!!"));
        QCOMPARE(fx.seam.boxes[0].icon, MsgIcon::Critical);
        QVERIFY(Registry::instance().isOpen(win::STATUS));
        QCOMPARE(w->PollFailCount, 0);
    }

    // The first tick with word 780 failing once: the pass starts again at
    // 779 and a good pass decodes both words.
    void faultReadRetriesFromTheFirstWord()
    {
        Fixture fx(3200);
        QVERIFY(fx.ok);
        StatusWindow* w = OpenStatus();
        fx.drive().setWord(779, 0x0001);
        fx.drive().setWord(780, 0x0001);
        fx.drive().setFault(FailRequests(780, 1));
        w->Timer1_Timer();
        QStringList traffic{"R 779", "R 779"};
        traffic << QStringList(6, "R 780") << "R 779" << "R 780" << "R 640" << "R 643";
        QCOMPARE(fx.traffic(), traffic);
        QCOMPARE(Lit(w, {"bus_over", "Read_Enc"}), (QStringList{"bus_over", "Read_Enc"}));
        QCOMPARE(w->FaultReadFailCount, 1);
        QVERIFY(fx.seam.boxes.isEmpty());
    }

    // Word 643 failing twice in each of two ticks and once in the third: a
    // failed 643 starts the pass again at 640; the status procedure's own
    // count reaches five in the third tick, which shows the box, sets every
    // count to 0 and leaves the options as the second tick set them; the
    // window stays and polls on.
    void statusReadFailuresCount()
    {
        Fixture fx(3200);
        QVERIFY(fx.ok);
        LanguageIndex = 1;
        StatusWindow* w = OpenStatus();
        const int perTick[] = {2, 2, 1};
        const int countAfter[] = {2, 4, 0};
        QStringList twoFailures{"R 779", "R 779", "R 780", "R 640"};
        twoFailures << QStringList(6, "R 643") << "R 640" << QStringList(6, "R 643") << "R 640" << "R 643";
        QStringList third{"R 779", "R 779", "R 780", "R 640"};
        third << QStringList(6, "R 643");
        const QStringList traffic[] = {twoFailures, twoFailures, third};
        for (int tick = 0; tick < 3; ++tick) {
            fx.drive().setWord(640, tick == 2 ? 0x0001 : 0);
            fx.drive().clearRequests();
            fx.drive().setFault(FailRequests(643, perTick[tick]));
            if (tick == 2)
                w->FaultReadFailCount = 3; // the failure path clears the other counts too
            w->Timer1_Timer();
            QCOMPARE(fx.seam.boxes.size(), tick == 2 ? 1 : 0);
            QCOMPARE(fx.traffic(), traffic[tick]);
            QCOMPARE(w->StatusReadFailCount, countAfter[tick]);
            QCOMPARE(w->FaultReadFailCount, 0);
        }
        QCOMPARE(fx.seam.boxes[0].text, QString("Communication error between HX4400 and PC!!"));
        QCOMPARE(fx.seam.boxes[0].title, QString("Communication Error"));
        QCOMPARE(fx.seam.boxes[0].icon, MsgIcon::Critical);
        QCOMPARE(w->PollFailCount, 0);
        QVERIFY(Registry::instance().isOpen(win::STATUS));
        // The third tick's word 640 (CCW) was read into its text but not
        // shown.
        QCOMPARE(w->Text4, QString("1"));
        QVERIFY(w->option("Option2")->isChecked());

        // The count starts again from 0: one more failure gives no box, and
        // the good pass shows the drive's word.
        fx.drive().clearRequests();
        fx.drive().setFault(FailRequests(643, 1));
        w->Timer1_Timer();
        QCOMPARE(fx.seam.boxes.size(), 1);
        QCOMPARE(w->StatusReadFailCount, 1);
        QVERIFY(w->option("Option3")->isChecked());
    }

    // The window closed while the box of a failed fault read is up: the tick
    // ends there; the status words are not read.
    void closedDuringFaultBox()
    {
        Fixture fx(3200);
        QVERIFY(fx.ok);
        QPointer<StatusWindow> w = OpenStatus();
        w->FaultReadFailCount = 4;
        fx.drive().setFault(FailRequests(780, 1));
        fx.seam.onBox = [&](const MsgRecord&) { Registry::instance().unload(win::STATUS); };
        w->Timer1_Timer();
        QStringList traffic{"R 779", "R 779"};
        traffic << QStringList(6, "R 780") << "R 640"; // the unload's keypad read
        QCOMPARE(fx.traffic(), traffic);
        QTRY_VERIFY(!w);
    }

    void faultLamps_data()
    {
        QTest::addColumn<int>("word779");
        QTest::addColumn<int>("word780");
        QTest::addColumn<QStringList>("lit");
        QTest::newRow("no fault") << 0 << 0 << QStringList{};
        QTest::newRow("779 bit 15 only") << -32768 << 0 << QStringList{"ReadParFlash"};
        QTest::newRow("779 every bit") << -1 << 0 << kFaultLamps779;
        QTest::newRow("779 bits 0 and 7") << 0x0081 << 0 << QStringList{"bus_over", "Temp_Rad"};
        QTest::newRow("780 bits 0 to 9")
            << 0 << 0x03FF
            << QStringList{"Read_Enc", "Imp_Enc", "V15piu", "V15meno", "Read_taglia", "temp_motor", "Lim_vel",
                           "Err_Checksum", "Fault_resolver", "Fault_Igbt"};
        QTest::newRow("780 bits 12 to 15") << 0 << 0xF000 << QStringList{};
        QTest::newRow("780 recovery bit 10") << 0 << 0x0400 << QStringList{"RR_Fault"};
        QTest::newRow("780 recovery bit 11") << 0 << 0x0800 << QStringList{"RR_Fault"};
        QStringList all = kFaultLamps779;
        all << kFaultLamps780;
        QTest::newRow("everything") << -1 << -1 << all;
    }
    void faultLamps()
    {
        QFETCH(int, word779);
        QFETCH(int, word780);
        QFETCH(QStringList, lit);
        Fixture fx(3200);
        QVERIFY(fx.ok);
        StatusWindow* w = OpenStatus();
        fx.drive().setWord(779, word779);
        fx.drive().setWord(780, word780);
        w->Timer1_Timer();
        QStringList lamps = kFaultLamps779;
        lamps << kFaultLamps780 << "Fault_gen";
        QCOMPARE(Lit(w, lamps), lit);
        QCOMPARE(fx.traffic(), kGoodTick);
    }

    // The recovery-protection lamp latches: lit by bit 10 or 11 and kept
    // until the window opens anew; other lamps follow the word.
    void recoveryLampLatches()
    {
        Fixture fx(3200);
        QVERIFY(fx.ok);
        StatusWindow* w = OpenStatus();
        fx.drive().setWord(780, 0x0C01);
        w->Timer1_Timer();
        QVERIFY(w->lamp("RR_Fault")->value());
        QVERIFY(w->lamp("Read_Enc")->value());
        fx.drive().setWord(780, 0);
        w->Timer1_Timer();
        QVERIFY(w->lamp("RR_Fault")->value());
        QVERIFY(!w->lamp("Read_Enc")->value());

        Registry::instance().unload(win::STATUS);
        StatusWindow* fresh = OpenStatus();
        QVERIFY(fresh != w);
        QVERIFY(!fresh->lamp("RR_Fault")->value());
        fresh->Timer1_Timer();
        QVERIFY(!fresh->lamp("RR_Fault")->value());
    }

    void controlWordOptions_data()
    {
        QTest::addColumn<int>("word640");
        QTest::addColumn<QStringList>("checked");
        QTest::newRow("0") << 0
                           << QStringList{"Option2", "Option18", "Option20", "Option34", "Option4", "Option22",
                                          "Option16", "Option14", "Option12", "Option24", "Option10", "Option26",
                                          "Option5"};
        QTest::newRow("bit 12 only") << 0x1000
                                     << QStringList{"Option2", "Option18", "Option20", "Option34", "Option4",
                                                    "Option22", "Option16", "Option14", "Option12", "Option24",
                                                    "Option10", "Option25", "Option5"};
        const QStringList pattern{"Option3", "Option18", "Option19", "Option34", "Option1", "Option22",
                                  "Option15", "Option14", "Option12", "Option24", "Option9", "Option26", "Option5"};
        QTest::newRow("0x0A55") << 0x0A55 << pattern;
        QTest::newRow("0x0A55 with bit 15") << -30123 << pattern;
        QTest::newRow("every bit")
            << -1
            << QStringList{"Option3", "Option17", "Option19", "Option33", "Option1", "Option21", "Option15",
                           "Option13", "Option11", "Option23", "Option9", "Option25", "Option6"};
    }
    void controlWordOptions()
    {
        QFETCH(int, word640);
        QFETCH(QStringList, checked);
        Fixture fx(3200);
        QVERIFY(fx.ok);
        StatusWindow* w = OpenStatus();
        QCOMPARE(Checked(w, kControlOptions), QStringList{}); // none before the first read
        fx.drive().setWord(640, word640);
        w->Timer1_Timer();
        QCOMPARE(Checked(w, kControlOptions), checked);
        QCOMPARE(fx.traffic(), kGoodTick);
        // Shown only: greyed whatever the drive holds.
        for (const char* name : {"Option16", "Option15", "Option14", "Option13", "Option24", "Option23",
                                 "Option26", "Option25"})
            QVERIFY2(!w->option(name)->isEnabled(), name);
        QVERIFY(w->frame("keyboardtab")->isHidden());
    }

    // Word 643 by release: bit 2 on every release, bits 3, 5 and 7 only on
    // 3200, 3201, 3203, 3204 and 3205; 5200 greys the I2T group and the RR
    // frame and names bit 9 of word 780 after the motion card.
    void secondStatusWordByRelease_data()
    {
        QTest::addColumn<int>("release");
        QTest::addColumn<int>("word643");
        QTest::addColumn<QStringList>("checked");
        QTest::addColumn<bool>("recoveryLit");
        QTest::addColumn<bool>("groupsEnabled");
        QTest::addColumn<QString>("bit9Label");
        QTest::newRow("3200 all set") << 3200 << 0x00AC << QStringList{"Option7", "Option27", "Option31"} << true
                                      << true << "Fault I2T IGBT";
        QTest::newRow("3205 none set") << 3205 << 0 << QStringList{"Option8", "Option28", "Option32"} << false
                                       << true << "Fault I2T IGBT";
        QTest::newRow("5200 all set") << 5200 << 0x00AC << QStringList{"Option7"} << false << false
                                      << "Fault Card Posizionatore";
        QTest::newRow("3202 all set") << 3202 << 0x00AC << QStringList{"Option7"} << false << true
                                      << "Fault I2T IGBT";
        QTest::newRow("1700 all set") << 1700 << 0x00AC << QStringList{"Option7"} << false << true
                                      << "Fault I2T IGBT";
    }
    void secondStatusWordByRelease()
    {
        QFETCH(int, release);
        QFETCH(int, word643);
        QFETCH(QStringList, checked);
        QFETCH(bool, recoveryLit);
        QFETCH(bool, groupsEnabled);
        QFETCH(QString, bit9Label);
        Fixture fx(release);
        QVERIFY(fx.ok);
        StatusWindow* w = OpenStatus();
        fx.drive().setWord(643, word643);
        w->Timer1_Timer();
        QCOMPARE(Checked(w, kStatusOptions), checked);
        QCOMPARE(w->lamp("RR_Intervento")->value(), recoveryLit);
        QCOMPARE(w->frame("Frame14")->isEnabled(), groupsEnabled);
        QCOMPARE(w->frame("Frame3")->isEnabled(), groupsEnabled);
        const bool motionCard = bit9Label == QLatin1String("Fault Card Posizionatore");
        QCOMPARE(w->label("Label32")->isHidden(), !motionCard);
        QCOMPARE(w->label("Label28")->isHidden(), motionCard);
        QCOMPARE(w->lamp("Fault_Igbt")->accessibleName(), bit9Label);
        for (const char* name : {"Option8", "Option7", "Option28", "Option27", "Option32", "Option31"})
            QVERIFY2(!w->option(name)->isEnabled(), name);
    }

    // Every writable option: read 640, change the one bit, write it back.
    void optionWrites_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("written");
        QTest::newRow("CW") << "Option2" << 0x0103 << 258;
        QTest::newRow("CCW") << "Option3" << 0x0102 << 259;
        QTest::newRow("Torque") << "Option18" << 0x0002 << 0;
        QTest::newRow("Velocity") << "Option17" << 0 << 2;
        QTest::newRow("Digital") << "Option20" << 0x0006 << 2;
        QTest::newRow("Analog") << "Option19" << 0x0002 << 6;
        QTest::newRow("HX4400 Off") << "Option34" << 0x0008 << 0;
        QTest::newRow("HX4400 On") << "Option33" << 0 << 8;
        QTest::newRow("Torque improvement Off") << "Option4" << 0x0010 << 0;
        QTest::newRow("Torque improvement On") << "Option1" << 0x0001 << 17;
        QTest::newRow("ILimit Disabilitato") << "Option22" << -1 << -33;
        QTest::newRow("ILimit Abilitato") << "Option21" << 0 << 32;
        QTest::newRow("Local") << "Option12" << 0x0103 << 3;
        QTest::newRow("Remote") << "Option11" << 0 << 256;
        QTest::newRow("Resolver") << "Option10" << 0x0800 << 0;
        QTest::newRow("Encoder") << "Option9" << -32768 << -30720;
    }
    void optionWrites()
    {
        QFETCH(QString, option);
        QFETCH(int, before);
        QFETCH(int, written);
        Fixture fx(3200);
        QVERIFY(fx.ok);
        StatusWindow* w = OpenStatus();
        fx.drive().setWord(640, before);
        Click(w->option(option));
        QCOMPARE(fx.traffic(), (QStringList{"R 640", QStringLiteral("W 640=%1").arg(written)}));
        QCOMPARE(int(fx.drive().word(640)), written);
        QVERIFY(fx.seam.boxes.isEmpty());
    }

    // The ways of choosing an option that write it: the keyboard and the
    // accessibility action as well as the mouse.
    void optionWritesOnEveryClick_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("left click") << "mouse";
        QTest::newRow("space") << "space";
        QTest::newRow("arrow from CW") << "arrow";
        QTest::newRow("accessibility press") << "accessibility";
    }
    void optionWritesOnEveryClick()
    {
        QFETCH(QString, how);
        Fixture fx(3200);
        QVERIFY(fx.ok);
        StatusWindow* w = OpenStatus();
        fx.drive().setWord(640, 0x0102);
        w->Timer1_Timer(); // selects "CW"
        fx.drive().clearRequests();
        w->TreeView1->setCurrentItem(w->TreeView1->topLevelItem(0)->child(0)); // the status page
        QRadioButton* ccw = w->option("Option3");
        if (how == "mouse") {
            Click(ccw);
        } else if (how == "space") {
            ccw->setFocus();
            QTest::keyClick(ccw, Qt::Key_Space);
        } else if (how == "arrow") {
            w->window()->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(w->window()));
            w->option("Option2")->setFocus();
            QTest::keyClick(w->option("Option2"), Qt::Key_Right);
        } else {
            PressByAccessibility(ccw);
        }
        // The accessibility press clicks a moment later.
        QTRY_COMPARE(fx.traffic(), (QStringList{"R 640", "W 640=259"}));
        QVERIFY(ccw->isChecked());
    }

    // What writes nothing: a failed read (its value text holds an unchecked
    // number), a press dragged off the option, the right or middle button.
    void optionWritesNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("failed read") << "failed read";
        QTest::newRow("press dragged off") << "drag";
        QTest::newRow("right button") << "right";
        QTest::newRow("middle button") << "middle";
    }
    void optionWritesNothing()
    {
        QFETCH(QString, how);
        Fixture fx(3200);
        QVERIFY(fx.ok);
        StatusWindow* w = OpenStatus();
        fx.drive().setWord(640, 0x0102);
        QRadioButton* remote = w->option("Option11");
        QStringList traffic;
        if (how == "failed read") {
            fx.drive().setFault(FailRequests(640, 1));
            Click(remote);
            traffic = QStringList(6, "R 640");
        } else if (how == "drag") {
            QTest::mousePress(remote, Qt::LeftButton, {}, QPoint(6, remote->height() / 2));
            QTest::mouseMove(remote, QPoint(remote->width() + 30, remote->height() + 30));
            QTest::mouseRelease(remote, Qt::LeftButton, {}, QPoint(remote->width() + 30, remote->height() + 30));
        } else {
            Click(remote, how == "right" ? Qt::RightButton : Qt::MiddleButton);
        }
        QCOMPARE(fx.traffic(), traffic);
        QCOMPARE(int(fx.drive().word(640)), 0x0102);
        QVERIFY(fx.seam.boxes.isEmpty());
    }

    // A written option drains the line: bytes that come in after the
    // write's echo are gone once the click is done. They come while the
    // click greys the sensor type ("On"), after its requests.
    void optionWriteDrainsTheInput()
    {
        Fixture fx(3200);
        QVERIFY(fx.ok);
        StatusWindow* w = OpenStatus();
        fx.drive().setWord(640, 0);
        int waiting = -1;
        OnEvent arrive(w->option("Option9"), QEvent::EnabledChange, [&] {
            if (!fx.link.sim.server().sendUnasked(QByteArray(3, '\x55')))
                return;
            WaitForInput(3, &waiting);
        });
        Click(w->option("Option33"));
        QCOMPARE(fx.traffic(), (QStringList{"R 640", "W 640=8"}));
        QCOMPARE(waiting, 3);
        QVERIFY(!w->option("Option9")->isEnabled());
        int left = -1;
        QVERIFY(MSComm1().InBufferCount(left));
        QCOMPARE(left, 0);
    }

    // A write that fails is not tried again and shows nothing; the poll
    // shows the drive's word afterwards.
    void failedOptionWrite()
    {
        Fixture fx(3200);
        QVERIFY(fx.ok);
        StatusWindow* w = OpenStatus();
        fx.drive().setWord(640, 0x0102);
        hxsim::Fault echo;
        echo.kind = hxsim::FaultKind::WrongEcho;
        echo.address = 640;
        echo.pass = 1;  // the read
        echo.count = 6; // every try of the write
        fx.drive().setFault(echo);
        Click(w->option("Option3"));
        QStringList traffic{"R 640"};
        traffic << QStringList(6, "W 640=259");
        QCOMPARE(fx.traffic(), traffic);
        QVERIFY(fx.seam.boxes.isEmpty());
        QVERIFY(Registry::instance().isOpen(win::STATUS));
        // The drive took the write (only its echo was spoiled).
        fx.drive().clearRequests();
        w->Timer1_Timer();
        QCOMPARE(fx.traffic(), kGoodTick);
        QVERIFY(w->option("Option3")->isChecked());
    }

    // "Remote" greys "On" before its requests, "Local" gives it back; "On"
    // greys the sensor type after its requests, "Off" gives it back; both
    // whatever the drive answered.
    void interlocksAtTheClick()
    {
        Fixture fx(3200);
        QVERIFY(fx.ok);
        StatusWindow* w = OpenStatus();
        fx.drive().setFault(FailRequests(640, 100));
        Click(w->option("Option11"));
        QVERIFY(!w->option("Option33")->isEnabled());
        Click(w->option("Option33")); // greyed: takes no click
        QVERIFY(!w->option("Option33")->isChecked());
        Click(w->option("Option12"));
        QVERIFY(w->option("Option33")->isEnabled());
        Click(w->option("Option33"));
        QVERIFY(!w->option("Option9")->isEnabled());
        QVERIFY(!w->option("Option10")->isEnabled());
        QVERIFY(w->option("Option34")->isEnabled());
        Click(w->option("Option34"));
        QVERIFY(w->option("Option9")->isEnabled());
        QVERIFY(w->option("Option10")->isEnabled());
        // Four clicks went to the drive (the greyed one did not), none was written.
        QCOMPARE(fx.traffic(), QStringList(24, "R 640"));
    }

    // The interlocks follow the drive at every decode too.
    void interlocksFollowTheDrive_data()
    {
        QTest::addColumn<int>("word640");
        QTest::addColumn<bool>("onEnabled");
        QTest::addColumn<bool>("sensorEnabled");
        QTest::newRow("local, off") << 0 << true << true;
        QTest::newRow("remote") << 0x0100 << false << true;
        QTest::newRow("enabled") << 0x0008 << true << false;
        QTest::newRow("remote and enabled") << 0x0108 << false << false;
    }
    void interlocksFollowTheDrive()
    {
        QFETCH(int, word640);
        QFETCH(bool, onEnabled);
        QFETCH(bool, sensorEnabled);
        Fixture fx(3200);
        QVERIFY(fx.ok);
        StatusWindow* w = OpenStatus();
        // From the opposite state.
        fx.drive().setWord(640, ~word640 & 0x0108);
        w->Timer1_Timer();
        fx.drive().setWord(640, word640);
        w->Timer1_Timer();
        QCOMPARE(w->option("Option33")->isEnabled(), onEnabled);
        QCOMPARE(w->option("Option9")->isEnabled(), sensorEnabled);
        QCOMPARE(w->option("Option10")->isEnabled(), sensorEnabled);
        QVERIFY(w->option("Option34")->isEnabled());
    }

    void captions_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("caption");
        for (int lang : {0, 2}) {
            const QString l = lang == 0 ? "italian " : "french ";
            QTest::newRow(qPrintable(l + "AFW")) << lang << "Frame15" << " AFW";
            QTest::newRow(qPrintable(l + "ILimit")) << lang << "Frame4" << "ILimit Analogico";
            QTest::newRow(qPrintable(l + "Abilitato")) << lang << "Option21" << "Abilitato";
            QTest::newRow(qPrintable(l + "label 6")) << lang << "Label6" << "Res. Rec.\\ Rete Incompatibili";
            QTest::newRow(qPrintable(l + "label 18")) << lang << "Label18" << "IGBT Fault Fase U/BA";
            QTest::newRow(qPrintable(l + "label 21")) << lang << "Label21" << "IGBT Fault Fase U/BB ";
            QTest::newRow(qPrintable(l + "label 16")) << lang << "Label16" << QString::fromUtf8("Limite di Velocità");
            QTest::newRow(qPrintable(l + "label 9")) << lang << "Label9" << "Fault Generico";
        }
        QTest::newRow("english AFW") << 1 << "Frame15" << "AFW Function";
        QTest::newRow("english ILimit") << 1 << "Frame4" << "Analog Ilimit";
        QTest::newRow("english torque") << 1 << "Frame11" << "Torque Improv.";
        QTest::newRow("english loops") << 1 << "Frame13" << "Loops Enable";
        QTest::newRow("english I2T") << 1 << "Frame14" << "I2T IGBT Protection";
        QTest::newRow("english Abilitato") << 1 << "Option21" << "Enable";
        QTest::newRow("english NON Attiva") << 1 << "Option28" << "Inactive";
        QTest::newRow("english keypad") << 1 << "Option6" << "Disable";
        QTest::newRow("english label 6") << 1 << "Label6" << "Res.Rec./Main Uncompatible";
        QTest::newRow("english label 18") << 1 << "Label18" << "IGBT FAULT U Pahse/HS";
        QTest::newRow("english label 16") << 1 << "Label16" << "Overcome Max. speed";
        QTest::newRow("english label 9") << 1 << "Label9" << "Generic Fault";
        QTest::newRow("english label 33") << 1 << "Label33" << "Fault RRProtection ";
        QTest::newRow("english unchanged") << 1 << "Frame7" << "Remote Control";
        QTest::newRow("english Remote") << 1 << "Option11" << "Remote";
    }
    void captions()
    {
        QFETCH(int, language);
        QFETCH(QString, control);
        QFETCH(QString, caption);
        Fixture fx(3200);
        LanguageIndex = language;
        StatusWindow* w = OpenStatus();
        QCOMPARE(CaptionOf(w, control), caption);
        QCOMPARE(w->windowTitle(), QString("HX4400 Loader Status System"));
    }

    // The lamps are named after their labels in the window's language; the
    // recovery lamp shows and describes its text.
    void lampNamesAndTexts_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("busName");
        QTest::addColumn<QString>("recoveryOff");
        QTest::addColumn<QString>("recoveryOn");
        QTest::newRow("italian") << 0 << "Bus Assente" << "Recupero Disinserito" << "Recupero Inserito";
        QTest::newRow("english") << 1 << "NO BUS" << "RR Protection Disable" << "RR Protection Enable";
    }
    void lampNamesAndTexts()
    {
        QFETCH(int, language);
        QFETCH(QString, busName);
        QFETCH(QString, recoveryOff);
        QFETCH(QString, recoveryOn);
        Fixture fx(3200);
        QVERIFY(fx.ok);
        LanguageIndex = language;
        StatusWindow* w = OpenStatus();
        QCOMPARE(w->lamp("bus_assente")->accessibleName(), busName);
        Lamp* rr = w->lamp("RR_Intervento");
        QCOMPARE(rr->accessibleName(), QString("RR Status"));
        QCOMPARE(rr->accessibleDescription(), recoveryOff);
        fx.drive().setWord(643, 0x0080);
        w->Timer1_Timer();
        QCOMPARE(rr->accessibleDescription(), recoveryOn);
        QCOMPARE(rr->focusPolicy(), Qt::NoFocus);
    }

    // The tree's current item picks the page, by keyboard as by mouse; the
    // window takes the page's height and its sub-window follows.
    void pages()
    {
        Fixture fx(3200);
        StatusWindow* w = OpenStatus();
        QVERIFY(w);
        auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
        QVERIFY(sub);
        QVERIFY(!w->frame("utility")->isVisibleTo(w));
        QVERIFY(!w->faults->isVisibleTo(w));
        QTreeWidgetItem* root = w->TreeView1->topLevelItem(0);
        QCOMPARE(root->text(0), QString("HX4400"));
        QCOMPARE(root->childCount(), 2);
        QVERIFY(!root->isExpanded());

        w->TreeView1->setFocus();
        w->TreeView1->setCurrentItem(root); // the root changes nothing
        QVERIFY(!w->frame("utility")->isVisibleTo(w));
        QVERIFY(!w->faults->isVisibleTo(w));
        QTest::keyClick(w->TreeView1, Qt::Key_Right); // expand
        QTest::keyClick(w->TreeView1, Qt::Key_Down);
        QCOMPARE(w->TreeView1->currentItem()->text(0), QString("HX4400 Status"));
        QVERIFY(w->frame("utility")->isVisibleTo(w));
        QVERIFY(!w->faults->isVisibleTo(w));
        const int statusHeight = w->height();
        const int frameHeight = sub->height() - statusHeight;

        QTest::keyClick(w->TreeView1, Qt::Key_Down);
        QCOMPARE(w->TreeView1->currentItem()->text(0), QString("HX4400 Faults"));
        QVERIFY(!w->frame("utility")->isVisibleTo(w));
        QVERIFY(!w->frame("drivesetting")->isVisibleTo(w));
        QVERIFY(w->faults->isVisibleTo(w));
        QVERIFY(w->height() < statusHeight);
        QCOMPARE(sub->height() - w->height(), frameHeight);

        w->TreeView1->setCurrentItem(root->child(0));
        QCOMPARE(w->height(), statusHeight);
        QVERIFY(fx.traffic().isEmpty());
    }

    // Closing re-reads the keypad lock; a failed read changes nothing.
    void unloadMarks_data()
    {
        QTest::addColumn<int>("word640");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<bool>("unlockedBefore");
        QTest::addColumn<bool>("unlockedAfter");
        QTest::newRow("locked") << 0x2000 << false << true << false;
        QTest::newRow("unlocked") << -8193 << false << false << true;
        QTest::newRow("failed read") << 0x2000 << true << true << true;
    }
    void unloadMarks()
    {
        QFETCH(int, word640);
        QFETCH(bool, fails);
        QFETCH(bool, unlockedBefore);
        QFETCH(bool, unlockedAfter);
        Fixture fx(3200);
        QVERIFY(fx.ok);
        StatusWindow* w = OpenStatus();
        w->Timer1->start();
        SetKeypadMarks(unlockedBefore);
        fx.drive().setWord(640, word640);
        if (fails)
            fx.drive().setFault(FailRequests(640, 1));
        Registry::instance().unload(win::STATUS);
        QVERIFY(!w->Timer1->isActive());
        QCOMPARE(MenuChecked("Keylock", 13), !unlockedAfter);
        QCOMPARE(MenuChecked("Keyunlocked", 14), unlockedAfter);
        QCOMPARE(KeypadUnlocked, unlockedAfter);
        QCOMPARE(fx.traffic(), QStringList(fails ? 6 : 1, "R 640"));
        QVERIFY(fx.seam.boxes.isEmpty());
    }
};

QTEST_MAIN(TestStatus)
#include "test_status.moc"
