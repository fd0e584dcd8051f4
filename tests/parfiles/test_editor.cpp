// The parameter-file editor window: open, refused opens, activation and
// selection, value entry and status bits, offscreen through the seams.
#include "editorfixture.h"
#include "previews.h"
#include "support/namedpipe.h"

#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QScrollBar>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>

using namespace hx;
using namespace fixture;

// Drives the parameter-file editor through its own widgets and handlers, with file dialogs and
// message boxes taken over by seams that record requests and give queued answers. A typical test
// prepares a temporary folder, loads the window, opens a file, and then reads back table cells,
// text fields, global paths and the recorded boxes. Templates and LanguageIndex have to be in
// place before the open, because the release and the language together decide which templates are
// read. The window lives in the process-wide Registry and the paths are globals, so both are reset
// around each test function and each of its data rows.
class TestEditor : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this once before the first test, whereas init and cleanup run around each test
    // function and each data row.
    void initTestCase() { InitCaptionTables(); }
    // LanguageIndex, DataTextPath and LastDialogFileName are globals that tests leave changed.
    // Tests that expect English texts or empty paths rely on starting afresh here.
    void init() { Reset(); }
    // Emptying the Registry ends the editor of the finished test, so that the next LoadEditor
    // gives a window with no file and an empty table.
    void cleanup() { Registry::instance().reset(); }

    // Looks at a freshly loaded window, first in English and then in Italian after a caption
    // change in place. Texts are compared exactly, so the trailing space in "Parameter File " is
    // part of what is kept.
    void windowAndControls()
    {
        Folder folder;
        ParameterEditor* w = LoadEditor();
        QCOMPARE(w->windowTitle(), QString("Parameter File "));
        QCOMPARE(w->findChild<QLabel*>("Label1")->text(), QString("Open file:"));
        QCOMPARE(w->findChild<QLabel*>("Label2")->text(), QString("Save file as:"));
        QCOMPARE(w->findChild<QLabel*>("Label3")->text(), QString("Parameters"));
        QCOMPARE(w->findChild<QGroupBox*>("Frame1")->title(), QString("Release"));
        QVERIFY(w->findChild<QLineEdit*>("numrelease")->isReadOnly());
        const QStringList keys{"btnOpen", "btnSave", "btnPrint"};
        const QStringList captions{"Open File", "Save File", "Print"};
        const QStringList tips{"Open File", "Save File", "Print File"};
        for (int i = 0; i < 3; ++i) {
            auto* a = w->findChild<QAction*>(keys[i]);
            QVERIFY(a);
            QCOMPARE(a->text(), captions[i]);
            QCOMPARE(a->toolTip(), tips[i]);
        }
        // Both flags are strings, not booleans: openfile becomes "1" once a file is shown, salva
        // once a save has been made.
        QCOMPARE(w->openfile, QString("0"));
        QCOMPARE(w->salva, QString("0"));
        // Index 0 is Italian. The call renames the labels of the live window, without loading it
        // again.
        w->SetParamCaptions(0);
        QCOMPARE(w->Label3->text(), QString("Parametri "));
        QCOMPARE(w->Label1->text(), QString("Apri file:"));
        QCOMPARE(w->source->palette().color(QPalette::Base), QColor(255, 255, 192));
        QCOMPARE(w->source->palette().color(QPalette::Text), QColor(64, 64, 64));
        QCOMPARE(w->numrelease->palette().color(QPalette::Base), QColor(224, 224, 224));
        // Save before any open does nothing: no dialog. Print does nothing
        // either: no message, no preview.
        FileDialogSeam dialogs;
        // Both seams stand before the clicks, so a dialog or box that did come up would be
        // recorded and fail the checks.
        MsgSeam boxes;
        w->btnSave_Click();
        QVERIFY(dialogs.requests.isEmpty());
        w->btnPrint_Click();
        QVERIFY(boxes.boxes.isEmpty());
        QVERIFY(Previews().isEmpty());
    }

    // Opened has already loaded the window and opened motor.32d, so this test only reads the
    // results: the dialog request, the text fields, the globals and then the two tables.
    void openShowsTheFile()
    {
        Opened s;
        ParameterEditor* w = s.w;
        QVERIFY(s.boxes.boxes.isEmpty());
        QCOMPARE(s.dialogs.requests.size(), 1);
        QCOMPARE(s.dialogs.requests[0].kind, FileDialogKind::Open);
        // The filter lets through any extension that ends in d, so the dialog alone does not hold
        // the choice to .NNd names. The editor checks the name itself afterwards, as the refused
        // opens show.
        QCOMPARE(s.dialogs.requests[0].filter, QString("Parametri (*.xxd)|*.*d"));
        QCOMPARE(w->numrelease->text(), QString("3.2"));
        QCOMPARE(w->source->text(), s.folder.path("motor.32d"));
        QCOMPARE(w->destination->text(), QString());
        QCOMPARE(w->openfile, QString("1"));
        QCOMPARE(LastDialogFileName, s.folder.path("motor.32d"));
        // The two digits of the extension and the language pick both templates: .32d in English
        // gives dataRel32eng.txt and statusRel32eng.txt.
        QCOMPARE(DataTextPath, s.folder.path("dataRel32eng.txt"));
        QCOMPARE(StatusTextPath, s.folder.path("statusRel32eng.txt"));
        QTableWidget* t = w->MSFlexGrid1;
        QCOMPARE(t->rowCount(), 6);
        // The columns are name, value, unit, raw, minimum, maximum, step and scale. The value is
        // the raw number times the scale, with a decimal comma: Gain 150 at 0.01 shows 1,50,
        // Torque 500 at 0.1 shows 50,0 and Accel 123 at 10 shows 1230. Row 0 holds the titles, so
        // parameters start at row 1.
        const struct {
            int row, col;
            const char* text;
        } cells[] = {{0, 0, "Name"}, {0, 7, "Scale"}, {1, 0, "STATUS"}, {1, 1, "-24576"}, {2, 0, "Gain"},
                     {2, 1, "1,50"}, {2, 2, "A"}, {2, 3, "150"}, {3, 1, "3000"}, {3, 3, "3000"},
                     {4, 1, "50,0"}, {5, 1, "1230"}};
        for (const auto& c : cells)
            QCOMPARE(Cell(t, c.row, c.col), QString(c.text));
        QCOMPARE(t->item(1, 1)->background().color(), QColor(224, 224, 224));
        // Counts the parameters without the title row, hence one less than the table's six rows.
        QCOMPARE(ParamLineCount, 5);
        QVERIFY(w->MSFlexGrid2->isHidden());
        // One title row and 16 bits. The table is filled at the open although it stays hidden
        // until a STATUS value is chosen.
        QCOMPARE(w->MSFlexGrid2->rowCount(), 17);
        QCOMPARE(Cell(w->MSFlexGrid2, 0, 2), QString("If 0"));
        // No built-in cell editor may open: typing goes through MSFlexGrid1_KeyPress, which leaves
        // the raw value alone until Enter.
        QVERIFY(t->editTriggers() == QAbstractItemView::NoEditTriggers);
        // The value and unit columns are in view, the others lie beyond.
        w->show();
        // Column positions and the viewport width are settled only when the window has been laid
        // out, so this wait comes before the measurements.
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QVERIFY(t->columnViewportPosition(2) + t->columnWidth(2) <= t->viewport()->width());
        // Up to 4 pixels of the raw column may show at the right edge.
        QVERIFY(t->columnViewportPosition(3) + 4 >= t->viewport()->width());
        QCOMPARE(w->salva, QString("0"));
    }

    // Leaves marks of the first file before the second open: a save destination and a visible bit
    // table. The second open has to clear both and keep the row counts at 6 and 17, which rows
    // added to the old ones would raise.
    void secondOpenReplacesBothTables()
    {
        Opened s;
        ParameterEditor* w = s.w;
        // The copy differs in two values, STATUS 0 for -24576 and Speed 1000 for 3000, so a cell
        // left over from motor.32d shows up. The replacement looks for " 3000 " with its spaces
        // and line ends; if that text is not found, the check on row 3 below fails.
        Write(s.folder.path("other.52d"), Image("0").replace("\r\n 3000 \r\n", "\r\n 1000 \r\n"));
        s.dialogs.answers << s.folder.path("saved.32d");
        w->btnSave_Click();
        QCOMPARE(w->destination->text(), s.folder.path("saved.32d"));
        w->MSFlexGrid1_MouseDown(1, 1);
        QVERIFY(!w->MSFlexGrid2->isHidden());
        Open(w, s.dialogs, s.folder.path("other.52d"));
        QCOMPARE(w->destination->text(), QString());
        QCOMPARE(w->numrelease->text(), QString("5.2"));
        QCOMPARE(w->source->text(), s.folder.path("other.52d"));
        QCOMPARE(w->MSFlexGrid1->rowCount(), 6);
        QCOMPARE(Cell(w->MSFlexGrid1, 3, 1), QString("1000"));
        QCOMPARE(Cell(w->MSFlexGrid1, 1, 1), QString("0"));
        QVERIFY(w->MSFlexGrid2->isHidden());
        QCOMPARE(Cell(w->MSFlexGrid2, 1, 4), QString("0"));
        QCOMPARE(w->MSFlexGrid2->rowCount(), 17);
        QVERIFY(s.boxes.boxes.isEmpty());
    }

    // In the messages %F stands for the test folder, whose path is known only when the row runs.
    // The second line is matched by its beginning, because the text after "The file cannot be
    // read: " is not fixed here.
    void refusedOpenKeepsThePreviousFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("message");
        // The parameter file itself is good. The folder has no templates for release 1.0, so the
        // message names the description file as the refused one.
        QTest::newRow("missing template") << "drive.10d" << Image() << QStringList{"Description file refused: %F/dataRel10eng.txt", "The file cannot be read: "};
        // A file needs at least 768 lines, three blocks of 256. This one is a single line short,
        // and the message names the first line that is missing.
        QTest::newRow("767 lines") << "short.32d" << Repeat(" 5 \r\n", 767) << QStringList{"Parameter file refused: %F/short.32d", "The file ends before line 768."};
        // 11 good lines, the bad one and 1012 more make 1024, so the length cannot be the cause. A
        // comma is accepted in a typed value but not in the file, which holds raw whole numbers.
        QTest::newRow("not a number at line 12") << "bad.32d" << Repeat(" 5 \r\n", 11) + "12,5\r\n" + Repeat(" 5 \r\n", 1012)
                                                 << QStringList{"Parameter file refused: %F/bad.32d", "Line 12: \"12,5\" is not a whole number."};
        // Only an extension of a point, two digits and d names the release.
        const QString form = "The name does not end in .NNd: a point, the two release digits and d (as motor.32d).";
        // The rows from here on carry good content, so only the name can cause the refusal. Each
        // breaks the form differently, as with a letter in place of a digit in "motor.3ad" or the
        // final d left out in "motor.32".
        QTest::newRow("code hx") << "a.hx2" << Image() << QStringList{"Parameter file refused: %F/a.hx2", form};
        QTest::newRow("press10a") << "press10a" << Image() << QStringList{"Parameter file refused: %F/press10a", form};
        QTest::newRow("no point") << "motor32d" << Image() << QStringList{"Parameter file refused: %F/motor32d", form};
        QTest::newRow("no d") << "motor.32" << Image() << QStringList{"Parameter file refused: %F/motor.32", form};
        QTest::newRow("letter") << "motor.3ad" << Image() << QStringList{"Parameter file refused: %F/motor.3ad", form};
    }
    // Opens and saves a good file first, so that there is something to lose, then checks that a
    // failed open leaves the table, the release and the paths of that file in place.
    void refusedOpenKeepsThePreviousFile()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QStringList, message);
        Opened s;
        ParameterEditor* w = s.w;
        Write(s.folder.path(name), content);
        // The save sets salva to "1" and gives a destination different from the source. The checks
        // below can then tell the flag, which a failed open clears, from the two paths, which it
        // keeps.
        s.dialogs.answers << s.folder.path("saved.32d");
        w->btnSave_Click();
        QCOMPARE(w->salva, QString("1"));
        Open(w, s.dialogs, s.folder.path(name));
        QCOMPARE(s.boxes.boxes.size(), 1);
        QCOMPARE(s.boxes.boxes[0].title, QString("HX4400 Loader"));
        QCOMPARE(s.boxes.boxes[0].icon, MsgIcon::Critical);
        // Box texts separate their lines with a bare carriage return. The first part names the
        // refused file, the second gives the reason.
        const QStringList lines = s.boxes.boxes[0].text.split('\r');
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], QString(message[0]).replace("%F", s.folder.dir.path()));
        QVERIFY2(lines[1].startsWith(message[1]), qPrintable(lines[1]));
        QCOMPARE(w->salva, QString("0"));
        QCOMPARE(w->source->text(), s.folder.path("motor.32d"));
        QCOMPARE(w->destination->text(), s.folder.path("saved.32d"));
        QCOMPARE(w->numrelease->text(), QString("3.2"));
        QCOMPARE(w->MSFlexGrid1->rowCount(), 6);
        QCOMPARE(Cell(w->MSFlexGrid1, 2, 1), QString("1,50"));
        QCOMPARE(ParamLineCount, 5);
        // The name goes back to the last one that was accepted, which is that of the save and not
        // motor.32d.
        QCOMPARE(LastDialogFileName, s.folder.path("saved.32d"));
        QCOMPARE(DataTextPath, s.folder.path("dataRel32eng.txt"));
        // The next save still offers the opened release.
        w->btnSave_Click();
        QCOMPARE(s.dialogs.requests.last().filter, QString("Parametri (*.32d)|*.32d"));
    }

    // The extension is read without regard to case: .32D gives release 3.2 and its template fills
    // the same six rows.
    void upperCaseExtensionOpens()
    {
        Folder folder;
        Write(folder.path("MOTOR.32D"), Image());
        ParameterEditor* w = LoadEditor();
        FileDialogSeam dialogs;
        MsgSeam boxes;
        Open(w, dialogs, folder.path("MOTOR.32D"));
        QVERIFY(boxes.boxes.isEmpty());
        QCOMPARE(w->numrelease->text(), QString("3.2"));
        QCOMPARE(w->MSFlexGrid1->rowCount(), 6);
    }

    // Open judges the file the chosen name's links end on: that file's
    // extension gives the release, whose templates are read, and that file's
    // lines are shown. A link named .32d to a 3.0 file opens as release 3.0
    // with the 3.0 template's rows (as 3.2 it would show the 3.0 file's "-1"
    // as values), through a chain of links too; a link whose own name names
    // no release opens as the file it leads to; a link to a name of no
    // release is refused, naming that file.
    void openJudgesWhereLinksEnd_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("chain");     // "a>b": typed links to a, a to b, b is the file
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("release");   // as shown; empty for a refusal
        QTest::addColumn<QStringList>("cells"); // rows 1 to N as name=value; the refusal's lines after the first
        const QStringList old{"Old0=11", "Old1=12", "Old2=13"};
        const QStringList motor{"STATUS=-24576", "Gain=1,50", "Speed=3000", "Torque=50,0", "Accel=1230"};
        QTest::newRow("link.32d to old.30d") << "link.32d" << "old.30d" << 1 << "3.0" << old;
        QTest::newRow("link.32d to mid.32d to old.30d") << "link.32d" << "mid.32d>old.30d" << 1 << "3.0" << old;
        QTest::newRow("link.txt to old.30d") << "link.txt" << "old.30d" << 1 << "3.0" << old;
        QTest::newRow("link.30d to motor.32d") << "link.30d" << "motor.32d" << 1 << "3.2" << motor;
        // data.bin holds a good parameter image, so the refusal can come only from its name. The
        // %1 in the text takes the path of that file when the row runs.
        QTest::newRow("link.32d to data.bin") << "link.32d" << "data.bin" << 1 << ""
            << QStringList{"It is a link to the file %1.",
                           "The name of that file does not end in .NNd: a point, the two release digits and d (as motor.32d)."};
        QTest::newRow("link.32d to mid.32d to data.bin, Italian") << "link.32d" << "mid.32d>data.bin" << 0 << ""
            << QStringList{QString::fromUtf8("È un collegamento al file %1."),
                           "Il nome di quel file non termina in .NNd: un punto, le due cifre della release e d (come motor.32d)."};
    }
    // Accepted and refused chains share one setup, and an empty release selects the refusal
    // branch. That branch also checks that the attempt leaves no trace: no open flag, no rows and
    // no stored paths.
    void openJudgesWhereLinksEnd()
    {
        QFETCH(QString, typed);
        QFETCH(QString, chain);
        QFETCH(int, language);
        QFETCH(QString, release);
        QFETCH(QStringList, cells);
        Folder folder;
        LanguageIndex = language;
        Write(folder.path("old.30d"), OldImage());
        Write(folder.path("data.bin"), Image());
        QVERIFY(folder.link(typed, chain));
        // Section -1 is the text after the last '>', which is the file itself: "mid.32d>old.30d"
        // gives old.30d, and a chain of one name gives that name.
        const QString file = folder.path(chain.section('>', -1));
        ParameterEditor* w = LoadEditor();
        FileDialogSeam dialogs;
        MsgSeam boxes;
        Open(w, dialogs, folder.path(typed));
        if (release.isEmpty()) {
            const QString first = (language == 0 ? "File dei parametri rifiutato: " : "Parameter file refused: ") + folder.path(typed);
            // The first line of the message names the link as it was chosen; the path put in for
            // %1 is that of the file at its end.
            QCOMPARE(Texts(boxes), QStringList{first + "\r" + cells.join('\r').arg(file)});
            QCOMPARE(w->openfile, QString("0"));
            QCOMPARE(w->MSFlexGrid1->rowCount(), 0);
            QCOMPARE(LastDialogFileName, QString());
            QCOMPARE(DataTextPath, QString());
            return;
        }
        QCOMPARE(Texts(boxes), QStringList{});
        QCOMPARE(w->numrelease->text(), release);
        // The source field keeps the chosen name, even though the release and the templates come
        // from the file behind it.
        QCOMPARE(w->source->text(), folder.path(typed));
        // "3.0" becomes "30", the form that both the template names and the save filter use.
        const QString nn = QString(release).remove('.');
        const QString suffix = language == 0 ? "ita.txt" : "eng.txt";
        QCOMPARE(DataTextPath, folder.path("dataRel" + nn + suffix));
        QCOMPARE(StatusTextPath, folder.path("statusRel" + nn + suffix));
        QStringList shown;
        for (int r = 1; r < w->MSFlexGrid1->rowCount(); ++r)
            shown << Cell(w->MSFlexGrid1, r, 0) + "=" + Cell(w->MSFlexGrid1, r, 1);
        // The lists are compared whole, so a missing, additional or misplaced row fails as well as
        // a wrong value.
        QCOMPARE(shown, cells);
        // The save offers the release opened.
        w->btnSave_Click();
        // The single argument fills both %1 marks: with "30" the filter reads "Parametri
        // (*.30d)|*.30d".
        QCOMPARE(dialogs.requests.last().filter, QString("Parametri (*.%1d)|*.%1d").arg(nn));
    }

    // A named pipe given to Open File: a message at once, nothing waits for
    // a writer; by a name without .NNd it is refused before it is looked at.
    void pipeGivenToOpen_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("reason");
        // The name is well formed here, so the open gets as far as looking at what kind of file it
        // is. In the row "fifo" the name is turned down first, and the reason is the one about
        // .NNd.
        QTest::newRow("fifo.32d") << "fifo.32d" << 1 << "The file cannot be read: it is a named pipe (FIFO), not a regular file";
        QTest::newRow("fifo.32d, Italian") << "fifo.32d" << 0
                                           << QString::fromUtf8("Impossibile leggere il file: è una pipe con nome (FIFO), non un file regolare");
        QTest::newRow("fifo") << "fifo" << 1 << "The name does not end in .NNd: a point, the two release digits and d (as motor.32d).";
    }
    void pipeGivenToOpen()
    {
        QFETCH(QString, name);
        QFETCH(int, language);
        Folder folder;
        LanguageIndex = language;
        NamedPipe pipe(folder.path(name));
        QVERIFY(pipe.ok());
        ParameterEditor* w = LoadEditor();
        FileDialogSeam dialogs;
        MsgSeam boxes;
        // Opening a named pipe for reading normally blocks until some process opens it for
        // writing, and here none does. The open therefore runs inside a helper that tells whether
        // it came back by itself.
        QVERIFY(pipe.returnsAtOnceHere([&] { Open(w, dialogs, pipe.path()); }));
        QCOMPARE(boxes.boxes.size(), 1);
        const QStringList lines = boxes.boxes[0].text.split('\r');
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], (language == 0 ? "File dei parametri rifiutato: " : "Parameter file refused: ") + pipe.path());
        QTEST(lines[1], "reason");
        QCOMPARE(w->openfile, QString("0"));
        QCOMPARE(w->MSFlexGrid1->rowCount(), 0);
    }

    // Compares the message as a whole: both lines in Italian, the carriage return between them,
    // the number of the bad line and its content in quotes. LanguageIndex is set before the window
    // is loaded.
    void refusalInItalian()
    {
        Folder folder;
        LanguageIndex = 0;
        Write(folder.path("bad.32d"), Repeat(" 5 \r\n", 11) + "abc\r\n" + Repeat(" 5 \r\n", 1012));
        ParameterEditor* w = LoadEditor();
        FileDialogSeam dialogs;
        MsgSeam boxes;
        Open(w, dialogs, folder.path("bad.32d"));
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes[0].text, "File dei parametri rifiutato: " + folder.path("bad.32d") + "\rRiga 12: \"abc\" non è un numero intero.");
        QCOMPARE(w->openfile, QString("0"));
    }

    // A cancelled dialog is not without effect: salva falls back to "0", while the six rows of the
    // opened file stay.
    void cancelledOpenClearsTheSavedFlag()
    {
        Opened s;
        ParameterEditor* w = s.w;
        s.dialogs.answers << s.folder.path("saved.32d");
        w->btnSave_Click();
        QCOMPARE(w->salva, QString("1"));
        w->btnOpen_Click(); // cancelled
        QCOMPARE(w->salva, QString("0"));
        QCOMPARE(w->MSFlexGrid1->rowCount(), 6);
    }

    // Activation keeps a current row up to 21 and sends a later one back to row 1: 25 goes to 1,
    // 21 stays, 22 goes to 1. The template of 30 rows is there to reach past that limit, which the
    // usual five parameters would not.
    void activateAndSelection()
    {
        Folder folder;
        Write(folder.path("dataRel32eng.txt"), RowsTemplate(30, "P"));
        ParameterEditor* w = LoadEditor();
        FileDialogSeam dialogs;
        Open(w, dialogs, folder.path("motor.32d"));
        QCOMPARE(w->MSFlexGrid1->rowCount(), 31);
        w->MSFlexGrid1->setCurrentCell(25, 1);
        w->onActivate();
        QCOMPARE(w->MSFlexGrid1->currentRow(), 1);
        w->MSFlexGrid1->setCurrentCell(21, 1);
        w->onActivate();
        QCOMPARE(w->MSFlexGrid1->currentRow(), 21);
        w->MSFlexGrid1->setCurrentCell(22, 1);
        w->onActivate();
        QCOMPARE(w->MSFlexGrid1->currentRow(), 1);
        // Selection stays on the value and unit columns.
        w->MSFlexGrid1->setCurrentCell(4, 5);
        QCOMPARE(w->MSFlexGrid1->currentColumn(), 1);
        w->MSFlexGrid1->setCurrentCell(4, 3);
        QCOMPARE(w->MSFlexGrid1->currentColumn(), 1);
        w->MSFlexGrid1->setCurrentCell(4, 2);
        QCOMPARE(w->MSFlexGrid1->currentColumn(), 2);
    }

    // Loading the editor already counts as an activation, so a communication window loaded before
    // it is gone by the time LoadEditor returns. A later activation has to do the same again.
    void activationUnloadsTheCommunicationWindow()
    {
        Folder folder;
        int unloads = 0;
        // A minimal window registered under the communication window's number. It counts its
        // unloads through a pointer to the test's local counter.
        struct Probe : Form {
            int* n;
            explicit Probe(int* c) : Form(win::SERIAL_STATE), n(c) {}
            void onUnload() override { ++*n; }
        };
        Registry::instance().registerWindow(win::SERIAL_STATE, [&] { return new Probe(&unloads); });
        Registry::instance().load(win::SERIAL_STATE);
        ParameterEditor* w = LoadEditor();
        QCOMPARE(unloads, 1);
        // The first probe has been unloaded, so this builds a second one for the next activation
        // to take down.
        Registry::instance().load(win::SERIAL_STATE);
        w->onActivate();
        QCOMPARE(unloads, 2);
    }

    // In the keys \n is Enter and \b is Backspace. On Enter the typed number is divided by the
    // scale to give the raw one. Out of range, both go to the limit; text that is no number stays
    // in the cell, and the raw value from the file is kept.
    void entry_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QStringList>("boxes");
        const QStringList none;
        const QStringList range{"OUT of RANGE"};
        QTest::newRow("scale 1, step 5: 17") << 3 << 1 << "17\n" << "15" << "15" << none;
        QTest::newRow("0.1: 50,5") << 4 << 1 << "50,5\n" << "50,5" << "505" << none;
        // 200 at scale 0.1 is raw 2000, above the maximum of 1000, so raw 1000 is stored and shown
        // as 100.
        QTest::newRow("0.1: 200 above") << 4 << 1 << "200\n" << "100" << "1000" << range;
        // 50,55 at scale 0.1 is 505.5, which is rounded up to 506 and shown as 50,6.
        QTest::newRow("0.1: 50,55 rounds") << 4 << 1 << "50,55\n" << "50,6" << "506" << none;
        QTest::newRow("0.01: 1,15") << 2 << 1 << "1,15\n" << "1,15" << "115" << none;
        // 1234 at scale 10 is 123.4. The raw value becomes 123, and the cell then shows what was
        // stored, 1230.
        QTest::newRow("10: 1234") << 5 << 1 << "1234\n" << "1230" << "123" << none;
        QTest::newRow("10: 6000") << 5 << 1 << "6000\n" << "5000" << "500" << range;
        // 6000 in the row above is cut to raw 500, yet 99990 is stored as raw 9999, past that
        // maximum and without a box.
        QTest::newRow("10: 99990 unchecked") << 5 << 1 << "99990\n" << "99990" << "9999" << none;
        QTest::newRow("minus ignored where the minimum is 0") << 3 << 1 << "-5\n" << "5" << "5" << none;
        QTest::newRow("point as the decimal separator") << 4 << 1 << "1.5\n" << "1,5" << "15" << none;
        // With a point and a comma together the text is no number. It stays in the cell just as
        // typed, so the point becomes a comma only when Enter accepts the value.
        QTest::newRow("point and comma") << 4 << 1 << "1.5,5\n" << "1.5,5" << "500" << QStringList{"Error Type "};
        // Backspace as the first key clears the whole shown value, not just its last digit. Enter
        // then finds an empty text, and the raw 3000 remains.
        QTest::newRow("empty, English") << 3 << 1 << "\b\n" << "" << "3000" << QStringList{"Error Type "};
        QTest::newRow("empty, Italian") << 3 << 0 << "\b\n" << "" << "3000" << QStringList{"Tipo non corrispondente"};
        QTest::newRow("comma") << 4 << 1 << ",\n" << "," << "500" << QStringList{"Error Type "};
        QTest::newRow("two commas") << 4 << 0 << ",,\n" << ",," << "500" << QStringList{"Tipo non corrispondente"};
        // Enter without typing reads the shown "1,50" and writes it back as "1,5". The raw value
        // is 150 either way; only the open pads the decimals.
        QTest::newRow("Enter on the shown value") << 2 << 1 << "\n" << "1,5" << "150" << none;
        // The keys leave the STATUS row as it is; its value changes through the bit table.
        QTest::newRow("STATUS is not typed") << 1 << 1 << "5\n" << "-24576" << "-24576" << none;
    }
    void entry()
    {
        QFETCH(int, row);
        QFETCH(int, language);
        QFETCH(QString, keys);
        Folder folder;
        LanguageIndex = language;
        ParameterEditor* w = LoadEditor();
        FileDialogSeam dialogs;
        Open(w, dialogs, folder.path("motor.32d"));
        // This seam is made after the open, so the boxes it holds come from the typing alone.
        MsgSeam boxes;
        Type(w, row, keys);
        QTEST(Cell(w->MSFlexGrid1, row, 1), "shown");
        QTEST(Cell(w->MSFlexGrid1, row, 3), "raw");
        QTEST(Texts(boxes), "boxes");
        for (const MsgRecord& b : boxes.boxes) {
            QCOMPARE(b.title, QString("HX4400 Loader"));
            QCOMPARE(b.icon, MsgIcon::Critical);
        }
    }

    // A leading minus where the row's minimum is below 0, and the point as a
    // decimal separator beside the comma; snap, scale and limits as before.
    void signedAndDecimalEntry_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QStringList>("boxes");
        const QStringList none;
        const QStringList range{"OUT of RANGE"};
        const QStringList type{"Error Type "};
        // Rows: 1 Offset -50..50 step 1 scale 1; 2 Exchange -32768..32767;
        // 3 Current 0..1000 scale 0.1; 4 Gain -1000..1000 scale 0.01;
        // 5 Accel -500..500 scale 10.
        QTest::newRow("-4") << 1 << "-4\n" << "-4" << "-4" << none;
        QTest::newRow("-100 below -50") << 1 << "-100\n" << "-50" << "-50" << range;
        QTest::newRow("-50") << 1 << "-50\n" << "-50" << "-50" << none;
        QTest::newRow("minus not in front") << 1 << "4-\n" << "4" << "4" << none;
        QTest::newRow("second minus") << 1 << "--4\n" << "-4" << "-4" << none;
        // A minus without digits is no number, so the raw value stays at the -3 that signed.32d
        // has on its first line.
        QTest::newRow("lone minus") << 1 << "-\n" << "-" << "-3" << type;
        QTest::newRow("backspace over the minus") << 1 << "-\b7\n" << "7" << "7" << none;
        QTest::newRow("exchange -100") << 2 << "-100\n" << "-100" << "-100" << none;
        QTest::newRow("exchange -32768") << 2 << "-32768\n" << "-32768" << "-32768" << none;
        QTest::newRow("1.5") << 3 << "1.5\n" << "1,5" << "15" << none;
        QTest::newRow("1,5") << 3 << "1,5\n" << "1,5" << "15" << none;
        // With no digit before the separator the whole part counts as 0, and the accepted text is
        // shown with that 0 added.
        QTest::newRow(".5") << 3 << ".5\n" << "0,5" << "5" << none;
        QTest::newRow("minus where the minimum is 0") << 3 << "-1.5\n" << "1,5" << "15" << none;
        QTest::newRow("two points") << 3 << "1.5.\n" << "1.5." << "123" << type;
        QTest::newRow("-0.25") << 4 << "-0.25\n" << "-0,25" << "-25" << none;
        QTest::newRow("-,5") << 4 << "-,5\n" << "-0,5" << "-50" << none;
        // -20 at scale 0.01 is raw -2000, below the minimum of -1000, so raw -1000 is stored and
        // shown as -10.
        QTest::newRow("-20 below") << 4 << "-20\n" << "-10" << "-1000" << range;
        // -15 at scale 10 is -1.5, which goes down to -2 and is shown as -20. A negative value is
        // thus cut away from zero, not towards it.
        QTest::newRow("scale 10: -15 cut down") << 5 << "-15\n" << "-20" << "-2" << none;
        QTest::newRow("scale 10: -6000") << 5 << "-6000\n" << "-5000" << "-500" << range;
    }
    // Replaces the folder's template before the open, because these rows need minimums below 0 as
    // well as the scales 0.01, 0.1, 1 and 10.
    void signedAndDecimalEntry()
    {
        QFETCH(int, row);
        QFETCH(QString, keys);
        Folder folder;
        Write(folder.path("dataRel32eng.txt"),
              "#Name\tValue\tUnit\tRaw\tMin\tMax\tStep\tScale\r\n"
              "*Offset\t0\t-\t0\t-50\t50\t1\t1\r\n"
              "*Exchange\t0\t-\t0\t-32768\t32767\t1\t1\r\n"
              "*Current\t0\tA\t0\t0\t1000\t0.1\t0.1\r\n"
              "*Gain\t0\t-\t0\t-1000\t1000\t0.01\t0.01\r\n"
              "*Accel\t0\trpm/s\t0\t-500\t500\t10\t10\r\n");
        // Five values for the five rows and 1019 further lines give 1024, more than the 768
        // required. The starting values -3, 7 and 123 are not 0, so a raw value that was kept can
        // be told from one that was cleared.
        Write(folder.path("signed.32d"), "-3\r\n 7 \r\n 123 \r\n 0 \r\n 0 \r\n" + Repeat("-1 \r\n", 1019));
        ParameterEditor* w = LoadEditor();
        FileDialogSeam dialogs;
        Open(w, dialogs, folder.path("signed.32d"));
        QCOMPARE(Cell(w->MSFlexGrid1, 1, 1), QString("-3"));
        MsgSeam boxes;
        Type(w, row, keys);
        QTEST(Cell(w->MSFlexGrid1, row, 1), "shown");
        QTEST(Cell(w->MSFlexGrid1, row, 3), "raw");
        QTEST(Texts(boxes), "boxes");
    }

    // example32 with the shipped templates: -4 typed in "Analog ref. offset"
    // (-50 to 50, -3 in the file) is saved as -4, -3 and -2 in its three
    // blocks, and nothing else changes.
    void negativeValueSaved()
    {
        QTemporaryDir dir;
        QVERIFY(QFile::copy(QStringLiteral(HX_PARFILES_TEST_DATA "/example32.32d"), dir.filePath("example32.32d")));
        // Points the template lookup at the folder of the test program, which holds the shipped
        // templates. The setting is global, so it is emptied again once both files are saved.
        SetProgramFolder(QCoreApplication::applicationDirPath());
        ParameterEditor* w = LoadEditor();
        FileDialogSeam dialogs;
        MsgSeam boxes;
        Open(w, dialogs, dir.filePath("example32.32d"));
        QVERIFY(boxes.boxes.isEmpty());
        int row = -1;
        // The row is found by its name because its place depends on the shipped template. Without
        // a match it stays -1 and the next check fails.
        for (int r = 1; r < w->MSFlexGrid1->rowCount(); ++r)
            if (Cell(w->MSFlexGrid1, r, 0) == "Analog ref. offset")
                row = r;
        QVERIFY(row > 0);
        QCOMPARE(Cell(w->MSFlexGrid1, row, 1), QString("-3"));
        // The file is saved once before the edit, so both sides of the comparison are written by
        // the same code, and differences in spacing from example32.32d do not count as changes.
        dialogs.answers << dir.filePath("before.32d");
        w->btnSave_Click();
        Type(w, row, "-4\n");
        QCOMPARE(Cell(w->MSFlexGrid1, row, 1), QString("-4"));
        dialogs.answers << dir.filePath("after.32d");
        w->btnSave_Click();
        SetProgramFolder(QString());
        QVERIFY(boxes.boxes.isEmpty());
        const QList<QByteArray> before = Read(dir.filePath("before.32d")).split('\n');
        const QList<QByteArray> after = Read(dir.filePath("after.32d")).split('\n');
        QCOMPARE(after.size(), before.size());
        QList<int> changed;
        for (int k = 0; k < before.size(); ++k)
            if (before.at(k) != after.at(k))
                changed << k;
        QCOMPARE(changed.size(), 3);
        const int k = changed.at(0);
        // A block is 256 lines long, so one parameter has its three lines at k, k + 256 and k +
        // 512.
        QCOMPARE(changed, (QList<int>{k, k + 256, k + 512}));
        // Splitting at \n leaves the \r on each line, so the spacing is compared too: the first
        // block's value stands bare, and the other two have a space before the \r.
        QCOMPARE(before.at(k), QByteArray("-3\r"));
        QCOMPARE(after.at(k), QByteArray("-4\r"));
        QCOMPARE(after.at(k + 256), QByteArray("-3 \r"));
        QCOMPARE(after.at(k + 512), QByteArray("-2 \r"));
    }

    // An edit goes on over several Type calls on the same row: the first key replaces the shown
    // 3000, later keys add to it and Backspace takes one off. The raw column stays at 3000 until
    // Enter.
    void typingColoursFirstKeyAndBackspace()
    {
        Folder folder;
        ParameterEditor* w = LoadEditor();
        FileDialogSeam dialogs;
        Open(w, dialogs, folder.path("motor.32d"));
        MsgSeam boxes;
        Type(w, 3, "4");
        QTableWidgetItem* cell = w->MSFlexGrid1->item(3, 1);
        QCOMPARE(cell->text(), QString("4"));
        QCOMPARE(w->editRow(), 3);
        // A red ground with yellow text marks a value still being typed. Enter brings back a white
        // ground with blue text, and editRow() returns to -1.
        QCOMPARE(cell->background().color(), QColor(255, 31, 15));
        QCOMPARE(cell->foreground().color(), QColor(255, 255, 15));
        Type(w, 3, "57");
        QCOMPARE(cell->text(), QString("457"));
        Type(w, 3, "\b");
        QCOMPARE(cell->text(), QString("45"));
        QCOMPARE(Cell(w->MSFlexGrid1, 3, 3), QString("3000"));
        // 45 is a multiple of this row's step of 5, so Enter stores it as it stands.
        Type(w, 3, "\n");
        QCOMPARE(cell->text(), QString("45"));
        QCOMPARE(Cell(w->MSFlexGrid1, 3, 3), QString("45"));
        QCOMPARE(cell->background().color(), QColor(255, 255, 255));
        QCOMPARE(cell->foreground().color(), QColor(0, 0, 255));
        QCOMPARE(w->editRow(), -1);
        QVERIFY(boxes.boxes.isEmpty());
        // A key press before any open does nothing.
        Registry::instance().reset();
        ParameterEditor* fresh = LoadEditor();
        fresh->MSFlexGrid1_KeyPress('5');
        QCOMPARE(fresh->MSFlexGrid1->rowCount(), 0);
    }

    // Typed text not ended by Enter goes back to the raw value's.
    void typingWithoutEnterReverts_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("leaving the row") << "row";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("Save") << "save";
        QTest::newRow("close") << "close";
    }
    // Saves before typing, so that editedSinceSave() is false and a question at closing could come
    // only from the unfinished text.
    void typingWithoutEnterReverts()
    {
        QFETCH(QString, how);
        Opened s;
        ParameterEditor* w = s.w;
        s.dialogs.answers << s.folder.path("saved.32d");
        w->btnSave_Click();
        Type(w, 4, "77");
        QCOMPARE(Cell(w->MSFlexGrid1, 4, 1), QString("77"));
        if (how == "row") {
            w->MSFlexGrid1->setCurrentCell(2, 1);
        } else if (how == "escape") {
            QTest::keyClick(w->MSFlexGrid1, Qt::Key_Escape);
        } else if (how == "save") {
            s.dialogs.answers << s.folder.path("again.32d");
            w->btnSave_Click();
            // The fifth line is still Torque's raw 500; a 77 taken over at scale 0.1 would have
            // been written as 770.
            QVERIFY(Read(s.folder.path("again.32d")).startsWith("-24576\r\n 7 \r\n150\r\n3000\r\n500\r\n123\r\n-1\r\n"));
        } else {
            Registry::instance().unload(win::PARAMETER);
            QVERIFY(s.boxes.boxes.isEmpty()); // nothing changed since the save
            // The window has been unloaded, so the checks on w below must not be reached.
            return;
        }
        QCOMPARE(Cell(w->MSFlexGrid1, 4, 1), QString("50,0"));
        QCOMPARE(Cell(w->MSFlexGrid1, 4, 3), QString("500"));
        QCOMPARE(w->editRow(), -1);
        QVERIFY(!w->editedSinceSave());
    }

    // Row r of the bit table stands for bit r - 1. The STATUS value is taken as a 16-bit word, so
    // -1 has all bits on, and a changed word is written back without a sign.
    void statusBits()
    {
        Folder folder;
        Write(folder.path("ones.32d"), Image("-1"));
        Write(folder.path("unsigned.32d"), Image("40960"));
        ParameterEditor* w = LoadEditor();
        FileDialogSeam dialogs;
        MsgSeam boxes;
        Open(w, dialogs, folder.path("ones.32d"));
        QTableWidget* bits = w->MSFlexGrid2;
        w->show();
        // A mouse press on the STATUS value shows the bits.
        w->MSFlexGrid1->scrollToTop();
        const QRect cell = w->MSFlexGrid1->visualRect(w->MSFlexGrid1->model()->index(1, 1));
        QTest::mousePress(w->MSFlexGrid1->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseRelease(w->MSFlexGrid1->viewport(), Qt::LeftButton, {}, cell.center());
        QVERIFY(!bits->isHidden());
        for (int r = 1; r <= 16; ++r)
            QCOMPARE(Cell(bits, r, 4), QString("1"));
        QCOMPARE(Cell(bits, 1, 1), QString("On 0"));
        QVERIFY(bits->isRowHidden(10)); // "X"
        QVERIFY(bits->isRowHidden(15)); // " x "
        QVERIFY(!bits->isRowHidden(1));
        // Bit 0 off: 65534, the hidden bits counted.
        bits->setCurrentCell(1, 1);
        // The argument is the clicked column; the bit is that of the table's current row, so
        // setCurrentCell has to come first.
        w->MSFlexGrid2_Click(1);
        QCOMPARE(Cell(bits, 1, 4), QString("0"));
        QCOMPARE(Cell(bits, 1, 1), QString("Off 0"));
        // Hidden rows 10 and 15 are bits 9 and 14, worth 512 and 16384. If they were left out, the
        // word would be 48638.
        QCOMPARE(Cell(w->MSFlexGrid1, 1, 1), QString("65534"));
        QCOMPARE(Cell(w->MSFlexGrid1, 1, 3), QString("65534"));
        QVERIFY(w->editedSinceSave());
        // The word goes to the STATUS row whose bits are shown, even after
        // the current row moved.
        w->MSFlexGrid1->setCurrentCell(3, 1);
        bits->setCurrentCell(2, 1);
        w->MSFlexGrid2_Click(1);
        // Row 2 is bit 1, worth 2, so 65534 becomes 65532. Row 3, now the current one, keeps its
        // own value.
        QCOMPARE(Cell(w->MSFlexGrid1, 1, 3), QString("65532"));
        QCOMPARE(Cell(w->MSFlexGrid1, 3, 3), QString("3000"));
        // A click outside column 1 hides the table; so does a mouse press elsewhere.
        w->MSFlexGrid2_Click(0);
        QVERIFY(bits->isHidden());
        w->MSFlexGrid1_MouseDown(1, 1);
        QVERIFY(!bits->isHidden());
        w->MSFlexGrid1_MouseDown(2, 1);
        QVERIFY(bits->isHidden());

        // 40960 and -24576 decode alike (each open first asks about the
        // changed bits: No).
        Open(w, dialogs, folder.path("unsigned.32d"));
        w->MSFlexGrid1->setCurrentCell(1, 1);
        w->MSFlexGrid1_MouseDown(1, 1);
        QStringList unsignedBits;
        for (int r = 1; r <= 16; ++r)
            unsignedBits << Cell(bits, r, 4);
        Open(w, dialogs, folder.path("motor.32d"));
        w->MSFlexGrid1->setCurrentCell(1, 1);
        w->MSFlexGrid1_MouseDown(1, 1);
        QStringList signedBits;
        for (int r = 1; r <= 16; ++r)
            signedBits << Cell(bits, r, 4);
        QCOMPARE(signedBits, unsignedBits);
        // -24576 plus 65536 is 40960, that is 32768 + 8192. Bits 15 and 13 are therefore on, the
        // last entry and the third from the end.
        QCOMPARE(signedBits, (QStringList{"0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "1", "0", "1"}));
        QCOMPARE(Cell(bits, 14, 1), QString("On 13"));
        QCOMPARE(boxes.boxes.size(), 2);
        QCOMPARE(boxes.boxes[0].title, QString("Save File Parameters"));
        QCOMPARE(boxes.boxes[1].title, QString("Save File Parameters"));
    }

    // The title row and the name column stay in place while the table
    // scrolls, whichever way; the columns keep their numbers.
    void titlesAndNamesStayInPlace()
    {
        Folder folder;
        Write(folder.path("dataRel32eng.txt"), RowsTemplate(40, "Parameter "));
        ParameterEditor* w = LoadEditor();
        FileDialogSeam dialogs;
        Open(w, dialogs, folder.path("motor.32d"));
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QTableWidget* t = w->MSFlexGrid1;
        QCOMPARE(t->rowCount(), 41);
        QCOMPARE(t->columnCount(), 8);
        QHeaderView* titles = t->horizontalHeader();
        QHeaderView* names = t->verticalHeader();

        // Scrolled to the bottom: the titles are still above the cells.
        t->verticalScrollBar()->setValue(t->verticalScrollBar()->maximum());
        QVERIFY(t->verticalScrollBar()->value() > 0);
        QVERIFY(titles->isVisible());
        // The header lies above the viewport and not over it, so scrolled cells cannot slide
        // beneath the titles.
        QVERIFY(titles->geometry().bottom() < t->viewport()->geometry().top());
        const QStringList expectedTitles{"Name", "Value", "Unit", "Raw", "Min", "Max", "Step", "Scale"};
        for (int c = 0; c < 8; ++c)
            QCOMPARE(t->horizontalHeaderItem(c)->text(), expectedTitles.at(c));
        // The titles have to move sideways together with the cells, or a title would stand over
        // the wrong column.
        QCOMPARE(titles->sectionViewportPosition(1), t->columnViewportPosition(1));

        // Scrolled to the right limit: each row in view is named at its left.
        t->horizontalScrollBar()->setValue(t->horizontalScrollBar()->maximum());
        QVERIFY(t->horizontalScrollBar()->value() > 0);
        QVERIFY(t->columnViewportPosition(1) < 0); // the values are out of view
        QVERIFY(names->isVisible());
        QVERIFY(names->geometry().right() < t->viewport()->geometry().left());
        int shown = 0;
        for (int r = 1; r <= 40; ++r) {
            // Rows outside the viewport are passed over. The count of shown rows afterwards makes
            // sure that at least one was compared.
            if (t->rowViewportPosition(r) < 0 || t->rowViewportPosition(r) >= t->viewport()->height())
                continue;
            ++shown;
            // Row 0 holds the titles and the names are numbered from 0, so row r carries the
            // number r - 1.
            QCOMPARE(t->verticalHeaderItem(r)->text(), QString("Parameter %1").arg(r - 1));
            QCOMPARE(names->sectionViewportPosition(r), t->rowViewportPosition(r));
        }
        QVERIFY(shown > 0);
        // Every name whole.
        QVERIFY(names->width() >= names->fontMetrics().horizontalAdvance("Parameter 39"));
        // The cells of names and titles keep their places in the table.
        QCOMPARE(Cell(t, 0, 1), QString("Value"));
        QCOMPARE(Cell(t, 40, 0), QString("Parameter 39"));
    }

    // Tab leaves the table for the next control, and Shift+Tab for the one
    // before; the current cell stays.
    void tabLeavesTheTable()
    {
        Folder folder;
        ParameterEditor* w = LoadEditor();
        FileDialogSeam dialogs;
        Open(w, dialogs, folder.path("motor.32d"));
        w->show();
        w->activateWindow();
        // Keyboard focus goes to a widget only in the active window, so the focus checks below
        // would fail without this wait.
        QVERIFY(QTest::qWaitForWindowActive(w));
        QTableWidget* t = w->MSFlexGrid1;
        // By default a QTableWidget steps from cell to cell on Tab, which would keep the focus and
        // move the current cell. Each pass sets the cell and takes the focus back, since the pass
        // before has sent it elsewhere.
        for (int key : {int(Qt::Key_Tab), int(Qt::Key_Backtab)}) {
            t->setCurrentCell(2, 1);
            t->setFocus();
            QTRY_VERIFY(t->hasFocus());
            QTest::keyClick(t, Qt::Key(key));
            QVERIFY2(!t->hasFocus(), key == Qt::Key_Tab ? "Tab" : "Shift+Tab");
            QCOMPARE(t->currentRow(), 2);
            QCOMPARE(t->currentColumn(), 1);
        }
        // The arrows still move between the value and the unit.
        t->setFocus();
        QTRY_VERIFY(t->hasFocus());
        QTest::keyClick(t, Qt::Key_Right);
        QCOMPARE(t->currentColumn(), 2);
        QTest::keyClick(t, Qt::Key_Left);
        QCOMPARE(t->currentColumn(), 1);
        QTest::keyClick(t, Qt::Key_Left); // the names are no cell to move to
        QCOMPARE(t->currentColumn(), 1);
    }

    // With its vertical bar showing, the status-bit table shows the bit
    // names and their current texts whole, without scrolling sideways.
    void statusBitsInViewBesideTheBar()
    {
        Folder folder;
        ParameterEditor* w = LoadEditor();
        FileDialogSeam dialogs;
        Open(w, dialogs, folder.path("motor.32d"));
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->MSFlexGrid1->setCurrentCell(1, 1);
        w->MSFlexGrid1_MouseDown(1, 1);
        QTableWidget* bits = w->MSFlexGrid2;
        QVERIFY(bits->isVisible());
        // The vertical bar takes its width from the viewport, so the column check below means
        // something only while the bar shows.
        QVERIFY(bits->verticalScrollBar()->isVisible());
        QCOMPARE(bits->horizontalScrollBar()->value(), 0);
        QVERIFY(bits->columnViewportPosition(1) >= 0);
        QVERIFY(bits->columnViewportPosition(1) + bits->columnWidth(1) <= bits->viewport()->width());
        for (int r = 1; r <= 16; ++r)
            QCOMPARE(bits->verticalHeaderItem(r)->text(), QString("Bit %1").arg(r - 1));
        QVERIFY(bits->verticalHeader()->width() >= bits->verticalHeader()->fontMetrics().horizontalAdvance("Bit 15"));
        QCOMPARE(bits->horizontalHeaderItem(1)->text(), QString("State"));
        // A press on a parameter's name puts the bits away, like any press
        // off a status value.
        QHeaderView* names = w->MSFlexGrid1->verticalHeader();
        // The point lies a few pixels inside the name of row 2. The current row staying at 1 shows
        // that such a press hides the bits without moving the selection.
        QTest::mousePress(names->viewport(), Qt::LeftButton, {}, QPoint(5, names->sectionViewportPosition(2) + 2));
        QVERIFY(bits->isHidden());
        QCOMPARE(w->MSFlexGrid1->currentRow(), 1);
    }

    // Goes the same way as the mouse, but by keys: Space on the STATUS value shows the bits, Space
    // on a bit turns it over, and Escape hides the table.
    void statusBitsByKeyboard()
    {
        Folder folder;
        ParameterEditor* w = LoadEditor();
        FileDialogSeam dialogs;
        Open(w, dialogs, folder.path("motor.32d"));
        w->MSFlexGrid1->setCurrentCell(1, 1);
        QTest::keyClick(w->MSFlexGrid1, Qt::Key_Space);
        QVERIFY(!w->MSFlexGrid2->isHidden());
        w->MSFlexGrid2->setCurrentCell(3, 1);
        QTest::keyClick(w->MSFlexGrid2, Qt::Key_Space);
        // Row 3 is bit 2, worth 4. The file's -24576 is the word 40960, so the new raw value is
        // 40964, written without a sign.
        QCOMPARE(Cell(w->MSFlexGrid1, 1, 3), QString("40964"));
        QTest::keyClick(w->MSFlexGrid2, Qt::Key_Escape);
        QVERIFY(w->MSFlexGrid2->isHidden());
        // Space on another row types nothing and shows no bits.
        w->MSFlexGrid1->setCurrentCell(3, 1);
        QTest::keyClick(w->MSFlexGrid1, Qt::Key_Space);
        QVERIFY(w->MSFlexGrid2->isHidden());
    }
};

// Supplies main with the QApplication that widgets need, and runs the private slots in turn.
// Because Q_OBJECT stands in a .cpp file, the moc file is included below, after the complete
// class.
QTEST_MAIN(TestEditor)
#include "test_editor.moc"
