// Where the parts of every window lie, as the user sees them. Each window is
// opened through the registry as its command opens it, against a simulated
// drive on a pseudo-terminal where it needs one, in Italian and in English:
// its visible controls lie inside their parents (a group's inside the group
// below its title), no two overlap unless one holds the other or they are a
// stacking listed here, and every caption and shown text fits its control in
// width and height. Beside that, the places and pictures where the place is
// the point: the two grids of the parameter-file editor, the front panel's
// two display lines, the pictures the program paints, the link switch's
// words, the oscilloscope's scale names, the transfer windows' start label
// and the program's name.
#include "app/loader.h"
#include "editor/editorwindow.h"
#include "link/commstate.h"
#include "link/releases.h"
#include "link/serialwindow.h"
#include "link/state.h"
#include "link/steps.h"
#include "monitor/frontdisplay.h"
#include "monitor/frontwindow.h"
#include "monitor/scopewindow.h"
#include "monitor/statuswindow.h"
#include "parfiles/editorwindow.h"
#include "platform/filedialog.h"
#include "platform/form.h"
#include "platform/menus.h"
#include "platform/messagebox.h"
#include "platform/registry.h"
#include "platform/windowids.h"
#include "shell/infowindow.h"
#include "shell/mainwindow.h"
#include "shell/password.h"
#include "sim/paramset.h"
#include "support/simlink.h"
#include "support/textroom.h"
#include "transfer/downloadwindow.h"
#include "transfer/uploadwindow.h"
#include "widgets/chart.h"
#include "widgets/knob.h"
#include "widgets/lamp.h"
#include "widgets/linklabel.h"
#include "widgets/switch.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QProcess>
#include <QSettings>
#include <QSlider>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>
#include <cstdio>

using namespace hx;

