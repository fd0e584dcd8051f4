// The download window HX_LOADER_PRG against the simulated drive: its four
// steps, Verify, the dialogs' filters, complete downloads, refused files, a
// link lost mid-transfer and a close during a transfer.
#include "transfer/downloadwindow.h"

#include "link/protocol.h"
#include "link/serialwindow.h"
#include "sim/download.h"
#include "transferfixture.h"
#include "widgets/filemove.h"
#include "widgets/linklabel.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace hx;
using transfertest::Fixture;
using hxsim::Power;

namespace {

const QColor kGreen(0, 128, 0);
const QColor kRed(255, 0, 0);

QColor textColour(QLineEdit* box)
{
    return box->palette().color(QPalette::Text);
}

// A good firmware file whose firmware says it is release 5200.
QByteArray firmware5200()
{
    return hxsim::FirmwareFile(hxsim::FirmwareImage(5200));
}

// A parameter image in the upload's form: block 0 and its + 1 and + 2, then
// "-1".
QByteArray image(int shift)
{
    QByteArray text;
    for (int k = 0; k < 1024; ++k) {
        const int v = k < 768 ? 100 + (k % 256) * 3 + k / 256 + shift : -1;
        text += (v >= 0 ? " " : "") + QByteArray::number(v) + " \r\n";
    }
    return text;
}

int imageValue(int k, int shift)
{
    return k < 768 ? 100 + (k % 256) * 3 + k / 256 + shift : -1;
}

// What the window shows beneath a box while it is up.
struct UnderTheBox {
    QString result;
    QColor colour;
    bool start = true;  // the start label
    bool verify = false;
};

} // namespace

class DownloadWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void steps();
    void verify_data();
    void verify();
    void filters_data();
    void filters();
    void completeFirmware();
    void completeParameters();
    void refusedFiles_data();
    void refusedFiles();
    void linkLostMidTransfer();
    void lostAfterTheWords_data();
    void lostAfterTheWords();
    void silenceReadBackAndCommit();
    void italianCaptions();
    void closeDuringTransfer_data();
    void closeDuringTransfer();
    void closeAfterUnechoedCommit();
    void startLabel();
    void verifyBesideStatusBox();

private:
    DownloadWindow* open();
    // Chooses a port from the list as the user does.
    void choosePort(DownloadWindow* w, int index);
    // Port COM1, Verify, then the choice; the drive is in download mode.
    DownloadWindow* verified(bool parameters);
    // Records into under what w shows while a box (of that title, or any)
    // is up.
    void watchUnderBoxes(DownloadWindow* w, UnderTheBox* under, const QString& title = QString());

    std::unique_ptr<Fixture> fx_;
    std::unique_ptr<QTemporaryDir> dir_; // afresh for every case
};

void DownloadWindowTest::init()
{
    fx_ = std::make_unique<Fixture>(3200);
    QVERIFY(fx_->ok);
    dir_ = std::make_unique<QTemporaryDir>();
}

void DownloadWindowTest::cleanup()
{
    fx_.reset();
    qunsetenv("HXLOADER_COM2");
}

DownloadWindow* DownloadWindowTest::open()
{
    Fixture::trigger("Down", 3);
    return Fixture::window<DownloadWindow>(win::PRG);
}

void DownloadWindowTest::choosePort(DownloadWindow* w, int index)
{
    w->Combo2->setCurrentIndex(index);
    emit w->Combo2->activated(index);
}

DownloadWindow* DownloadWindowTest::verified(bool parameters)
{
    DownloadWindow* w = open();
    if (!w)
        return nullptr;
    choosePort(w, 0);
    w->Command2->click();
    if (w->errorcom->text() != kNoError)
        return nullptr;
    if (parameters && !w->opzione[1]->isEnabled())
        w->opzione[0]->click(); // release 0: "Programma" enables "Parametri"
    w->opzione[parameters ? 1 : 0]->click();
    return w;
}

void DownloadWindowTest::watchUnderBoxes(DownloadWindow* w, UnderTheBox* under, const QString& title)
{
    fx_->onBox = [w, under, title](const MsgRecord& box) {
        if (!title.isEmpty() && box.title != title)
            return;
        under->result = w->errorcom->text();
        under->colour = textColour(w->errorcom);
        under->start = w->Label2->isEnabled();
        under->verify = w->Command2->isEnabled();
    };
}

