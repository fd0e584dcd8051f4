/*
 * Drives a download in three steps that unlock one another: choosing a port enables Verify, a
 * Verify that reads the drive's release enables the start, and the start checks a file and hands
 * it to the transfer engine. The steps share ComPortNumber, DriveRelease and verified_, and
 * choosing a port or losing the link takes back what a Verify gave. Message boxes, the file dialog
 * and the transfer can outlast the window, so the handlers ask a HandlerGuard before they touch
 * members again.
 */
#include "transfer/downloadwindow.h"

#include "link/captions.h"
#include "link/protocol.h"
#include "link/releases.h"
#include "link/serialwindow.h"
#include "link/state.h"
#include "link/steps.h"
#include "parfiles/imagefile.h"
#include "platform/filedialog.h"
#include "platform/registry.h"
#include "platform/windowids.h"
#include "transfer/firmwarefile.h"
#include "widgets/linklabel.h"

#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace hx {

namespace {

const QColor kBoxBack(0xFF, 0xFF, 0xC0);
const QColor kGreen(0x00, 0x80, 0x00);
const QColor kRed(0xFF, 0x00, 0x00);
const QColor kSourceText(0x40, 0x40, 0x40);

// The order matters: Combo2_Click takes an entry's position plus one as the port number.
const QString kPorts[] = {QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3"),
                          QStringLiteral("COM4")};

void colourBox(QLineEdit* box, const QColor& text, const QColor& back)
{
    QPalette pal = box->palette();
    pal.setColor(QPalette::Text, text);
    pal.setColor(QPalette::Base, back);
    box->setPalette(pal);
}

} // namespace

