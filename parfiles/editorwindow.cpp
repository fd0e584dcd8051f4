/*
 * Lets the user open a drive parameter file, change its values in one table, toggle the bits of a
 * status word in a second one, and save or print the result. Opening reads two templates and the
 * image, and loadTables builds both tables from them; from then on column 3 of the parameter table
 * holds the raw value and column 1 its scaled form. Keys arrive through eventFilter, and typed
 * text stays provisional, marked by editRow_, until Enter writes it to column 3. Saving collects
 * column 3, so the open, save, print and close handlers first drop unfinished typing. openfile,
 * salva and edited_ together decide whether the user is asked to save.
 */
#include "parfiles/editorwindow.h"

#include "link/captions.h"
#include "link/state.h"
#include "parfiles/converterwindow.h"
#include "parfiles/parfiles.h"
#include "parfiles/reportpreview.h"
#include "parfiles/statusword.h"
#include "parfiles/values.h"
#include "parfiles/writers.h"
#include "platform/filedialog.h"
#include "platform/messagebox.h"
#include "platform/registry.h"
#include "platform/windowids.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStyleOptionHeader>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace hx {

namespace {

// Title of the message boxes; the window itself carries a different one, set in the constructor.
const QString kTitle = QStringLiteral("HX4400 Loader");

// The window's colours as the drive tool wrote them: 0x00BBGGRR.
QColor Bgr(quint32 c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
// Five hex digits, so the top byte pair is 0x0F: red 255, green 31, blue 15, a strong red. Reading
// the constant as RRGGBB would swap red and blue.
const QColor kTypingBack = Bgr(0xF1FFF);
// Red 255, green 255, blue 15: yellow text on the red typing background.
const QColor kTypingText = Bgr(0xFFFFF);
const QColor kEnteredBack = Bgr(0xFFFFFF);
// Blue, because the highest byte pair is the blue one; it marks a value taken over with Enter.
const QColor kEnteredText = Bgr(0xFF0000);
const QColor kFileBack = Bgr(0xC0FFFF);
const QColor kFileText = Bgr(0x404040);
const QColor kGrey = Bgr(0xE0E0E0);
const QColor kCurrentBack = Bgr(0xFFFFFF);
const QColor kCurrentText = Bgr(0x404040);

// Column 0 is the name, 1 the shown value, 2 the unit and 3 the raw value; the handlers use these
// numbers directly, so a template column can't move without changing them.
constexpr int kCols = 8;
// Column 0 is the bit's name, 1 the text for its present state, 2 the text for state 0, 3 the text
// for state 1 and 4 the bit itself as "0" or "1".
constexpr int kBitCols = 5;
// At 96 pixels and 1440 twips to the inch, 250 / 15 = 16.7, rounded up to 17 pixels.
constexpr int kShownBitHeight = 17; // 250 twips

// Set when a file has been accepted and shared by all editor windows, so a window opened later
// starts in the same folder.
QString g_lastOpenedFolder; // for the whole run

// Row 0 (the titles) and column 0 (the names) of a loaded table become its
// headers, which keep their place while the cells scroll; the cells
// themselves stay in the table, hidden, so that rows and columns keep their
// numbers. The corner shows the title of the name column. Returns the width
// of the name column as shown.
int FixTitlesAndNames(QTableWidget* t)
{
    QHeaderView* names = t->verticalHeader();
    // Room for the style's header margin on both sides of the text, plus two pixels.
    const int margin = 2 * names->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, names) + 2;
    int width = 0;
    // Each header item is a fresh copy, since the table owns both the cell's item and the
    // header's; a missing cell gives an empty title.
    for (int c = 0; c < t->columnCount(); ++c)
        t->setHorizontalHeaderItem(c, new QTableWidgetItem(t->item(0, c) ? t->item(0, c)->text() : QString()));
    // Row 0 is about to be hidden, so its header stays blank and the measuring below starts at row
    // 1.
    t->setVerticalHeaderItem(0, new QTableWidgetItem(QString()));
    for (int r = 1; r < t->rowCount(); ++r) {
        const QString name = t->item(r, 0) ? t->item(r, 0)->text() : QString();
        t->setVerticalHeaderItem(r, new QTableWidgetItem(name));
        width = std::max(width, names->fontMetrics().horizontalAdvance(name) + margin);
    }
    // Item 0 exists because the loop above made it, which needs a table with at least one column.
    const QString corner = t->horizontalHeaderItem(0)->text();
    width = std::max(width, names->fontMetrics().horizontalAdvance(corner) + margin);
    // Hidden rather than removed: data rows still start at 1 and value columns at 1, as the
    // handlers expect.
    t->setRowHidden(0, true);
    t->setColumnHidden(0, true);
    t->horizontalHeader()->show();
    names->show();
    // Every name whole, not only those the header measures itself.
    names->setMinimumWidth(width);
    return std::max(width, names->sizeHint().width());
}

// The corner of a table drawn as a header section with the name column's title.
void PaintCorner(QAbstractButton* corner, const QTableWidget* t)
{
    // Runs from eventFilter in place of the button's own painting. Before a file is loaded the
    // table has no header item 0, and the section is drawn without text.
    QPainter p(corner);
    QStyleOptionHeader opt;
    opt.initFrom(corner);
    opt.rect = corner->rect();
    opt.position = QStyleOptionHeader::OnlyOneSection;
    opt.orientation = Qt::Horizontal;
    opt.textAlignment = Qt::AlignCenter;
    if (const QTableWidgetItem* title = t->horizontalHeaderItem(0))
        opt.text = title->text();
    corner->style()->drawControl(QStyle::CE_Header, &opt, &p, corner);
}

// A lone X in either case, blanks around it ignored, marks a bit without meaning; StsConv hides
// the rows whose text for state 0 is one.
bool IsMeaningless(const QString& text) { return text.trimmed().toUpper() == QLatin1String("X"); }

// Draws a 24 by 24 toolbar picture, so no image files are needed. The kinds follow the order of
// the buttons in the constructor: 0 open, 1 save, anything else print.
QIcon PaintedIcon(int kind)
{
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 60, 60), 1.2));
    switch (kind) {
    case 0: // an open folder
        p.setBrush(QColor(240, 200, 80));
        p.drawRect(3, 7, 18, 13);
        p.drawRect(3, 4, 8, 3);
        p.setBrush(QColor(250, 225, 130));
        p.drawPolygon(QPolygon({QPoint(6, 11), QPoint(23, 11), QPoint(20, 20), QPoint(3, 20)}));
        break;
    case 1: // a diskette
        p.setBrush(QColor(60, 90, 170));
        p.drawRect(3, 3, 18, 18);
        p.setBrush(Qt::white);
        p.drawRect(7, 4, 10, 7);
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(7, 14, 10, 6);
        break;
    default: // a printer
        p.setBrush(Qt::white);
        p.drawRect(7, 3, 10, 7);
        p.setBrush(QColor(150, 150, 150));
        p.drawRect(3, 9, 18, 9);
        p.setBrush(Qt::white);
        p.drawRect(7, 15, 10, 6);
        break;
    }
    return QIcon(pm);
}

} // namespace