void DownloadWindowTest::steps()
{
    Registry::instance().show(win::SERIAL_STATE);
    DownloadWindow* w = open();
    QVERIFY(w);
    QVERIFY(!Registry::instance().isOpen(win::SERIAL_STATE));
    QCOMPARE(w->windowTitle(), QString("HX4400 Loader Download Program"));
    QCOMPARE(w->Frame4->title(), QString("Operation mode"));
    QCOMPARE(w->Label4->text(), QString("Com Port Number:"));
    QCOMPARE(w->Frame1->title(), QString("Option"));
    QCOMPARE(w->opzione[0]->text(), QString("Program"));
    QCOMPARE(w->opzione[1]->text(), QString("Parameter"));
    QCOMPARE(w->opzione[1]->property("Index").toInt(), 1);
    QCOMPARE(w->Label2->text(), QString("Download"));

    // Nothing chosen yet: only "Programma", selected.
    QCOMPARE(w->Combo2->currentIndex(), -1);
    QVERIFY(!w->Command2->isEnabled());
    QVERIFY(w->opzione[0]->isEnabled() && w->opzione[0]->isChecked());
    QVERIFY(!w->opzione[1]->isEnabled());
    QVERIFY(!w->Label2->isEnabled());
    QVERIFY(!w->source->isEnabled());

    // A port: the drive is to be switched off, then Verify is possible.
    choosePort(w, 0);
    QCOMPARE(fx_->boxes.size(), 1);
    QCOMPARE(fx_->boxes.last().title, QString("Download Program"));
    QCOMPARE(fx_->boxes.last().text, transfertest::kTurnOff);
    QCOMPARE(fx_->boxes.last().icon, MsgIcon::Critical);
    QCOMPARE(ComPortNumber, 1);
    QVERIFY(w->Command2->isEnabled());
    QCOMPARE(fx_->drive().power(), Power::Off);

    // Verify: switched on in download mode, the drive answers drive 0.
    w->Command2->click();
    QCOMPARE(fx_->boxes.last().text, transfertest::kTurnOn);
    QCOMPARE(w->errorcom->text(), QString("No error"));
    QCOMPARE(textColour(w->errorcom), kGreen);
    QCOMPARE(DriveNumber, 0);
    QCOMPARE(DriveRelease, 3200);
    QCOMPARE(CmdCodeAddr, 995); // the release's addresses come with it
    QVERIFY(!w->Command2->isEnabled());
    QVERIFY(w->opzione[0]->isEnabled());
    QVERIFY(w->opzione[1]->isEnabled());
    QVERIFY(w->Label2->isEnabled());
    QVERIFY(MSComm1().PortOpen());
    QCOMPARE(fx_->drive().requests().last().frame.toHex(' '), QByteArray("00 02 00"));

    // A choice enables the file box.
    w->opzione[1]->click();
    QVERIFY(w->source->isEnabled());

    // Another port after a good Verify: the port closes, and nothing but
    // Verify works until it succeeds again.
    choosePort(w, 0);
    QCOMPARE(fx_->boxes.last().text, transfertest::kTurnOff);
    QVERIFY(!MSComm1().PortOpen());
    QVERIFY(w->Command2->isEnabled());
    QVERIFY(!w->opzione[0]->isEnabled());
    QVERIFY(!w->opzione[1]->isEnabled());
    QVERIFY(!w->Label2->isEnabled());
    w->Command2->click();
    QVERIFY(w->opzione[0]->isEnabled());
    QVERIFY(w->opzione[1]->isEnabled());
    QVERIFY(w->Label2->isEnabled());

    QVERIFY(fx_->otherBoxes().isEmpty());

    // Closing the window brings the communication-state window back.
    w->parentWidget()->close();
    QVERIFY(!Registry::instance().isOpen(win::PRG));
    QVERIFY(Registry::instance().isOpen(win::SERIAL_STATE));
}

void DownloadWindowTest::verify_data()
{
    // good, blank, normal, no port; "blank after parameters": a good 3.200
    // verified and "Parametri" chosen, then the port chosen again and a
    // drive without firmware verified.
    QTest::addColumn<QString>("drive");
    QTest::addColumn<int>("release");   // of the simulated drive
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("driveRelease");
    QTest::addColumn<bool>("parameters"); // "Parametri" enabled afterwards
    QTest::addColumn<int>("codeAddr");    // CmdCodeAddr afterwards

    QTest::newRow("3200 in download mode") << "good" << 3200 << "No error" << 3200 << true << 995;
    QTest::newRow("5200 in download mode") << "good" << 5200 << "No error" << 5200 << true << 973;
    QTest::newRow("blank drive") << "blank" << 3200 << "No error" << 0 << false << 0;
    QTest::newRow("blank drive after a 3200 with Parameter chosen")
        << "blank after parameters" << 3200 << "No error" << 0 << false << 995;
    QTest::newRow("never in download mode") << "normal" << 3200 << "Timeout error" << 0 << false << 0;
    QTest::newRow("a port that will not open") << "no port" << 3200 << "Timeout error" << 0 << false << 0;
}