namespace {

const QString kSuffix = QStringLiteral("qzkw");

// Two controls that lie one over the other on purpose.
struct Stacking {
    const char* window;
    const char* lower;
    const char* upper;
    const char* why;
};

// The stackings the windows are made with (none so far: every window lays
// its controls out side by side).
const QList<Stacking> kStackings{};

bool Stacked(const QString& window, const QWidget* a, const QWidget* b)
{
    for (const Stacking& s : kStackings) {
        if (window != QLatin1String(s.window))
            continue;
        const QString lower = QLatin1String(s.lower);
        const QString upper = QLatin1String(s.upper);
        if ((a->objectName() == lower && b->objectName() == upper) || (a->objectName() == upper && b->objectName() == lower))
            return true;
    }
    return false;
}

QString Name(const QWidget* w)
{
    const QString cls = QString::fromLatin1(w->metaObject()->className());
    return w->objectName().isEmpty() ? cls : QStringLiteral("%1 (%2)").arg(w->objectName(), cls);
}

QString Rect(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Controls whose children are their own parts, laid out by Qt.
bool HoldsOwnParts(const QWidget* w)
{
    return qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QComboBox*>(w)
        || qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QLineEdit*>(w)
        || qobject_cast<const QMenuBar*>(w) || qobject_cast<const QAbstractSlider*>(w);
}

// The visible controls directly inside a widget.
QList<QWidget*> Controls(const QWidget* parent)
{
    QList<QWidget*> out;
    for (QObject* o : parent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w && !w->isWindow() && w->isVisible() && !w->objectName().startsWith(QLatin1String("qt_")))
            out << w;
    }
    return out;
}

// Where a widget's controls may lie: a group's below its title.
QRect Inside(const QWidget* parent)
{
    if (auto* g = qobject_cast<const QGroupBox*>(parent); g && !g->title().isEmpty()) {
        QStyleOptionGroupBox opt;
        opt.initFrom(g);
        opt.text = g->title();
        opt.lineWidth = 1;
        opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        const QRect label = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
        return g->rect().adjusted(0, label.bottom() + 1, 0, 0);
    }
    return parent->rect();
}

// Controls that stick out of their parent or lie over a sibling.
void Misplaced(const QString& window, const QWidget* parent, QStringList& faults)
{
    const QList<QWidget*> controls = Controls(parent);
    const QRect inside = Inside(parent);
    for (int i = 0; i < controls.size(); ++i) {
        const QWidget* a = controls.at(i);
        if (!inside.contains(a->geometry()))
            faults << QStringLiteral("%1 at %2 is not inside %3 (%4)")
                          .arg(Name(a), Rect(a->geometry()), Name(parent), Rect(inside));
        for (int j = i + 1; j < controls.size(); ++j) {
            const QWidget* b = controls.at(j);
            if (a->geometry().intersects(b->geometry()) && !Stacked(window, a, b))
                faults << QStringLiteral("%1 at %2 overlaps %3 at %4")
                              .arg(Name(a), Rect(a->geometry()), Name(b), Rect(b->geometry()));
        }
    }
    for (const QWidget* w : controls)
        if (!HoldsOwnParts(w))
            Misplaced(window, w, faults);
}

QString Cut(const QWidget* w, const QString& text, const QSize& have, const QSize& need)
{
    return QStringLiteral("%1 \"%2\" has %3x%4 px of %5x%6")
        .arg(Name(w), text)
        .arg(have.width())
        .arg(have.height())
        .arg(need.width())
        .arg(need.height());
}

void Fits(const QWidget* w, const QString& text, const QRect& room, const QSize& need, QStringList& faults)
{
    if (room.width() < need.width() || room.height() < need.height())
        faults << Cut(w, text, room.size(), need);
}

// The cells and header sections of a grid whose text they cut.
void CutCells(const QTableWidget* grid, QStringList& faults)
{
    const int margin = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
    const QFontMetricsF fm(grid->font());
    for (int r = 0; r < grid->rowCount(); ++r) {
        if (grid->isRowHidden(r))
            continue;
        for (int c = 0; c < grid->columnCount(); ++c) {
            const QTableWidgetItem* item = grid->item(r, c);
            if (grid->isColumnHidden(c) || !item || item->text().isEmpty())
                continue;
            const QSize need(qCeil(fm.horizontalAdvance(item->text())) + margin, qCeil(fm.height()));
            const QRect have = grid->visualItemRect(item);
            if (have.width() < need.width() || have.height() < need.height())
                faults << Cut(grid, QStringLiteral("row %1 column %2: %3").arg(r).arg(c).arg(item->text()), have.size(), need);
        }
    }
    for (const QHeaderView* header : {grid->horizontalHeader(), grid->verticalHeader()}) {
        if (!header->isVisible())
            continue;
        const int headerMargin = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        const bool across = header->orientation() == Qt::Horizontal;
        for (int s = 0; s < header->count(); ++s) {
            if (header->isSectionHidden(s))
                continue;
            const QTableWidgetItem* item = across ? grid->horizontalHeaderItem(s) : grid->verticalHeaderItem(s);
            if (!item || item->text().isEmpty())
                continue;
            const QSize need(header->fontMetrics().horizontalAdvance(item->text()) + headerMargin,
                             header->fontMetrics().height());
            const QSize have = across ? QSize(header->sectionSize(s), header->height())
                                      : QSize(header->width(), header->sectionSize(s));
            if (have.width() < need.width() || have.height() < need.height())
                faults << Cut(header, item->text(), have, need);
        }
    }
}

// The items of a tree whose text the tree cuts.
void CutItems(const QTreeWidget* tree, QStringList& faults)
{
    const int margin = 2 * (tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1);
    QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree));
    for (; *it; ++it) {
        const QTreeWidgetItem* item = *it;
        const QRect shown = tree->visualItemRect(item);
        if (shown.isEmpty() || item->text(0).isEmpty())
            continue;
        const int icon = item->icon(0).isNull() ? 0 : tree->iconSize().width() + 4;
        const QSize need(icon + tree->fontMetrics().horizontalAdvance(item->text(0)) + margin, tree->fontMetrics().height());
        const QRect have = shown.intersected(tree->viewport()->rect());
        if (have.width() < need.width() || have.height() < need.height())
            faults << Cut(tree, item->text(0), have.size(), need);
    }
}

