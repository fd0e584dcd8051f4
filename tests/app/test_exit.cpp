// The real program, started and ended in a child process built like the rest
// of the suite (with the sanitizers under scripts/test): a new user's road to
// a connected drive, then the program's end with the port open. The end must
// be clean: exit status 0, the serial port released by the run itself, and no
// sanitizer report.
#include "app/loader.h"
#include "link/commstate.h"
#include "link/serialwindow.h"
#include "link/state.h"
#include "platform/form.h"
#include "platform/menus.h"
#include "platform/registry.h"
#include "platform/windowids.h"
#include "shell/mainwindow.h"
#include "sim/pty.h"
#include "widgets/switch.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTimer>
#include <QtTest>
#include <cstdio>

using namespace hx;

namespace {

constexpr int kWalkFailed = 90;
constexpr int kPortOutlivedRun = 91;

void WalkFailed(const char* why)
{
    std::fprintf(stderr, "walk: %s\n", why);
    QCoreApplication::exit(kWalkFailed);
}

// In the child, inside the program's event loop: English, COM Setting,
// drive 1, the switch on; once the drive is connected, Exit or the main
// window's close box.
void Walk(const QString& how)
{
    Form* language = Registry::instance().find(win::LANGUAGE);
    auto* english = language ? language->findChild<QLabel*>(QStringLiteral("Label2")) : nullptr;
    if (!english)
        return WalkFailed("no language window");
    QTest::mouseClick(english, Qt::LeftButton);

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
    QCoreApplication app(argc, argv);
    TestExit test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_exit.moc"