void DownloadWindowTest::verify()
{
    QFETCH(QString, drive);
    QFETCH(int, release);
    QFETCH(QString, result);
    QFETCH(int, driveRelease);
    QFETCH(bool, parameters);
    QFETCH(int, codeAddr);

    fx_.reset();
    fx_ = std::make_unique<Fixture>(release);
    QVERIFY(fx_->ok);
    DriveRelease = 1234;
    const bool blank = drive.startsWith("blank");
    if (drive == "blank")
        fx_->drive().setFirmwareValid(false);
    if (drive == "normal")
        fx_->onMeans = Power::On;
    int port = 0;
    if (drive == "no port") {
        qputenv("HXLOADER_COM2", QFile::encodeName(dir_->filePath("no-such-device")));
        port = 1;
    }

    DownloadWindow* w = open();
    QVERIFY(w);
    if (drive == "blank after parameters") {
        choosePort(w, 0);
        w->Command2->click();
        QCOMPARE(w->errorcom->text(), QString("No error"));
        w->opzione[1]->click();
        QVERIFY(w->opzione[1]->isChecked());
        fx_->drive().setFirmwareValid(false);
    }
    choosePort(w, port);
    fx_->boxes.clear();
    // What the window shows while the communication error is up.
    UnderTheBox under;
    watchUnderBoxes(w, &under, "Communication Error");
    w->Command2->click();

    QCOMPARE(w->errorcom->text(), result);
    QCOMPARE(DriveRelease, driveRelease);
    QCOMPARE(DriveNumber, 0);
    QCOMPARE(CmdCodeAddr, codeAddr);
    QCOMPARE(w->opzione[1]->isEnabled(), parameters);
    // "Programma" chosen: a disabled "Parametri" is never the choice.
    QVERIFY(w->opzione[0]->isChecked());
    QVERIFY(!w->opzione[1]->isChecked());
    const bool good = result == "No error";
    QCOMPARE(textColour(w->errorcom), good ? kGreen : kRed);
    QCOMPARE(w->Label2->isEnabled(), good);
    QCOMPARE(w->Command2->isEnabled(), !good);
    QCOMPARE(MSComm1().PortOpen(), good);

    const QList<MsgRecord> others = fx_->otherBoxes();
    if (drive == "normal") {
        // Asked to switch on, then the three-line communication error.
        QCOMPARE(fx_->boxes.first().text, transfertest::kTurnOn);
        QCOMPARE(others.size(), 1);
        QCOMPARE(others.first().title, QString("Communication Error"));
        QCOMPARE(others.first().text, transfertest::kCommErrorEn);
        // Under the box the window already says so.
        QCOMPARE(under.result, QString("Timeout error"));
        QCOMPARE(under.colour, kRed);
        QVERIFY(!under.start);
        QVERIFY(under.verify);
    } else if (drive == "no port") {
        // The port's own box; no prompt, no read.
        QCOMPARE(fx_->boxes.size(), 1);
        QVERIFY2(others.first().text.contains("COM2"), qPrintable(others.first().text));
        QCOMPARE(others.first().icon, MsgIcon::Critical);
        QVERIFY(fx_->drive().requests().isEmpty());
    } else {
        QVERIFY(others.isEmpty());
    }

    if (good) {
        // The start offers the firmware download (the dialog is cancelled).
        QTest::mouseClick(w->Label2, Qt::LeftButton);
        QCOMPARE(fx_->dialogs.requests.size(), 1);
        QCOMPARE(fx_->dialogs.requests.first().title, QString("Download Program"));
        QCOMPARE(fx_->dialogs.requests.first().filter, QString("Programma (*.hex)|*.hex"));
    }

    if (blank) {
        // Kept as it always was: "Programma" clicked enables "Parametri".
        w->opzione[0]->click();
        QVERIFY(w->opzione[1]->isEnabled());
    }
}

void DownloadWindowTest::filters_data()
{
    QTest::addColumn<int>("release");
    QTest::addColumn<bool>("parameters");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("fileType"); // ParamFileType afterwards; -1: untouched

    QTest::newRow("program") << 3200 << false << "Download Program" << "Programma (*.hex)|*.hex" << -1;
    QTest::newRow("5200") << 5200 << true << "Download Parameter" << "Parametri (*.52d )|*.52d" << 50;
    QTest::newRow("3201") << 3201 << true << "Download Parameter" << "Parametri (*.32d )|*.32d" << 30;
    QTest::newRow("3205") << 3205 << true << "Download Parameter" << "Parametri (*.32d )|*.32d" << 30;
    QTest::newRow("3202") << 3202 << true << "Download Parameter" << "Parametri (*.30d)|*.30d" << 30;
    QTest::newRow("1700") << 1700 << true << "Download Parameter" << "Parametri (*.10d)|*.10d" << 10;
    QTest::newRow("0") << 0 << true << "Download Parameter" << "Parametri (*.0d)|*.0d" << 0;
    // Beyond four digits, the same rule as the upload's.
    QTest::newRow("12345") << 12345 << true << "Download Parameter" << "Parametri (*.124d)|*.124d" << 124;
    QTest::newRow("-1700") << -1700 << true << "Download Parameter" << "Parametri (*.-20d)|*.-20d" << -20;
}

