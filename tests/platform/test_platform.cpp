// The window registry, the message-box and file-dialog seams and the COM port
// names.
#include "platform/filedialog.h"
#include "platform/form.h"
#include "platform/menus.h"
#include "platform/messagebox.h"
#include "platform/registry.h"
#include "platform/regularfile.h"
#include "platform/system.h"
#include "platform/worklock.h"
#include "support/childprocess.h"
#include "support/namedpipe.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QDialog>
#include <QAbstractButton>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <grp.h>
#include <unistd.h>

using namespace hx;

namespace {

// The read (ReadRegularFile) and the open (OpenRegularFile) of path, made in
// a child process that runs as the user and group nobody: one line each,
// "1" or "0" for success, a tab and the reason. False when no child could
// give up the superuser's rights.
bool ReadAndOpenAsNobody(const QString& path, int language, QStringList* out)
{
    // The rights are given up in a child because setuid cannot be taken back; the test process
    // stays superuser for the rows that follow.
    return InChildProcess(
        [&] {
            constexpr uid_t kNobody = 65534;
            // The order matters: setgroups and setgid need the superuser's rights, which setuid
            // gives away, so it comes last. The geteuid check catches a child that is still the
            // superuser, and _exit leaves without running the exit handlers inherited from the
            // parent.
            if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0 || ::geteuid() == 0)
                ::_exit(2);
            QByteArray data;
            QString reason;
            QStringList report;
            // A refused read gives "0", a tab and the reason, for example "0\tPermission denied";
            // the caller splits it after two characters.
            report << (ReadRegularFile(path, 100, language, &data, &reason) ? "1\t" : "0\t") + reason;
            QFile file;
            // Cleared so that the reason of the read cannot pass for that of the open.
            reason.clear();
            // A file left open counts as opened even if the call returned false, so the caller's
            // check for "0" covers both.
            const bool opened = OpenRegularFile(path, &file, language, &reason) || file.isOpen();
            report << (opened ? "1\t" : "0\t") + reason;
            return report;
        },
        out);
}

} // namespace

namespace {

// One log shared by all the probes. Its order is what the tests compare, so they clear it once
// their windows are loaded when the load events are of no interest.
QStringList g_events;

// A window that writes its load, unload and close question to g_events as "id:event", with a hook
// and a flag through which a test steers it.
class Probe : public Form {
public:
    explicit Probe(const QString& id) : Form(id) {}
    void onLoad() override { g_events << formId() + ":load"; }
    void onUnload() override
    {
        // Logged before the hook runs, so whatever the hook causes comes after "A:unload" in the
        // log.
        g_events << formId() + ":unload";
        if (unloadHook)
            unloadHook();
    }
    bool queryClose() override
    {
        g_events << formId() + ":query";
        // The question is logged whatever the answer, so a refusal can be told from a window that
        // was not asked.
        return !keepOpen;
    }
    // Empty unless a test sets it; onUnload checks that first, because calling an empty
    // std::function throws.
    std::function<void()> unloadHook;
    bool keepOpen = false;
};

} // namespace

