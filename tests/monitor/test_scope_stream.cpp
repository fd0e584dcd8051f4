// The oscilloscope's sample stream against the simulated drive on a real
// pseudo-terminal: the start through word 951 and the hand-over of the port
// to the oscilloscope's channel, the hand-back and the stop at every way the
// window closes, and the drives that stream late, never, for ever or not at
// all.
#include "link/protocol.h"
#include "monitor/scopestream.h"
#include "scopefixture.h"
#include "shell/commands.h"
#include "shell/mainwindow.h"
#include "widgets/chart.h"
#include "widgets/knob.h"
#include "widgets/trace.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QFile>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <optional>

using namespace hx;
using namespace scopetest;
using Case = hxsim::ScopeStream::Case;

namespace {

const QString kNoSamples = QStringLiteral("The drive sent no samples: the oscilloscope cannot start.");
const QString kStillSending = QStringLiteral("The drive keeps sending samples.\rSwitch the drive off and on again.");

// A normal request after the hand-back.
QString ReadRelease()
{
    QString value;
    QString result;
    SendReceive(1, 512, false, true, value, result);
    return result + " " + value;
}

} // namespace

class TestScopeStream : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { montest::Clean(); }

    // How the start goes with each kind of drive. A write whose echo is
    // followed at once by samples ends as "Echo error" and is tried again,
    // so a started stream may take more than one start request. Through an
    // adapter that hands its input over in 16 ms packets the start must see
    // the stream every time: the row runs its own loop of starts.
    void start_data()
    {
        QTest::addColumn<int>("kase");
        QTest::addColumn<int>("ms");
        QTest::addColumn<int>("baud"); // 0: unpaced
        QTest::addColumn<int>("packetMs"); // 0: byte by byte
        QTest::addColumn<int>("tries");
        QTest::addColumn<bool>("started");
        QTest::newRow("at once") << int(Case::AtOnce) << 0 << 0 << 0 << 1 << true;
        // The samples follow the echo at the line's pace: the first one
        // comes a sample's time after it.
        QTest::newRow("at once, at 19200 baud") << int(Case::AtOnce) << 0 << 19200 << 0 << 1 << true;
        QTest::newRow("at once, 16 ms packets, 10 starts") << int(Case::AtOnce) << 0 << 19200 << 16 << 10 << true;
        QTest::newRow("late by 300 ms") << int(Case::Late) << 300 << 0 << 0 << 1 << true;
        QTest::newRow("late by 800 ms") << int(Case::Late) << 800 << 0 << 0 << 1 << false;
        QTest::newRow("answers, never streams") << int(Case::NoStream) << 0 << 0 << 0 << 1 << false;
        QTest::newRow("answers, never streams, 16 ms packets") << int(Case::NoStream) << 0 << 0 << 16 << 1 << false;
        QTest::newRow("streaming from the start") << int(Case::FromStart) << 0 << 0 << 0 << 1 << true;
    }
    void start()
    {
        QFETCH(int, kase);
        QFETCH(int, ms);
        QFETCH(int, baud);
        QFETCH(int, packetMs);
        QFETCH(int, tries);
        QFETCH(bool, started);
        ScopeFixture fx(Case(kase), ms);
        QVERIFY(fx.ok);
        fx.link.sim.server().setBaud(baud);
        fx.link.sim.server().setPacketMs(packetMs);
        for (int attempt = 1; attempt <= tries; ++attempt) {
            const QByteArray when = "start " + QByteArray::number(attempt) + " of " + QByteArray::number(tries);
            fx.drive().clearRequests();
            QVERIFY2(fx.link.open(), when);
            QElapsedTimer t;
            t.start();
            CmdScope();
            const qint64 took = t.elapsed();
            ScopeWindow* w = Scope();
            const int starts = fx.starts();
            QVERIFY2(starts >= 1, when);
            if (!started) {
                // Requests until the first time test at 0.5 s or later, then
                // the window closes with one stop and the port stays open.
                QVERIFY2(took >= 500, qPrintable(QString::number(took)));
                QVERIFY(starts >= 2);
                QVERIFY(!w);
                QVERIFY(MSComm1().PortOpen());
                QVERIFY(!CWSerial1().PortOpen());
                QCOMPARE(fx.streamWrites().mid(0, starts), QList<StreamWrite>(starts, StreamWrite{1, kStartValue}));
                QCOMPARE(fx.streamWrites().mid(starts), QList<StreamWrite>{StreamWrite({kEveryDrive, 0})});
                QCOMPARE(fx.seam.boxes.size(), 1);
                QCOMPARE(fx.seam.boxes[0].text, kNoSamples);
                QCOMPARE(fx.seam.boxes[0].icon, MsgIcon::Critical);
                QCOMPARE(fx.seam.boxes[0].title, QString("HX4400 Loader"));
                QCOMPARE(ReadRelease(), QString("No error 3200"));
                continue;
            }
            QVERIFY2(w, when);
            QVERIFY2(fx.seam.boxes.isEmpty(), qPrintable(when + " " + fx.seam.boxes.value(0).text));
            QCOMPARE(fx.streamWrites().size(), starts); // nothing but start requests
            QVERIFY(!MSComm1().PortOpen());
            QVERIFY(CWSerial1().PortOpen());
            QCOMPARE(ScopeComPort, 1);
            QCOMPARE(CWSerial1().CommPort(), 1);
            QVERIFY(w->Timer1->isActive());
            QCOMPARE(w->Timer1->interval(), 5);
            if (attempt == tries) {
                // The samples reach the graph: a screen of "2 S".
                QTRY_VERIFY_WITH_TIMEOUT(w->CWGraph1->trace().count() >= 1954, 10000);
                return;
            }
            // Closed again for the next start: the drive stops, the port is
            // the program's.
            Registry::instance().unload(win::OSCILLO);
            QVERIFY2(fx.seam.boxes.isEmpty(), qPrintable(when + " " + fx.seam.boxes.value(0).text));
            QTRY_VERIFY(!fx.stream.streaming());
            QTRY_VERIFY(!Scope());
            QVERIFY(MSComm1().PortOpen());
            MSComm1().setPortOpen(false);
        }
    }

    // A drive whose samples start at once on the start code while the echo
    // of each start request comes later, inside its answer time: every try
    // of the start request reads samples first and ends as "Echo error".
    // Echoed 100 or 200 ms late, the six echoes come in the middle of the
    // stream. Echoed 10 to 20 ms late at the line's pace, a later try may
    // read an earlier try's echo whole as its own and end "No error", while
    // its own echo is still to come. None of their bytes may reach the
    // graph: the first screen of the ramp counts up by one from sample to
    // sample (a screen of "2 S", or of "200 mS" for the rows of many starts,
    // which holds the first 200 ms after the start, where a late echo would
    // come). Every try goes out, although samples come in between its flush
    // and its frame (a busy machine holding the program up there, or a
    // dense stream): what comes before the frame leaves is no answer to it,
    // and a try that ended on it would leave its frame queued for the next
    // try's flush to drop.
    void startEchoesAmongTheSamples_data()
    {
        QTest::addColumn<int>("echoMs");
        QTest::addColumn<int>("baud"); // 0: unpaced
        QTest::addColumn<int>("sampleUs"); // 0: the drive's own sample time
        QTest::addColumn<int>("timePair"); // the time base's knob pair
        QTest::addColumn<int>("screenSize"); // its screen in samples
        QTest::addColumn<int>("tries"); // start requests; 0: two or more
        QTest::addColumn<int>("starts");
        QTest::newRow("start echoed 200 ms late") << 200 << 0 << 0 << 7 << 1954 << 6 << 1;
        QTest::newRow("start echoed 100 ms late") << 100 << 0 << 0 << 7 << 1954 << 6 << 1;
        QTest::newRow("start echoed 200 ms late, a sample every 20 us") << 200 << 0 << 20 << 7 << 1954 << 6 << 1;
        QTest::newRow("start echoed 10 ms late, 19200 baud, 10 starts") << 10 << 19200 << 0 << 4 << 196 << 0 << 10;
        QTest::newRow("start echoed 15 ms late, 19200 baud, 10 starts") << 15 << 19200 << 0 << 4 << 196 << 0 << 10;
        QTest::newRow("start echoed 20 ms late, 19200 baud, 10 starts") << 20 << 19200 << 0 << 4 << 196 << 0 << 10;
    }
    void startEchoesAmongTheSamples()
    {
        QFETCH(int, echoMs);
        QFETCH(int, baud);
        QFETCH(int, sampleUs);
        QFETCH(int, timePair);
        QFETCH(int, screenSize);
        QFETCH(int, tries);
        QFETCH(int, starts);
        ScopeFixture fx(Case::LateEcho, echoMs);
        QVERIFY(fx.ok);
        fx.link.sim.server().setBaud(baud);
        if (sampleUs)
            fx.stream.setSampleUs(sampleUs);
        for (int attempt = 1; attempt <= starts; ++attempt) {
            const QByteArray when = "start " + QByteArray::number(attempt) + " of " + QByteArray::number(starts);
            fx.drive().clearRequests();
            QVERIFY2(fx.link.open(), when);
            CmdScope();
            ScopeWindow* w = Scope();
            QVERIFY2(w, when);
            // Before the first tick: the first screen is of this time base.
            w->Xscale->setPairIndex(timePair);
            QVERIFY2(fx.seam.boxes.isEmpty(), qPrintable(fx.seam.boxes.value(0).text));
            if (tries)
                QCOMPARE(fx.streamWrites(), QList<StreamWrite>(tries, StreamWrite{1, kStartValue}));
            else
                QVERIFY2(fx.starts() >= 2 && fx.streamWrites().size() == fx.starts(), when);
            QVERIFY(CWSerial1().PortOpen());
            // The first screen, as the tick that drew it left it.
            QByteArray screen;
            QObject context;
            QObject::connect(w->Timer1, &QTimer::timeout, &context, [&] {
                const TraceBuffer& t = w->CWGraph1->trace();
                if (screen.isEmpty())
                    for (qint64 x = t.firstHeld(); x < t.count(); ++x)
                        screen.append(char(t.at(x)));
            });
            QTRY_VERIFY_WITH_TIMEOUT(!screen.isEmpty(), 10000);
            QCOMPARE(screen.size(), screenSize);
            for (qint64 x = 1; x < screen.size(); ++x)
                QVERIFY2(uint8_t(screen.at(x)) == uint8_t(screen.at(x - 1) + 1),
                         qPrintable(when + QString(", sample %1: %2")
                                               .arg(x)
                                               .arg(QString(screen.mid(std::max<qint64>(0, x - 8), 16).toHex(' ')))));
            if (attempt == starts)
                return;
            // Closed again for the next start: the drive stops, the port is
            // the program's.
            Registry::instance().unload(win::OSCILLO);
            QTRY_VERIFY(!fx.stream.streaming());
            QTRY_VERIFY(!Scope());
            QVERIFY2(fx.seam.boxes.isEmpty(), qPrintable(fx.seam.boxes.value(0).text));
            MSComm1().setPortOpen(false);
        }
    }

    // A drive that answers nothing on the stream word: its one request
    // (six tries) outlasts 0.5 s; the stop is one request too.
    void silentDrive()
    {
        ScopeFixture fx(Case::Silent);
        QVERIFY(fx.link.open());
        CmdScope();
        QVERIFY(!Scope());
        QCOMPARE(fx.streamWrites(), QList<StreamWrite>(6, StreamWrite{1, kStartValue})
                                        + QList<StreamWrite>(6, StreamWrite{kEveryDrive, 0}));
        QVERIFY(MSComm1().PortOpen());
        QCOMPARE(fx.seam.boxes.size(), 1);
        QCOMPARE(fx.seam.boxes[0].text, kNoSamples);
    }

    // With the program's port already closed no request goes out; the
    // channel opens and the timer runs.
    void portAlreadyClosed()
    {
        ScopeFixture fx;
        QVERIFY(!MSComm1().PortOpen());
        CmdScope();
        ScopeWindow* w = Scope();
        QVERIFY(w);
        QVERIFY(fx.streamWrites().isEmpty());
        QVERIFY(CWSerial1().PortOpen());
        QVERIFY(!MSComm1().PortOpen());
        QVERIFY(w->Timer1->isActive());
        // A second start with the channel open keeps it open, without a
        // request or a box.
        StartScopeStream();
        QVERIFY(CWSerial1().PortOpen());
        QVERIFY(fx.streamWrites().isEmpty());
        QVERIFY(fx.seam.boxes.isEmpty());
    }

    // The hand-back: the channel closed, the port open, the stop to drive
    // 63 until nothing comes, ComPortNumber set, and a normal request works.
    // A drive that never stops gets the stop for 2 s and then the box; the
    // look after each stop outlasts the gaps of an adapter's packets, and of
    // a busy machine.
    void handBack_data()
    {
        QTest::addColumn<int>("kase");
        QTest::addColumn<int>("ms");
        QTest::addColumn<int>("driveNumber");
        QTest::addColumn<int>("packetMs"); // 0: byte by byte
        QTest::newRow("stops at once") << int(Case::AtOnce) << 0 << 1 << 0;
        QTest::newRow("stops at once, drive 1 as drive 5 is set") << int(Case::AtOnce) << 0 << 5 << 0;
        QTest::newRow("stops at once, 16 ms packets") << int(Case::AtOnce) << 0 << 1 << 16;
        QTest::newRow("keeps sending 300 ms") << int(Case::KeepsSending) << 300 << 1 << 0;
        QTest::newRow("keeps sending 300 ms, 16 ms packets") << int(Case::KeepsSending) << 300 << 1 << 16;
        QTest::newRow("never stops") << int(Case::NeverStops) << 0 << 1 << 0;
        QTest::newRow("never stops, 16 ms packets") << int(Case::NeverStops) << 0 << 1 << 16;
    }
    void handBack()
    {
        QFETCH(int, kase);
        QFETCH(int, ms);
        QFETCH(int, driveNumber);
        QFETCH(int, packetMs);
        ScopeFixture fx(Case(kase), ms);
        fx.link.sim.server().setPacketMs(packetMs);
        QVERIFY(StartStreaming(fx));
        DriveNumber = driveNumber; // the stop goes to 63 whatever the number is
        fx.drive().clearRequests();
        QElapsedTimer t;
        t.start();
        Registry::instance().unload(win::OSCILLO);
        const qint64 took = t.elapsed();
        // One look at the drive's log: it may still be taking the last
        // stops, which went out without waiting for their echoes.
        const QList<StreamWrite> writes = fx.streamWrites();
        const int stops = static_cast<int>(writes.count(StreamWrite{kEveryDrive, 0}));
        QCOMPARE(writes, QList<StreamWrite>(stops, StreamWrite{kEveryDrive, 0}));
        QVERIFY(!CWSerial1().PortOpen());
        QVERIFY(MSComm1().PortOpen());
        QCOMPARE(ComPortNumber, 1);
        if (Case(kase) == Case::NeverStops) {
            QVERIFY2(took >= 2000, qPrintable(QString::number(took)));
            QVERIFY2(stops >= 2, qPrintable(QString::number(stops)));
            QCOMPARE(fx.seam.boxes.size(), 1);
            QCOMPARE(fx.seam.boxes[0].text, kStillSending);
            QCOMPARE(fx.seam.boxes[0].icon, MsgIcon::Critical);
            QCOMPARE(fx.seam.boxes[0].title, QString("HX4400 Loader"));
            return;
        }
        // Long before the stop's 2 s bound.
        QVERIFY2(took < 2000, qPrintable(QString::number(took)));
        if (Case(kase) == Case::KeepsSending)
            QVERIFY2(stops >= 2, qPrintable(QString::number(stops)));
        else
            QVERIFY(stops >= 1);
        // Handed back only once the drive has stopped.
        QVERIFY(!fx.stream.streaming());
        QVERIFY2(fx.seam.boxes.isEmpty(), qPrintable(fx.seam.boxes.value(0).text));
        QCOMPARE(ReadRelease(), QString("No error 3200"));
    }

    // A dead line: the stop times out once and is not repeated.
    void deadLine()
    {
        ScopeFixture fx;
        QVERIFY(StartStreaming(fx));
        fx.drive().setSilent(true);
        QTest::qWait(50);
        fx.drive().clearRequests();
        Registry::instance().unload(win::OSCILLO);
        QCOMPARE(fx.streamWrites(), QList<StreamWrite>(6, StreamWrite{kEveryDrive, 0})); // one request, six tries
        QVERIFY(MSComm1().PortOpen());
        QVERIFY(fx.seam.boxes.isEmpty());
    }

    // A port that is missing: one message naming it, and the program goes on.
    void missingDevice()
    {
        ScopeFixture fx;
        QTemporaryDir dir;
        const QByteArray before = qgetenv("HXLOADER_COM1");
        qputenv("HXLOADER_COM1", (dir.path() + "/gone").toLocal8Bit());
        CmdScope();
        qputenv("HXLOADER_COM1", before);
        QVERIFY(!Scope());
        QCOMPARE(fx.seam.boxes.size(), 1);
        QVERIFY2(fx.seam.boxes[0].text.startsWith("The serial port COM1 cannot be opened."),
                 qPrintable(fx.seam.boxes[0].text));
        QCOMPARE(fx.seam.boxes[0].icon, MsgIcon::Critical);
        QVERIFY(!CWSerial1().PortOpen());
        QVERIFY(MainWindow::instance());
    }

    // A line that hangs up under the streaming oscilloscope (the adapter
    // pulled, the drive's end of the line gone) ends the window as a lost
    // link ends the other working windows: the communication-error box, the
    // window closed, the menus disconnected and the communication-state
    // window shown; no other box, within a second. Held, a slow look at the
    // line finds it with no Run (the held screen stays until then), or a Run
    // at once does (an Acquire right after it, which finds the device gone,
    // adds no box). COM1 names a link to the line that goes with it, as an
    // adapter's device goes (the freed pseudo-terminal's number may be taken
    // by another at once).
    void hangUpEndsTheWindow_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("adapter pulled") << "pulled" << 1 << "Communication Error"
                                        << "Communication error between HX4400 and PC!!";
        QTest::newRow("the line's other end gone, Italian")
            << "gone" << 0 << "Errore di comunicazione" << "ERRORE di comunicazione tra HX4400 e personal computer!!";
        QTest::newRow("adapter pulled while held") << "held" << 1 << "Communication Error"
                                                   << "Communication error between HX4400 and PC!!";
        QTest::newRow("the line's other end gone while held")
            << "held, gone" << 1 << "Communication Error" << "Communication error between HX4400 and PC!!";
        QTest::newRow("adapter pulled while held, Run at once") << "held, Run" << 1 << "Communication Error"
                                                                << "Communication error between HX4400 and PC!!";
        QTest::newRow("adapter pulled while held, Run and Acquire at once")
            << "held, Run, Acquire" << 1 << "Communication Error" << "Communication error between HX4400 and PC!!";
    }
    void hangUpEndsTheWindow()
    {
        QFETCH(QString, how);
        QFETCH(int, language);
        QFETCH(QString, title);
        QFETCH(QString, text);
        ScopeFixture fx;
        QTemporaryDir dir;
        QString device;
        ScopeWindow* w = StartStreamingThroughLink(fx, dir, &device);
        QVERIFY(w);
        LanguageIndex = language;
        const bool held = how.startsWith("held");
        QByteArray screen;
        if (held) {
            w->Xscale->setPairIndex(1); // screens of 20 samples
            QTRY_VERIFY(w->CWGraph1->trace().count() == 20);
            QTest::keyClick(w->CWButton1, Qt::Key_Space);
            for (qint64 x = 0; x < w->CWGraph1->trace().count(); ++x)
                screen.append(char(w->CWGraph1->trace().at(x)));
            if (!how.startsWith("held, Run")) {
                // Held a while first: the slow look reads a live line too.
                const qint64 sent = fx.stream.sent();
                QTRY_VERIFY(fx.stream.sent() > sent + 600);
            }
        }
        montest::g_events.clear();
        fx.link.sim.server().closePty();
        if (!how.endsWith("gone"))
            QVERIFY(QFile::remove(device));
        if (how.startsWith("held, Run"))
            QTest::keyClick(w->CWButton1, Qt::Key_Space);
        if (how.endsWith("Acquire")) {
            QTest::keyPress(w->CWButton4, Qt::Key_Space);
            QTest::keyRelease(w->CWButton4, Qt::Key_Space);
        }
        // The held screen stays until the box.
        std::optional<QByteArray> screenAtTheBox;
        fx.seam.onBox = [&, recordBox = fx.seam.onBox](const MsgRecord& box) {
            recordBox(box);
            QByteArray shown;
            for (qint64 x = 0; Scope() && x < w->CWGraph1->trace().count(); ++x)
                shown.append(char(w->CWGraph1->trace().at(x)));
            screenAtTheBox = shown;
        };
        // The box within a second of the hang-up, held or running.
        QTRY_VERIFY_WITH_TIMEOUT(!fx.seam.boxes.isEmpty(), 1000);
        QVERIFY(!Scope());
        if (held && !how.startsWith("held, Run"))
            QCOMPARE(screenAtTheBox.value_or("no box"), screen);
        QCOMPARE(fx.seam.boxes.size(), 1);
        QCOMPARE(fx.seam.boxes[0].text, text);
        QCOMPARE(fx.seam.boxes[0].title, title);
        QCOMPARE(fx.seam.boxes[0].icon, MsgIcon::Critical);
        QCOMPARE(montest::g_events, (QStringList{"box " + text, "load HX_LOADER_SERIAL_STATE"}));
        QVERIFY(!MenuItems::instance().item("Scope", 5)->isEnabled());
        QVERIFY(!CWSerial1().PortOpen());
        // A link left to the freed pseudo-terminal may name another line by
        // now (another program's, which took its number): the program's port
        // may be open on that one.
        if (!how.endsWith("gone"))
            QVERIFY(!MSComm1().PortOpen());
    }

    // The window closed at once after the line went under a held display,
    // before the slow look came round: the close finds what the look would
    // have found. A line gone (the adapter pulled, or its device gone before
    // the hang-up shows) ends the window as a lost link does: the
    // communication-error box, the menus disconnected, the
    // communication-state window; so does a line that hung up while its
    // device's name went to another line at once (the program's port opens
    // on that one, and the stop goes there). A reopen of the program's port
    // that fails for another reason (the device replaced by something that
    // is no serial port) shows the port-open message, and the menus go as
    // well: the program holds no port.
    void closeJustAfterTheLineWent_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("box"); // the one box's text, or how it begins
        QTest::addColumn<bool>("lostLink");
        QTest::addColumn<bool>("reopened");
        const QString linkError = QStringLiteral("Communication error between HX4400 and PC!!");
        const QString portError = QStringLiteral("The serial port COM1 cannot be opened.\r");
        QTest::newRow("adapter pulled") << "pulled" << linkError << true << false;
        QTest::newRow("the device gone, the hang-up not yet seen") << "device gone" << linkError << true << false;
        QTest::newRow("the line hung up, its name taken by another line")
            << "taken" << linkError << true << true;
        QTest::newRow("the device replaced by a folder") << "folder" << portError << false << false;
        QTest::newRow("the device replaced by a plain file") << "file" << portError << false << false;
    }
    void closeJustAfterTheLineWent()
    {
        QFETCH(QString, how);
        QFETCH(QString, box);
        QFETCH(bool, lostLink);
        QFETCH(bool, reopened);
        hxsim::Simulator other;
        ScopeFixture fx;
        QTemporaryDir dir;
        QString device;
        ScopeWindow* w = StartStreamingThroughLink(fx, dir, &device);
        QVERIFY(w);
        QTest::keyClick(w->CWButton1, Qt::Key_Space); // held
        QVERIFY(w->HoldLook->isActive());
        montest::g_events.clear();
        if (how == "pulled" || how == "taken")
            fx.link.sim.server().closePty();
        QVERIFY(QFile::remove(device));
        if (how == "taken") {
            QVERIFY(other.start());
            QVERIFY(QFile::link(other.devicePath(), device));
        }
        if (how == "folder")
            QVERIFY(QDir(dir.path()).mkdir("ttyUSB0"));
        if (how == "file") {
            QFile plain(device);
            QVERIFY(plain.open(QIODevice::WriteOnly));
        }
        // The window off the screen by the box (as the running display's is
        // by the time the communication-state window is placed).
        QPointer<ScopeWindow> closing(w);
        std::optional<bool> shownAtTheBox;
        fx.seam.onBox = [&, recordBox = fx.seam.onBox](const MsgRecord& record) {
            recordBox(record);
            shownAtTheBox = closing && closing->isVisible();
        };
        // Closed with no event in between: the slow look cannot come first.
        w->close();
        QVERIFY(!Scope());
        QCOMPARE(fx.seam.boxes.size(), 1);
        QVERIFY2(fx.seam.boxes[0].text.startsWith(box), qPrintable(fx.seam.boxes[0].text));
        QCOMPARE(fx.seam.boxes[0].icon, MsgIcon::Critical);
        QStringList events{"box " + fx.seam.boxes[0].text};
        if (lostLink)
            events << "load HX_LOADER_SERIAL_STATE";
        QCOMPARE(montest::g_events, events);
        if (lostLink)
            QCOMPARE(shownAtTheBox, std::optional<bool>(false));
        // The disconnected menus: Download alone of the drive menus.
        QVERIFY(!MenuItems::instance().item("Scope", 5)->isEnabled());
        QVERIFY(!MenuItems::instance().item("Param", 6)->isEnabled());
        QVERIFY(!MenuItems::instance().item("StaFaul", 4)->isEnabled());
        QVERIFY(MenuItems::instance().item("Down", 3)->isEnabled());
        QVERIFY(!CWSerial1().PortOpen());
        QCOMPARE(MSComm1().PortOpen(), reopened);
        if (reopened) {
            const QList<hxsim::Request> heard = other.drive().requests();
            QVERIFY(!heard.isEmpty());
            QCOMPARE(heard.first().drive, kEveryDrive);
            QCOMPARE(heard.first().address, 951);
            QCOMPARE(heard.first().value, 0);
        }
    }

    // A drive that merely stops sending (switched off) is no hang-up: the
    // window stays, without a box, and shows the samples once they come
    // again.
    void silentDriveKeepsTheWindow()
    {
        ScopeFixture fx;
        ScopeWindow* w = StartStreaming(fx);
        QVERIFY(w);
        w->CWSlide1->setValue(0); // Roll
        fx.drive().setPower(hxsim::Power::Off);
        QTRY_VERIFY(!fx.stream.streaming());
        const qint64 sent = fx.stream.sent();
        QTest::qWait(1500);
        QCOMPARE(fx.stream.sent(), sent);
        QCOMPARE(Scope(), w);
        QVERIFY(fx.seam.boxes.isEmpty());
        QVERIFY(CWSerial1().PortOpen());
        fx.drive().setPower(hxsim::Power::On);
        fx.stream.setCase(Case::FromStart);
        const qint64 shown = w->CWGraph1->trace().count();
        QTRY_VERIFY_WITH_TIMEOUT(w->CWGraph1->trace().count() > shown + 100, 10000);
        QVERIFY(fx.seam.boxes.isEmpty());
    }

    // Every way of closing the window stops the stream.
    void everyCloseStopsTheStream_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("close box") << "close box";
        QTest::newRow("COM Setting's close list") << "close list";
        QTest::newRow("Exit") << "exit";
        QTest::newRow("the main window closed") << "main window";
    }
    void everyCloseStopsTheStream()
    {
        QFETCH(QString, how);
        ScopeFixture fx;
        ScopeWindow* w = StartStreaming(fx);
        QVERIFY(w);
        int ended = 0;
        SetEndProgramHook([&ended] { ++ended; });
        fx.drive().clearRequests();
        if (how == "close box")
            w->close();
        else if (how == "close list")
            CmdCom();
        else if (how == "exit")
            CmdExit();
        else
            MainWindow::instance()->close();
        SetEndProgramHook(nullptr);
        QVERIFY(!Scope());
        QVERIFY(!fx.stream.streaming());
        QVERIFY(fx.stops() >= 1);
        QCOMPARE(fx.streamWrites().last(), StreamWrite({kEveryDrive, 0}));
        QVERIFY(MSComm1().PortOpen());
        QCOMPARE(ended, how == "exit" || how == "main window" ? 1 : 0);
    }
};

QTEST_MAIN(TestScopeStream)
#include "test_scope_stream.moc"