void DownloadWindowTest::filters()
{
    QFETCH(int, release);
    QFETCH(bool, parameters);
    QFETCH(QString, title);
    QFETCH(QString, filter);
    QFETCH(int, fileType);

    fx_.reset();
    fx_ = std::make_unique<Fixture>(release);
    QVERIFY(fx_->ok);
    ParamFileType = -1;
    DownloadWindow* w = verified(parameters);
    QVERIFY(w);
    const int requests = static_cast<int>(fx_->drive().requests().size());

    // The start label from the keyboard; the dialog is cancelled.
    w->Label2->setFocus();
    QTest::keyClick(w->Label2, Qt::Key_Return);
    QCOMPARE(fx_->dialogs.requests.size(), 1);
    const FileDialogRequest& r = fx_->dialogs.requests.first();
    QCOMPARE(r.kind, FileDialogKind::Open);
    QCOMPARE(r.title, title);
    QCOMPARE(r.filter, filter);
    QCOMPARE(ParamFileType, fileType);

    // Cancelled: nothing sent, nothing shown, the window as it was.
    QCOMPARE(int(fx_->drive().requests().size()), requests);
    QVERIFY(fx_->otherBoxes().isEmpty());
    QVERIFY(w->source->text().isEmpty());
    QVERIFY(w->Label2->isEnabled());
    QVERIFY(Registry::instance().isOpen(win::PRG));

    // Space starts it too.
    QTest::keyClick(w->Label2, Qt::Key_Space);
    QCOMPARE(fx_->dialogs.requests.size(), 2);
}

void DownloadWindowTest::completeFirmware()
{
    const QString path = dir_->filePath("fw5200.hex");
    QVERIFY(transfertest::WriteAll(path, firmware5200()));
    CommEnabled = true; // the link's switch was left on

    DownloadWindow* w = verified(false);
    QVERIFY(w);
    QPointer<QProgressBar> bar = w->ProgressBar1;
    QPointer<FileMoveAnimation> anm = w->anmAVI;
    QPointer<QWidget> picture1 = w->Picture1;
    int maximum = 0;
    fx_->whenRequests(100, [&] {
        maximum = bar->maximum();
        QVERIFY(picture1->isVisible());
        QVERIFY(anm->isPlaying());
        QVERIFY(!MenuEnabled("UpPar", 2)); // nothing else works meanwhile
    });
    fx_->dialogs.answers << path;
    w->Label2_Click();

    QCOMPARE(maximum, 20480);
    // The display put away, no message, the window closed, the
    // communication-state window reconnecting.
    QVERIFY(bar && bar->isHidden());
    QVERIFY(anm && !anm->isPlaying());
    QVERIFY(picture1 && picture1->isHidden());
    QVERIFY(fx_->otherBoxes().isEmpty());
    QVERIFY(!Registry::instance().isOpen(win::PRG));
    auto* state = Fixture::window<CommStateWindow>(win::SERIAL_STATE);
    QVERIFY(state);
    QVERIFY(ReconnectPending);
    QVERIFY(state->timerEnabled());
    QVERIFY(MenuEnabled("UpPar", 2));

    // The drive took the firmware and restarted as a 5200.
    QCOMPARE(fx_->drive().commits().size(), 1);
    QCOMPARE(fx_->drive().commits().first().code, 17987);
    QCOMPARE(fx_->drive().power(), Power::On);
    QCOMPARE(fx_->drive().release(), 5200);
    // It answers drive 1 again, as a 5.200.
    QString value;
    QString result;
    SendReceive(1, 512, false, true, value, result);
    QCOMPARE(result, QString("No error"));
    QCOMPARE(value, QString("5200"));
}

void DownloadWindowTest::completeParameters()
{
    const QString path = dir_->filePath("new.32d");
    QVERIFY(transfertest::WriteAll(path, image(7)));
    hxsim::Drive& d = fx_->drive();
    QVector<int> kept;
    for (int k = 0; k < 1024; ++k)
        kept << d.word(0x3C00 + k, false);

    DownloadWindow* w = verified(true);
    QVERIFY(w);
    fx_->dialogs.answers << path;
    w->Label2_Click();

    QVERIFY(fx_->otherBoxes().isEmpty());
    QVERIFY(!Registry::instance().isOpen(win::PRG));
    QCOMPARE(d.commits().size(), 1);
    QCOMPARE(d.commits().first().code, 20547);
    for (int k = 0; k < 1024; ++k) {
        QCOMPARE(int(d.word(0x3800 + k, false)), imageValue(k, 7));
        QCOMPARE(int(d.word(0x3C00 + k, false)), kept[k]);
    }
}