// Every visible text of a window that its control cuts.
void CutTexts(const QWidget* window, QStringList& faults)
{
    QList<const QWidget*> all{window};
    for (const QWidget* w : window->findChildren<QWidget*>())
        all << w;
    for (const QWidget* w : all) {
        if (!w->isVisible() || (w != window && w->isWindow()))
            continue;
        if (auto* l = qobject_cast<const QLabel*>(w)) {
            if (!l->text().isEmpty())
                Fits(l, l->text(), textroom::LabelRoom(l), textroom::LabelNeed(l), faults);
        } else if (auto* b = qobject_cast<const QAbstractButton*>(w)) {
            if (b->text().isEmpty())
                continue;
            if (qobject_cast<const QPushButton*>(b) || qobject_cast<const QCheckBox*>(b) || qobject_cast<const QRadioButton*>(b))
                Fits(b, b->text(), textroom::ButtonRoom(b), textroom::TextSize(b, b->text(), true), faults);
            else if (auto* t = qobject_cast<const QToolButton*>(b); t && t->toolButtonStyle() != Qt::ToolButtonIconOnly)
                Fits(t, t->text(), t->rect(), t->sizeHint(), faults);
        } else if (auto* g = qobject_cast<const QGroupBox*>(w)) {
            if (!g->title().isEmpty())
                Fits(g, g->title(), textroom::TitleRoom(g), textroom::TextSize(g, g->title(), true), faults);
        } else if (auto* e = qobject_cast<const QLineEdit*>(w)) {
            if (!e->displayText().isEmpty())
                Fits(e, e->displayText(), textroom::LineEditRoom(e), textroom::TextSize(e, e->displayText(), false), faults);
        } else if (auto* c = qobject_cast<const QComboBox*>(w)) {
            for (int i = 0; i < c->count(); ++i) {
                const QString text = c->itemText(i);
                const int icon = c->itemIcon(i).isNull() ? 0 : c->iconSize().width() + 4;
                Fits(c, text, textroom::ComboRoom(c), textroom::TextSize(c, text, false) + QSize(icon + 2, 0), faults);
            }
        } else if (auto* lamp = qobject_cast<const Lamp*>(w)) {
            // The square (as high as the font) and a gap come before the
            // text; either text may show.
            for (const QString& text : {lamp->onText(), lamp->offText()}) {
                if (text.isEmpty())
                    continue;
                const QSize need(lamp->fontMetrics().height() + 6 + lamp->fontMetrics().horizontalAdvance(text),
                                 lamp->fontMetrics().height());
                Fits(lamp, text, lamp->rect(), need, faults);
            }
        } else if (auto* grid = qobject_cast<const QTableWidget*>(w)) {
            CutCells(grid, faults);
        } else if (auto* tree = qobject_cast<const QTreeWidget*>(w)) {
            CutItems(tree, faults);
        }
    }
}

// Lets posted layout requests and resizes take effect, as the event loop
// does before the user sees the window.
void Settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
}

// What is wrong with where a window's parts lie; empty when nothing is.
QStringList LayoutFaults(const QString& window, QWidget* w)
{
    Settle();
    QStringList faults;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) {
        if (!sub->rect().contains(w->geometry()))
            faults << QStringLiteral("the window at %1 is not inside its frame (%2)").arg(Rect(w->geometry()), Rect(sub->rect()));
    }
    Misplaced(window, w, faults);
    CutTexts(w, faults);
    return faults;
}

// The pixels of an image that differ from its corner's colour: the ink of a
// picture on its background.
QRect Ink(const QImage& image, const QColor& background)
{
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const int d = std::abs(c.red() - background.red()) + std::abs(c.green() - background.green())
                + std::abs(c.blue() - background.blue()) + std::abs(c.alpha() - background.alpha());
            if (d > 96)
                ink |= QRect(x, y, 1, 1);
        }
    return ink;
}

} // namespace

