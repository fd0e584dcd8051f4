// The upload window HX_LOADER_DOWN against the simulated drive: its poll, a
// complete upload, the save dialog's filter, an unwritable target, the link
// lost idle, at a close during its check and mid-transfer, a close during
// the upload and the keypad marks at its close.
#include "transfer/uploadwindow.h"

#include "link/protocol.h"
#include "link/serialwindow.h"
#include "transferfixture.h"
#include "widgets/filemove.h"
#include "widgets/linklabel.h"

#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace hx;
using transfertest::Fixture;

namespace {

// The six drive menus that the upload's link loss turns off, and some that
// it leaves alone.
const std::pair<const char*, int> kTurnedOff[] = {{"UpPar", 2}, {"Down", 3}, {"StaFaul", 4},
                                                  {"Scope", 5}, {"Param", 6}, {"HX4400RT", 7}};
const std::pair<const char*, int> kLeftOn[] = {{"Utile", 12}, {"KeyBoard", 34}, {"R101", 36}, {"AnalogOut", 22}};

// A word as the upload writes its line: a blank or a minus, the digits, a
// blank, CR LF.
QByteArray line(int v)
{
    return (v >= 0 ? " " : "") + QByteArray::number(v) + " \r\n";
}

} // namespace

class UploadWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void opensAndPolls();
    void italianCaptions();
    void completeUpload();
    void filters_data();
    void filters();
    void unwritableTarget();
    void failedCommit();
    void linkLostIdle();
    void closeDuringCheck_data();
    void closeDuringCheck();
    void linkLostMidTransfer_data();
    void linkLostMidTransfer();
    void closeDuringTransfer_data();
    void closeDuringTransfer();
    void keypadMarksAtClose_data();
    void keypadMarksAtClose();
    void startLabel();

private:
    // Upload Par, then the first good poll.
    UploadWindow* ready();
    void checkLinkLossSteps();

    std::unique_ptr<Fixture> fx_;
    std::unique_ptr<QTemporaryDir> dir_; // afresh for every case
};

void UploadWindowTest::init()
{
    fx_ = std::make_unique<Fixture>(3200);
    QVERIFY(fx_->ok);
    dir_ = std::make_unique<QTemporaryDir>();
}

void UploadWindowTest::cleanup()
{
    SetAnswerClock({});
    fx_.reset();
}

UploadWindow* UploadWindowTest::ready()
{
    Fixture::trigger("UpPar", 2);
    auto* w = Fixture::window<UploadWindow>(win::DOWN);
    if (!w)
        return nullptr;
    return QTest::qWaitFor([w] { return w->Label2->isEnabled(); }, 5000) ? w : nullptr;
}

void UploadWindowTest::opensAndPolls()
{
    Registry::instance().show(win::SERIAL_STATE);
    Fixture::trigger("UpPar", 2);
    auto* w = Fixture::window<UploadWindow>(win::DOWN);
    QVERIFY(w);
    QVERIFY(!Registry::instance().isOpen(win::SERIAL_STATE));
    QCOMPARE(w->windowTitle(), QString("HX4400 Loader Upload Parameter "));
    QCOMPARE(w->Frame1->title(), QString("Option"));
    QCOMPARE(w->opzione->text(), QString("Parameter"));
    QCOMPARE(w->opzione->property("Index").toInt(), 1);
    QCOMPARE(w->Frame4->title(), QString("Operation mode"));
    QCOMPARE(w->Frame6->title(), QString("File"));
    QCOMPARE(w->Label7->text(), QString("Save file as:"));
    QCOMPARE(w->Label2->text(), QString("UpLoad"));
    QCOMPARE(w->tempo->interval(), 500);
    QVERIFY(w->tempo->isActive());

    // Before the first good poll a click on the start label does nothing.
    QVERIFY(!w->Label2->isEnabled());
    QTest::mouseClick(w->Label2, Qt::LeftButton);
    QVERIFY(fx_->dialogs.requests.isEmpty());

    // The load read, then the poll, both of word 640.
    QTRY_VERIFY(w->Label2->isEnabled());
    QVERIFY(w->opzione->isEnabled() && w->opzione->isChecked());
    QVERIFY(w->destination->isEnabled());
    for (const hxsim::Request& r : fx_->drive().requests())
        QCOMPARE(r.frame.toHex(' '), QByteArray("01 02 80"));
    QVERIFY(fx_->boxes.isEmpty());
}

