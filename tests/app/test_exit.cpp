// The real program, started and ended in a child process built like the rest
// of the suite (with the sanitizers under scripts/test): a new user's road to
// a connected drive, then the program's end with the port open. The end must
// be clean: exit status 0, the serial port released by the run itself, and no
// sanitizer report. And a save beyond the file-size limit in the running
// program: a message, the old file kept, the program alive.
#include "app/loader.h"
#include "link/commstate.h"
#include "link/serialwindow.h"
#include "link/state.h"
#include "parfiles/editorwindow.h"
#include "platform/filedialog.h"
#include "platform/form.h"
#include "platform/menus.h"
#include "platform/messagebox.h"
#include "platform/registry.h"
#include "platform/windowids.h"
#include "shell/mainwindow.h"
#include "sim/pty.h"
#include "widgets/switch.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <cstdio>
#include <sys/resource.h>

using namespace hx;

namespace {

constexpr int kWalkFailed = 90;
constexpr int kPortOutlivedRun = 91;

void WalkFailed(const char* why)
{
    std::fprintf(stderr, "walk: %s\n", why);
    QCoreApplication::exit(kWalkFailed);
}

// English chosen on the language window; false when there is none.
bool ChooseEnglish()
{
    Form* language = Registry::instance().find(win::LANGUAGE);
    auto* english = language ? language->findChild<QLabel*>(QStringLiteral("Label2")) : nullptr;
    if (!english)
        return false;
    QTest::mouseClick(english, Qt::LeftButton);
    return true;
}

// In the child, inside the program's event loop: English, COM Setting,
// drive 1, the switch on; once the drive is connected, Exit or the main
// window's close box.
void Walk(const QString& how)
{
    if (!ChooseEnglish())
        return WalkFailed("no language window");

    QAction* com = MenuItems::instance().item(QStringLiteral("COM"), 1);
    if (!com)
        return WalkFailed("no main menu");
    com->trigger();
    auto* state = qobject_cast<CommStateWindow*>(Registry::instance().find(win::SERIAL_STATE));
    if (!state)
        return WalkFailed("no COM Setting window");
    // The program's own start: the link is off and no drive is picked.
    if (state->CWButton1->value() || state->timerEnabled() || CommEnabled)
        return WalkFailed("the link starts switched on");
    if (!state->Combo1->currentText().isEmpty() || DriveNumber != 0)
        return WalkFailed("a drive is picked at start");

    state->Combo1->setCurrentIndex(0);
    emit state->Combo1->activated(0);
    QTest::keyClick(state->CWButton1, Qt::Key_Space);

    auto* poll = new QTimer(qApp);
    auto* clock = new QElapsedTimer;
    clock->start();
    QObject::connect(poll, &QTimer::timeout, qApp, [poll, clock, how] {
        auto* w = qobject_cast<CommStateWindow*>(Registry::instance().find(win::SERIAL_STATE));
        if (!w || clock->elapsed() > 20000) {
            poll->stop();
            delete clock;
            return WalkFailed("the drive did not connect");
        }
        if (w->Stato->text() != QLatin1String("No error") || !MSComm1().PortOpen())
            return;
        poll->stop();
        delete clock;
        if (how == QLatin1String("exit"))
            MenuItems::instance().item(QStringLiteral("Out"), 11)->trigger();
        else
            MainWindow::instance()->close();
    });
    poll->start(100);
}

// In the child, inside the program's event loop: English, the Editor
// command, the example opened, then Save onto an older file while files
// may not grow beyond 100 bytes. The program set itself up for this at its
// start; nothing here touches the signal.
void SaveBeyondTheLimit(const QString& example, const QString& target)
{
    if (!ChooseEnglish())
        return WalkFailed("no language window");
    QAction* editorCommand = MenuItems::instance().item(QStringLiteral("EditPar"), 8);
    if (!editorCommand)
        return WalkFailed("no main menu");
    editorCommand->trigger();
    auto* editor = qobject_cast<ParameterEditor*>(Registry::instance().find(win::PARAMETER));
    if (!editor)
        return WalkFailed("no parameter-file editor");

    auto* dialogs = new FileDialogSeam;
    auto* boxes = new MsgSeam;
    dialogs->answers << example;
    editor->btnOpen->trigger();
    if (editor->openfile != QLatin1String("1") || !boxes->boxes.isEmpty())
        return WalkFailed("the example did not open");
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 100;
    setrlimit(RLIMIT_FSIZE, &limit);
    dialogs->answers << target;
    editor->btnSave->trigger();
    const QStringList texts = boxes->boxes.isEmpty() ? QStringList() : boxes->boxes.first().text.split(QLatin1Char('\r'));
    std::fprintf(stdout, "%s\n", qPrintable(texts.join(QLatin1Char('|'))));
    std::fflush(stdout);
    Registry::instance().unload(win::PARAMETER); // the save question: No
    delete dialogs;
    delete boxes;
    if (texts != QStringList{QStringLiteral("The file cannot be saved: ") + target, QStringLiteral("File too large")})
        return WalkFailed("not the message of a save beyond the limit");
    QCoreApplication::exit(0);
}

} // namespace