void DownloadWindowTest::refusedFiles_data()
{
    QTest::addColumn<bool>("parameters");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("where"); // as the box names it

    QByteArray intel = ":10000000FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF00\r\n";
    QTest::newRow("Intel HEX") << false << intel.repeated(2000) << "Line 1, column 1";
    QByteArray shortProgram = firmware5200();
    shortProgram.chop(4); // the last byte and its line end
    shortProgram += "\r\n";
    QTest::newRow("a program one byte short") << false << shortProgram << "Line 1793, column 1";
    QByteArray lines = image(0);
    QTest::newRow("1023 lines") << true << lines.left(lines.lastIndexOf("-1 \r\n")) << "line 1024";
    QByteArray comma = image(0);
    comma.replace(" 118 \r\n", " 12,5 \r\n");
    QTest::newRow("12,5 at line 7") << true << comma << "Line 7";
}

void DownloadWindowTest::refusedFiles()
{
    QFETCH(bool, parameters);
    QFETCH(QByteArray, content);
    QFETCH(QString, where);

    const QString path = dir_->filePath(parameters ? "bad.32d" : "bad.hex");
    QVERIFY(transfertest::WriteAll(path, content));
    DownloadWindow* w = verified(parameters);
    QVERIFY(w);
    const int requests = static_cast<int>(fx_->drive().requests().size());
    fx_->dialogs.answers << path;
    w->Label2_Click();

    const QList<MsgRecord> others = fx_->otherBoxes();
    QCOMPARE(others.size(), 1);
    QCOMPARE(others.first().title, QString("HX4400 Loader"));
    QCOMPARE(others.first().icon, MsgIcon::Critical);
    QVERIFY2(others.first().text.contains(path), qPrintable(others.first().text));
    QVERIFY2(others.first().text.contains(where, Qt::CaseInsensitive), qPrintable(others.first().text));
    // Nothing sent, the window as it was.
    QCOMPARE(int(fx_->drive().requests().size()), requests);
    QVERIFY(w->source->text().isEmpty());
    QVERIFY(w->Label2->isEnabled());
    QVERIFY(w->ProgressBar1->isVisible());
    QCOMPARE(w->ProgressBar1->value(), 0);
}

void DownloadWindowTest::linkLostMidTransfer()
{
    const QString path = dir_->filePath("fw.hex");
    QVERIFY(transfertest::WriteAll(path, firmware5200()));
    DownloadWindow* w = verified(false);
    QVERIFY(w);
    // Word 500 is never echoed right.
    hxsim::Fault f;
    f.kind = hxsim::FaultKind::WrongEcho;
    f.address = 0x9000 + 500;
    fx_->drive().setFault(f);
    // While the box is up, the window underneath already shows the failure.
    UnderTheBox under;
    watchUnderBoxes(w, &under);
    fx_->dialogs.answers << path;
    w->Label2_Click();
    QCOMPARE(under.result, QString("Echo error"));
    QCOMPARE(under.colour, kRed);
    QVERIFY(!under.start);
    QVERIFY(under.verify);

    // The message, and the window stays ready to check the drive anew.
    const QList<MsgRecord> others = fx_->otherBoxes();
    QCOMPARE(others.size(), 1);
    QCOMPARE(others.first().title, QString("Communication Error"));
    QCOMPARE(others.first().text, transfertest::kCommErrorEn);
    QVERIFY(Registry::instance().isOpen(win::PRG));
    QCOMPARE(w->errorcom->text(), QString("Echo error"));
    QCOMPARE(textColour(w->errorcom), kRed);
    QVERIFY(!MSComm1().PortOpen());
    QVERIFY(!w->Label2->isEnabled());
    QVERIFY(w->Command2->isEnabled());
    QVERIFY(w->opzione[0]->isEnabled() && w->opzione[0]->isChecked());
    QVERIFY(w->opzione[1]->isEnabled());
    QVERIFY(!ReconnectPending);
    QVERIFY(w->ProgressBar1->isHidden());
    QVERIFY(w->Picture1->isHidden());
    QVERIFY(!w->anmAVI->isPlaying());
    QVERIFY(MenuEnabled("UpPar", 2));
    QVERIFY(fx_->drive().commits().isEmpty());
    QCOMPARE(fx_->drive().requests().last().address, 0x9000 + 500);

    // Verify again finds the drive still waiting in download mode.
    fx_->drive().clearFault();
    w->Command2->click();
    QCOMPARE(w->errorcom->text(), QString("No error"));
    QVERIFY(w->Label2->isEnabled());
}