void UploadWindowTest::italianCaptions()
{
    LanguageIndex = 0;
    UploadWindow* w = ready();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QString("HX4400 Loader Upload Parameter "));
    QCOMPARE(w->Frame1->title(), QString("Opzione"));
    QCOMPARE(w->opzione->text(), QString("Parametri"));
    QCOMPARE(w->Frame4->title(), QString("Operazione"));
    QCOMPARE(w->Frame6->title(), QString("File"));
    QCOMPARE(w->Label7->text(), QString("Salva file:"));
    QCOMPARE(w->Label2->text(), QString("UpLoad"));
    QCOMPARE(w->Label1->text(), QString("Upload......."));
}

void UploadWindowTest::completeUpload()
{
    hxsim::Drive& d = fx_->drive();
    d.setWord(0x3800, 0, false);
    d.setWord(0x3801, 32767, false);
    d.setWord(0x3802, -32768, false);
    d.setWord(0x3BFF, -1, false);
    const QString path = dir_->filePath("drive.32d");
    QVERIFY(transfertest::WriteAll(path, "an older file\r\n"));

    UploadWindow* w = ready();
    QVERIFY(w);
    int maximum = 0;
    fx_->whenRequests(10, [&] {
        maximum = w->ProgressBar1->maximum();
        QVERIFY(w->Picture2->isVisible());
        QVERIFY(!w->Picture1->isVisible());
        QVERIFY(w->Label1->isVisible());
        QCOMPARE(w->Label1->text(), QString("Upload......."));
        QVERIFY(!MenuEnabled("Down", 3));
    });
    d.clearRequests();
    fx_->dialogs.answers << path;
    w->Label2->setFocus();
    QTest::keyClick(w->Label2, Qt::Key_Return);

    QCOMPARE(fx_->dialogs.requests.size(), 1);
    QCOMPARE(fx_->dialogs.requests.first().kind, FileDialogKind::Save);
    QCOMPARE(maximum, 1024);

    // 1024 lines, line k from word 0x3800 + k, each ended by CR LF.
    const QByteArray text = transfertest::ReadAll(path);
    QByteArray expected;
    for (int k = 0; k < 1024; ++k)
        expected += line(d.word(0x3800 + k, false));
    QCOMPARE(text, expected);
    QVERIFY(text.startsWith(" 0 \r\n 32767 \r\n-32768 \r\n"));
    QVERIFY(text.endsWith("\r\n-1 \r\n"));
    QCOMPARE(text.count("\r\n"), 1024);
    QCOMPARE(d.requests().first().frame.toHex(' '), QByteArray("41 38 00"));
    QCOMPARE(w->destination->text(), path);

    // The display put away, no message, the poll on again, the menus back.
    QVERIFY(w->ProgressBar1->isHidden());
    QVERIFY(w->Label1->isHidden());
    QVERIFY(w->Picture2->isHidden());
    QVERIFY(!w->anmAVI->isPlaying());
    QVERIFY(fx_->boxes.isEmpty());
    QVERIFY(w->tempo->isActive());
    QVERIFY(MenuEnabled("Down", 3));
    QVERIFY(w->Label2->isEnabled());
}