// Builds the controls in their starting state and connects the port list, Verify and the start
// last. The captions that depend on the language stay empty until ApplyLanguage.
DownloadWindow::DownloadWindow() : TransferForm(win::PRG)
{
    setWindowTitle(QStringLiteral("HX4400 Loader Download Program"));

    // Port, Verify and its result.
    Frame3 = makeFrame(this, "Frame3", QStringLiteral("Com"));
    Label4 = new QLabel(Frame3);
    Label4->setObjectName(QStringLiteral("Label4"));
    Combo2 = new QComboBox(Frame3);
    Combo2->setObjectName(QStringLiteral("Combo2"));
    for (const QString& p : kPorts)
        Combo2->addItem(p);
    // No port is preselected, so the user has to choose one, and Combo2_Click then enables Verify.
    Combo2->setCurrentIndex(-1);
    Label4->setBuddy(Combo2);
    Label1 = new QLabel(QStringLiteral("Status Com:"), Frame3);
    Label1->setObjectName(QStringLiteral("Label1"));
    errorcom = new QLineEdit(Frame3);
    errorcom->setObjectName(QStringLiteral("errorcom"));
    errorcom->setReadOnly(true);
    errorcom->setAccessibleName(QStringLiteral("Status Com:"));
    colourBox(errorcom, kGreen, kBoxBack);
    Label1->setBuddy(errorcom);
    Command2 = new QPushButton(QStringLiteral("Verify"), Frame3);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setEnabled(false);
    auto* g3 = new QGridLayout(Frame3);
    g3->addWidget(Label4, 0, 0);
    g3->addWidget(Combo2, 0, 1);
    g3->addWidget(Label1, 1, 0);
    g3->addWidget(errorcom, 1, 1);
    g3->addWidget(Command2, 1, 2);

    // The choice.
    Frame1 = makeFrame(this, "Frame1", QString());
    auto* v1 = new QVBoxLayout(Frame1);
    for (int i = 0; i < 2; ++i) {
        opzione[i] = new QRadioButton(Frame1);
        opzione[i]->setObjectName(QStringLiteral("opzione"));
        // Both buttons carry the same object name; this property tells them apart.
        opzione[i]->setProperty("Index", i);
        v1->addWidget(opzione[i]);
        connect(opzione[i], &QRadioButton::clicked, this, [this, i] { opzione_Click(i); });
    }
    // setChecked emits no clicked signal, so opzione_Click does not run here and the file box and
    // the bar stay disabled until the user clicks a choice.
    opzione[0]->setChecked(true);
    opzione[1]->setEnabled(false);

    // The start.
    Frame4 = makeFrame(this, "Frame4", QString());
    Label2 = makeStartLabel(Frame4, QStringLiteral("Download"), 14.25);
    auto* v4 = new QVBoxLayout(Frame4);
    v4->addWidget(Label2);

    // The file and the progress.
    Frame6 = makeFrame(this, "Frame6", QStringLiteral("File "));
    source = new QLineEdit(Frame6);
    source->setObjectName(QStringLiteral("source"));
    source->setReadOnly(true);
    source->setAccessibleName(QStringLiteral("File"));
    colourBox(source, kSourceText, kBoxBack);
    source->setEnabled(false);
    ProgressBar1 = new QProgressBar(Frame6);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setAccessibleName(QStringLiteral("Progress"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setEnabled(false);
    keepPlace(ProgressBar1);
    auto* v6 = new QVBoxLayout(Frame6);
    v6->addWidget(source);
    v6->addWidget(ProgressBar1);
    v6->addWidget(makeAnimationRow(Frame6));

    auto* grid = new QGridLayout(this);
    grid->addWidget(Frame3, 0, 0, 1, 2);
    grid->addWidget(Frame1, 1, 0);
    grid->addWidget(Frame4, 1, 1);
    grid->addWidget(Frame6, 2, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    // The window keeps to its size hint, so it grows or shrinks with the captions of another
    // language and cannot be resized by hand.
    grid->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(Combo2, Command2);
    setTabOrder(Command2, opzione[0]);
    setTabOrder(opzione[0], opzione[1]);
    setTabOrder(opzione[1], Label2);
    setTabOrder(Label2, source);

    // activated comes only from the user and also when the same entry is chosen again, so a port
    // can be chosen anew.
    connect(Combo2, qOverload<int>(&QComboBox::activated), this, [this](int) { Combo2_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Label2, &LinkLabel::clicked, this, [this] { Label2_Click(); });
}

void DownloadWindow::onLoad()
{
    Registry::instance().unload(win::SERIAL_STATE);
    // The tables have to be filled before ApplyLanguage reads them.
    InitCaptionTables();
    ApplyLanguage(LanguageIndex);
}

void DownloadWindow::onUnload()
{
    // A running transfer is told to stop before the state window comes back.
    cancelTransfer();
    Registry::instance().show(win::SERIAL_STATE);
}

// An index outside 0 to 2 gives empty captions instead of reading past a table. Index 3, say,
// leaves Label4 empty, and the port list is then announced by the frame's title, "Com".
void DownloadWindow::ApplyLanguage(int languageIndex)
{
    auto caption = [languageIndex](const CaptionTable& t) {
        return languageIndex >= 0 && languageIndex <= 2 ? t[size_t(languageIndex)] : QString();
    };
    Frame4->setTitle(caption(TxtOperation));
    Label4->setText(caption(TxtComPortNumber));
    Frame1->setTitle(caption(TxtOption));
    opzione[0]->setText(caption(TxtProgram));
    opzione[1]->setText(caption(TxtParameter));
    Combo2->setAccessibleName(Label4->text().isEmpty() ? Frame3->title() : Label4->text());
}

// Listed in the tab order set by the constructor; a control added to one belongs in the other.
QList<QWidget*> DownloadWindow::ownControls() const
{
    return {Combo2, Command2, opzione[0], opzione[1], Label2, source};
}

void DownloadWindow::showResult(const QString& text, const QColor& colour)
{
    colourBox(errorcom, colour, kBoxBack);
    errorcom->setText(text);
}

void DownloadWindow::Combo2_Click()
{
    HandlerGuard guard(this);
    ShowTurnOffDriveMsg(LanguageIndex);
    if (!guard.alive())
        return;
    // "COM3" is found at position 2 and gives 3. A text not in the list gives 4 + 1 = 5, which the
    // next test turns away before any state changes.
    const int port = static_cast<int>(std::find(std::begin(kPorts), std::end(kPorts), Combo2->currentText())
                                      - std::begin(kPorts)) + 1;
    if (port > 4)
        return;
    ComPortNumber = port;
    SerialPortControl& serial = MSComm1();
    // An open port still belongs to the earlier choice, so it is closed before the number changes.
    if (serial.PortOpen())
        serial.setPortOpen(false);
    serial.setCommPort(ComPortNumber);
    Command2->setEnabled(true);
    // The port just closed: what the last Verify unlocked waits for the next.
    if (verified_) {
        verified_ = false;
        opzione[0]->setEnabled(false);
        opzione[1]->setEnabled(false);
        Label2->setEnabled(false);
    }
}

// Opens the port, asks the drive for its release and unlocks the download if it answers. Either
// failure goes through failedLink, which leaves this button enabled for another try.
void DownloadWindow::Command2_Click()
{
    HandlerGuard guard(this);
    DriveNumber = 0;
    SerialPortControl& serial = MSComm1();
    serial.setCommPort(ComPortNumber);
    if (!OpenPortIfClosed()) {
        // The port would not open (the box named it): no drive to ask.
        if (!guard.alive())
            return;
        // Keeps the release of an earlier drive from outliving a failed Verify.
        DriveRelease = 0;
        failedLink(kTimeoutError);
        return;
    }
    SerialPortWindow::instance().error.clear();
    ShowTurnOnDownloadMsg(LanguageIndex);
    if (!guard.alive())
        return;

    QString value;
    SendReceive(DriveNumber, addr::Release, false, true, value, LastCommError);
    // Halves go to the even neighbour: 2.5 would give 2 and 3.5 would give 4.
    DriveRelease = static_cast<int>(RoundHalfEven(ReadNumber(value)));
    if (LastCommError != kNoError) {
        // The window is brought to its failed state before the box opens, and nothing touches it
        // afterwards, so no guard test is needed here.
        failedLink(LastCommError);
        ShowCommError(LanguageIndex);
        return;
    }
    SetReleaseAddresses(DriveRelease);
    showResult(kNoError, kGreen);
    // Verify stays off until another port choice or a link lost during a download enables it
    // again.
    Command2->setEnabled(false);
    opzione[0]->setEnabled(true);
    // A drive without firmware (release 0) takes no parameters: a
    // "Parametri" chosen for an earlier drive gives way to "Programma".
    const bool parameters = DriveRelease != 0;
    opzione[1]->setEnabled(parameters);
    if (!parameters && opzione[1]->isChecked())
        opzione[0]->setChecked(true);
    Label2->setEnabled(true);
    verified_ = true;
}

// Leaves the Verify button as it is: after a failed Verify it is still enabled, while Label2_Click
// has to enable it itself.
void DownloadWindow::failedLink(const QString& result)
{
    Label2->setEnabled(false);
    showResult(result, kRed);
    SerialPortControl& serial = MSComm1();
    if (serial.PortOpen())
        serial.setPortOpen(false);
    verified_ = false;
}

void DownloadWindow::opzione_Click(int index)
{
    // Either choice enables the other one, the file box and the bar.
    opzione[1 - index]->setEnabled(true);
    source->setEnabled(true);
    ProgressBar1->setEnabled(true);
}

void DownloadWindow::Label2_Click()
{
    HandlerGuard guard(this);
    // Read once and used to the end, so the dialog, the file check and the engine agree even if
    // the choice changes meanwhile.
    const bool firmware = opzione[0]->isChecked();
    if (!firmware && !opzione[1]->isChecked())
        return;
    const QString path = FileDialog(FileDialogKind::Open, this,
                                    firmware ? QStringLiteral("Download Program") : QStringLiteral("Download Parameter"),
                                    QString(),
                                    firmware ? QStringLiteral("Programma (*.hex)|*.hex") : DownloadParamFilter(DriveRelease));
    // An empty path means that the dialog was cancelled.
    if (!guard.alive() || path.isEmpty())
        return;

    // The file is checked whole before the first request.
    FirmwareRead program;
    QVector<int> image;
    if (firmware) {
        program = ReadFirmwareFile(path);
        if (!program.ok()) {
            ShowFirmwareRefusal(path, program);
            return;
        }
    } else {
        image::ImageLines lines;
        image::ReadError error;
        if (!image::ReadImageFile(path, image::kLines, LanguageIndex, &lines, &error)) {
            ShowFileRefusal(image::DescribeReadError(QDir::toNativeSeparators(path), error, LanguageIndex));
            return;
        }
        image = QVector<int>(lines.values.cbegin(), lines.values.cend());
    }
    // Set only once the file has passed its check, so a refused file leaves the earlier path in
    // the box.
    source->setText(path);

    // The total must use the engine's progress unit: a firmware run counts two per word, hence
    // bytes, and a parameter run counts one per word.
    const TransferOutcome out = runTransfer(firmware ? kFirmwareBytes : 3072, true, [&](const TransferHooks& hooks) {
        return firmware ? RunFirmwareDownload(DriveNumber, program.words, hooks)
                        : RunParameterDownload(DriveNumber, image, hooks);
    });
    // A cancel after a commit try without its echo: the drive may have
    // taken it, whether the window stays or goes.
    if (out.end == TransferEnd::Cancelled && out.commitUnconfirmed)
        ShowCommitUnconfirmed();
    if (!guard.alive())
        return;
    putDisplayAway();

    switch (out.end) {
    case TransferEnd::Done:
        // Set before the state window is shown, since that window does the reconnecting.
        ReconnectPending = true;
        Registry::instance().unload(win::PRG);
        Registry::instance().show(win::SERIAL_STATE);
        return;
    case TransferEnd::LinkLost:
        // The window shows the failure before the box tells of it.
        failedLink(out.result);
        // The successful Verify had switched this button off; without this line the user would
        // have to choose the port again to retry.
        Command2->setEnabled(true);
        // Word is a word that failed all its calls, WordsLost a read-back that differed or could
        // not be finished, Commit a commit whose echo never came.
        switch (out.loss) {
        case LinkLoss::Word:
            ShowCommErrorAndEnd(LanguageIndex);
            break;
        case LinkLoss::WordsLost:
            ShowDownloadWordsLost(out.result);
            break;
        case LinkLoss::Commit:
            ShowCommitUnconfirmed();
            break;
        }
        return;
    // The link did not fail, so the result box and verified_ keep what the last Verify set.
    case TransferEnd::Cancelled:
        return;
    }
}

} // namespace hx
