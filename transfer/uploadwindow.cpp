#include "transfer/uploadwindow.h"

#include "link/captions.h"
#include "link/commstate.h"
#include "link/drivecmds.h"
#include "link/protocol.h"
#include "link/serialwindow.h"
#include "link/state.h"
#include "parfiles/imagefile.h"
#include "platform/filedialog.h"
#include "platform/menus.h"
#include "platform/registry.h"
#include "platform/windowids.h"
#include "widgets/linklabel.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QSaveFile>
#include <QTimer>
#include <QVBoxLayout>

namespace hx {

namespace {

const QColor kStatusBack(0xFF, 0xFF, 0xC0);

// The drive menus that the upload's link loss turns off.
struct MenuRef {
    const char* name;
    int index;
};
const MenuRef kLinkLossMenus[] = {
    {"UpPar", 2}, {"Down", 3}, {"StaFaul", 4}, {"Scope", 5}, {"Param", 6}, {"HX4400RT", 7},
};

// The release code of the files the save dialog offers for the drive
// ("Parametri (*.32d )|*.32d" gives "32").
QString OfferedCode()
{
    return image::ExtensionCode(UploadParamFilter(DriveRelease).section(QLatin1Char('|'), -1));
}

} // namespace

UploadWindow::UploadWindow() : TransferForm(win::DOWN)
{
    setWindowTitle(QStringLiteral("HX4400 Loader Upload Parameter "));

    Frame1 = makeFrame(this, "Frame1", QString());
    opzione = new QRadioButton(Frame1);
    opzione->setObjectName(QStringLiteral("opzione"));
    opzione->setProperty("Index", 1);
    opzione->setEnabled(false);
    auto* v1 = new QVBoxLayout(Frame1);
    v1->addWidget(opzione);

    Frame4 = makeFrame(this, "Frame4", QString());
    Label2 = makeStartLabel(Frame4, QStringLiteral("UpLoad"), 10.5);
    auto* v4 = new QVBoxLayout(Frame4);
    v4->addWidget(Label2);

    Frame6 = makeFrame(this, "Frame6", QString());
    Label7 = new QLabel(Frame6);
    Label7->setObjectName(QStringLiteral("Label7"));
    destination = new QLineEdit(Frame6);
    destination->setObjectName(QStringLiteral("destination"));
    destination->setReadOnly(true);
    destination->setEnabled(false);
    Label7->setBuddy(destination);
    auto* g6 = new QGridLayout(Frame6);
    g6->addWidget(Label7, 0, 0);
    g6->addWidget(destination, 0, 1);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setAccessibleName(QStringLiteral("Progress"));
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setRange(0, 1024);
    ProgressBar1->setValue(0);
    ProgressBar1->hide();
    Label1 = new QLabel(QStringLiteral("Upload......."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont lf(QStringLiteral("Arial"));
    lf.setPointSizeF(10.5);
    lf.setBold(true);
    Label1->setFont(lf);
    Label1->setAlignment(Qt::AlignCenter);
    QPalette sp = Label1->palette();
    sp.setColor(QPalette::Window, kStatusBack);
    Label1->setPalette(sp);
    Label1->setAutoFillBackground(true);
    Label1->hide();

    auto* grid = new QGridLayout(this);
    grid->addWidget(Frame1, 0, 0);
    grid->addWidget(Frame4, 0, 1);
    grid->addWidget(Frame6, 1, 0, 1, 2);
    grid->addWidget(Label1, 2, 0, 1, 2);
    grid->addWidget(ProgressBar1, 3, 0, 1, 2);
    grid->addWidget(makeAnimationRow(this), 4, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    keepPlace(Label1);
    keepPlace(ProgressBar1);
    grid->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(opzione, Label2);
    setTabOrder(Label2, destination);

    // The poll runs from the moment the window exists.
    tempo = new QTimer(this);
    tempo->setObjectName(QStringLiteral("tempo"));
    tempo->setInterval(500);
    connect(tempo, &QTimer::timeout, this, [this] { tempo_Timer(); });
    connect(Label2, &LinkLabel::clicked, this, [this] { Label2_Click(); });
    tempo->start();
}

void UploadWindow::onLoad()
{
    HandlerGuard guard(this);
    Registry::instance().unload(win::SERIAL_STATE);
    InitCaptionTables();
    Frame1->setTitle(Caption(TxtOption));
    opzione->setText(Caption(TxtParameter));
    Frame4->setTitle(Caption(TxtOperation));
    Label7->setText(Caption(TxtSaveFile));
    Frame6->setTitle(Caption(TxtFile));
    destination->setAccessibleName(Label7->text());

    // The poll finds out how the link is; this read only wakes it.
    SerialPortControl& serial = MSComm1();
    if (!serial.PortOpen())
        serial.setPortOpen(true);
    QString value;
    SendReceive(DriveNumber, addr::ControlWord, false, true, value, LastCommError);
}

void UploadWindow::onUnload()
{
    cancelTransfer();
    tempo->stop();
    RefreshKeypadLock();
}

QList<QWidget*> UploadWindow::ownControls() const
{
    return {opzione, Label2, destination};
}

void UploadWindow::tempo_Timer()
{
    HandlerGuard guard(this);
    QString value;
    SendReceive(DriveNumber, addr::ControlWord, false, true, value, LastCommError);
    // Kept before the event pass: a close of the window in it reads the
    // drive again. A lost link has its steps run even when that close took
    // the window meanwhile (they touch no control of it): the menus and the
    // communication-state window must tell of it all the same.
    const bool lost = LastCommError != kNoError;
    QCoreApplication::processEvents();
    if (lost) {
        linkLost();
        return;
    }
    if (!guard.alive())
        return;
    opzione->setEnabled(true);
    opzione->setChecked(true);
    Label2->setEnabled(true);
    destination->setEnabled(true);
}

void UploadWindow::linkLost()
{
    Registry& reg = Registry::instance();
    reg.unload(win::DOWN);
    for (const MenuRef& m : kLinkLossMenus)
        SetMenuEnabled(QString::fromLatin1(m.name), m.index, false);
    if (auto* state = qobject_cast<CommStateWindow*>(reg.show(win::SERIAL_STATE))) {
        state->setDriveListEnabled(true);
        state->setTimerEnabled(true);
    }
}

void UploadWindow::Label2_Click()
{
    HandlerGuard guard(this);
    tempo->stop();
    const QString path = FileDialog(FileDialogKind::Save, this, QString(), QString(), UploadParamFilter(DriveRelease), true);
    if (!guard.alive())
        return;
    if (path.isEmpty()) {
        tempo->start();
        return;
    }
    destination->setText(path);
    UploadParamFile();
}

void UploadWindow::UploadParamFile()
{
    HandlerGuard guard(this);
    tempo->stop();
    const QString path = destination->text();
    // An existing file stays as it is until the whole image is in. The file
    // is judged and opened before the first request: a name of another
    // release than the one the dialog offers, or a link to such a file,
    // would open as that release and is refused; the write then goes to the
    // file judged, whatever happens to a link at path during the transfer.
    QSaveFile file;
    QStringList refusal;
    QString reason;
    if (!image::OpenImageFile(file, path, OfferedCode(), LanguageIndex, &refusal, &reason)) {
        if (!refusal.isEmpty())
            ShowFileRefusal(refusal);
        else
            ShowSaveFailure(path, reason);
        if (guard.alive())
            tempo->start();
        return;
    }

    Label1->show();
    QVector<qint16> words;
    const TransferOutcome out = runTransfer(1024, false, [&](const TransferHooks& hooks) {
        return RunUpload(DriveNumber, words, hooks);
    });
    if (!guard.alive())
        return;
    putDisplayAway();
    Label1->hide();

    switch (out.end) {
    case TransferEnd::Done: {
        // Each word in print form, as the drive answered it.
        QStringList lines;
        for (qint16 w : words)
            lines << image::PrintForm(w);
        if (!image::CommitImageFile(file, lines, &reason)) {
            ShowSaveFailure(path, reason);
            if (!guard.alive())
                return;
        }
        tempo->start();
        return;
    }
    case TransferEnd::LinkLost:
        file.cancelWriting();
        ShowCommErrorAndEnd(LanguageIndex);
        if (!guard.alive())
            return;
        linkLost();
        return;
    case TransferEnd::Cancelled:
        return;
    }
}

} // namespace hx