class TestLayout : public QObject {
    Q_OBJECT

    // The program as a user finds it: a language chosen, the main window,
    // a drive of the given release connected as a good tick leaves it.
    std::unique_ptr<hxtest::SimLink> link;
    std::unique_ptr<MsgSeam> boxes;
    std::unique_ptr<FileDialogSeam> dialogs;

    void startProgram(const QString& language, int release)
    {
        boxes = std::make_unique<MsgSeam>();
        dialogs = std::make_unique<FileDialogSeam>();
        ResetSharedState();
        Registry::instance().reset();
        RegisterProgramWindows();
        link = std::make_unique<hxtest::SimLink>(1, release);
        QVERIFY(link->start());
        hxsim::LoadParameterSet(link->drive());
        if (language.isEmpty())
            return;
        Form* choice = Registry::instance().show(win::LANGUAGE);
        QVERIFY(choice);
        auto* label = choice->findChild<QLabel*>(language);
        QVERIFY(label);
        QTest::mouseClick(label, Qt::LeftButton);
        QVERIFY(MainWindow::instance());
        MainWindow::instance()->resize(1400, 900);
        QVERIFY(link->open());
        DriveNumber = 1;
        DriveRelease = release;
        SetReleaseAddresses(release);
        SetConnectedMenuState();
        KeypadUnlocked = true;
    }

    // Opens example32.32d in the parameter-file editor.
    ParameterEditor* openParameterFile()
    {
        auto* editor = qobject_cast<ParameterEditor*>(Registry::instance().show(win::PARAMETER));
        if (!editor)
            return nullptr;
        dialogs->answers << QStringLiteral(HX_PARFILES_TEST_DATA "/example32.32d");
        editor->btnOpen->trigger();
        return editor->openfile == QLatin1String("1") ? editor : nullptr;
    }

    // The row of the status word in the editor's table; -1 when none.
    static int StatusRow(ParameterEditor* editor)
    {
        for (int r = 1; r < editor->MSFlexGrid1->rowCount(); ++r)
            if (editor->MSFlexGrid1->item(r, 0) && editor->MSFlexGrid1->item(r, 0)->text().trimmed().toUpper() == "STATUS")
                return r;
        return -1;
    }

    // Shows a window with a tree of pages and clicks the page's node;
    // nullptr when it has no such page.
    template <typename W>
    static W* showPage(const QString& id, const QString& page)
    {
        auto* w = qobject_cast<W*>(Registry::instance().show(id));
        QTreeWidgetItem* root = w ? w->TreeView1->topLevelItem(0) : nullptr;
        for (int i = 0; root && i < root->childCount(); ++i) {
            if (root->child(i)->text(0) == page) {
                w->TreeView1_NodeClick(root->child(i));
                return w;
            }
        }
        return nullptr;
    }

