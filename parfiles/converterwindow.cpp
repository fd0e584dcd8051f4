/*
 * Runs the converter windows from one table of rows, which supplies captions, dialog filters and
 * the conversion table. The constructor builds the controls without captions, and onLoad fills
 * them in for the language and fixes the size. The buttons unlock in order: a confirmed source
 * enables Save, an accepted target enables Start, and Start hands both names to conv::ConvertFile.
 * Each handler holds a guard, because the window may be closed while a dialog or box is up.
 */
#include "parfiles/converterwindow.h"

#include "link/state.h"
#include "parfiles/fonts.h"
#include "parfiles/imagefile.h"
#include "platform/filedialog.h"
#include "platform/messagebox.h"
#include "platform/registry.h"
#include "platform/windowids.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace hx {

namespace {

const QString kTitle = QStringLiteral("HX4400 Loader");
const QColor kBackground(224, 224, 224);

// The window's design size in twips, at 15 twips to the pixel.
constexpr int kTwipsPerPixel = 15;
// 5565 by 2460 twips come to 371 by 164 pixels.
constexpr int kWidthTwips = 5565;
constexpr int kHeightTwips = 2460;

// The bar after a conversion: three blocks of 256 lines of 772.
constexpr int kBarMaximum = 772;
// The bar stops four steps short of its maximum even after a complete conversion.
constexpr int kBarDone = 768;

// Windows and their factories keep references into this array, so it must live as long as they do.
// In a table the indices below the limit that no range names are copied. For the first row these
// are 0 to 20, 25 to 35 and 37 to 42; its range 44 to 45 with base 1 gives 1, 2 and 3 in blocks 0,
// 1 and 2, and from 64 on every index becomes "-1".
const ConverterRow kRows[] = {
    {win::CONV32, "salvafile",
     {"Apri file parametri in release 3.0:", "Open File Release 3.0 (.30d)"},
     {"Salva file parametri in release 3.2:", "Save File Release 3.2 (.32d)"},
     {"Apri File .30d", "Open File .30d"},
     {"Salva File .32d", "Save File .32d"},
     "Parameter File .30d", 30, "Parameter File .32d", 32,
     {{{21, 24, 0}, {36, 36, 0}, {43, 43, 0}, {44, 45, 1}, {46, 46, 500}, {47, 51, 0}, {52, 52, 10},
       {53, 53, 30000}, {54, 63, 0}},
      64}},
    {win::CONV40, "salvafile40",
     {"Apri file parametri in release 3.0 [.30d]:", "Open File Release 3.0 (.30d)"},
     {"Salva file parametri in release 4.0 [40d - CANBUS]:", "Save File Release 4.0 (.40d)"},
     {"Apri File .30d", "Open File .30d"},
     {"Salva File .40d", "Save File .40d"},
     "Parameter File .30d", 30, "Parameter File .40d", 40,
     {{{43, 43, 1}, {44, 44, 3440}}, 46}},
    {win::CONV52, "salvafile",
     {"Apri file parametri in release 5.0:", "Open File Release 5.0 (.50d)"},
     {"Salva file parametri in release 5.2:", "Save File Release 5.2 (.52d)"},
     {"Apri File .50d", "Open File .50d"},
     {"Salva File .52d", "Save File .52d"},
     "Parameter File .50d", 50, "Parameter File .52d", 52,
     {{{43, 43, 0}}, 44}},
};

const char* const kStartCaption[2] = {"Start Conversione", "Start Conversion"};

QString Filter(int digits)
{
    // arg() fills both places at once: 30 gives "Parametri (*.30d)|*.30d".
    return QStringLiteral("Parametri (*.%1d)|*.%1d").arg(digits);
}

// Takes the control's own font as a copy and changes only family, size and weight, so its other
// attributes stay.
QFont DesignFont(QFont font, bool bold)
{
    font.setFamily(StandInFamily(QStringLiteral("Times New Roman")));
    font.setPointSizeF(9.75);
    font.setBold(bold);
    return font;
}

} // namespace

const ConverterRow& ConverterRowOf(const QString& id)
{
    for (const ConverterRow& row : kRows) {
        if (row.id == id)
            return row;
    }
    // An unknown id gets the first row, so the reference returned is valid for any input.
    return kRows[0];
}

