// The Help command and the information window.
#include "shell/commands.h"
#include "shell/help.h"
#include "shell/infowindow.h"

#include "platform/system.h"
#include "shell/cmdfixture.h"

#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QtTest>

using namespace hx;
using namespace cmdtest;

namespace {

const QString kTitle = QStringLiteral("HX4400 Loader");

QStringList StandIns()
{
    QStringList ids = kWorkingWindows;
    ids.removeAll(win::INFO);
    return ids;
}

} // namespace

class TestHelpInfo : public QObject {
    Q_OBJECT

    std::unique_ptr<Fixture> fx;
    QList<QUrl> opened;
    bool viewerAnswers = true;

private slots:
    void init()
    {
        fx = std::make_unique<Fixture>(3200, StandIns());
        QVERIFY(fx->ok);
        Registry::instance().registerWindow(win::INFO, [] { return new InfoWindow; });
        opened.clear();
        viewerAnswers = true;
        SetHelpOpener([this](const QUrl& url) {
            opened << url;
            g_events << QStringLiteral("help ") + url.toLocalFile();
            return viewerAnswers;
        });
    }
    void cleanup()
    {
        SetHelpOpener(nullptr);
        SetProgramFolder(QString());
        fx.reset();
    }

    // The help file of the language opens first; the close list follows and
    // leaves the information window open.
    void helpOpensTheFile_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("file");
        QTest::newRow("it") << 0 << QStringLiteral("HX4400.chm");
        QTest::newRow("en") << 1 << QStringLiteral("HX4400ENG.chm");
    }
    void helpOpensTheFile()
    {
        QFETCH(int, language);
        QFETCH(QString, file);
        QTemporaryDir dir;
        const QString path = dir.path() + "/" + file;
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("ITSF");
        f.close();
        LanguageIndex = language;
        HelpFilePath = path;
        Registry::instance().show(win::INFO);
        OpenAll(StandIns());

        CmdHelp();

        QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(path)});
        QStringList expected{"help " + path};
        expected << UnloadsOf(closelist::Help);
        QCOMPARE(g_events, expected);
        QVERIFY(fx->seam.boxes.isEmpty());
        QVERIFY(Registry::instance().isOpen(win::INFO));
        QVERIFY(Registry::instance().isOpen(win::CONV40));
    }

    // A missing file, or no program to show it, is said plainly; the close
    // list runs all the same.
    void helpCannotOpen_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("start");
        QTest::newRow("missing it") << 0 << false << QStringLiteral("File della guida non trovato:");
        QTest::newRow("missing en") << 1 << false << QStringLiteral("The help file was not found:");
        QTest::newRow("no viewer it") << 0 << true << QStringLiteral("Impossibile aprire la guida");
        QTest::newRow("no viewer en") << 1 << true << QStringLiteral("The help cannot be opened");
    }
    void helpCannotOpen()
    {
        QFETCH(int, language);
        QFETCH(bool, exists);
        QFETCH(QString, start);
        QTemporaryDir dir;
        const QString path = dir.path() + (language == 0 ? "/HX4400.chm" : "/HX4400ENG.chm");
        if (exists) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        viewerAnswers = false;
        LanguageIndex = language;
        HelpFilePath = path;
        OpenAll(StandIns());

        CmdHelp();

        QCOMPARE(opened.size(), exists ? 1 : 0);
        QCOMPARE(fx->seam.boxes.size(), 1);
        const MsgRecord& box = fx->seam.boxes[0];
        QVERIFY2(box.text.startsWith(start), qPrintable(box.text));
        QVERIFY(box.text.endsWith("\r" + path));
        QCOMPARE(box.title, kTitle);
        QCOMPARE(box.icon, MsgIcon::Critical);
        QStringList unloads;
        for (const QString& e : g_events)
            if (e.startsWith("unload "))
                unloads << e;
        QCOMPARE(unloads, UnloadsOf(closelist::Help));
        QVERIFY(g_events.indexOf("box " + kTitle) < g_events.indexOf(unloads.first()));
    }

    void helpOtherLanguage()
    {
        LanguageIndex = 2;
        HelpFilePath = QStringLiteral("/nowhere/HX4400.chm");
        OpenAll(StandIns());
        CmdHelp();
        QVERIFY(opened.isEmpty());
        QVERIFY(fx->seam.boxes.isEmpty());
        QCOMPARE(g_events, UnloadsOf(closelist::Help));
    }

    // The build places both compiled help files beside the program.
    void helpFilesDelivered_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("it") << QStringLiteral("HX4400.chm");
        QTest::newRow("en") << QStringLiteral("HX4400ENG.chm");
    }
    void helpFilesDelivered()
    {
        QFETCH(QString, file);
        QFile f(ProgramFolder() + "/" + file);
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName() + " is missing: build the hx_help target"));
        QCOMPARE(f.read(4), QByteArray("ITSF")); // compiled HTML help
        QVERIFY(f.size() > 1000);
    }

    void infoWindow()
    {
        Form* w = Registry::instance().show(win::INFO);
        QVERIFY(w);
        QVERIFY(w->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(w->palette().color(QPalette::Window), QColor(0xE0, 0xE0, 0xE0));
        auto* label1 = w->findChild<QLabel*>("Label1");
        auto* label2 = w->findChild<QLabel*>("Label2");
        QVERIFY(label1 && label2);
        QCOMPARE(label1->text(), QStringLiteral("HX4400 Loader"));
        QCOMPARE(label2->text(), QStringLiteral("Release Version 2.0.0"));
        QCOMPARE(label1->palette().color(QPalette::WindowText), QColor(0xC0, 0x00, 0x00));
        QCOMPARE(label2->palette().color(QPalette::WindowText), QColor(0xC0, 0x00, 0x00));
        auto* frame1 = w->findChild<QGroupBox*>("Frame1");
        QVERIFY(frame1);
        QCOMPARE(frame1->title(), QStringLiteral("Realized By:"));
        QStringList lines;
        for (int i = 9; i <= 13; ++i) {
            auto* l = frame1->findChild<QLabel*>(QStringLiteral("Label%1").arg(i));
            QVERIFY(l);
            QCOMPARE(l->palette().color(QPalette::WindowText), QColor(Qt::black));
            lines << l->text();
        }
        QCOMPARE(lines, (QStringList{"HX4400 Loader", "Service and commissioning tool", "for HX4400 servo drives",
                                     "Serial link 19200 baud", "Linux edition"}));
        auto* image1 = w->findChild<QLabel*>("Image1");
        QVERIFY(image1);
        QVERIFY(!image1->pixmap().isNull());
        QVERIFY(!image1->accessibleName().isEmpty());

        // Info again only brings it to the front.
        QCOMPARE(Registry::instance().show(win::INFO), w);
        // Nothing but a click closes it: the close lists leave it open.
        CloseList(closelist::COM + closelist::Help + closelist::UtilityA);
        QVERIFY(Registry::instance().isOpen(win::INFO));
    }

    void infoClickCloses_data()
    {
        QTest::addColumn<QString>("element"); // empty: the window itself
        QTest::addColumn<int>("button");
        QTest::newRow("window") << QString() << int(Qt::LeftButton);
        QTest::newRow("window right button") << QString() << int(Qt::RightButton);
        for (const char* name : {"Label1", "Label2", "Image1", "Frame1", "Label9", "Label10", "Label11", "Label12", "Label13"})
            QTest::newRow(name) << QString::fromLatin1(name) << int(Qt::LeftButton);
    }
    void infoClickCloses()
    {
        QFETCH(QString, element);
        QFETCH(int, button);
        Form* w = Registry::instance().show(win::INFO);
        QVERIFY(w);
        QWidget* target = element.isEmpty() ? w : w->findChild<QWidget*>(element);
        QVERIFY(target);
        QTest::mouseClick(target, Qt::MouseButton(button), {}, QPoint(2, 2));
        QVERIFY(!Registry::instance().isOpen(win::INFO));
    }

    void infoKeyCloses_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("closes");
        QTest::newRow("Escape") << int(Qt::Key_Escape) << true;
        QTest::newRow("Return") << int(Qt::Key_Return) << true;
        QTest::newRow("Space") << int(Qt::Key_Space) << true;
        QTest::newRow("a letter") << int(Qt::Key_A) << false;
    }
    void infoKeyCloses()
    {
        QFETCH(int, key);
        QFETCH(bool, closes);
        Form* w = Registry::instance().show(win::INFO);
        QVERIFY(w);
        QTest::keyClick(w, Qt::Key(key));
        QCOMPARE(!Registry::instance().isOpen(win::INFO), closes);
    }

    // Inside the main window's work area the window keeps no title bar.
    void infoInWorkAreaHasNoTitleBar()
    {
        QMdiArea area;
        area.resize(800, 600);
        area.show();
        Registry::instance().setHost(
            [&area](Form* f) {
                auto* sub = qobject_cast<QMdiSubWindow*>(f->parentWidget());
                if (!sub)
                    sub = area.addSubWindow(f, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
                f->show();
                sub->show();
            },
            [](Form*) {});
        Form* w = Registry::instance().show(win::INFO);
        QVERIFY(w);
        auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
        QVERIFY(sub);
        QCoreApplication::processEvents();
        QCOMPARE(sub->windowFlags(), Qt::SubWindow | Qt::FramelessWindowHint);
        QVERIFY(sub->isVisible());

        QTest::mouseClick(w->findChild<QWidget*>("Label2"), Qt::LeftButton);
        QVERIFY(!Registry::instance().isOpen(win::INFO));
        QVERIFY(!sub->isVisible());
        Registry::instance().clearHost();
    }
};

QTEST_MAIN(TestHelpInfo)
#include "test_help_info.moc"