void UploadWindowTest::filters_data()
{
    QTest::addColumn<int>("release");
    QTest::addColumn<QString>("filter");
    QTest::newRow("5200") << 5200 << "Parametri (*.52d )|*.52d";
    QTest::newRow("3200") << 3200 << "Parametri (*.32d )|*.32d";
    QTest::newRow("3202") << 3202 << "Parametri (*.32d )|*.32d";
    QTest::newRow("3205") << 3205 << "Parametri (*.32d )|*.32d";
    QTest::newRow("1700") << 1700 << "Parametri (*.10d)|*.10d";
    QTest::newRow("0") << 0 << "Parametri (*.0d)|*.0d";
    // Beyond four digits, the same rule as the download's.
    QTest::newRow("12345") << 12345 << "Parametri (*.124d)|*.124d";
    QTest::newRow("32767") << 32767 << "Parametri (*.326d)|*.326d";
    QTest::newRow("-1700") << -1700 << "Parametri (*.-20d)|*.-20d";
}

void UploadWindowTest::filters()
{
    QFETCH(int, release);
    QFETCH(QString, filter);

    UploadWindow* w = ready();
    QVERIFY(w);
    DriveRelease = release;
    const int requests = static_cast<int>(fx_->drive().requests().size());
    QTest::mouseClick(w->Label2, Qt::LeftButton);
    QCOMPARE(fx_->dialogs.requests.size(), 1);
    QCOMPARE(fx_->dialogs.requests.first().filter, filter);
    QVERIFY(fx_->dialogs.requests.first().title.isEmpty());

    // Cancelled: no file, no message, and the poll runs again.
    QVERIFY(fx_->boxes.isEmpty());
    QVERIFY(w->destination->text().isEmpty());
    QVERIFY(w->tempo->isActive());
    QCOMPARE(int(fx_->drive().requests().size()), requests);
}

void UploadWindowTest::unwritableTarget()
{
    UploadWindow* w = ready();
    QVERIFY(w);
    fx_->drive().clearRequests();
    const QString path = dir_->filePath("no-such-folder/drive.32d");
    fx_->dialogs.answers << path;
    QTest::mouseClick(w->Label2, Qt::LeftButton);

    QCOMPARE(fx_->boxes.size(), 1);
    const MsgRecord box = fx_->boxes.first();
    QCOMPARE(box.title, QString("HX4400 Loader"));
    QCOMPARE(box.icon, MsgIcon::Critical);
    QVERIFY2(box.text.contains(path), qPrintable(box.text));
    QVERIFY2(box.text.split('\r').size() == 2 && !box.text.split('\r').last().isEmpty(), qPrintable(box.text));
    // No request of the transfer, the display never came, the poll back.
    for (const hxsim::Request& r : fx_->drive().requests())
        QCOMPARE(r.address, 640);
    QVERIFY(w->Picture2->isHidden());
    QVERIFY(w->ProgressBar1->isHidden());
    QVERIFY(w->tempo->isActive());
    QVERIFY(!QFile::exists(path));
}

void UploadWindowTest::failedCommit()
{
    // The target's folder goes away while the upload runs.
    QVERIFY(QDir(dir_->path()).mkdir("sub"));
    const QString path = dir_->filePath("sub/drive.32d");
    UploadWindow* w = ready();
    QVERIFY(w);
    fx_->whenRequests(100, [this] { QVERIFY(QDir(dir_->filePath("sub")).removeRecursively()); });
    fx_->dialogs.answers << path;
    QTest::mouseClick(w->Label2, Qt::LeftButton);

    QCOMPARE(fx_->boxes.size(), 1);
    QCOMPARE(fx_->boxes.first().icon, MsgIcon::Critical);
    QVERIFY2(fx_->boxes.first().text.startsWith("The file " + path + " cannot be saved:\r"),
             qPrintable(fx_->boxes.first().text));
    QVERIFY(!QFile::exists(path));
    QVERIFY(w->tempo->isActive());
    QVERIFY(w->ProgressBar1->isHidden());
}