// Each test starts with "A", "B" and "C" registered but none loaded, so a window exists only after
// load or show.
class TestPlatform : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls this before each test and again before each data row.
    void init()
    {
        Registry::instance().reset();
        // Cleared after the reset, so events from windows that the reset closes do not reach the
        // next test.
        g_events.clear();
        // The lambda copies the pointer, not the text; that holds because the ids are string
        // literals, which live as long as the program. Every window made here is a Probe, which
        // the static_casts below rely on.
        for (const char* id : {"A", "B", "C"})
            Registry::instance().registerWindow(id, [id] { return new Probe(id); });
    }
    // QtTest runs this even when a failed check has returned early from a test.
    void cleanup() { Registry::instance().reset(); }

    // A handler waits in a real message box; meanwhile a timer (as the
    // connect tick does) runs a close list that unloads the handler's window
    // and lets the box's own event loop run on before closing the box.
    void windowWaitingInAMessageBoxOutlivesItsUnload()
    {
        Registry& reg = Registry::instance();
        Form* a = reg.load("A");
        // Becomes null when the object is deleted, which tells deletion apart from mere unloading.
        QPointer<Form> window(a);
        // These three start at the opposite of what is expected, so a step that never ran fails
        // the test.
        bool existedOnResume = false;
        bool aliveOnResume = true;
        int unloadedWhileWaiting = 0;

        QTimer closer;
        closer.setInterval(20);
        int phase = 0;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            // MsgBox blocks in its own event loop, so the timer does the work from inside it.
            // Ticks before the box is up return early and leave phase at 0.
            QWidget* box = QApplication::activeModalWidget();
            if (!box)
                return;
            if (phase == 0) {
                // "B" was never loaded and is skipped; "A" is the window whose handler is waiting.
                CloseList({"B", "A"});
                unloadedWhileWaiting = reg.isOpen("A") ? 0 : 1;
            } else if (phase == 3) {
                // Phases 1 and 2 do nothing on purpose: they give the box's event loop about two
                // ticks of 20 ms in which a premature delete would take place. Phase 3 then ends
                // the box.
                qobject_cast<QDialog*>(box)->done(0);
            }
            ++phase;
        });
        closer.start();
        {
            // The guard stands for a running handler of a. Its block has to end before the final
            // wait, because the window is deleted only after the guard is gone.
            Form::HandlerGuard guard(a);
            MsgBox(QStringLiteral("waiting"), MsgIcon::None, MsgButtons::Ok, QStringLiteral("HX4400 Loader"));
            // Both answers are taken while the guard still lives: the object must exist, yet count
            // as no longer alive because it was unloaded.
            existedOnResume = !window.isNull();
            aliveOnResume = guard.alive();
        }
        closer.stop();
        QCOMPARE(unloadedWhileWaiting, 1);
        QVERIFY(existedOnResume);
        QVERIFY(!aliveOnResume);
        // Uses the raw pointer, so it has to come before QTRY_VERIFY, whose event loop lets the
        // delete happen.
        QVERIFY(a->isUnloaded());
        // Deleted once the handler has returned.
        QTRY_VERIFY(window.isNull());
    }

    void loadCreatesOneInstanceAndRunsLoadOnce()
    {
        Registry& reg = Registry::instance();
        QVERIFY(!reg.isOpen("A"));
        Form* a = reg.load("A");
        QVERIFY(a);
        // Loading or showing an open window returns the existing instance, and the load handler
        // does not run again.
        QCOMPARE(reg.load("A"), a);
        QCOMPARE(reg.show("A"), a);
        QCOMPARE(g_events, QStringList{"A:load"});
        QVERIFY(reg.isOpen("A"));
        // An id without a registration gives null instead of an empty window.
        QCOMPARE(reg.load("unknown"), nullptr);
    }

    void closeListUnloadsInOrderAndSkipsClosedWindows()
    {
        Registry& reg = Registry::instance();
        // Loaded in the order C, A, so the result shows that the list decides the order, not the
        // loading.
        reg.load("C");
        reg.load("A");
        g_events.clear();
        // "B" was never opened and the second "A" is closed by then; neither leaves an event.
        CloseList({"B", "A", "C", "A"});
        QCOMPARE(g_events, (QStringList{"A:unload", "C:unload"}));
        QVERIFY(!reg.isOpen("A") && !reg.isOpen("C"));
    }

    void unloadCompletesBeforeTheNextAndDeletesLater()
    {
        Registry& reg = Registry::instance();
        // The cast holds because init() registers factories that make Probes.
        auto* a = static_cast<Probe*>(reg.load("A"));
        reg.load("B");
        // A's handler opens C: it must run whole before B goes.
        a->unloadHook = [&] { reg.load("C"); };
        // Drops "A:load" and "B:load", so that the log holds only what CloseList causes.
        g_events.clear();
        QPointer<Form> guard(a);
        CloseList({"A", "B"});
        // "C:load" stands between the two unloads: A's hook has finished before B is touched.
        QCOMPARE(g_events, (QStringList{"A:unload", "C:load", "B:unload"}));
        QVERIFY(guard); // still alive until the event loop runs
        // Delivers just the pending deferred deletes, without running an event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!guard);
    }

    void handlerThatClosesItsOwnWindowIsSafe()
    {
        Registry& reg = Registry::instance();
        auto* a = static_cast<Probe*>(reg.load("A"));
        // The inner unload names a window that is already unloading. It has to return without a
        // second "A:unload" and without calling the hook again, which would recurse without end.
        a->unloadHook = [&] { reg.unload("A"); g_events << "after"; };
        reg.unload("A");
        QCOMPARE(g_events, (QStringList{"A:load", "A:unload", "after"}));
        QVERIFY(!reg.isOpen("A"));
        // Reloading gives a fresh instance with its load handler run again.
        QVERIFY(reg.load("A") != nullptr);
        // The new instance has an empty hook, since the hook belonged to the old object.
        QCOMPARE(g_events.last(), QString("A:load"));
    }

    void closeBoxRunsTheUnloadHandler()
    {
        Registry& reg = Registry::instance();
        Form* b = reg.show("B");
        // QWidget::close takes the same path as the user's close box, rather than calling the
        // registry directly.
        b->close();
        QVERIFY(!reg.isOpen("B"));
        QVERIFY(g_events.contains("B:unload"));
    }

    // A window may refuse its close box: it stays open and unloads nothing.
    void closeBoxAsksTheWindowFirst()
    {
        Registry& reg = Registry::instance();
        auto* b = static_cast<Probe*>(reg.show("B"));
        b->keepOpen = true;
        b->close();
        QVERIFY(reg.isOpen("B"));
        // The question is asked and refused, and no "B:unload" follows.
        QCOMPARE(g_events, QStringList({"B:load", "B:query"}));
        b->keepOpen = false;
        b->close();
        QVERIFY(!reg.isOpen("B"));
        // The log was not cleared in between, so the second close adds its own question and then
        // the unload.
        QCOMPARE(g_events, QStringList({"B:load", "B:query", "B:query", "B:unload"}));
    }

    // Every open window is asked, the most recent first, up to the first
    // that says no.
    void queryCloseAsksEveryWindow_data()
    {
        QTest::addColumn<QString>("refusing");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QStringList>("asked");
        // The windows are loaded as A, B, C, so the questions run backwards. The empty text
        // matches no id, so none refuses.
        QTest::newRow("none refuses") << "" << true << QStringList{"C:query", "B:query", "A:query"};
        // B's refusal ends the round, and A is not asked.
        QTest::newRow("B refuses") << "B" << false << QStringList{"C:query", "B:query"};
        QTest::newRow("C refuses") << "C" << false << QStringList{"C:query"};
    }
    void queryCloseAsksEveryWindow()
    {
        QFETCH(QString, refusing);
        QFETCH(bool, answer);
        QFETCH(QStringList, asked);
        Registry& reg = Registry::instance();
        // The loading order is what makes C the most recent window; changing it changes the
        // expected lists.
        for (const char* id : {"A", "B", "C"})
            static_cast<Probe*>(reg.load(id))->keepOpen = refusing == id;
        g_events.clear();
        QCOMPARE(reg.queryClose(), answer);
        QCOMPARE(g_events, asked);
        // Asking closes nothing: even windows that agreed stay open, and openIds still lists them
        // in loading order.
        QCOMPARE(reg.openIds(), QStringList({"A", "B", "C"}));
    }

    // While a work lock lives only one window works; afterwards everything
    // is as it was, disabled things included.
    void workLockTurnsEverythingElseOff()
    {
        QMainWindow main;
        QMenuBar* bar = main.menuBar();
        QAction* on = bar->addAction("on");
        QAction* off = bar->addAction("off");
        // Disabled beforehand, like c and ownOff below. A lock that simply enabled everything at
        // its end would fail on these three.
        off->setEnabled(false);
        // The table holds pointers to actions owned by main's menu bar, so it is cleared again
        // before main goes out of scope.
        MenuItems::instance().add("on", 1, on);
        MenuItems::instance().add("off", 2, off);
        main.show();
        Registry& reg = Registry::instance();
        Form* a = reg.show("A");
        Form* b = reg.show("B");
        Form* c = reg.show("C");
        c->setEnabled(false);
        // Two controls of the working window named to the lock, one of them
        // off already.
        auto* own = new QLineEdit(b);
        auto* ownOff = new QLineEdit(b);
        ownOff->setEnabled(false);
        int fired = 0;
        QObject::connect(on, &QAction::triggered, &main, [&fired] { ++fired; });
        {
            // The first argument is the window that stays usable; the list names controls inside
            // it that are turned off all the same. The lock ends with this block, and the checks
            // after it look at the restored state.
            WorkLock lock(b, {own, ownOff});
            QVERIFY(!own->isEnabled());
            QVERIFY(!ownOff->isEnabled());
            QVERIFY(!on->isEnabled());
            QVERIFY(!off->isEnabled());
            QVERIFY(!bar->isEnabled());
            QVERIFY(!a->isEnabled());
            // The window itself stays enabled although its field own is off.
            QVERIFY(b->isEnabled());
            QVERIFY(!c->isEnabled());
            on->trigger(); // a command does nothing meanwhile
        }
        // Counted after the lock has gone, so a command merely postponed until then and run at
        // once would show as well.
        QCOMPARE(fired, 0);
        QVERIFY(on->isEnabled());
        // Was off before the lock and has to stay off.
        QVERIFY(!off->isEnabled());
        QVERIFY(bar->isEnabled());
        QVERIFY(a->isEnabled());
        QVERIFY(b->isEnabled());
        QVERIFY(!c->isEnabled());
        QVERIFY(own->isEnabled());
        QVERIFY(!ownOff->isEnabled());
        MenuItems::instance().clear();
    }

    void messageSeamRecordsAndAnswers()
    {
        // While the seam exists MsgBox returns at once from its answers, so no timer is needed
        // here to close a box.
        MsgSeam seam;
        seam.answers << MsgAnswer::Yes;
        QCOMPARE(MsgBox(JoinLines({"one", "two"}), MsgIcon::Critical, MsgButtons::YesNo, "T"), MsgAnswer::Yes);
        // The single queued answer was used up by the first call; with none left a Yes/No box
        // answers No and the next, an OK box, answers Ok.
        QCOMPARE(MsgBox("x", MsgIcon::Information, MsgButtons::YesNo, "T"), MsgAnswer::No);
        QCOMPARE(MsgBox("y", MsgIcon::None, MsgButtons::Ok, "U"), MsgAnswer::Ok);
        // Checked before the indexing below: QCOMPARE returns from the test on failure, so the
        // indexes stay within the list.
        QCOMPARE(seam.boxes.size(), 3);
        // JoinLines puts a carriage return between the lines, not a line feed.
        QCOMPARE(seam.boxes[0].text, QString("one\rtwo"));
        QCOMPARE(seam.boxes[0].title, QString("T"));
        QCOMPARE(seam.boxes[0].icon, MsgIcon::Critical);
        QCOMPARE(seam.boxes[0].buttons, MsgButtons::YesNo);
        QCOMPARE(seam.boxes[2].icon, MsgIcon::None);
    }

    void fileDialogSeam()
    {
        FileDialogSeam seam;
        seam.answers << "/tmp/a.32d";
        QCOMPARE(FileDialog(FileDialogKind::Save, nullptr, "Save", "/tmp", "*.32d"), QString("/tmp/a.32d"));
        // With no answer left the dialog counts as cancelled and gives an empty name; the request
        // is still recorded.
        QCOMPARE(FileDialog(FileDialogKind::Open, nullptr, "Open", "/tmp", "*.32d"), QString());
        QCOMPARE(seam.requests.size(), 2);
        QCOMPARE(seam.requests[0].kind, FileDialogKind::Save);
        QCOMPARE(seam.requests[0].filter, QString("*.32d"));
    }

    // The input is "display|pattern", repeated with further bars. The result keeps the display's
    // words but takes the pattern from the second part, because Qt matches files by what stands in
    // the parentheses.
    void fileFilters_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("qt");
        QTest::newRow(".32d") << "Parametri (*.32d)|*.32d" << "Parametri (*.32d)";
        // The blank inside the parentheses disappears because the pattern part replaces it.
        QTest::newRow("blank in the display") << "Parametri (*.52d )|*.52d" << "Parametri (*.52d)";
        // "*.xxd" is only for display and would match other files; "*.*d" is the one that counts.
        QTest::newRow("any release") << "Parametri (*.xxd)|*.*d" << "Parametri (*.*d)";
        QTest::newRow("program") << "Programma (*.hex)|*.hex" << "Programma (*.hex)";
        // Pairs are separated by a bar on the way in and by ";;" for Qt.
        QTest::newRow("two pairs") << "Programma (*.hex)|*.hex|Parametri (*.30d)|*.30d"
                                   << "Programma (*.hex);;Parametri (*.30d)";
        QTest::newRow("no parentheses") << "Parametri|*.40d" << "Parametri (*.40d)";
        // Several patterns are split by ";" in the input and by a blank for Qt.
        QTest::newRow("two patterns") << "Testo (*.txt)|*.txt;*.TXT" << "Testo (*.txt *.TXT)";
        QTest::newRow("empty") << "" << "";
    }
    void fileFilters()
    {
        QFETCH(QString, filter);
        QTEST(QtFileFilter(filter), "qt");
    }

    // The dialog Qt shows matches files by the converted filter; the seam
    // sees the text the window passed.
    void fileDialogGivesQtTheConvertedFilter()
    {
        QStringList shown;
        QTimer closer;
        closer.setInterval(20);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            // FileDialog blocks in a modal loop, so the filters are read from the timer while the
            // dialog is up, and rejecting it lets the call return.
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                shown = dialog->nameFilters();
                dialog->reject();
            }
        });
        closer.start();
        const QString name = FileDialog(FileDialogKind::Open, nullptr, "Open", QDir::tempPath(),
                                        "Parametri (*.xxd)|*.*d");
        closer.stop();
        // A rejected dialog gives an empty name.
        QCOMPARE(name, QString());
        QCOMPARE(shown, QStringList{"Parametri (*.*d)"});

        // Created only now: had the seam existed earlier, it would have answered in place of the
        // real dialog.
        FileDialogSeam seam;
        FileDialog(FileDialogKind::Save, nullptr, "Save", "/tmp", "Parametri (*.52d )|*.52d");
        QCOMPARE(seam.requests.at(0).filter, QString("Parametri (*.52d )|*.52d"));
    }

    // A save dialog whose filter holds one pattern gives a typed name
    // without an extension that pattern's; the seam records the suffix and
    // the overwrite question as the caller asked for it, and takes its answer
    // as the typed name.
    void saveDialogDefaultSuffix_data()
    {
        // The kind travels as an int, which the table can hold without a metatype declaration; the
        // test casts it back.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("name");
        const int save = int(FileDialogKind::Save);
        const int open = int(FileDialogKind::Open);
        QTest::newRow("up1") << save << "Parametri (*.32d )|*.32d" << "/tmp/up1" << "32d" << true << "/tmp/up1.32d";
        QTest::newRow("release 0") << save << "Parametri (*.0d)|*.0d" << "/tmp/up1" << "0d" << true << "/tmp/up1.0d";
        QTest::newRow("press10a") << save << "Parametri (*.52d)|*.52d" << "/tmp/press10a" << "52d" << true
                                  << "/tmp/press10a.52d";
        // The typed extension stays: the result is "conv1.txt", not "conv1.txt.32d".
        QTest::newRow("with an extension") << save << "Parametri (*.32d)|*.32d" << "/tmp/conv1.txt" << "32d" << true
                                           << "/tmp/conv1.txt";
        QTest::newRow("the pattern's own") << save << "Parametri (*.40d)|*.40d" << "/tmp/conv1.40d" << "40d" << true
                                           << "/tmp/conv1.40d";
        // The point in "a.b" belongs to the folder and must not be taken for an extension, so the
        // suffix is still added.
        QTest::newRow("a point in the folder only") << save << "Parametri (*.32d)|*.32d" << "/tmp/a.b/up1" << "32d"
                                                    << true << "/tmp/a.b/up1.32d";
        // With two patterns there is no single extension to add, so the name stays as typed.
        QTest::newRow("two patterns") << save << "Testo (*.txt)|*.txt;*.TXT" << "/tmp/x" << "" << true << "/tmp/x";
        QTest::newRow("two pairs") << save << "Programma (*.hex)|*.hex|Parametri (*.30d)|*.30d" << "/tmp/x" << ""
                                   << true << "/tmp/x";
        // There is one pattern, but its extension holds a wildcard and cannot end a file name.
        QTest::newRow("wildcard") << save << "Parametri (*.xxd)|*.*d" << "/tmp/x" << "" << true << "/tmp/x";
        QTest::newRow("open dialog") << open << "Parametri (*.32d)|*.32d" << "/tmp/x" << "" << false << "/tmp/x";
        // A cancelled dialog stays empty instead of becoming ".32d", though the suffix is
        // recorded.
        QTest::newRow("cancelled") << save << "Parametri (*.32d)|*.32d" << "" << "32d" << true << "";
        QTest::newRow("save without the question") << save << "Parametri (*.32d)|*.32d" << "/tmp/up1" << "32d" << false
                                                   << "/tmp/up1.32d";
    }
    void saveDialogDefaultSuffix()
    {
        QFETCH(int, kind);
        QFETCH(QString, filter);
        QFETCH(QString, typed);
        QFETCH(bool, confirm);
        FileDialogSeam seam;
        // An empty typed name stands for cancelling, which the seam expresses by having no answer
        // queued.
        if (!typed.isEmpty())
            seam.answers << typed;
        QTEST(FileDialog(FileDialogKind(kind), nullptr, "T", "/tmp", filter, confirm), "name");
        QCOMPARE(seam.requests.size(), 1);
        QCOMPARE(seam.requests[0].filter, filter);
        QTEST(seam.requests[0].defaultSuffix, "suffix");
        QTEST(seam.requests[0].confirmOverwrite, "confirm");
    }

    // Qt's dialog, typed "up1" beside an existing up1.32d: the suffix comes
    // first, so the overwrite question names up1.32d, and Yes gives that name.
    // The question comes only when the caller asks for it.
    void saveDialogAsksAboutTheFileWritten_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("asked for the question") << true;
        QTest::newRow("not asked for it") << false;
    }
    void saveDialogAsksAboutTheFileWritten()
    {
        QFETCH(bool, confirm);
        QTemporaryDir dir;
        // Opening for writing creates the file, and its existence is all the overwrite question
        // depends on.
        QFile existing(dir.filePath("up1.32d"));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.close();
        QString suffix;
        QString question;
        // The dialog stays modal over several ticks; the flag makes sure the name is typed and
        // accepted once.
        bool typed = false;
        QTimer user;
        user.setInterval(20);
        QObject::connect(&user, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            // The question opens on top of the file dialog and is then the active modal widget, so
            // the two are told apart by type.
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                question = box->text();
                box->button(QMessageBox::Yes)->click();
            } else if (auto* dialog = qobject_cast<QFileDialog*>(modal); dialog && !typed) {
                typed = true;
                suffix = dialog->defaultSuffix();
                // "fileNameEdit" is the object name Qt's own dialog gives its name field, so the
                // lookup depends on the Qt dialog, not a native one.
                auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
                QVERIFY(edit);
                edit->setText("up1");
                // Queued so that this handler returns first: accept opens the question in a nested
                // event loop, and a timer does not fire again while its own handler runs, so a
                // direct call would leave the question unanswered. Calling by name also reaches
                // accept, which is protected in QFileDialog.
                QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
            }
        });
        user.start();
        const QString name = FileDialog(FileDialogKind::Save, nullptr, "Save", dir.path(), "Parametri (*.32d)|*.32d", confirm);
        user.stop();
        QCOMPARE(suffix, QString("32d"));
        if (confirm)
            QVERIFY2(question.contains("up1.32d"), qPrintable(question));
        else
            QVERIFY2(question.isEmpty(), qPrintable(question));
        // The suffix is added with or without the question.
        QCOMPARE(name, dir.filePath("up1.32d"));
    }

    // Only regular files are read: a pipe, a folder or a device is refused
    // at once, before it is read, saying what it is.
    void regularFilesOnly_data()
    {
        // A label that the test turns into a path, except in the device rows, where it is the path
        // itself. Language 0 gives Italian reasons and 1 English ones.
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("reason");
        QTest::newRow("pipe") << "pipe" << 1 << "it is a named pipe (FIFO), not a regular file";
        QTest::newRow("pipe, Italian") << "pipe" << 0 << "è una pipe con nome (FIFO), non un file regolare";
        // The link is followed, so the reason describes its target.
        QTest::newRow("link to a pipe") << "link to pipe" << 1 << "it is a named pipe (FIFO), not a regular file";
        QTest::newRow("folder") << "folder" << 1 << "it is a folder, not a file";
        QTest::newRow("folder, Italian") << "folder" << 0 << "è una cartella, non un file";
        QTest::newRow("device") << "/dev/null" << 1 << "it is a device, not a regular file";
        QTest::newRow("device, Italian") << "/dev/zero" << 0 << "è un dispositivo, non un file regolare";
        // Here the reason is the system's own error text.
        QTest::newRow("missing") << "missing" << 1 << "No such file or directory";
        // Another account's copy: the name is there, the open is refused.
        QTest::newRow("unreadable (mode 000)") << "unreadable" << 1 << "Permission denied";
    }
    void regularFilesOnly()
    {
        QFETCH(QString, what);
        QFETCH(int, language);
        QTemporaryDir dir;
        NamedPipe pipe(dir.filePath("fifo.32d"));
        QVERIFY(pipe.ok());
        QVERIFY(QFile::link(pipe.path(), dir.filePath("link.32d")));
        // The device rows match none of the labels below and keep this value.
        QString path = what;
        if (what == "pipe")
            path = pipe.path();
        else if (what == "link to pipe")
            path = dir.filePath("link.32d");
        else if (what == "folder")
            path = dir.path();
        else if (what == "missing")
            path = dir.filePath("none.32d");
        if (what == "unreadable") {
            path = dir.filePath("locked.32d");
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("1\r\n");
            f.close();
            // Removes every permission, so the file can be found but not opened.
            QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
            if (geteuid() == 0) {
                // The superuser reads anything: the read and the open are
                // made by a child process that gave up those rights, in a
                // folder it may pass through, so that only the open refuses.
                QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                              | QFileDevice::ExeOwner | QFileDevice::ExeGroup
                                                              | QFileDevice::ExeOther));
                QStringList got;
                if (!ReadAndOpenAsNobody(path, language, &got))
                    QSKIP("run as the superuser, who may read anything, and no child can give that up here");
                // One line for the read and one for the open, checked before they are indexed.
                QCOMPARE(got.size(), 2);
                QCOMPARE(got.at(0).left(2), QString("0\t"));
                QTEST(got.at(0).mid(2), "reason");
                QCOMPARE(got.at(1).left(2), QString("0\t"));
                QTEST(got.at(1).mid(2), "reason");
                // The calls below would succeed for the superuser, so the test ends here once the
                // child has answered.
                return;
            }
        }
        // Starts as true, so only a call that really reports a refusal passes.
        bool read = true;
        QString reason;
        QByteArray data = "old";
        // An ordinary open of a pipe for reading waits until a writer comes, so both calls go
        // through returnsAtOnce, which demands a prompt return.
        QVERIFY(pipe.returnsAtOnce([&] { read = ReadRegularFile(path, 100, language, &data, &reason); }));
        QVERIFY(!read);
        QTEST(reason, "reason");
        QFile file;
        QVERIFY(pipe.returnsAtOnce([&] { read = OpenRegularFile(path, &file, language, &reason); }));
        QVERIFY(!read);
        // A refused open must not leave the caller's file object open.
        QVERIFY(!file.isOpen());
        QTEST(reason, "reason");
    }

    void regularFileReadWithItsBound()
    {
        QTemporaryDir dir;
        QFile f(dir.filePath("a.32d"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("0123456789");
        f.close();
        QVERIFY(QFile::link(dir.filePath("a.32d"), dir.filePath("link.32d")));
        QByteArray data;
        QString reason;
        // A file longer than the bound is no failure: the first 4 of its 10 bytes are returned.
        QVERIFY(ReadRegularFile(dir.filePath("a.32d"), 4, 1, &data, &reason));
        QCOMPARE(data, QByteArray("0123"));
        // A link to a regular file is accepted, unlike the link to a pipe above.
        QVERIFY(ReadRegularFile(dir.filePath("link.32d"), 100, 1, &data, &reason));
        QCOMPARE(data, QByteArray("0123456789"));
        QFile file;
        QVERIFY(OpenRegularFile(dir.filePath("a.32d"), &file, 1, &reason));
        // The open takes no bound and leaves the file at its start, so all 10 bytes can be read.
        QCOMPARE(file.readAll(), QByteArray("0123456789"));
    }

    void comPortNames()
    {
        // Removes a setting inherited from the environment, which would otherwise replace the
        // default name checked below.
        qunsetenv("HXLOADER_COM2");
        QCOMPARE(ComPortDevice(1).isEmpty(), false);
        // Ports count from 1 and the devices from 0, so port 2 is ttyS1.
        QCOMPARE(ComPortDevice(2), QString("/dev/ttyS1"));
        qputenv("HXLOADER_COM2", "/tmp/fake-port");
        // The variable is looked up at each call: it was set after the first question and still
        // takes effect.
        QCOMPARE(ComPortDevice(2), QString("/tmp/fake-port"));
        qunsetenv("HXLOADER_COM2");
        // There is no port 0, so the name is empty.
        QCOMPARE(ComPortDevice(0), QString());
    }

    void programFolder()
    {
        QCOMPARE(ProgramFolder(), QCoreApplication::applicationDirPath());
        SetProgramFolder("/tmp/x");
        QCOMPARE(ProgramFolder(), QString("/tmp/x"));
        // The folder set above outlives the call, so the test does not leave "/tmp/x" in place.
        SetProgramFolder(QString());
    }
};

// Windows and dialogs need a full application object, which this main creates, unlike the guiless
// one.
QTEST_MAIN(TestPlatform)
#include "test_platform.moc"