// A download that lost its link after its words were sent: the drive
// restarted (its power dipped while the words went in, and it forgot them)
// or the commit was never confirmed. Each has a message of its own, shown
// over a window that already says it failed, and the window stays ready to
// check the drive anew.
void DownloadWindowTest::lostAfterTheWords_data()
{
    QTest::addColumn<bool>("parameters");
    QTest::addColumn<QString>("what");   // "dip" at request 3000 (with a silence, or "quick"), or the commit's fault
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("commits");    // the drive carried out
    QTest::addColumn<QString>("status"); // the status box under the message
    QTest::addColumn<int>("tries");      // of the commit

    // The words read back different: the drive answered every read.
    const QString lostEn = QStringLiteral(
        "The drive's memory no longer holds the words written to it, and the download was not put in place.\r"
        "Repeat the download.");
    const QString lostIt = QString::fromUtf8(
        "La memoria dell'azionamento non contiene più i dati scritti, e il download non è stato applicato.\r"
        "Ripetere il download.");
    const QString commitEn = QStringLiteral(
        "The drive did not confirm the end of the download: it may or may not have taken it.\r"
        "Switch the drive off and on, connect to it and check its release.");
    const QString commitIt = QString::fromUtf8(
        "L'azionamento non ha confermato la fine del download: potrebbe averlo applicato oppure no.\r"
        "Spegnere e riaccendere l'azionamento, collegarsi e controllarne la release.");

    const QString verify = QStringLiteral("Verify error");
    const QString timeout = QStringLiteral("Timeout error");
    QTest::newRow("firmware, a dip at request 3000") << false << "dip" << 1 << lostEn << 0 << verify << 0;
    QTest::newRow("parameters, a dip at request 3000, Italian") << true << "dip" << 0 << lostIt << 0 << verify << 0;
    QTest::newRow("parameters, a dip without a silence") << true << "quick dip" << 1 << lostEn << 0 << verify << 0;
    QTest::newRow("firmware, the commit's echo garbled") << false << "echo" << 1 << commitEn << 1 << timeout << 1;
    QTest::newRow("parameters, word 789 silent, Italian") << true << "silent" << 0 << commitIt << 0 << timeout << 6;
}

void DownloadWindowTest::lostAfterTheWords()
{
    QFETCH(bool, parameters);
    QFETCH(QString, what);
    QFETCH(int, language);
    QFETCH(QString, message);
    QFETCH(int, commits);
    QFETCH(QString, status);
    QFETCH(int, tries);

    LanguageIndex = language;
    const QString path = dir_->filePath(parameters ? "new.32d" : "fw.hex");
    QVERIFY(transfertest::WriteAll(path, parameters ? image(7) : firmware5200()));
    hxsim::Drive& d = fx_->drive();
    DownloadWindow* w = verified(parameters);
    QVERIFY(w);
    const int before = static_cast<int>(d.requests().size());

    if (what == "dip") {
        // Off after request 3000; back in download mode once a request of
        // the program went unanswered.
        fx_->whenRequests(3000, [&d] {
            d.setPower(Power::Off);
            Fixture::when([] { return TimeoutsOfLastCall() > 0; }, [&d] { d.setPower(Power::Download); });
        });
    } else if (what == "quick dip") {
        // A dip between two requests: no request goes unanswered.
        fx_->whenRequests(3000, [&d] { d.dip(); });
    } else {
        hxsim::Fault f;
        f.kind = what == "echo" ? hxsim::FaultKind::WrongEcho : hxsim::FaultKind::Silent;
        f.count = what == "echo" ? 1 : -1;
        f.address = 789;
        d.setFault(f);
    }
    UnderTheBox under;
    watchUnderBoxes(w, &under);
    fx_->dialogs.answers << path;
    w->Label2_Click();

    const QList<MsgRecord> others = fx_->otherBoxes();
    QCOMPARE(others.size(), 1);
    QCOMPARE(others.first().title, QString("HX4400 Loader"));
    QCOMPARE(others.first().icon, MsgIcon::Critical);
    QCOMPARE(others.first().text, message);
    QCOMPARE(under.result, status);
    QCOMPARE(under.colour, kRed);
    QVERIFY(!under.start);
    QVERIFY(under.verify);

    QVERIFY(Registry::instance().isOpen(win::PRG));
    QVERIFY(!ReconnectPending);
    QVERIFY(!MSComm1().PortOpen());
    QVERIFY(w->ProgressBar1->isHidden());
    QVERIFY(!w->anmAVI->isPlaying());
    QCOMPARE(int(d.commits().size()), commits);
    const QList<hxsim::Request> log = d.requests();
    if (what.endsWith("dip")) {
        // The read-back found a word written gone, and stopped there.
        const hxsim::Request& last = log.last();
        QVERIFY(!last.write);
        if (what == "dip")
            QCOMPARE(last.address, parameters ? 0xBC00 : 0x9000);
        QCOMPARE(last.answered, true);
        QCOMPARE(int(d.word(last.address)), 0);
        for (const hxsim::Request& r : log)
            QVERIFY(r.address != 789);
    } else {
        // The commit's tries, one at a time: the drive that took it answers
        // the read-back after it no more, and nothing more is sent.
        int commitTries = 0;
        for (int i = before; i < log.size(); ++i)
            commitTries += log.at(i).address == 789;
        QCOMPARE(commitTries, tries);
        if (commits == 0)
            QCOMPARE(log.last().address, 789);
        else
            QVERIFY(!log.last().answered);
    }
}