// Asks in Italian, English or French (index 0, 1, 2) whether to save. With another index no box
// appears and `answer` keeps the caller's value, so callers must set it beforehand; both set 0.
void AskSaveParamFile(int languageIndex, int& answer)
{
    struct Question {
        const char* title;
        const char* lines[3];
    };
    static const Question kQuestions[] = {
        {"Save File Parameter",
         {"File dei parametri ancora da salvare.", "Nel caso non si salvi il file i dati andranno persi completamente.",
          "Salvare il file?"}},
        {"Save File Parameters",
         {"Parameters file still to be saved.", "Data will be lost if the file will not be saved.", "Save file?"}},
        {"Sauvegarderle le Fichier",
         {"Fichier des parametres a sauvegarder.",
          "Dans le cas ou le fichier ne sera sauvegarder,les données se perdront completement.",
          "Sauvegarder le fichier?"}},
    };
    if (languageIndex < 0 || languageIndex > 2)
        return;
    const Question& q = kQuestions[languageIndex];
    // The texts hold accented letters, so they are read as UTF-8 rather than Latin-1.
    const QString text = JoinLines({QString::fromUtf8(q.lines[0]), QString::fromUtf8(q.lines[1]), QString::fromUtf8(q.lines[2])});
    answer = MsgBox(text, MsgIcon::Critical, MsgButtons::YesNo, QString::fromUtf8(q.title)) == MsgAnswer::Yes ? kAnswerYes : kAnswerNo;
}

