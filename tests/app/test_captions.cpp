// Every window of the program, opened through the registry as its command
// opens it, in Italian and in English and on a 3.20x and a 5.200 drive: no
// visible label, option, check box, button, lamp or frame title is narrower
// than its text, on every page a window has, and the oscilloscope's readings
// fit their columns. The drive is the simulator on a pseudo-terminal.
#include "app/loader.h"
#include "editor/editorwindow.h"
#include "link/releases.h"
#include "link/serialwindow.h"
#include "link/state.h"
#include "link/steps.h"
#include "monitor/scopewindow.h"
#include "monitor/statuswindow.h"
#include "platform/form.h"
#include "platform/menus.h"
#include "platform/messagebox.h"
#include "platform/registry.h"
#include "platform/windowids.h"
#include "shell/mainwindow.h"
#include "shell/password.h"
#include "sim/paramset.h"
#include "support/simlink.h"
#include "support/textroom.h"
#include "widgets/chart.h"
#include "widgets/knob.h"
#include "widgets/lamp.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStyle>
#include <QStyleOption>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTreeWidget>
#include <QtTest>

using namespace hx;

namespace {

const QString kSuffix = QStringLiteral("qzkw");

// One caption too narrow for its text: "<where> <control> "<text>": <have> px of <need>".
QString Cut(const QString& where, const QWidget* w, const QString& text, int have, int need)
{
    const QString id = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    return QStringLiteral("%1: %2 \"%3\" has %4 px of %5").arg(where, id, text).arg(have).arg(need);
}

// Every visible control of a window whose caption is cut, one line each.
QStringList CutCaptions(QWidget* window, const QString& where)
{
    QStringList cuts;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->objectName().startsWith(QLatin1String("qt_")))
            continue;
        if (auto* l = qobject_cast<QLabel*>(w)) {
            if (l->text().isEmpty() || l->wordWrap())
                continue;
            const int need = textroom::LabelNeed(l).width();
            const int have = textroom::LabelRoom(l).width();
            if (have < need)
                cuts << Cut(where, l, l->text(), have, need);
        } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            if (b->text().isEmpty() || !(qobject_cast<QPushButton*>(b) || qobject_cast<QCheckBox*>(b)
                                         || qobject_cast<QRadioButton*>(b)))
                continue;
            const int need = textroom::TextSize(b, b->text(), true).width();
            const int have = textroom::ButtonRoom(b).width();
            if (have < need)
                cuts << Cut(where, b, b->text(), have, need);
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            if (g->title().isEmpty())
                continue;
            const int need = textroom::TextSize(g, g->title(), true).width();
            const int have = textroom::TitleRoom(g).width();
            if (have < need)
                cuts << Cut(where, g, g->title(), have, need);
        } else if (auto* lamp = qobject_cast<Lamp*>(w)) {
            // The square (as high as the font) and a gap come before the
            // text; either text may show.
            for (const QString& text : {lamp->onText(), lamp->offText()}) {
                if (text.isEmpty())
                    continue;
                const int need = lamp->fontMetrics().height() + 6 + textroom::TextSize(lamp, text, false).width();
                if (lamp->width() < need)
                    cuts << Cut(where, lamp, text, lamp->width(), need);
            }
        }
    }
    return cuts;
}

// The cells of a grid whose text its cell cuts (the text keeps a margin of
// the style's focus frame and one pixel on each side of the cell, which ends
// before the grid line).
QStringList CutCells(QTableWidget* grid, const QString& where)
{
    QStringList cuts;
    const int margin = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
    for (int r = 0; r < grid->rowCount(); ++r)
        for (int c = 0; c < grid->columnCount(); ++c) {
            QTableWidgetItem* item = grid->item(r, c);
            if (!item || item->text().isEmpty())
                continue;
            // The exact width: a fraction beyond the room is cut.
            const int need = qCeil(QFontMetricsF(grid->font()).horizontalAdvance(item->text())) + margin;
            const int have = grid->visualItemRect(item).width();
            if (have < need)
                cuts << Cut(where + QStringLiteral(" row %1 column %2").arg(r).arg(c), grid, item->text(), have, need);
        }
    return cuts;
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

} // namespace

class TestCaptions : public QObject {
    Q_OBJECT

    QStringList cuts;

    void check(QWidget* w, const QString& where)
    {
        Settle();
        cuts << CutCaptions(w, where);
    }