// A drive that was silent for two tries but kept its memory: the words are
// read back, the bar running again, and the download is committed as usual.
void DownloadWindowTest::silenceReadBackAndCommit()
{
    const QString path = dir_->filePath("fw.hex");
    QVERIFY(transfertest::WriteAll(path, firmware5200()));
    hxsim::Drive& d = fx_->drive();
    DownloadWindow* w = verified(false);
    QVERIFY(w);
    hxsim::Fault f;
    f.kind = hxsim::FaultKind::Silent;
    f.count = 2;
    f.address = 0x9000 + 3000;
    d.setFault(f);
    QPointer<QProgressBar> bar = w->ProgressBar1;
    int maximum = 0;
    int value = -1;
    fx_->whenRequests(10240 + 2 + 100, [&] {
        maximum = bar->maximum();
        value = bar->value();
    });
    fx_->dialogs.answers << path;
    w->Label2_Click();

    QCOMPARE(maximum, 20480);
    QVERIFY2(value >= 0 && value < 1000, qPrintable(QString::number(value)));
    QVERIFY(fx_->otherBoxes().isEmpty());
    QVERIFY(!Registry::instance().isOpen(win::PRG));
    QVERIFY(ReconnectPending);
    QCOMPARE(d.commits().size(), 1);
    QCOMPARE(d.release(), 5200);
    // Every word read back (a pass that met a time-out of a busy machine
    // starts over).
    QSet<int> backRead;
    for (const hxsim::Request& r : d.requests())
        if (!r.write && r.address >= 0x9000 && r.address <= 0xB7FF)
            backRead.insert(r.address);
    QCOMPARE(backRead.size(), 10240);
}

void DownloadWindowTest::italianCaptions()
{
    LanguageIndex = 0;
    DownloadWindow* w = open();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QString("HX4400 Loader Download Program"));
    QCOMPARE(w->Frame3->title(), QString("Com"));
    QCOMPARE(w->Label4->text(), QString("Numero Com Port:"));
    QCOMPARE(w->Label1->text(), QString("Status Com:"));
    QCOMPARE(w->Command2->text(), QString("Verify"));
    QCOMPARE(w->Frame1->title(), QString("Opzione"));
    QCOMPARE(w->opzione[0]->text(), QString("Programma"));
    QCOMPARE(w->opzione[1]->text(), QString("Parametri"));
    QCOMPARE(w->Frame4->title(), QString("Operazione"));
    QCOMPARE(w->Label2->text(), QString("Download"));
    QCOMPARE(w->Frame6->title(), QString("File "));

    // The prompts in Italian.
    choosePort(w, 0);
    QCOMPARE(fx_->boxes.last().title, QString("Operazione di Download Programma"));
    QCOMPARE(fx_->boxes.last().text, transfertest::kTurnOffIt);
    w->Command2->click();
    QCOMPARE(fx_->boxes.last().title, QString("Operazione di Download Programma"));
    QCOMPARE(fx_->boxes.last().text, transfertest::kTurnOnIt);
    QCOMPARE(w->errorcom->text(), QString("No error"));
}

void DownloadWindowTest::closeDuringTransfer_data()
{
    QTest::addColumn<bool>("mainWindow"); // else the transfer window
    QTest::addColumn<bool>("abort");

    QTest::newRow("window, No") << false << false;
    QTest::newRow("window, Yes") << false << true;
    QTest::newRow("main window, No") << true << false;
    QTest::newRow("main window, Yes") << true << true;
}