// Builds the toolbar, the file boxes and two empty tables, and connects their signals. The labels
// get their texts later from onLoad, the tables their rows from loadTables.
ParameterEditor::ParameterEditor() : Form(win::PARAMETER)
{
    setWindowTitle(QStringLiteral("Parameter File "));
    auto* outer = new QVBoxLayout(this);

    tbropen = new QToolBar(this);
    tbropen->setObjectName(QStringLiteral("tbropen"));
    tbropen->setAccessibleName(QStringLiteral("File"));
    tbropen->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // One row per button: where to keep the action, its object name, its texts and the handler it
    // calls.
    struct Button {
        QAction** action;
        const char* key;
        const char* caption;
        const char* tip;
        void (ParameterEditor::*slot)();
    };
    const Button buttons[] = {
        {&btnOpen, "btnOpen", "Open File", "Open File", &ParameterEditor::btnOpen_Click},
        {&btnSave, "btnSave", "Save File", "Save File", &ParameterEditor::btnSave_Click},
        {&btnPrint, "btnPrint", "Print", "Print File", &ParameterEditor::btnPrint_Click},
    };
    // Counts along with the loop, so the order of the buttons chooses the icon; reordering them
    // means reordering PaintedIcon too.
    int kind = 0;
    for (const Button& b : buttons) {
        QAction* a = tbropen->addAction(PaintedIcon(kind++), QString::fromLatin1(b.caption));
        a->setObjectName(QString::fromLatin1(b.key));
        a->setToolTip(QString::fromLatin1(b.tip));
        // Copied so that the lambda can hold it by value: `b` and the array are gone when the
        // constructor returns, long before a click.
        auto slot = b.slot;
        connect(a, &QAction::triggered, this, [this, slot] { (this->*slot)(); });
        *b.action = a;
        // Tab can reach the button, while a click on it leaves the keyboard focus where it was.
        if (QWidget* w = tbropen->widgetForAction(a)) {
            w->setFocusPolicy(Qt::TabFocus);
            w->setAccessibleName(QString::fromLatin1(b.caption));
        }
    }
    outer->addWidget(tbropen);

    // Makes a read-only box for a path, in the file colours; the path is set by the open and save
    // code.
    auto fileBox = [this](const char* name, const char* accessible) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setAccessibleName(QString::fromLatin1(accessible));
        e->setReadOnly(true);
        QPalette pal = e->palette();
        pal.setColor(QPalette::Base, kFileBack);
        pal.setColor(QPalette::Text, kFileText);
        e->setPalette(pal);
        return e;
    };
    auto* files = new QHBoxLayout;
    auto* names = new QVBoxLayout;
    // Puts a box beside a label that is still empty; SetParamCaptions fills it in the current
    // language.
    auto labelled = [this, names](const char* labelName, QLineEdit* box) {
        auto* label = new QLabel(this);
        label->setObjectName(QString::fromLatin1(labelName));
        label->setBuddy(box);
        auto* row = new QHBoxLayout;
        row->addWidget(label);
        row->addWidget(box, 1);
        names->addLayout(row);
        return label;
    };
    source = fileBox("source", "Opened file");
    Label1 = labelled("Label1", source);
    destination = fileBox("destination", "Saved file");
    Label2 = labelled("Label2", destination);
    files->addLayout(names, 1);
    Frame1 = new QGroupBox(QStringLiteral("Release"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* rel = new QVBoxLayout(Frame1);
    numrelease = new QLineEdit(Frame1);
    numrelease->setObjectName(QStringLiteral("numrelease"));
    numrelease->setAccessibleName(QStringLiteral("Release"));
    numrelease->setReadOnly(true);
    numrelease->setFixedWidth(60);
    numrelease->setAlignment(Qt::AlignCenter);
    QPalette grey = numrelease->palette();
    grey.setColor(QPalette::Base, kGrey);
    numrelease->setPalette(grey);
    rel->addWidget(numrelease);
    files->addWidget(Frame1);
    outer->addLayout(files);

    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    outer->addWidget(Label3);

    // Makes a table without rows, set up the same way for parameters and bits: the user can't edit
    // cells in place, and this window filters the events of the table, its headers and its corner.
    auto table = [this](const char* name, const char* accessible, int cols) {
        auto* t = new QTableWidget(0, cols, this);
        t->setObjectName(QString::fromLatin1(name));
        t->setAccessibleName(QString::fromLatin1(accessible));
        // With the built-in cell editor off, key presses reach eventFilter, which passes typing to
        // MSFlexGrid1_KeyPress.
        t->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // The current cell shows by its focus frame and the colours the
        // entry gives it, not by a selection highlight that would hide them.
        t->setSelectionMode(QAbstractItemView::NoSelection);
        t->verticalHeader()->setDefaultSectionSize(t->fontMetrics().height() + 6);
        // The title row and the name column are the table's fixed row and
        // column: its headers, which stay in place while the cells scroll
        // (FixTitlesAndNames). A press on them only puts the bits away.
        t->horizontalHeader()->hide();
        t->verticalHeader()->hide();
        t->horizontalHeader()->setSectionsClickable(false);
        t->verticalHeader()->setSectionsClickable(false);
        // Mouse presses on a header go to its viewport, not to the header, so the filter has to
        // sit there.
        t->horizontalHeader()->viewport()->installEventFilter(this);
        t->verticalHeader()->viewport()->installEventFilter(this);
        // The button in the corner is a child the table makes for itself, so it has to be looked
        // up; eventFilter later recognises it by its parent.
        if (auto* corner = t->findChild<QAbstractButton*>()) {
            corner->installEventFilter(this);
            corner->setFocusPolicy(Qt::NoFocus);
        }
        // Always shown, so the bar's width can be counted into the fixed widths set in loadTables.
        t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // Tab goes on to the next control; the arrows move between cells.
        t->setTabKeyNavigation(false);
        t->installEventFilter(this);
        return t;
    };
    auto* grids = new QHBoxLayout;
    MSFlexGrid1 = table("MSFlexGrid1", "Parameters", kCols);
    MSFlexGrid2 = table("MSFlexGrid2", "Status bits", kBitCols);
    Label3->setBuddy(MSFlexGrid1);
    MSFlexGrid2->hide();
    grids->addWidget(MSFlexGrid1);
    grids->addWidget(MSFlexGrid2);
    grids->addStretch(1);
    outer->addLayout(grids, 1);

    // The cell pressed is already the current one when this signal comes, which
    // MSFlexGrid1_MouseDown needs because StsConv reads the current row.
    connect(MSFlexGrid1, &QTableWidget::cellPressed, this, [this](int r, int c) { MSFlexGrid1_MouseDown(r, c); });
    // Leaving the row being typed in drops the typing: with editRow_ 5, a move from row 5 to 6
    // restores row 5. A move between columns of the same row keeps it.
    connect(MSFlexGrid1, &QTableWidget::currentCellChanged, this, [this](int row, int, int prevRow, int) {
        if (editRow_ >= 0 && row != prevRow && editRow_ == prevRow)
            revertTyping();
        MSFlexGrid1_SelChange();
    });
    connect(MSFlexGrid2, &QTableWidget::cellClicked, this, [this](int, int c) { MSFlexGrid2_Click(c); });
    resize(720, 520);
}

// Starts with no file open and nothing saved. Both flags are strings, "0" or "1", and are compared
// as such throughout.
void ParameterEditor::onLoad()
{
    Registry::instance().unload(win::SERIAL_STATE);
    openfile = QStringLiteral("0");
    salva = QStringLiteral("0");
    SetParamCaptions(LanguageIndex);
}

void ParameterEditor::onActivate()
{
    // A current row of 22 or more goes back to row 1 whenever the window is activated. As a change
    // of row, this also drops any typing there through currentCellChanged.
    if (MSFlexGrid1->currentRow() >= 22)
        MSFlexGrid1->setCurrentCell(1, MSFlexGrid1->currentColumn() < 0 ? 1 : MSFlexGrid1->currentColumn());
    Registry::instance().unload(win::SERIAL_STATE);
}

// The text tables have entries for index 0 to 2; any other index clears the labels instead of
// reading past the end.
void ParameterEditor::SetParamCaptions(int languageIndex)
{
    if (languageIndex < 0 || languageIndex > 2) {
        Label1->clear();
        Label2->clear();
        Label3->clear();
        return;
    }
    Label1->setText(TxtOpenFile[languageIndex]);
    Label2->setText(TxtSaveFile[languageIndex]);
    Label3->setText(TxtParameters[languageIndex]);
}

// True when a file is open and either not yet saved or changed since. As salva starts at "0", the
// first file opened brings the question even untouched; after a save it takes an edit, a failed
// save, or an open that was cancelled or refused.
bool ParameterEditor::mustAsk() const
{
    return openfile == QLatin1String("1") && (salva == QLatin1String("0") || edited_);
}

void ParameterEditor::showRefusal(const QStringList& lines)
{
    MsgBox(JoinLines(lines), MsgIcon::Critical, MsgButtons::Ok, kTitle);
}

void ParameterEditor::btnOpen_Click()
{
    // Message boxes and file dialogs let other events run, so the window may be closed while one
    // is up; alive() has to be asked before members are touched again.
    HandlerGuard guard(this);
    revertTyping();
    if (mustAsk()) {
        int answer = 0;
        AskSaveParamFile(LanguageIndex, answer);
        if (!guard.alive())
            return;
        // Yes saves and ends the handler, whether or not the save succeeds; the user presses Open
        // again for the next file.
        if (answer == kAnswerYes) {
            btnSave_Click();
            return;
        }
    }
    // Start folder: that of the last accepted file, else the documents folder, else the home
    // folder when that one doesn't exist.
    QString folder = g_lastOpenedFolder;
    if (folder.isEmpty()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (!QDir(folder).exists())
            folder = QDir::homePath();
    }
    const QString name = FileDialog(FileDialogKind::Open, this, QStringLiteral("Open File"), folder,
                                    QStringLiteral("Parametri (*.xxd)|*.*d"));
    if (!guard.alive())
        return;
    // Cancelling keeps the present file and its tables, but sets salva back, so mustAsk asks again
    // even after an earlier save.
    if (name.isEmpty()) {
        salva = QStringLiteral("0");
        return;
    }
    const bool it = LanguageIndex == 0;
    // The templates and the image are checked whole before anything changes.
    const QString oldName = LastDialogFileName;
    const QString oldData = DataTextPath, oldStatus = StatusTextPath, oldNew = NewTextPath;
    // Puts the shared paths back after a refusal, so they go on matching the file still shown in
    // the tables.
    auto restore = [&] {
        LastDialogFileName = oldName;
        DataTextPath = oldData;
        StatusTextPath = oldStatus;
        NewTextPath = oldNew;
        salva = QStringLiteral("0");
    };
    // Set before the paths are built, because BuildTextFilePaths isn't given the name as an
    // argument.
    LastDialogFileName = name;
    // The release comes from the extension alone, that of the file the
    // name's links end on, which is the file read: any other name would be
    // read and saved by another release's table, and a link named x.32d to a
    // 3.0 file holds a 3.0 file.
    QString opened;
    tmpl::BuildTextFilePaths(1, &opened);
    const QString code = image::ExtensionCode(opened);
    if (code.isEmpty()) {
        restore();
        QStringList lines{(it ? QStringLiteral("File dei parametri rifiutato: %1") : QStringLiteral("Parameter file refused: %1")).arg(name)};
        if (opened != name) {
            lines << (it ? QStringLiteral("È un collegamento al file %1.") : QStringLiteral("It is a link to the file %1.")).arg(opened)
                  << (it ? QStringLiteral("Il nome di quel file non termina in .NNd: un punto, le due cifre della release e d (come motor.32d).")
                         : QStringLiteral("The name of that file does not end in .NNd: a point, the two release digits and d (as motor.32d)."));
        } else {
            lines << (it ? QStringLiteral("Il nome non termina in .NNd: un punto, le due cifre della release e d (come motor.32d).")
                         : QStringLiteral("The name does not end in .NNd: a point, the two release digits and d (as motor.32d)."));
        }
        showRefusal(lines);
        return;
    }
    // Loaded into locals, so a failure in the second template or the image leaves the members and
    // tables of the present file as they were.
    tmpl::DataTemplate data;
    tmpl::StatusTemplate status;
    image::ImageLines lines;
    tmpl::TemplateError terror;
    image::ReadError ierror;
    // Stays empty on success. The chain below stops at the first failure, so the user sees the
    // reason for one file at a time.
    QStringList refusal;
    if (!tmpl::LoadDataTemplate(DataTextPath, LanguageIndex, &data, &terror))
        refusal = tmpl::DescribeTemplateError(DataTextPath, terror, LanguageIndex);
    else if (!tmpl::LoadStatusTemplate(StatusTextPath, LanguageIndex, &status, &terror))
        refusal = tmpl::DescribeTemplateError(StatusTextPath, terror, LanguageIndex);
    else if (!image::ReadImageFile(opened, image::kValueLines, LanguageIndex, &lines, &ierror))
        refusal = image::DescribeReadError(name, ierror, LanguageIndex);
    if (!refusal.isEmpty()) {
        restore();
        showRefusal(refusal);
        return;
    }
    // From here the new file replaces the old. openedFile_ is the file the links end on and fixes
    // the release for saving and printing, while the source box and the remembered folder follow
    // the name the user chose.
    openedFile_ = opened;
    g_lastOpenedFolder = QFileInfo(name).absolutePath();
    destination->clear();
    source->setText(name);
    numrelease->setText(image::ReleaseDisplay(code));
    data_ = data;
    status_ = status;
    opened_ = lines;
    openfile = QStringLiteral("1");
    loadTables();
}

// Rebuilds both tables from data_, status_ and opened_, which must be set and belong together.
// Unfinished typing and the edited mark of the former file are dropped first.
void ParameterEditor::loadTables()
{
    editRow_ = -1;
    statusRow_ = -1;
    edited_ = false;
    // Holds back currentCellChanged to the end of the method; otherwise its handler would run on
    // half-filled rows.
    QSignalBlocker block(MSFlexGrid1);
    MSFlexGrid1->clearContents();
    MSFlexGrid1->setRowCount(0);
    MSFlexGrid2->clearContents();
    MSFlexGrid2->setRowCount(0);
    MSFlexGrid2->hide();
    rowLine_.clear();
    ParamLineCount = 0;

    // Title and name cells are enabled but not selectable, on a light grey ground.
    auto fixedItem = [](const QString& text) {
        auto* item = new QTableWidgetItem(text);
        item->setFlags(Qt::ItemIsEnabled);
        item->setBackground(QColor(224, 224, 224));
        return item;
    };
    // One title row plus the shown lines; shownCount() has to agree with the `shown` marks tested
    // in the loop, or rows and items no longer match.
    MSFlexGrid1->setRowCount(1 + data_.shownCount());
    for (int c = 0; c < kCols; ++c)
        MSFlexGrid1->setItem(0, c, fixedItem(data_.titles.value(c)));
    int row = 0;
    for (int i = 0; i < data_.lines.size(); ++i) {
        const tmpl::IndexLine& line = data_.lines.at(i);
        if (!line.shown)
            continue;
        ++row;
        rowLine_ << i;
        for (int c = 0; c < kCols; ++c) {
            auto* item = c == 0 ? fixedItem(line.fields.at(c)) : new QTableWidgetItem(line.fields.at(c));
            if (c > 0)
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            MSFlexGrid1->setItem(row, c, item);
        }
        // The image's texts go by template line, hidden ones included, so the index is `i` and not
        // `row`. A line the image lacks gives an empty text.
        setCellText(row, 3, opened_.texts.value(i).trimmed());
        if (line.isStatus())
            MSFlexGrid1->item(row, 1)->setBackground(kGrey);
        // Needs the row's entry in rowLine_ and its raw value in column 3, so it comes after both.
        molconv(row);
        ++ParamLineCount;
    }
    const int names = FixTitlesAndNames(MSFlexGrid1);
    MSFlexGrid1->resizeColumnsToContents();
    // At least 90 pixels, so that a column of short values leaves room for typing longer ones.
    MSFlexGrid1->setColumnWidth(1, std::max(MSFlexGrid1->columnWidth(1), 90));
    // The names, the value and the unit in view; the other columns lie
    // beyond the right edge.
    const int inView = names + MSFlexGrid1->columnWidth(1) + MSFlexGrid1->columnWidth(2);
    MSFlexGrid1->setFixedWidth(inView + MSFlexGrid1->verticalScrollBar()->sizeHint().width() + 2 * MSFlexGrid1->frameWidth());
    // Signals are blocked, so the first row gets its current-cell colours by hand; a status row
    // keeps its grey ground. A template without shown lines has no row 1 to mark.
    if (MSFlexGrid1->rowCount() > 1) {
        MSFlexGrid1->setCurrentCell(1, 1);
        if (!data_.lines.at(rowLine_.at(0)).isStatus())
            MSFlexGrid1->item(1, 1)->setBackground(kCurrentBack);
        MSFlexGrid1->item(1, 1)->setForeground(kCurrentText);
    }

    // Bit b sits in row b + 1, below the title row; StsConv and MSFlexGrid2_Click rely on this.
    MSFlexGrid2->setRowCount(1 + status_.bits.size());
    for (int c = 0; c < kBitCols; ++c)
        MSFlexGrid2->setItem(0, c, fixedItem(status_.titles.value(c)));
    for (int b = 0; b < status_.bits.size(); ++b) {
        for (int c = 0; c < kBitCols; ++c) {
            auto* item = c == 0 ? fixedItem(status_.bits.at(b).at(c)) : new QTableWidgetItem(status_.bits.at(b).at(c));
            if (c > 0)
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            MSFlexGrid2->setItem(b + 1, c, item);
        }
    }
    const int bitNames = FixTitlesAndNames(MSFlexGrid2);
    MSFlexGrid2->resizeColumnsToContents();
    MSFlexGrid2->setColumnWidth(1, std::max(MSFlexGrid2->columnWidth(1), 90));
    // The bit names and the current texts in view beside the vertical bar.
    MSFlexGrid2->setFixedWidth(bitNames + MSFlexGrid2->columnWidth(1)
                               + MSFlexGrid2->verticalScrollBar()->sizeHint().width() + 2 * MSFlexGrid2->frameWidth());
}

// Gives an empty text for a cell without an item, such as one in row -1 when nothing is current.
QString ParameterEditor::cellText(int row, int col) const
{
    const QTableWidgetItem* item = MSFlexGrid1->item(row, col);
    return item ? item->text() : QString();
}

// Does nothing when the cell has no item; it doesn't create one.
void ParameterEditor::setCellText(int row, int col, const QString& text)
{
    if (QTableWidgetItem* item = MSFlexGrid1->item(row, col))
        item->setText(text);
}

// Template line behind a table row, or -1 for the title row, no row at all or a row past the end.
// Callers test for -1 before indexing data_.lines.
int ParameterEditor::shownLine(int row) const
{
    return row >= 1 && row <= rowLine_.size() ? rowLine_.at(row - 1) : -1;
}

// Column 3 is the value that counts; column 1 is derived from it or is still being typed.
qint64 ParameterEditor::rawOf(int row) const { return values::WholeOf(cellText(row, 3)); }

// One raw value per shown row, in table order and so in the order of rowLine_; the save builders
// get it together with data_ and the opened lines.
QVector<qint64> ParameterEditor::shownRaw() const
{
    QVector<qint64> raw;
    for (int r = 1; r <= rowLine_.size(); ++r)
        raw << rawOf(r);
    return raw;
}

// Rewrites the shown value in column 1 from the raw value in column 3 and the scale of the row's
// template line. An empty result leaves column 1 as it is.
void ParameterEditor::molconv(int row)
{
    const int line = shownLine(row);
    if (line < 0)
        return;
    const QString shown = values::ShownValue(rawOf(row), data_.lines.at(line).scale);
    if (!shown.isEmpty())
        setCellText(row, 1, shown);
}

// Drops unfinished typing: column 3 still has the last entered value, so molconv can show that
// again. Does nothing when no row is being typed in, so handlers may call it freely.
void ParameterEditor::revertTyping()
{
    if (editRow_ < 0)
        return;
    const int row = editRow_;
    editRow_ = -1;
    molconv(row);
    if (QTableWidgetItem* item = MSFlexGrid1->item(row, 1)) {
        item->setBackground(kCurrentBack);
        item->setForeground(kCurrentText);
    }
}

// Takes one key for the current row: 13 enters the value, 8 deletes the last character, and other
// codes are characters to add. Status rows are left alone, as their value changes through the bit
// table.
void ParameterEditor::MSFlexGrid1_KeyPress(int key)
{
    const int row = MSFlexGrid1->currentRow();
    const int line = shownLine(row);
    if (line < 0)
        return; // no data rows, or the title row
    HandlerGuard guard(this);
    const tmpl::IndexLine& t = data_.lines.at(line);
    if (t.isStatus())
        return;
    // Typing belongs to the value column wherever the cursor stands; the row stays the same, so
    // typing in progress isn't reverted.
    MSFlexGrid1->setCurrentCell(row, 1);
    QTableWidgetItem* cell = MSFlexGrid1->item(row, 1);
    // Enter works on whatever column 1 shows, so pressing it without typing enters the displayed
    // value again.
    if (key == 13) {
        cell->setBackground(kEnteredBack);
        cell->setForeground(kEnteredText);
        const values::RowRule rule{cellText(row, 0), t.minimum, t.maximum, t.step, t.scale};
        const values::Entry e = values::EnterValue(cell->text(), rule);
        // A text that can't be read stays in the cell and editRow_ isn't cleared, so the user can
        // correct it, or leave with Escape or another row. Column 3 hasn't been touched.
        if (!e.ok) {
            MsgBox(LanguageIndex == 0 ? QStringLiteral("Tipo non corrispondente") : QStringLiteral("Error Type "),
                   MsgIcon::Critical, MsgButtons::Ok, kTitle);
            return;
        }
        // Compared before column 3 is overwritten below; entering the same value again doesn't
        // mark the file as changed.
        if (e.raw != rawOf(row))
            edited_ = true;
        cell->setText(e.shown);
        setCellText(row, 3, QString::number(e.raw));
        // The entry's result is already in both columns when this message appears; closing the box
        // doesn't undo it.
        if (e.outOfRange) {
            MsgBox(QStringLiteral("OUT of RANGE"), MsgIcon::Critical, MsgButtons::Ok, kTitle);
            if (!guard.alive())
                return;
        }
        // Ends the typing, so a later revertTyping leaves this row and its entered colours alone.
        MSFlexGrid1->setCurrentCell(MSFlexGrid1->currentRow(), 1);
        editRow_ = -1;
        return;
    }
    // The first key on a row puts back any other row being typed in and clears this one, so typing
    // replaces the old value instead of adding to it.
    if (editRow_ != row) {
        revertTyping();
        cell->setText(QString());
        editRow_ = row;
    }
    // After the clearing above, a first Backspace empties the whole cell; on an empty text chop
    // does nothing.
    if (key == 8) {
        QString text = cell->text();
        text.chop(1);
        cell->setText(text);
        return;
    }
    cell->setBackground(kTypingBack);
    cell->setForeground(kTypingText);
    // Digits and a decimal comma or point; a minus only in front, and only
    // where the row takes values below 0.
    if ((key >= '0' && key <= '9') || key == ',' || key == '.'
        || (key == '-' && cell->text().isEmpty() && t.minimum < 0))
        cell->setText(cell->text() + QChar(key));
}

// A press on the value of a status row fills the bit table and shows it beside the parameters; a
// press anywhere else puts it away.
void ParameterEditor::MSFlexGrid1_MouseDown(int row, int col)
{
    const int line = shownLine(row);
    if (row >= 1 && col == 1 && line >= 0 && status_row::IsStatusName(cellText(row, 0))) {
        // Reads the word from the current row, so `row` has to be the current one. statusRow_ then
        // remembers where MSFlexGrid2_Click writes the new word.
        StsConv();
        statusRow_ = row;
        MSFlexGrid2->show();
    } else {
        MSFlexGrid2->hide();
    }
    if (MSFlexGrid1->currentRow() >= 0)
        MSFlexGrid1->setCurrentCell(MSFlexGrid1->currentRow(), 1);
}

// Columns 3 and up hold the raw value and template data, so the cursor is sent back to the value.
// That raises the signal once more, and the second call finds column 1 and stops.
void ParameterEditor::MSFlexGrid1_SelChange()
{
    if (MSFlexGrid1->currentColumn() >= 3)
        MSFlexGrid1->setCurrentCell(MSFlexGrid1->currentRow(), 1);
}

// Spreads the current row's status word over the bit table. With word 5, bits 0 and 2 are set:
// rows 1 and 3 get "1" and the text of column 3, the other rows "0" and the text of column 2.
void ParameterEditor::StsConv()
{
    const QString word = cellText(MSFlexGrid1->currentRow(), 1);
    // Row r stands for bit r - 1; a status word has 16 bits, so further rows are left alone.
    for (int r = 1; r < MSFlexGrid2->rowCount() && r <= 16; ++r) {
        const bool bit = status_row::StatusBit(word, r - 1);
        MSFlexGrid2->item(r, 4)->setText(bit ? QStringLiteral("1") : QStringLiteral("0"));
        MSFlexGrid2->item(r, 1)->setText(MSFlexGrid2->item(r, bit ? 3 : 2)->text());
        // A hidden row still gets its bit in column 4, so it is counted when MSFlexGrid2_Click
        // builds the word again.
        MSFlexGrid2->setRowHidden(r, IsMeaningless(MSFlexGrid2->item(r, 2)->text()));
        MSFlexGrid2->setRowHeight(r, kShownBitHeight);
    }
}

// Toggles the bit in the current row when the click fell on its present text and a status row is
// known; any other click closes the bit table.
void ParameterEditor::MSFlexGrid2_Click(int col)
{
    const int row = MSFlexGrid2->currentRow();
    if (col != 1 || row < 1 || statusRow_ < 1) {
        MSFlexGrid2->hide();
        return;
    }
    // The new state, the opposite of the one shown: a "0" gives true.
    const bool bit = MSFlexGrid2->item(row, 4)->text().trimmed() == QLatin1String("0");
    MSFlexGrid2->item(row, 4)->setText(bit ? QStringLiteral("1") : QStringLiteral("0"));
    MSFlexGrid2->item(row, 1)->setText(MSFlexGrid2->item(row, bit ? 3 : 2)->text());
    // Builds the word anew from column 4, row r adding its bit shifted by r - 1. With "1" in rows
    // 1 and 3 the sum is 1 + 4 = 5, and 16 rows reach at most 65535.
    qint64 word = 0;
    for (int r = 1; r < MSFlexGrid2->rowCount() && r <= 16; ++r)
        word += values::WholeOf(MSFlexGrid2->item(r, 4)->text()) << (r - 1);
    // A status word has no scale to apply, so the same number goes into the shown and the raw
    // column.
    setCellText(statusRow_, 1, QString::number(word));
    setCellText(statusRow_, 3, QString::number(word));
    // Set by each toggle, even one that brings the word back to its first value.
    edited_ = true;
    MSFlexGrid2->setCurrentCell(row, 1);
    MSFlexGrid1->setCurrentCell(MSFlexGrid1->currentRow(), 1);
}

// Returns the chosen name, or an empty one when the user cancels; LastDialogFileName changes just
// in the first case.
QString ParameterEditor::saveDialog()
{
    const QString filter = QStringLiteral("Parametri (*.%1d)|*.%1d").arg(image::ExtensionCode(openedFile_));
    // Proposes the name last saved by this window, or else the folder of the opened file.
    const QString proposed = !lastSaveName_.isEmpty() ? lastSaveName_ : QFileInfo(source->text()).absolutePath();
    const QString name = FileDialog(FileDialogKind::Save, this, QStringLiteral("Save File"), proposed, filter, true);
    if (!name.isEmpty())
        LastDialogFileName = name;
    return name;
}

// Builds the lines from the template, the opened image and the raw column, then writes them. On
// success the destination box, the next proposed name and the edited mark are updated; on failure
// they stay and the reason is shown. salva is left to the callers.
bool ParameterEditor::writeTo(const QString& path, bool copyOpened)
{
    const QStringList lines = copyOpened ? save::Dataconv(data_, opened_, shownRaw())
                                         : save::Salvafile(data_, opened_, shownRaw());
    // A file saved under another release's extension, or through a link to
    // one, would open as that release, and its next save would cut it to
    // that release's template: the save refuses it.
    QStringList message;
    if (image::SaveImageFile(path, image::ExtensionCode(openedFile_), lines, LanguageIndex, &message)) {
        destination->setText(path);
        lastSaveName_ = path;
        edited_ = false;
        return true;
    }
    MsgBox(JoinLines(message), MsgIcon::Critical, MsgButtons::Ok, kTitle);
    return false;
}

// Drops unfinished typing, asks for a name and writes the file. A cancelled dialog leaves salva
// unchanged, while a failed write sets it to "0", so the question to save comes again.
void ParameterEditor::btnSave_Click()
{
    if (openfile != QLatin1String("1"))
        return;
    HandlerGuard guard(this);
    revertTyping();
    const QString name = saveDialog();
    if (!guard.alive() || name.isEmpty())
        return;
    if (writeTo(name, false))
        salva = QStringLiteral("1");
    else
        salva = QStringLiteral("0");
}

// Gathers the print data as texts from the tables' present state, so the caller must drop
// unfinished typing first or it would be printed as a value.
print::Source ParameterEditor::printSource() const
{
    print::Source in;
    in.source = source->text();
    in.destination = destination->text();
    in.release = print::ReleaseNumber(openedFile_);
    for (int r = 1; r < MSFlexGrid1->rowCount(); ++r)
        in.rows << print::ParamRow{cellText(r, 0), cellText(r, 1), cellText(r, 2)};
    // Takes the name and the texts for state 0 and state 1; value() gives an empty text where a
    // line is too short.
    for (const QStringList& bit : status_.bits)
        in.bits << print::BitText{bit.value(0), bit.value(2), bit.value(3)};
    return in;
}

void ParameterEditor::btnPrint_Click()
{
    if (openfile != QLatin1String("1"))
        return;
    HandlerGuard guard(this);
    revertTyping();
    // The preview keeps its own records; a message about the database may
    // wait while the window closes, and nothing here follows it.
    PrintParameterFile(printSource());
}

// Last chance to save while the window closes. Any answer but yes closes without saving.
void ParameterEditor::onUnload()
{
    revertTyping();
    if (!mustAsk())
        return;
    int answer = 0;
    AskSaveParamFile(LanguageIndex, answer);
    if (answer != kAnswerYes)
        return;
    // A failed write shows its message and returns to the dialog, so the loop ends with a
    // successful save or a cancelled dialog.
    for (;;) {
        const QString name = saveDialog();
        if (name.isEmpty())
            return; // the window closes unsaved
        salva = QStringLiteral("1");
        // The same file by its canonical path: another spelling of the opened
        // file is rebuilt, not copied onto itself.
        const QFileInfo target(name);
        // A file that doesn't exist yet has no canonical path, so its folder is resolved and the
        // name added. If /a/link leads to /b, then /a/link/x.32d becomes /b/x.32d and can be
        // compared.
        const QString targetPath = target.exists() ? target.canonicalFilePath()
            : QDir(target.absolutePath()).canonicalPath() + QLatin1Char('/') + target.fileName();
        // True chooses Dataconv in writeTo, false Salvafile, the one the Save button also uses.
        const bool other = targetPath != QFileInfo(source->text()).canonicalFilePath();
        if (writeTo(name, other))
            return;
    }
}

// Takes the events of both tables, their headers and corners before they do. Returning true ends
// an event here; the rest go to the base class and, unless it stops them, on to the widget.
bool ParameterEditor::eventFilter(QObject* watched, QEvent* event)
{
    // Each corner is recognised as a button whose parent is the table; its own painting is skipped
    // in favour of PaintCorner.
    for (QTableWidget* t : {MSFlexGrid1, MSFlexGrid2}) {
        if (event->type() == QEvent::Paint && watched->parent() == t && qobject_cast<QAbstractButton*>(watched)) {
            PaintCorner(static_cast<QAbstractButton*>(watched), t);
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonPress) {
        // A press on the title row or the name column of the parameter table.
        if (watched == MSFlexGrid1->horizontalHeader()->viewport() || watched == MSFlexGrid1->verticalHeader()->viewport())
            MSFlexGrid2->hide();
        // Passed on after the bit table is hidden, so the press keeps its normal effect.
        return Form::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress)
        return Form::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == MSFlexGrid1) {
        const int row = MSFlexGrid1->currentRow();
        // Gives back the last entered value; the key is used up even when nothing was being typed.
        if (key->key() == Qt::Key_Escape) {
            revertTyping();
            return true;
        }
        // Keyboard counterpart of the mouse press on a status value. On other rows Space goes on
        // to the printable characters below.
        if (key->key() == Qt::Key_Space && row >= 1 && status_row::IsStatusName(cellText(row, 0))) {
            MSFlexGrid1_MouseDown(row, 1);
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            MSFlexGrid1_KeyPress(13);
            return true;
        }
        if (key->key() == Qt::Key_Backspace) {
            MSFlexGrid1_KeyPress(8);
            return true;
        }
        const QString text = key->text();
        // Takes single printable characters; with Ctrl or Alt held the key is passed on, so
        // shortcuts still work.
        if (text.size() == 1 && text.at(0).isPrint() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            MSFlexGrid1_KeyPress(text.at(0).unicode());
            return true;
        }
    } else if (watched == MSFlexGrid2) {
        // Closing the bit table hands the focus back, so the arrows and typing work on the
        // parameters again.
        if (key->key() == Qt::Key_Escape) {
            MSFlexGrid2->hide();
            MSFlexGrid1->setFocus();
            return true;
        }
        // Moves to column 1 first, so the toggle leaves the cursor on the text that changes.
        if (key->key() == Qt::Key_Space) {
            MSFlexGrid2->setCurrentCell(MSFlexGrid2->currentRow(), 1);
            MSFlexGrid2_Click(1);
            return true;
        }
    }
    // Arrows, Tab and other keys not handled above keep their usual effect in the tables.
    return Form::eventFilter(watched, event);
}

// Gives the registry a way to create the editor when it is asked for, and registers the
// converter's windows too; it has to run before any of them is opened by id.
void RegisterParfilesWindows()
{
    Registry::instance().registerWindow(win::PARAMETER, [] { return new ParameterEditor; });
    RegisterConverterWindows();
}

} // namespace hx
