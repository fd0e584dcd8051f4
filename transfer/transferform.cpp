/*
 * Runs a transfer for its window and holds what both transfer windows show around it. runTransfer
 * takes the work lock, starts the animation and calls the job, which runs to its end inside that
 * call while the progress hook handles events. A close request arrives in such an event pass:
 * queryClose sets cancel_, and the job learns of it through the cancelled hook. The functions at
 * the end derive the parameter file filters from a release number.
 */
#include "transfer/transferform.h"

#include "link/state.h"
#include "platform/messagebox.h"
#include "platform/worklock.h"
#include "widgets/filemove.h"
#include "widgets/linklabel.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QProgressBar>

namespace hx {

namespace {

const QColor kGrey(0xE0, 0xE0, 0xE0);

// C++ division cuts towards zero, so a quotient with a remainder and unlike signs is lowered by
// one: -1700 / 1000 gives -1 with remainder -700, and the result is -2.
int floorDiv(int a, int b)
{
    int q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

QString byDigits(int digits)
{
    const QString nn = QString::number(digits);
    return QStringLiteral("Parametri (*.") + nn + QStringLiteral("d)|*.") + nn + QStringLiteral("d");
}

// The blank before the bracket is part of the text shown; byDigits has none and gives "Parametri
// (*.10d)|*.10d" for 10.
const QString k52 = QStringLiteral("Parametri (*.52d )|*.") + QStringLiteral("52d");
const QString k32 = QStringLiteral("Parametri (*.32d )|*.") + QStringLiteral("32d");

} // namespace

TransferForm::TransferForm(const QString& id) : Form(id)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kGrey);
    setPalette(pal);
    // The palette alone does not paint the background of a child widget; the automatic fill does.
    setAutoFillBackground(true);
}

bool TransferForm::queryClose()
{
    if (!running_)
        return true;
    const QString text = LanguageIndex == 0 ? QStringLiteral("Interrompere il trasferimento in corso?")
                                            : QStringLiteral("Abort the transfer in progress?");
    if (MsgBox(text, MsgIcon::Question, MsgButtons::YesNo, QStringLiteral("HX4400 Loader")) != MsgAnswer::Yes)
        return false;
    // Yes only raises the flag. The job is still on the stack beneath this call and ends when it
    // next asks the cancelled hook.
    cancel_ = true;
    return true;
}

TransferOutcome TransferForm::runTransfer(int maximum, bool intoDrive, const Job& job)
{
    WorkLock lock(this, ownControls());
    // Both flags are set before the animation starts, because its event pass can already bring a
    // close: queryClose asks only while running_ is true, and clearing cancel_ later would lose
    // the answer.
    running_ = true;
    cancel_ = false;
    if (intoDrive)
        StartPrgAnimation(animation());
    else
        StartUploadAnimation(animation());
    // The job is not called at all here, so no request goes out. Neither return puts the animation
    // or the bar away; that is left to putDisplayAway.
    if (cancel_) { // closed while the animation came up
        running_ = false;
        return TransferOutcome{TransferEnd::Cancelled, -1, -1, QString(), LinkLoss::Word};
    }
    ProgressBar1->setRange(0, maximum);
    ProgressBar1->setValue(0);
    ProgressBar1->show();

    QProgressBar* bar = ProgressBar1;
    TransferHooks hooks;
    hooks.progress = [bar](int value) {
        // Set before the event pass, so that the pass paints the new value.
        bar->setValue(value);
        QCoreApplication::processEvents();
    };
    hooks.cancelled = [this] { return cancel_; };
    hooks.readBack = [bar](int readBackMaximum) {
        // A read-back can have fewer steps than the transfer: a parameter download goes from a
        // maximum of 3072 to one of 2048.
        bar->setRange(0, readBackMaximum);
        bar->setValue(0);
    };
    const TransferOutcome out = job(hooks);
    running_ = false;
    return out;
}

AnimationParts TransferForm::animation()
{
    return AnimationParts{this, Picture1, Picture2, anmAVI};
}

void TransferForm::putDisplayAway()
{
    StopAnimation(animation());
    ProgressBar1->hide();
}

QGroupBox* TransferForm::makeFrame(QWidget* parent, const char* name, const QString& caption)
{
    auto* f = new QGroupBox(caption, parent);
    f->setObjectName(QLatin1String(name));
    return f;
}

LinkLabel* TransferForm::makeStartLabel(QWidget* parent, const QString& text, qreal pointSize)
{
    auto* label = new LinkLabel(text, parent);
    label->setObjectName(QStringLiteral("Label2"));
    QFont f(QStringLiteral("Bookman Old Style"));
    f.setPointSizeF(pointSize);
    f.setWeight(QFont::DemiBold);
    label->setFont(f);
    label->setTextColour(QColor(0x80, 0x00, 0x00));
    label->setBackgrounds(kGrey, QColor(0xC0, 0xC0, 0xC0));
    label->setEnabled(false);
    return label;
}

// Sets the three members that runTransfer and putDisplayAway use, so it must be called before
// either. ProgressBar1 is not made here and must be set as well. The animation takes the spare
// width between the pictures.
QWidget* TransferForm::makeAnimationRow(QWidget* parent)
{
    auto* row = new QWidget(parent);
    Picture2 = new DirectionPicture(DirectionPicture::Direction::FromDrive, row);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    Picture1 = new DirectionPicture(DirectionPicture::Direction::IntoDrive, row);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    anmAVI = new FileMoveAnimation(row);
    anmAVI->setObjectName(QStringLiteral("anmAVI"));
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(Picture2);
    h->addWidget(anmAVI, 1);
    h->addWidget(Picture1);
    keepPlace(Picture1);
    keepPlace(Picture2);
    keepPlace(anmAVI);
    Picture1->hide();
    Picture2->hide();
    return row;
}

void TransferForm::keepPlace(QWidget* w)
{
    QSizePolicy p = w->sizePolicy();
    p.setRetainSizeWhenHidden(true);
    w->setSizePolicy(p);
}

// The last two terms together leave the tens digit: 3215 gives 30 + 321 - 320 = 31.
int ReleaseDigits(int release)
{
    return 10 * floorDiv(release, 1000) + floorDiv(release, 10) - 10 * floorDiv(release, 100);
}

QString DownloadParamFilter(int release)
{
    // Set for the releases named below too: 3200 leaves 30 here while its filter is the one for
    // 32d.
    ParamFileType = ReleaseDigits(release);
    switch (release) {
    case 5200:
        return k52;
    case 3200:
    case 3201:
    case 3203:
    case 3204:
    case 3205:
        return k32;
    default:
        return byDigits(ParamFileType);
    }
}

QString UploadParamFilter(int release)
{
    if (release == 5200)
        return k52;
    // A whole range, so 3202 gets the 32d filter here, whereas DownloadParamFilter gives it 30d.
    // ParamFileType is left as it was.
    if (release >= 3200 && release <= 3205)
        return k32;
    return byDigits(ReleaseDigits(release));
}

} // namespace hx