void UploadWindowTest::checkLinkLossSteps()
{
    QVERIFY(!Registry::instance().isOpen(win::DOWN));
    for (const auto& [name, index] : kTurnedOff)
        QVERIFY2(!MenuEnabled(name, index), name);
    for (const auto& [name, index] : kLeftOn)
        QVERIFY2(MenuEnabled(name, index), name);
    auto* state = Fixture::window<CommStateWindow>(win::SERIAL_STATE);
    QVERIFY(state);
    QVERIFY(state->isVisible());
    QVERIFY(state->driveListEnabled());
    QVERIFY(state->timerEnabled());
}

void UploadWindowTest::linkLostIdle()
{
    UploadWindow* w = ready();
    QVERIFY(w);
    SetMenuChecked("Keylock", 13, true);
    SetMenuChecked("Keyunlocked", 14, false);
    fx_->drive().setPower(hxsim::Power::Off);
    QTRY_VERIFY_WITH_TIMEOUT(!Registry::instance().isOpen(win::DOWN), 10000);
    checkLinkLossSteps();
    QVERIFY(fx_->boxes.isEmpty());
    // The unload read failed too: the keypad marks stay.
    QVERIFY(MenuChecked("Keylock", 13));
    QVERIFY(!MenuChecked("Keyunlocked", 14));
}

// The user closes the window while its half-second check waits for the
// drive: the close is handled in the event pass that follows the check. A
// drive that stayed silent has the link-lost steps run all the same; one
// that answered leaves the menus and the communication-state window alone.
void UploadWindowTest::closeDuringCheck_data()
{
    QTest::addColumn<bool>("silent");
    QTest::newRow("the drive silent") << true;
    QTest::newRow("the drive answers") << false;
}

void UploadWindowTest::closeDuringCheck()
{
    QFETCH(bool, silent);

    UploadWindow* w = ready();
    QVERIFY(w);
    hxsim::Drive& d = fx_->drive();
    d.setSilent(silent);
    // The close box clicked while the check's request waits; a silent try
    // times out at once instead of after the real answer time.
    QPointer<QWidget> sub = w->parentWidget();
    bool closed = false;
    SetAnswerClock([&](const QElapsedTimer& sinceFrame) {
        if (!closed) {
            closed = true;
            QMetaObject::invokeMethod(
                sub, [sub] { sub->close(); }, Qt::QueuedConnection);
        }
        return d.silent() ? kAnswerTimeoutNs + 1 : sinceFrame.nsecsElapsed();
    });
    QTRY_VERIFY_WITH_TIMEOUT(!Registry::instance().isOpen(win::DOWN), 10000);
    QVERIFY(closed);
    QVERIFY(fx_->boxes.isEmpty());
    if (silent) {
        checkLinkLossSteps();
        return;
    }
    QVERIFY(!Registry::instance().isOpen(win::SERIAL_STATE));
    for (const auto& [name, index] : kTurnedOff)
        QVERIFY2(MenuEnabled(name, index), name);
}

void UploadWindowTest::linkLostMidTransfer_data()
{
    QTest::addColumn<bool>("pulledCable"); // else one word never answers right
    QTest::newRow("a word fails") << false;
    QTest::newRow("the cable pulled") << true;
}

void UploadWindowTest::linkLostMidTransfer()
{
    QFETCH(bool, pulledCable);

    const QString path = dir_->filePath("drive.32d");
    QVERIFY(transfertest::WriteAll(path, "an older file\r\n"));
    UploadWindow* w = ready();
    QVERIFY(w);
    if (pulledCable) {
        fx_->whenRequests(300, [this] { fx_->link.sim.server().closePty(); });
    } else {
        hxsim::Fault f;
        f.kind = hxsim::FaultKind::WrongChecksum;
        f.address = 0x3800 + 300;
        fx_->drive().setFault(f);
    }
    fx_->dialogs.answers << path;
    QTest::mouseClick(w->Label2, Qt::LeftButton);

    QCOMPARE(fx_->boxes.size(), 1);
    QCOMPARE(fx_->boxes.first().title, QString("Communication Error"));
    QCOMPARE(fx_->boxes.first().text, transfertest::kCommErrorEn);
    checkLinkLossSteps();
    // The file as it was before.
    QCOMPARE(transfertest::ReadAll(path), QByteArray("an older file\r\n"));
    QCOMPARE(dir_->path(), QFileInfo(path).absolutePath());
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"drive.32d"});
}

