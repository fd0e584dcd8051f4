// The Help command and the information window.
#include "shell/commands.h"
#include "shell/help.h"
#include "shell/infowindow.h"

#include "platform/system.h"
#include "shell/cmdfixture.h"
#include "shell/windowlists.h"

#include <QAccessible>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QtTest>

using namespace hx;
using namespace cmdtest;

namespace {

const QString kTitle = QStringLiteral("HX4400 Loader");

// The information window is left out because these tests register the real one under that id.
// OpenAll(StandIns()) therefore does not open it.
QStringList StandIns()
{
    QStringList ids = kWorkingWindows;
    ids.removeAll(win::INFO);
    return ids;
}

} // namespace

// The help tests replace the desktop's opener and the .chm viewer with small shell scripts that
// append to one log. What CmdHelp started, and in which order, is read back from that log, while
// g_events holds the closing of windows and the boxes.
class TestHelpInfo : public QObject {
    Q_OBJECT

    std::unique_ptr<Fixture> fx;
    std::unique_ptr<QTemporaryDir> bin; // stand-ins for the opener and the viewer
    QString log;                        // each stand-in writes "<name> <arguments>" here

    // A program that logs how it was called and ends with the given status;
    // "missing" leaves no program at all, "killed" ends by a signal.
    QString program(const QString& name, const QString& end)
    {
        const QString path = bin->filePath(name);
        // The path is returned although no file exists there, so starting it fails and the error
        // text can still name it.
        if (end == "missing")
            return path;
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return QString();
        // $$ is the shell's own process id, so "killed" ends by a signal and has no exit status.
        // With exec, sleep takes over the shell's process, so ending the opener also ends the
        // sleep. Any other value becomes the exit status: "4" gives "exit 4".
        const QString last = end == "killed" ? QStringLiteral("kill -9 $$")
            : end == "waits"                 ? QStringLiteral("exec sleep 60")
                                             : QStringLiteral("exit ") + end;
        // The echo stands before the ending line, so a script that is killed or keeps waiting has
        // logged its call already. Both scripts append to the same file, which keeps the order of
        // the calls.
        f.write(QStringLiteral("#!/bin/sh\necho \"%1 $*\" >> '%2'\n%3\n").arg(name, log, last).toLocal8Bit());
        // Closing writes out the buffered text before the script can be started.
        f.close();
        // Without the execute permission the script could not be started, and each row would look
        // like "missing".
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    // Returns one entry per call, such as "opener <path>". The log does not exist until a script
    // has run, so an empty list means that no program was called. Skipping empty parts drops the
    // piece after the last line break.
    QStringList logged() const
    {
        QFile f(log);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLocal8Bit(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }

private slots:
    void init()
    {
        fx = std::make_unique<Fixture>(3200, StandIns());
        QVERIFY(fx->ok);
        // This follows the fixture, whose constructor resets the registry. StandIns() has left
        // this id free for the real window.
        Registry::instance().registerWindow(win::INFO, [] { return new InfoWindow; });
        // A new folder for each test means that the log holds no calls from an earlier one.
        bin = std::make_unique<QTemporaryDir>();
        QVERIFY(bin->isValid());
        log = bin->filePath("calls.log");
    }
    void cleanup()
    {
        // An opening still running would go on using the scripts and the folder that are taken
        // away below, so its end is awaited first.
        QTRY_COMPARE(HelpOpeningsRunning(), 0);
        // Puts the default programs back in place of paths into the folder that is about to be
        // deleted.
        SetHelpPrograms(HelpPrograms{});
        SetProgramFolder(QString());
        fx.reset();
        bin.reset();
    }

    // The help file of the language goes to the desktop's opener; when that
    // cannot start or fails, to the .chm viewer itself. Only when neither
    // starts is the user told, naming the viewer. The close list runs at once
    // and leaves the information window open.
    void helpOpensTheFile_data()
    {
        // The opener and viewer columns are passed to program() as the way each script ends, and
        // calls lists the scripts that must have logged, in order.
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("opener"); // how the opener ends
        QTest::addColumn<QString>("viewer"); // how the viewer ends
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("box"); // empty: none; %1 the viewer, %2 the file
        // The placeholders are filled in by the test, because Qt Test runs the data function
        // before init() and the temporary folder does not exist yet.
        const QString it = QString::fromUtf8("Impossibile aprire la guida: non si può avviare il visualizzatore %1.\r%2");
        const QString en = QStringLiteral("The help cannot be opened: the viewer %1 cannot be started.\r%2");
        QTest::newRow("it, opener takes it") << 0 << "0" << "0" << QStringList{"opener"} << QString();
        QTest::newRow("en, opener takes it") << 1 << "0" << "0" << QStringList{"opener"} << QString();
        QTest::newRow("opener fails, viewer starts") << 1 << "4" << "0" << QStringList{"opener", "viewer"} << QString();
        QTest::newRow("opener finds no program, viewer starts")
            << 0 << "3" << "0" << QStringList{"opener", "viewer"} << QString();
        // An opener that ends by a signal counts as failed, just like one with a nonzero status.
        QTest::newRow("opener killed, viewer starts") << 1 << "killed" << "0" << QStringList{"opener", "viewer"}
                                                      << QString();
        QTest::newRow("no opener, viewer starts") << 0 << "missing" << "0" << QStringList{"viewer"} << QString();
        // Only the start of the viewer matters: it ends with status 1 here and still no box is
        // expected.
        QTest::newRow("viewer's own status is not waited for")
            << 1 << "missing" << "1" << QStringList{"viewer"} << QString();
        // The opener runs and logs before it fails, while the missing viewer cannot log, so only
        // one call is listed.
        QTest::newRow("it, opener fails, no viewer") << 0 << "4" << "missing" << QStringList{"opener"} << it;
        QTest::newRow("en, neither program") << 1 << "missing" << "missing" << QStringList{} << en;
    }
    void helpOpensTheFile()
    {
        QFETCH(int, language);
        QFETCH(QString, opener);
        QFETCH(QString, viewer);
        QFETCH(QStringList, calls);
        QFETCH(QString, box);
        // Language 0 uses the Italian file and the other rows the English one, matching the
        // language set below.
        const QString path = bin->filePath(language == 0 ? "HX4400.chm" : "HX4400ENG.chm");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("ITSF");
        f.close();
        HelpPrograms programs;
        programs.opener = program("opener", opener);
        programs.viewer = program("viewer", viewer);
        SetHelpPrograms(programs);
        LanguageIndex = language;
        HelpFilePath = path;
        // The real window writes nothing to g_events, so its state is checked through isOpen
        // instead.
        Registry::instance().show(win::INFO);
        OpenAll(StandIns());

        CmdHelp();

        // This is compared before the event loop runs again. Even when both programs are missing,
        // the box must come after CmdHelp has returned, or its entry would be in this list.
        QCOMPARE(g_events, UnloadsOf(kListHelp));
        QVERIFY(Registry::instance().isOpen(win::INFO));
        QVERIFY(Registry::instance().isOpen(win::CONV40));
        // The opener's result arrives through the event loop, so the test waits here until no
        // opening is left before it looks at the log and the boxes.
        QTRY_COMPARE_WITH_TIMEOUT(HelpOpeningsRunning(), 0, 20000);
        QStringList expected;
        for (const QString& name : calls)
            expected << name + " " + path;
        QTRY_COMPARE_WITH_TIMEOUT(logged(), expected, 20000); // a detached viewer may log a little later
        if (box.isEmpty()) {
            QVERIFY(fx->seam.boxes.isEmpty());
            return;
        }
        QCOMPARE(fx->seam.boxes.size(), 1);
        // The box names the viewer even when the opener failed too. Both placeholders are filled
        // in one call, so a percent sign in the first path is not taken for a placeholder.
        QCOMPARE(fx->seam.boxes[0].text, box.arg(programs.viewer, path));
        QCOMPARE(fx->seam.boxes[0].title, kTitle);
        QCOMPARE(fx->seam.boxes[0].icon, MsgIcon::Critical);
        QCOMPARE(fx->seam.boxes[0].buttons, MsgButtons::Ok);
    }

    // The program ends while the opener still waits for the viewer it
    // started: the opener goes, and no second viewer is started.
    void programEndsWhileTheOpenerWaits()
    {
        const QString path = bin->filePath("HX4400ENG.chm");
        QFile f(path);
        // An empty file is enough here: the opener is still expected to be called with it.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        HelpPrograms programs;
        // This opener sleeps for 60 seconds, far longer than the test needs, so it is still
        // running when the opening is deleted.
        programs.opener = program("opener", "waits");
        programs.viewer = program("viewer", "0");
        SetHelpPrograms(programs);
        LanguageIndex = 1;
        HelpFilePath = path;

        CmdHelp();
        // The logged line proves that the script has really started, so the deletion below meets a
        // running process.
        QTRY_COMPARE_WITH_TIMEOUT(logged(), QStringList{"opener " + path}, 20000);
        QCOMPARE(HelpOpeningsRunning(), 1);
        // What the application does with its children as it ends.
        QObject* opening = QCoreApplication::instance()->findChild<QObject*>("HelpOpening");
        QVERIFY(opening);
        // Deleting the object ends the opener. That end must not be taken for a failed opener,
        // which would start the viewer; the viewer is a working script, so its start would show in
        // the log.
        delete opening;

        // The count must fall during the deletion itself, as no event loop runs in between.
        QCOMPARE(HelpOpeningsRunning(), 0);
        QTest::qWait(500); // a viewer wrongly started would have logged by now
        QCOMPARE(logged(), QStringList{"opener " + path});
        QVERIFY(fx->seam.boxes.isEmpty());
    }

    // A missing file is said plainly, before the close list, and no program
    // is started.
    void helpFileMissing_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("text");
        QTest::newRow("it") << 0 << QStringLiteral("File della guida non trovato:");
        QTest::newRow("en") << 1 << QStringLiteral("The help file was not found:");
    }
    void helpFileMissing()
    {
        QFETCH(int, language);
        QFETCH(QString, text);
        // Only the path is made up and no file is written, which is the missing file under test.
        const QString path = bin->filePath(language == 0 ? "HX4400.chm" : "HX4400ENG.chm");
        HelpPrograms programs;
        // Both scripts would work if called, so an empty log means that they were not tried.
        programs.opener = program("opener", "0");
        programs.viewer = program("viewer", "0");
        SetHelpPrograms(programs);
        LanguageIndex = language;
        HelpFilePath = path;
        OpenAll(StandIns());

        CmdHelp();

        QCOMPARE(fx->seam.boxes.size(), 1);
        const MsgRecord& box = fx->seam.boxes[0];
        QCOMPARE(box.text, text + "\r" + path);
        QCOMPARE(box.title, kTitle);
        QCOMPARE(box.icon, MsgIcon::Critical);
        // The box comes first, and the close list still runs in full after it.
        QCOMPARE(g_events, QStringList{"box " + kTitle} + UnloadsOf(kListHelp));
        QCOMPARE(HelpOpeningsRunning(), 0);
        QVERIFY(logged().isEmpty());
    }

    // Language 2 has no help file to open. Although the path leads nowhere, no box about a missing
    // file may appear and no program may start; only the close list runs.
    void helpOtherLanguage()
    {
        HelpPrograms programs;
        programs.opener = program("opener", "0");
        programs.viewer = program("viewer", "0");
        SetHelpPrograms(programs);
        LanguageIndex = 2;
        HelpFilePath = QStringLiteral("/nowhere/HX4400.chm");
        OpenAll(StandIns());
        CmdHelp();
        QCOMPARE(HelpOpeningsRunning(), 0);
        QVERIFY(fx->seam.boxes.isEmpty());
        QCOMPARE(g_events, UnloadsOf(kListHelp));
        QVERIFY(logged().isEmpty());
    }

    // The build places both compiled help files beside the program.
    void helpFilesDelivered_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("it") << QStringLiteral("HX4400.chm");
        QTest::newRow("en") << QStringLiteral("HX4400ENG.chm");
    }
    void helpFilesDelivered()
    {
        QFETCH(QString, file);
        // The file is looked for in the program folder and not in the temporary one, so this
        // checks what the build delivers, not a file written by a test.
        QFile f(ProgramFolder() + "/" + file);
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName() + " is missing: build the hx_help target"));
        QCOMPARE(f.read(4), QByteArray("ITSF")); // compiled HTML help
        // The signature alone would also pass with a stub of four bytes like the one
        // helpOpensTheFile writes, so the size is checked too.
        QVERIFY(f.size() > 1000);
    }

    void infoWindow()
    {
        Form* w = Registry::instance().show(win::INFO);
        QVERIFY(w);
        QVERIFY(w->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(w->palette().color(QPalette::Window), QColor(0xE0, 0xE0, 0xE0));
        auto* label1 = w->findChild<QLabel*>("Label1");
        auto* label2 = w->findChild<QLabel*>("Label2");
        QVERIFY(label1 && label2);
        QCOMPARE(label1->text(), QStringLiteral("HX4400 Loader"));
        QCOMPARE(label2->text(), QStringLiteral("Release Version 2.0.0"));
        QCOMPARE(label1->palette().color(QPalette::WindowText), QColor(0xC0, 0x00, 0x00));
        QCOMPARE(label2->palette().color(QPalette::WindowText), QColor(0xC0, 0x00, 0x00));
        auto* frame1 = w->findChild<QGroupBox*>("Frame1");
        QVERIFY(frame1);
        QCOMPARE(frame1->title(), QStringLiteral("Realized By:"));
        QStringList lines;
        // The labels are searched for inside Frame1, so they must be its children. Collecting them
        // from 9 to 13 makes the list below check which text belongs to which label.
        for (int i = 9; i <= 13; ++i) {
            auto* l = frame1->findChild<QLabel*>(QStringLiteral("Label%1").arg(i));
            QVERIFY(l);
            QCOMPARE(l->palette().color(QPalette::WindowText), QColor(Qt::black));
            lines << l->text();
        }
        QCOMPARE(lines, (QStringList{"HX4400 Loader", "Service and commissioning tool", "for HX4400 servo drives",
                                     "Serial link 19200 baud", "Linux edition"}));
        auto* image1 = w->findChild<QLabel*>("Image1");
        QVERIFY(image1);
        // A label whose picture failed to load would still be found, so the pixmap itself is
        // checked.
        QVERIFY(!image1->pixmap().isNull());

        // Info again only brings it to the front.
        QCOMPARE(Registry::instance().show(win::INFO), w);
        // Nothing but a click closes it: the close lists leave it open.
        CloseList(closelist::COM + closelist::Help + closelist::UtilityA);
        QVERIFY(Registry::instance().isOpen(win::INFO));
    }

    // What a screen reader names each element of the window (the window
    // itself: no element).
    void infoAccessibleNames_data()
    {
        QTest::addColumn<QString>("element");
        QTest::addColumn<QString>("name");
        QTest::newRow("window") << QString() << "HX4400 Loader";
        QTest::newRow("Label1") << "Label1" << "HX4400 Loader";
        QTest::newRow("Label2") << "Label2" << "Release Version 2.0.0";
        // The picture has no text from which a name could be taken, so it needs one of its own,
        // while the other labels are named by their text.
        QTest::newRow("Image1") << "Image1" << "HX4400 Loader picture";
        QTest::newRow("Frame1") << "Frame1" << "Realized By:";
        QTest::newRow("Label9") << "Label9" << "HX4400 Loader";
        QTest::newRow("Label10") << "Label10" << "Service and commissioning tool";
        QTest::newRow("Label11") << "Label11" << "for HX4400 servo drives";
        QTest::newRow("Label12") << "Label12" << "Serial link 19200 baud";
        QTest::newRow("Label13") << "Label13" << "Linux edition";
    }
    void infoAccessibleNames()
    {
        QFETCH(QString, element);
        QFETCH(QString, name);
        Form* w = Registry::instance().show(win::INFO);
        QVERIFY(w);
        QWidget* target = element.isEmpty() ? w : w->findChild<QWidget*>(element);
        QVERIFY(target);
        // Qt keeps ownership of this interface, so the test must not delete it.
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(target);
        QVERIFY(face);
        QCOMPARE(face->text(QAccessible::Name), name);
    }

    void infoClickCloses_data()
    {
        QTest::addColumn<QString>("element"); // empty: the window itself
        QTest::addColumn<int>("button");
        QTest::newRow("window") << QString() << int(Qt::LeftButton);
        QTest::newRow("window right button") << QString() << int(Qt::RightButton);
        // A click lands on the child under the pointer, so the window has to close for clicks on
        // each of its elements and not only on its bare background.
        for (const char* name : {"Label1", "Label2", "Image1", "Frame1", "Label9", "Label10", "Label11", "Label12", "Label13"})
            QTest::newRow(name) << QString::fromLatin1(name) << int(Qt::LeftButton);
    }
    void infoClickCloses()
    {
        QFETCH(QString, element);
        QFETCH(int, button);
        Form* w = Registry::instance().show(win::INFO);
        QVERIFY(w);
        QWidget* target = element.isEmpty() ? w : w->findChild<QWidget*>(element);
        QVERIFY(target);
        // The point is relative to the target, close to its top left corner, instead of the
        // default centre.
        QTest::mouseClick(target, Qt::MouseButton(button), {}, QPoint(2, 2));
        QVERIFY(!Registry::instance().isOpen(win::INFO));
    }

    void infoKeyCloses_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("closes");
        QTest::newRow("Escape") << int(Qt::Key_Escape) << true;
        QTest::newRow("Return") << int(Qt::Key_Return) << true;
        QTest::newRow("Space") << int(Qt::Key_Space) << true;
        // This row guards against a handler that closes the window on any key.
        QTest::newRow("a letter") << int(Qt::Key_A) << false;
    }
    void infoKeyCloses()
    {
        QFETCH(int, key);
        QFETCH(bool, closes);
        Form* w = Registry::instance().show(win::INFO);
        QVERIFY(w);
        QTest::keyClick(w, Qt::Key(key));
        // The window's state is negated to match the column: for the letter both sides are false,
        // since the window stays open.
        QCOMPARE(!Registry::instance().isOpen(win::INFO), closes);
    }

    // Inside the main window's work area the window keeps no title bar.
    void infoInWorkAreaHasNoTitleBar()
    {
        QMdiArea area;
        area.resize(800, 600);
        area.show();
        // The host decides where a shown form goes. This one stands in for the main window and
        // places the form in the local area, which it captures by reference.
        Registry::instance().setHost(
            [&area](Form* f) {
                // A form that already sits in a subwindow is reused, so showing it again does not
                // wrap it twice.
                auto* sub = qobject_cast<QMdiSubWindow*>(f->parentWidget());
                // These flags ask for a title bar and a close button, so the frameless result
                // checked below cannot come from the host.
                if (!sub)
                    sub = area.addSubWindow(f, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
                f->show();
                sub->show();
            },
            [](Form*) {});
        Form* w = Registry::instance().show(win::INFO);
        QVERIFY(w);
        auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
        QVERIFY(sub);
        QCoreApplication::processEvents();
        // The comparison is exact, so a title or system menu hint left over from the host's flags
        // would fail it.
        QCOMPARE(sub->windowFlags(), Qt::SubWindow | Qt::FramelessWindowHint);
        QVERIFY(sub->isVisible());

        QTest::mouseClick(w->findChild<QWidget*>("Label2"), Qt::LeftButton);
        QVERIFY(!Registry::instance().isOpen(win::INFO));
        // The surrounding subwindow must disappear along with the form, or an empty frame would
        // stay in the work area.
        QVERIFY(!sub->isVisible());
        // The host refers to the local area, so it is removed before the area goes out of scope;
        // cleanup still works with the registry afterwards.
        Registry::instance().clearHost();
    }
};

QTEST_MAIN(TestHelpInfo)
#include "test_help_info.moc"