class TestExit : public QObject {
    Q_OBJECT
private slots:
    void endsCleanlyWithThePortOpen_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Exit") << "exit";
        QTest::newRow("close box") << "close";
    }
    void endsCleanlyWithThePortOpen()
    {
        QFETCH(QString, how);
        hxsim::Simulator sim(1, 3200);
        QVERIFY(sim.start());

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HXLOADER_COM1"), sim.devicePath());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--walk"), how});
        QVERIFY(child.waitForStarted());
        QVERIFY(child.waitForFinished(90000));
        const QString err = QString::fromLocal8Bit(child.readAllStandardError());
        QVERIFY2(child.exitStatus() == QProcess::NormalExit, qPrintable(err));
        QVERIFY2(child.exitCode() == 0, qPrintable(QStringLiteral("status %1\n%2").arg(child.exitCode()).arg(err)));
        for (const char* report : {"AddressSanitizer", "LeakSanitizer", "runtime error", "ERROR:"})
            QVERIFY2(!err.contains(QLatin1String(report)), qPrintable(err));

        // The drive was really connected: the tick's four reads reached it.
        QList<int> addresses;
        for (const hxsim::Request& r : sim.drive().requests())
            addresses << r.address;
        for (int a : {512, 640, 997, 790})
            QVERIFY2(addresses.contains(a), qPrintable(QString::number(a)));
    }

    // The program ignores the file-size signal from its start: a save that
    // would grow a file beyond the limit fails with the system's reason, the
    // older file stays, and the program goes on (no death by SIGXFSZ).
    void saveBeyondTheFileSizeLimit()
    {
        QTemporaryDir dir;
        const QString example = dir.filePath("example32.32d");
        QVERIFY(QFile::copy(QStringLiteral(HX_PARFILES_TEST_DATA "/example32.32d"), example));
        const QString target = dir.filePath("older.32d");
        {
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("old\r\n");
        }
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--file-size"), example, target});
        QVERIFY(child.waitForStarted());
        QVERIFY(child.waitForFinished(90000));
        const QString err = QString::fromLocal8Bit(child.readAllStandardError());
        const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
        QVERIFY2(child.exitStatus() == QProcess::NormalExit, qPrintable(QStringLiteral("ended by a signal\n") + err));
        QVERIFY2(child.exitCode() == 0, qPrintable(QStringLiteral("status %1\n%2%3").arg(child.exitCode()).arg(out, err)));
        QVERIFY2(out.contains(QStringLiteral("The file cannot be saved: %1|File too large").arg(target)), qPrintable(out));
        QFile older(target);
        QVERIFY(older.open(QIODevice::ReadOnly));
        QCOMPARE(older.readAll(), QByteArray("old\r\n"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList{"example32.32d", "older.32d"}));
    }
};

int main(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--walk") == 0) {
        const QString how = QString::fromLocal8Bit(argv[2]);
        const int rc = RunLoader(1, argv, [how] { Walk(how); });
        // The run itself releases the serial port: nothing is left for the
        // system to close at the process's end.
        if (SerialPortWindow::exists()) {
            std::fprintf(stderr, "walk: the serial port outlived the program's run\n");
            return kPortOutlivedRun;
        }
        return rc;
    }
    if (argc == 4 && qstrcmp(argv[1], "--file-size") == 0) {
        const QString example = QString::fromLocal8Bit(argv[2]);
        const QString target = QString::fromLocal8Bit(argv[3]);
        return RunLoader(1, argv, [example, target] { SaveBeyondTheLimit(example, target); });
    }
    QCoreApplication app(argc, argv);
    TestExit test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_exit.moc"