    // Opens a view of a window as the user reaches it; nullptr when it did
    // not open.
    QWidget* open(const QString& view)
    {
        const QString id = view.section(QLatin1Char(' '), 0, 0);
        if (view == QLatin1String("main window"))
            return MainWindow::instance();
        if (id == win::PSW) {
            Form* w = Registry::instance().show(id);
            if (w && view.endsWith(QLatin1String("options"))) {
                auto* password = w->findChild<QLineEdit*>(QStringLiteral("txtPassword"));
                auto* ok = w->findChild<QPushButton*>(QStringLiteral("cmdOK"));
                if (!password || !ok)
                    return nullptr;
                password->setText(QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat) + kSuffix);
                ok->click();
                if (!PasswordOk)
                    return nullptr;
            }
            return w;
        }
        if (id == win::PARAMETER) {
            if (view == id)
                return Registry::instance().show(id);
            ParameterEditor* editor = openParameterFile();
            if (editor && view.endsWith(QLatin1String("status bits"))) {
                const int row = StatusRow(editor);
                if (row < 0)
                    return nullptr;
                editor->MSFlexGrid1_MouseDown(row, 1);
            }
            return editor;
        }
        if (id == win::STATUS)
            return showPage<StatusWindow>(id, view.section(QLatin1Char(' '), 1));
        if (id == win::MENUPAR) {
            if (view.endsWith(QLatin1String("encoder")))
                link->drive().setWord(addr::ControlWord, 0x0800);
            return showPage<EditorWindow>(id, view.section(QLatin1Char(' '), 1).section(QLatin1Char(','), 0, 0));
        }
        if (id == win::PRG && view.endsWith(QLatin1String("verified"))) {
            // COM1 chosen, then Verify: its result in the status box.
            auto* w = qobject_cast<DownloadWindow*>(Registry::instance().show(id));
            if (!w)
                return nullptr;
            w->Combo2->setCurrentIndex(0);
            emit w->Combo2->activated(0);
            w->Command2->click();
            return w->errorcom->text().isEmpty() ? nullptr : w;
        }
        if (id == win::OSCILLO) {
            // Measuring: the cursors and the grid of their readings.
            auto* w = qobject_cast<ScopeWindow*>(Registry::instance().show(id));
            if (!w)
                return nullptr;
            w->CWButton2->setChecked(true);
            w->CWGraph1_CursorChange();
            return w;
        }
        return Registry::instance().show(id);
    }