void UploadWindowTest::closeDuringTransfer_data()
{
    QTest::addColumn<bool>("mainWindow"); // else the upload window
    QTest::addColumn<bool>("abort");

    QTest::newRow("window, No") << false << false;
    QTest::newRow("window, Yes") << false << true;
    QTest::newRow("main window, No") << true << false;
    QTest::newRow("main window, Yes") << true << true;
}

void UploadWindowTest::closeDuringTransfer()
{
    QFETCH(bool, mainWindow);
    QFETCH(bool, abort);

    const QString path = dir_->filePath("drive.32d");
    UploadWindow* w = ready();
    QVERIFY(w);
    fx_->whenRequests(100, [&] {
        fx_->seam.answers << (abort ? MsgAnswer::Yes : MsgAnswer::No);
        if (mainWindow)
            MainWindow::instance()->close();
        else
            w->parentWidget()->close();
    });
    fx_->dialogs.answers << path;
    QTest::mouseClick(w->Label2, Qt::LeftButton);

    QCOMPARE(fx_->boxes.size(), 1);
    QCOMPARE(fx_->boxes.first().title, QString("HX4400 Loader"));
    QCOMPARE(fx_->boxes.first().text, QString("Abort the transfer in progress?"));
    QCOMPARE(fx_->boxes.first().buttons, MsgButtons::YesNo);
    if (!abort) {
        // It went on to the end: the whole file, the window and the program
        // still there.
        QCOMPARE(transfertest::ReadAll(path).count("\r\n"), 1024);
        QVERIFY(Registry::instance().isOpen(win::DOWN));
        QVERIFY(MainWindow::instance()->isVisible());
        QCOMPARE(transfertest::g_endProgramCalls, 0);
        QVERIFY(w->tempo->isActive());
        QVERIFY(MenuEnabled("Down", 3));
        return;
    }
    // Stopped after the word in flight: no file, the window gone, and for
    // the main window the program ended.
    QVERIFY(!Registry::instance().isOpen(win::DOWN));
    QVERIFY(!QFile::exists(path));
    QVERIFY(fx_->drive().requests().size() < 300);
    QCOMPARE(transfertest::g_endProgramCalls, mainWindow ? 1 : 0);
    if (!mainWindow)
        QVERIFY(MenuEnabled("Down", 3));
}

void UploadWindowTest::keypadMarksAtClose_data()
{
    QTest::addColumn<int>("word640");
    QTest::addColumn<bool>("unlocked");
    QTest::newRow("locked") << 0x2000 << false;
    QTest::newRow("unlocked") << 0x0800 << true;
    QTest::newRow("all set") << -1 << false;
}

void UploadWindowTest::keypadMarksAtClose()
{
    QFETCH(int, word640);
    QFETCH(bool, unlocked);

    UploadWindow* w = ready();
    QVERIFY(w);
    KeypadUnlocked = !unlocked;
    SetMenuChecked("Keylock", 13, unlocked);
    SetMenuChecked("Keyunlocked", 14, !unlocked);
    fx_->drive().setWord(640, word640);
    w->parentWidget()->close();
    QVERIFY(!Registry::instance().isOpen(win::DOWN));
    QCOMPARE(KeypadUnlocked, unlocked);
    QCOMPARE(MenuChecked("Keylock", 13), !unlocked);
    QCOMPARE(MenuChecked("Keyunlocked", 14), unlocked);
}

void UploadWindowTest::startLabel()
{
    UploadWindow* w = ready();
    QVERIFY(w);
    transfertest::CheckStartLabel(w->Label2, w);
}

QTEST_MAIN(UploadWindowTest)
#include "test_uploadwindow.moc"