// Keeps a reference to the row, not a copy, so the row must outlive the window.
ConverterWindow::ConverterWindow(const ConverterRow& row) : Form(row.id), row_(row)
{
    setWindowTitle(QStringLiteral("HX4400 Loader Conversion File Parameter"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kBackground);
    setPalette(pal);

    auto label = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setFont(DesignFont(l->font(), true));
        return l;
    };
    auto box = [this](const char* name, const char* accessible) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setAccessibleName(QString::fromLatin1(accessible));
        e->setFont(DesignFont(e->font(), false));
        e->setReadOnly(true); // shows the name, takes no typing
        return e;
    };
    auto button = [this](const char* name) {
        auto* b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(name));
        // Auto-default would let Enter press the button when the window is a dialog.
        b->setAutoDefault(false);
        return b;
    };
    Label1 = label("Label1");
    source = box("source", "Source file");
    Label1->setBuddy(source);
    Label2 = label("Label2");
    destinatary = box("destinatary", "Target file");
    Label2->setBuddy(destinatary);
    openfile = button("openfile");
    savefile = button("savefile");
    startconversion = button("startconversion");
    // Both stay locked until the handlers have a name for them, so a conversion can't start
    // without a source and a target.
    savefile->setEnabled(false);
    startconversion->setEnabled(false);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setAccessibleName(QStringLiteral("Conversion progress"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(Label1);
    layout->addWidget(source);
    layout->addSpacing(6);
    layout->addWidget(Label2);
    layout->addWidget(destinatary);
    layout->addSpacing(6);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(openfile);
    buttons->addWidget(savefile);
    buttons->addWidget(startconversion);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addWidget(ProgressBar1);

    connect(openfile, &QPushButton::clicked, this, [this] { openfile_Click(); });
    connect(savefile, &QPushButton::clicked, this, [this] { savefile_Click(); });
    connect(startconversion, &QPushButton::clicked, this, [this] { startconversion_Click(); });
    // Tab goes through the three buttons in their working order first, then the two read-only
    // boxes, although the boxes stand above them.
    setTabOrder(openfile, savefile);
    setTabOrder(savefile, startconversion);
    setTabOrder(startconversion, source);
    setTabOrder(source, destinatary);
}

void ConverterWindow::onLoad()
{
    const int lang = LanguageIndex == 1 ? 1 : 0; // English only for language 1
    Label1->setText(QString::fromUtf8(row_.label1[lang]));
    Label2->setText(QString::fromUtf8(row_.label2[lang]));
    openfile->setText(QString::fromUtf8(row_.openCaption[lang]));
    savefile->setText(QString::fromUtf8(row_.saveCaption[lang]));
    startconversion->setText(QString::fromUtf8(kStartCaption[lang]));
    const QSize design(kWidthTwips / kTwipsPerPixel, kHeightTwips / kTwipsPerPixel);
    // Must follow the captions, since the size hint depends on them. The larger of design and hint
    // is taken for width and height separately, so a long caption widens the window without
    // changing its height.
    setFixedSize(design.expandedTo(minimumSizeHint()));
    openfile->setFocus();
}

QString ConverterWindow::dialogFolder(const QString& lastName) const
{
    // The full name of the last file goes back, not just its folder. Before the first confirmation
    // it is the documents folder, or the home folder where that doesn't exist.
    if (!lastName.isEmpty())
        return lastName;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

void ConverterWindow::openfile_Click()
{
    HandlerGuard guard(this);
    ProgressBar1->setValue(0);
    const QString name = FileDialog(FileDialogKind::Open, this, QString::fromUtf8(row_.openTitle),
                                    dialogFolder(lastOpenName_), Filter(row_.openDigits));
    // Asked before any member is touched: the window may have been closed while the dialog was up.
    if (!guard.alive())
        return;
    // A cancelled dialog gives its last confirmed name again.
    if (!name.isEmpty())
        lastOpenName_ = name;
    // Runs after a cancel too. Once a name was confirmed lastOpenName_ is never emptied, so Save
    // stays enabled; a cancel before that leaves it locked.
    source->setText(lastOpenName_);
    sourceName_ = lastOpenName_;
    savefile->setEnabled(!lastOpenName_.isEmpty());
}

void ConverterWindow::savefile_Click()
{
    HandlerGuard guard(this);
    const QString name = FileDialog(FileDialogKind::Save, this, QString::fromUtf8(row_.saveTitle),
                                    dialogFolder(lastSaveName_), Filter(row_.saveDigits), true);
    if (!guard.alive())
        return;
    // A target under another release's extension, or a link to such a
    // file, would open as that release: refused, and the window goes on as
    // after a cancel.
    const QStringList refusal = image::DescribeOtherRelease(name, QString::number(row_.saveDigits), LanguageIndex);
    if (!refusal.isEmpty()) {
        MsgBox(JoinLines(refusal), MsgIcon::Critical, MsgButtons::Ok, kTitle);
        if (!guard.alive())
            return;
    } else if (!name.isEmpty()) {
        lastSaveName_ = name;
    }
    // After a refusal or a cancel this shows the last accepted target again, or nothing if there
    // was none, and Start follows the same name.
    destinatary->setText(lastSaveName_);
    startconversion->setEnabled(!lastSaveName_.isEmpty());
}

void ConverterWindow::startconversion_Click()
{
    HandlerGuard guard(this);
    QStringList message;
    // The target is judged again as it is written: a link chosen in the
    // dialog may point elsewhere by now.
    if (!conv::ConvertFile(sourceName_, destinatary->text(), QString::number(row_.saveDigits), row_.table,
                           LanguageIndex, &message)) {
        // Nothing of the window is used after this box, so the guard needs no further question.
        MsgBox(JoinLines(message), MsgIcon::Critical, MsgButtons::Ok, kTitle);
        return;
    }
    // The range has to grow first: QProgressBar ignores a value outside its range, and 768 lies
    // beyond the initial 100.
    ProgressBar1->setRange(0, kBarMaximum);
    ProgressBar1->setValue(kBarDone);
    MsgBox(LanguageIndex == 0 ? QStringLiteral("Conversione terminata con successo!")
                              : QStringLiteral("Conversion is successful terminated!"),
           MsgIcon::None, MsgButtons::Ok, kTitle);
}

void RegisterConverterWindows()
{
    // The lambda's reference leads to the element of kRows, not to the loop variable, so it stays
    // valid after the loop.
    for (const ConverterRow& row : kRows)
        Registry::instance().registerWindow(row.id, [&row] { return new ConverterWindow(row); });
}

} // namespace hx