private slots:
    void cleanup()
    {
        if (boxes)
            boxes->answers = QList<MsgAnswer>{MsgAnswer::No, MsgAnswer::No};
        delete MainWindow::instance();
        Registry::instance().reset();
        MenuItems::instance().clear();
        ResetSharedState();
        MSComm1().setPortOpen(false);
        link.reset();
        dialogs.reset();
        boxes.reset();
    }

    void everyWindowLaysOut_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("language"); // the language window's choice
        QTest::addColumn<int>("release");
        const QStringList views{
            QStringLiteral("main window"),
            win::SERIAL_STATE,
            win::CONV32,
            win::CONV40,
            win::CONV52,
            win::PRG,
            win::PRG + QStringLiteral(" verified"),
            win::DOWN,
            win::FRONT,
            win::PARAMETER,
            win::PARAMETER + QStringLiteral(" file"),
            win::PARAMETER + QStringLiteral(" status bits"),
            win::INFO,
            win::ORVELLE,
            win::PSW,
            win::PSW + QStringLiteral(" options"),
            win::STATUS + QStringLiteral(" HX4400 Status"),
            win::STATUS + QStringLiteral(" HX4400 Faults"),
            win::MENUPAR + QStringLiteral(" Drive Parameters"),
            win::MENUPAR + QStringLiteral(" Sensor Position, resolver"),
            win::MENUPAR + QStringLiteral(" Sensor Position, encoder"),
            win::MENUPAR + QStringLiteral(" Control Loop"),
            win::MENUPAR + QStringLiteral(" Motor Parameters"),
            win::MENUPAR + QStringLiteral(" Variables"),
            win::OSCILLO,
        };
        for (const auto& [language, name] : {std::pair{"Label1", "Italian"}, std::pair{"Label2", "English"}}) {
            QTest::addRow("%s, language window", name) << win::LANGUAGE << QString() << 3200;
            for (const QString& view : views)
                QTest::addRow("%s, %s", name, qPrintable(view)) << view << QString::fromLatin1(language) << 3200;
            QTest::addRow("%s, %s Variables DACS", name, qPrintable(win::MENUPAR))
                << win::MENUPAR + QStringLiteral(" Variables DACS") << QString::fromLatin1(language) << 5200;
        }
    }
    void everyWindowLaysOut()
    {
        QFETCH(QString, view);
        QFETCH(QString, language);
        QFETCH(int, release);
        startProgram(language, release);
        if (QTest::currentTestFailed())
            return;
        QWidget* w = view == win::LANGUAGE ? Registry::instance().show(win::LANGUAGE) : open(view);
        QVERIFY2(w, qPrintable(view));
        const QStringList faults = LayoutFaults(view.section(QLatin1Char(' '), 0, 0), w);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // The parameter-file editor: the status-bit grid opens at the right of
    // the parameter grid, beside it; the corner of each grid shows the
    // title of its name column, whole.
    void parameterFileGrids()
    {
        startProgram(QStringLiteral("Label2"), 3200);
        ParameterEditor* editor = openParameterFile();
        QVERIFY(editor);
        const int row = StatusRow(editor);
        QVERIFY(row > 0);
        editor->MSFlexGrid1_MouseDown(row, 1);
        Settle();
        QTableWidget* values = editor->MSFlexGrid1;
        QTableWidget* bits = editor->MSFlexGrid2;
        QVERIFY(bits->isVisible());
        QCOMPARE(bits->parentWidget(), values->parentWidget());
        QVERIFY2(bits->geometry().left() > values->geometry().right(),
                 qPrintable(Rect(bits->geometry()) + " beside " + Rect(values->geometry())));
        QVERIFY(bits->geometry().top() < values->geometry().bottom() && values->geometry().top() < bits->geometry().bottom());

        for (QTableWidget* grid : {values, bits}) {
            auto* corner = grid->findChild<QAbstractButton*>();
            QVERIFY(corner && corner->isVisible());
            const QString title = grid->horizontalHeaderItem(0) ? grid->horizontalHeaderItem(0)->text() : QString();
            QVERIFY2(!title.trimmed().isEmpty(), qPrintable(grid->objectName()));
            // The corner as painted, beside the same header section without
            // a text.
            const QImage shown = corner->grab().toImage().convertToFormat(QImage::Format_RGB32);
            QImage blank(shown.size(), QImage::Format_RGB32);
            blank.setDevicePixelRatio(shown.devicePixelRatio());
            {
                QPainter p(&blank);
                QStyleOptionHeader opt;
                opt.initFrom(corner);
                opt.rect = corner->rect();
                opt.position = QStyleOptionHeader::OnlyOneSection;
                opt.orientation = Qt::Horizontal;
                corner->style()->drawControl(QStyle::CE_Header, &opt, &p, corner);
            }
            QVERIFY2(shown != blank, qPrintable(grid->objectName() + ": the corner shows no title"));
            const int margin = 2 * corner->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, corner);
            QVERIFY2(corner->width() >= corner->fontMetrics().horizontalAdvance(title) + margin,
                     qPrintable(Cut(corner, title, corner->size(), corner->fontMetrics().size(0, title))));
        }
    }

    // The front panel's display: two lines of sixteen cells, the second
    // under the first; a cell taller than wide (156 x 252 twips), holding
    // its character in the cell font; all on the backlight.
    void frontDisplayLines()
    {
        startProgram(QStringLiteral("Label2"), 3200);
        auto* front = qobject_cast<FrontWindow*>(Registry::instance().show(win::FRONT));
        QVERIFY(front);
        Settle();
        const FrontDisplay* display = front->Shape1;
        const QFontMetrics fm(display->cellFont());
        for (int column = 0; column < 16; ++column) {
            const QRect upper = display->cellRect(0, column);
            const QRect lower = display->cellRect(1, column);
            for (const QRect& cell : {upper, lower}) {
                QVERIFY2(display->rect().contains(cell), qPrintable(Rect(cell)));
                QVERIFY2(cell.height() > cell.width(), qPrintable(Rect(cell)));
                QVERIFY2(cell.height() >= fm.height() && cell.width() >= fm.horizontalAdvance(QLatin1Char('W')),
                         qPrintable(Rect(cell)));
            }
            QVERIFY2(lower.top() > upper.bottom(), qPrintable(Rect(upper) + " over " + Rect(lower)));
            QCOMPARE(lower.left(), upper.left());
            if (column > 0)
                QVERIFY(upper.left() > display->cellRect(0, column - 1).right());
        }
    }

    // The information window's picture on the window's grey (&HE0E0E0) at
    // its corners, the drive drawn in its middle.
    void informationPicture()
    {
        startProgram(QStringLiteral("Label2"), 3200);
        Form* info = Registry::instance().show(win::INFO);
        QVERIFY(info);
        Settle();
        auto* image1 = info->findChild<QLabel*>(QStringLiteral("Image1"));
        QVERIFY(image1 && image1->isVisible());
        const QImage shown = image1->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QColor grey(0xE0, 0xE0, 0xE0);
        const int right = shown.width() - 1;
        const int bottom = shown.height() - 1;
        for (const QPoint& corner : {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom)})
            QCOMPARE(shown.pixelColor(corner), grey);
        QVERIFY(shown.pixelColor(shown.width() / 2, shown.height() / 2) != grey);
    }

    // The product name below the front panel's keys is drawn in a face 22
    // pixels high on every screen, whatever its resolution: its capitals and
    // figures stand as high as that face's.
    void productNameSize()
    {
        startProgram(QStringLiteral("Label2"), 3200);
        auto* front = qobject_cast<FrontWindow*>(Registry::instance().show(win::FRONT));
        QVERIFY(front);
        const QImage picture = front->Image1->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        const QRect ink = Ink(picture, QColor(0, 0, 0, 0));
        QFont face;
        face.setPixelSize(22);
        face.setBold(true);
        face.setItalic(true);
        const QRect expected = QFontMetrics(face).tightBoundingRect(QStringLiteral("HX4400"));
        QVERIFY2(std::abs(ink.height() - expected.height()) <= 1,
                 qPrintable(QStringLiteral("%1 px high, not %2").arg(ink.height()).arg(expected.height())));
        QVERIFY2(QRect(QPoint(1, 1), picture.size() - QSize(2, 2)).contains(ink), qPrintable(Rect(ink)));
    }

    // The link switch of the communication-state window draws both its
    // words whole inside itself, off and on.
    void linkSwitchWords()
    {
        startProgram(QStringLiteral("Label2"), 3200);
        auto* state = qobject_cast<CommStateWindow*>(Registry::instance().show(win::SERIAL_STATE));
        QVERIFY(state);
        Settle();
        Switch* placed = state->CWButton1;
        QVERIFY(!placed->value());
        // The same switch, on.
        Switch on;
        on.setFont(placed->font());
        on.setValue(true);
        on.resize(on.sizeHint());
        for (Switch* sw : {placed, &on}) {
            QVERIFY(!sw->hasFocus());
            const QImage image = sw->grab().toImage().convertToFormat(QImage::Format_ARGB32);
            const QRect ink = Ink(image, image.pixelColor(0, 0));
            QVERIFY(!ink.isEmpty());
            QVERIFY2(QRect(QPoint(1, 1), image.size() - QSize(2, 2)).contains(ink),
                     qPrintable(QStringLiteral("ink at %1 in %2x%3").arg(Rect(ink)).arg(image.width()).arg(image.height())));
        }
    }

    // The oscilloscope's knobs: on every pair and across their ranges the
    // names of the scale lie inside the knob, none over another, each as
    // wide as its text (bold where the knob stands), and the name of the
    // pair the knob stands on is always there.
    void knobScaleNames()
    {
        startProgram(QStringLiteral("Label2"), 3200);
        auto* scope = qobject_cast<ScopeWindow*>(Registry::instance().show(win::OSCILLO));
        QVERIFY(scope);
        Settle();
        scope->CWSlide1->setValue(0); // Roll: every time base
        QStringList faults;
        auto check = [&](Knob* knob, const QString& where) {
            const QList<Knob::ScaleLabel> labels = knob->scaleLabels();
            const bool pairs = knob->pairCount() > 0;
            if (pairs && (labels.isEmpty() || !labels.first().current || labels.first().text != knob->valueText()))
                faults << where + ": the name of its pair is not drawn";
            QFont plain = knob->font();
            plain.setPointSizeF(std::max(6.5, knob->font().pointSizeF() * 0.85));
            for (int i = 0; i < labels.size(); ++i) {
                const Knob::ScaleLabel& l = labels.at(i);
                QFont f = plain;
                f.setBold(l.current);
                const int need = QFontMetrics(f).horizontalAdvance(l.text);
                if (l.rect.width() < need)
                    faults << QStringLiteral("%1: \"%2\" has %3 px of %4").arg(where, l.text).arg(l.rect.width()).arg(need);
                if (!QRectF(knob->rect()).contains(l.rect))
                    faults << QStringLiteral("%1: \"%2\" sticks out").arg(where, l.text);
                for (int j = i + 1; j < labels.size(); ++j)
                    if (l.rect.intersects(labels.at(j).rect))
                        faults << QStringLiteral("%1: \"%2\" over \"%3\"").arg(where, l.text, labels.at(j).text);
            }
        };
        // As the window lays them out, then as small as a layout may make
        // them, where the names crowd.
        for (const bool smallest : {false, true}) {
            const QString size = smallest ? QStringLiteral(", smallest") : QString();
            for (Knob* knob : {scope->Xscale, scope->Yscale, scope->CWKnob1, scope->CWKnob2})
                if (smallest)
                    knob->resize(knob->minimumSizeHint());
            for (Knob* knob : {scope->Xscale, scope->Yscale}) {
                for (int pair = 1; pair <= knob->pairCount(); ++pair) {
                    knob->setPairIndex(pair);
                    check(knob, QStringLiteral("%1 on %2%3").arg(knob->objectName(), knob->valueText(), size));
                }
            }
            // The vertical position, -10 to 10 V, and the trigger level,
            // -350 to 350.
            for (const auto& [knob, span] : {std::pair{scope->CWKnob1, 10.0}, std::pair{scope->CWKnob2, 350.0}}) {
                for (int step = -10; step <= 10; ++step) {
                    knob->setValue(span * step / 10.0);
                    check(knob, QStringLiteral("%1 at %2%3").arg(knob->objectName(), knob->valueText(), size));
                }
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // The start label of the two transfer windows: "Bookman Old Style",
    // weight 600, 14.25 point in the download window, 10.5 in the upload
    // window.
    void transferStartLabel_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<qreal>("points");
        QTest::newRow("download") << win::PRG << 14.25;
        QTest::newRow("upload") << win::DOWN << 10.5;
    }
    void transferStartLabel()
    {
        QFETCH(QString, id);
        QFETCH(qreal, points);
        startProgram(QStringLiteral("Label2"), 3200);
        Form* w = Registry::instance().show(id);
        QVERIFY(w);
        auto* label = w->findChild<LinkLabel*>(QStringLiteral("Label2"));
        QVERIFY(label);
        QCOMPARE(label->font().family(), QStringLiteral("Bookman Old Style"));
        QCOMPARE(label->font().pointSizeF(), points);
        QCOMPARE(label->font().weight(), QFont::DemiBold);
    }

    // The program calls itself "HX4400 Loader": the name a window without a
    // caption of its own (the language window) and a box without a title
    // show.
    void programName()
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--name")});
        QVERIFY(child.waitForStarted());
        QVERIFY(child.waitForFinished(60000));
        const QString err = QString::fromLocal8Bit(child.readAllStandardError());
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, qPrintable(err));
        QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()).trimmed(), QStringLiteral("HX4400 Loader"));
    }
};

int main(int argc, char** argv)
{
    if (argc == 2 && qstrcmp(argv[1], "--name") == 0) {
        // The program's own start, which names it.
        return RunLoader(1, argv, [] {
            std::fprintf(stdout, "%s\n", qPrintable(QGuiApplication::applicationDisplayName()));
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
    }
    // The service password's suffix in a configuration folder of the test's
    // own.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QApplication app(argc, argv);
    {
        QSettings s(PasswordSettingsPath(), QSettings::IniFormat);
        s.setValue(QStringLiteral("service/PasswordSuffix"), kSuffix);
        s.setValue(QStringLiteral("service/PhasingCheck"), true);
    }
    TestLayout test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_layout.moc"