    // Shows a window through the registry, checks it, closes it.
    template <typename Pages>
    void visit(const QString& id, Pages pages)
    {
        Form* w = Registry::instance().show(id);
        QVERIFY2(w, qPrintable(id));
        check(w, id);
        pages(w);
        Registry::instance().unload(id);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void visit(const QString& id)
    {
        visit(id, [](Form*) {});
    }

private slots:
    void cleanup()
    {
        delete MainWindow::instance();
        Registry::instance().reset();
        MenuItems::instance().clear();
        ResetSharedState();
        MSComm1().setPortOpen(false);
    }

    void everyCaptionWhole_data()
    {
        QTest::addColumn<QString>("language"); // the language window's choice
        QTest::addColumn<int>("release");
        QTest::newRow("Italian, 3.200") << "Label1" << 3200;
        QTest::newRow("English, 3.200") << "Label2" << 3200;
        QTest::newRow("Italian, 5.200") << "Label1" << 5200;
        QTest::newRow("English, 5.200") << "Label2" << 5200;
    }
    void everyCaptionWhole()
    {
        QFETCH(QString, language);
        QFETCH(int, release);
        cuts.clear();
        MsgSeam seam;
        ResetSharedState();
        Registry::instance().reset();
        RegisterProgramWindows();

        hxtest::SimLink link(1, release);
        QVERIFY(link.start());
        hxsim::LoadParameterSet(link.drive());

        // The language window, then its choice.
        Form* choice = Registry::instance().show(win::LANGUAGE);
        QVERIFY(choice);
        check(choice, win::LANGUAGE);
        auto* label = choice->findChild<QLabel*>(language);
        QVERIFY(label);
        QTest::mouseClick(label, Qt::LeftButton);
        QVERIFY(MainWindow::instance());
        QCOMPARE(LanguageIndex, language == "Label2" ? 1 : 0);

        // The communication-state window before any drive.
        visit(win::SERIAL_STATE);

        // A drive connected as a good tick leaves it.
        QVERIFY(link.open());
        DriveNumber = 1;
        DriveRelease = release;
        SetReleaseAddresses(release);
        SetConnectedMenuState();
        KeypadUnlocked = true;

        for (const QString& id : {win::SERIAL_STATE, win::CONV32, win::CONV40, win::CONV52, win::PRG, win::DOWN,
                                  win::FRONT, win::PARAMETER, win::INFO, win::ORVELLE})
            visit(id);

        // The password window: its login, then its options.
        visit(win::PSW, [&](Form* w) {
            auto* password = w->findChild<QLineEdit*>(QStringLiteral("txtPassword"));
            auto* ok = w->findChild<QPushButton*>(QStringLiteral("cmdOK"));
            QVERIFY(password && ok);
            password->setText(QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat) + kSuffix);
            ok->click();
            QVERIFY(PasswordOk);
            check(w, QStringLiteral("%1 options").arg(win::PSW));
        });

        // The status window: both pages.
        visit(win::STATUS, [&](Form* f) {
            auto* w = qobject_cast<StatusWindow*>(f);
            QTreeWidgetItem* root = w->TreeView1->topLevelItem(0);
            for (int i = 0; i < root->childCount(); ++i) {
                w->TreeView1->setCurrentItem(root->child(i));
                check(w, QStringLiteral("%1 %2").arg(win::STATUS, root->child(i)->text(0)));
            }
        });

        // The on-line editor: every page, the sensor page for a resolver and
        // for an encoder.
        visit(win::MENUPAR, [&](Form* f) {
            auto* w = qobject_cast<EditorWindow*>(f);
            QTreeWidgetItem* root = w->TreeView1->topLevelItem(0);
            for (int i = 0; i < root->childCount(); ++i) {
                QTreeWidgetItem* node = root->child(i);
                for (int sensor : {0x0000, 0x0800}) {
                    link.drive().setWord(addr::ControlWord, sensor);
                    w->TreeView1_NodeClick(node);
                    check(w, QStringLiteral("%1 %2 (640 = %3)").arg(win::MENUPAR, node->text(0)).arg(sensor));
                }
            }
        });

        // The oscilloscope with its readings shown: the cursors at the far
        // ends of the widest screen (10 S) and of the count axis.
        visit(win::OSCILLO, [&](Form* f) {
            auto* w = qobject_cast<ScopeWindow*>(f);
            w->Xscale->setPairIndex(8);
            w->CWButton2->setChecked(true);
            w->CWGraph1->setCursorX(1, 0.5);
            w->CWGraph1->setCursorY(1, 0);
            w->CWGraph1->setCursorX(2, 9765.62);
            w->CWGraph1->setCursorY(2, 255);
            w->CWGraph1_CursorChange();
            check(w, QStringLiteral("%1 readings").arg(win::OSCILLO));
            cuts << CutCells(w->MSFlexGrid1, win::OSCILLO);
        });

        QVERIFY2(cuts.isEmpty(), qPrintable(cuts.join(QLatin1Char('\n'))));
    }
};

int main(int argc, char** argv)
{
    // The service password's suffix in a configuration folder of the test's
    // own.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QApplication app(argc, argv);
    {
        QSettings s(PasswordSettingsPath(), QSettings::IniFormat);
        s.setValue(QStringLiteral("service/PasswordSuffix"), kSuffix);
    }
    TestCaptions test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_captions.moc"