void DownloadWindowTest::closeDuringTransfer()
{
    QFETCH(bool, mainWindow);
    QFETCH(bool, abort);

    const QString path = dir_->filePath("fw.hex");
    QVERIFY(transfertest::WriteAll(path, firmware5200()));
    Registry::instance().show(win::INFO); // a window that no list closes
    DownloadWindow* w = verified(false);
    QVERIFY(w);
    QPointer<QWidget> info = Registry::instance().find(win::INFO);
    QVERIFY(info);

    int requestsAtClose = 0;
    bool menuDidNothing = false;
    bool infoOff = false;
    fx_->whenRequests(200, [&] {
        // Nothing else works meanwhile: a menu command does nothing, and
        // the other window is off.
        Fixture::trigger("COM", 1);
        menuDidNothing = !Registry::instance().isOpen(win::SERIAL_STATE) && Registry::instance().isOpen(win::PRG);
        infoOff = !info->isEnabled();
        requestsAtClose = static_cast<int>(fx_->drive().requests().size());
        fx_->seam.answers << (abort ? MsgAnswer::Yes : MsgAnswer::No);
        if (mainWindow)
            MainWindow::instance()->close();
        else
            w->parentWidget()->close();
    });
    QPointer<DownloadWindow> alive(w);
    fx_->dialogs.answers << path;
    w->Label2_Click();

    QVERIFY(menuDidNothing);
    QVERIFY(infoOff);
    const QList<MsgRecord> others = fx_->otherBoxes();
    QCOMPARE(others.size(), 1);
    QCOMPARE(others.first().title, QString("HX4400 Loader"));
    QCOMPARE(others.first().text, QString("Abort the transfer in progress?"));
    QCOMPARE(others.first().buttons, MsgButtons::YesNo);

    hxsim::Drive& d = fx_->drive();
    if (!abort) {
        // It went on to the end.
        QCOMPARE(d.commits().size(), 1);
        QCOMPARE(transfertest::g_endProgramCalls, 0);
        QVERIFY(!Registry::instance().isOpen(win::PRG));
        QVERIFY(info->isEnabled());
        return;
    }
    // Stopped after the request in flight, nothing committed, the close done.
    QVERIFY(d.commits().isEmpty());
    QVERIFY(d.requests().size() <= requestsAtClose + 1);
    QVERIFY(!Registry::instance().isOpen(win::PRG));
    QCOMPARE(transfertest::g_endProgramCalls, mainWindow ? 1 : 0);
    if (!mainWindow) {
        QVERIFY(Registry::instance().isOpen(win::SERIAL_STATE));
        QVERIFY(MenuEnabled("UpPar", 2));
        QVERIFY(info->isEnabled());
    }
}

// Yes to the close question after a commit try that got no echo: the drive
// may have taken the download, and the message says so as the window goes.
void DownloadWindowTest::closeAfterUnechoedCommit()
{
    const QString path = dir_->filePath("new.32d");
    QVERIFY(transfertest::WriteAll(path, image(7)));
    DownloadWindow* w = verified(true);
    QVERIFY(w);
    hxsim::Drive& d = fx_->drive();
    hxsim::Fault f;
    f.kind = hxsim::FaultKind::Silent;
    f.count = 1;
    f.address = 789;
    d.setFault(f);
    bool closed = false;
    Fixture::when([&d] { return !d.requests().isEmpty() && d.requests().constLast().address == 789; },
                  [&] {
                      closed = true;
                      fx_->seam.answers << MsgAnswer::Yes;
                      w->parentWidget()->close();
                  });
    fx_->dialogs.answers << path;
    w->Label2_Click();

    QVERIFY(closed);
    const QList<MsgRecord> others = fx_->otherBoxes();
    QCOMPARE(others.size(), 2);
    QCOMPARE(others.at(0).text, QString("Abort the transfer in progress?"));
    QCOMPARE(others.at(1).title, QString("HX4400 Loader"));
    QCOMPARE(others.at(1).icon, MsgIcon::Critical);
    QCOMPARE(others.at(1).text, QString("The drive did not confirm the end of the download: it may or may not have "
                                        "taken it.\rSwitch the drive off and on, connect to it and check its "
                                        "release."));
    QVERIFY(!Registry::instance().isOpen(win::PRG));
    QVERIFY(d.commits().isEmpty());
    int commitFrames = 0;
    for (const hxsim::Request& r : d.requests())
        commitFrames += r.address == 789;
    QCOMPARE(commitFrames, 1);
}

void DownloadWindowTest::startLabel()
{
    DownloadWindow* w = verified(false);
    QVERIFY(w);
    transfertest::CheckStartLabel(w->Label2, w);
}

// The Verify button and the status box side by side, both in sight.
void DownloadWindowTest::verifyBesideStatusBox()
{
    DownloadWindow* w = open();
    QVERIFY(w);
    QTRY_VERIFY(w->isVisible());
    QVERIFY(w->Command2->isVisible());
    QVERIFY(w->errorcom->isVisible());
    const QRect button(w->Command2->mapTo(w, QPoint(0, 0)), w->Command2->size());
    const QRect box(w->errorcom->mapTo(w, QPoint(0, 0)), w->errorcom->size());
    QVERIFY2(!button.intersects(box), qPrintable(QString("Verify %1,%2 %3x%4, status box %5,%6 %7x%8")
                                                     .arg(button.x()).arg(button.y()).arg(button.width())
                                                     .arg(button.height()).arg(box.x()).arg(box.y())
                                                     .arg(box.width()).arg(box.height())));
    // Both wholly inside the window.
    QVERIFY(w->rect().contains(button));
    QVERIFY(w->rect().contains(box));
}

QTEST_MAIN(DownloadWindowTest)
#include "test_downloadwindow.moc"
