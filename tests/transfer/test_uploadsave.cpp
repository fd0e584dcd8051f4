// The upload's save dialog: it asks before it replaces a file, and a name
// typed without an extension gets the release's before that question, so an
// upload saved as "up1" is written as up1.NNd, which the parameter-file
// editor then opens; a name of another release, or a link to such a file,
// is refused.
#include "transfer/uploadwindow.h"

#include "parfiles/editorwindow.h"
#include "parfiles/parfiles.h"
#include "transferfixture.h"
#include "widgets/linklabel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressBar>
#include <QTimer>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace hx;
using transfertest::Fixture;

class UploadSaveTest : public QObject {
    Q_OBJECT

private slots:
    void typedNameGetsTheExtension_data()
    {
        QTest::addColumn<int>("release");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("written");
        QTest::newRow("3200, up1") << 3200 << "up1" << "32d" << "up1.32d";
        QTest::newRow("5200, up1") << 5200 << "up1" << "52d" << "up1.52d";
        QTest::newRow("3200, with an extension") << 3200 << "up1.bak" << "32d" << "up1.bak";
        QTest::newRow("3200, the extension typed") << 3200 << "up1.32d" << "32d" << "up1.32d";
    }
    void typedNameGetsTheExtension()
    {
        QFETCH(int, release);
        QFETCH(QString, typed);
        QFETCH(QString, written);
        Fixture fx(release);
        QVERIFY(fx.ok);
        QTemporaryDir dir;
        Fixture::trigger("UpPar", 2);
        auto* w = Fixture::window<UploadWindow>(win::DOWN);
        QVERIFY(w);
        QTRY_VERIFY(w->Label2->isEnabled());

        fx.dialogs.answers << dir.filePath(typed);
        QTest::mouseClick(w->Label2, Qt::LeftButton);
        QCOMPARE(fx.dialogs.requests.size(), 1);
        const FileDialogRequest& r = fx.dialogs.requests.first();
        QCOMPARE(r.kind, FileDialogKind::Save);
        QVERIFY(r.confirmOverwrite);
        QTEST(r.defaultSuffix, "suffix");
        QCOMPARE(w->destination->text(), dir.filePath(written));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{written});
        QCOMPARE(transfertest::ReadAll(dir.filePath(written)).count("\r\n"), 1024);
        QVERIFY(fx.boxes.isEmpty());
        if (!written.endsWith('d'))
            return;

        // The parameter-file editor opens it with the release's templates.
        RegisterParfilesWindows();
        auto* editor = qobject_cast<ParameterEditor*>(Registry::instance().show(win::PARAMETER));
        QVERIFY(editor);
        fx.dialogs.answers << dir.filePath(written);
        editor->btnOpen_Click();
        QVERIFY2(fx.boxes.isEmpty(), fx.boxes.isEmpty() ? "" : qPrintable(fx.boxes.first().text));
        QCOMPARE(editor->openfile, QString("1"));
        QCOMPARE(editor->numrelease->text(), release == 5200 ? QString("5.2") : QString("3.2"));
        QVERIFY(editor->MSFlexGrid1->rowCount() > 1);
    }

    // The upload writes only a file of the drive's release: a name of
    // another release (typed over the dialog's own), or a name of the
    // release that is a symbolic link to another release's file, would open
    // as that release. Refused before the first request, naming the file
    // the link ends on; the file stays as it was and the poll goes on.
    void otherReleaseRefused_data()
    {
        QTest::addColumn<int>("release");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("linkTo"); // the file typed is a link to, or none
        QTest::addColumn<QString>("why");
        QTest::newRow("3200, up.30d") << 3200 << "up.30d" << ""
            << "The extension .30d is release 3.0's: a release 3.2 parameter file takes the extension .32d.";
        QTest::newRow("3200, link.32d to old.30d") << 3200 << "link.32d" << "old.30d"
            << "It is a link to the file %1.\rThe extension .30d is release 3.0's: a release 3.2 parameter file "
               "takes the extension .32d.";
        QTest::newRow("5200, link.52d to old.50d") << 5200 << "link.52d" << "old.50d"
            << "It is a link to the file %1.\rThe extension .50d is release 5.0's: a release 5.2 parameter file "
               "takes the extension .52d.";
    }
    void otherReleaseRefused()
    {
        QFETCH(int, release);
        QFETCH(QString, typed);
        QFETCH(QString, linkTo);
        QFETCH(QString, why);
        Fixture fx(release);
        QVERIFY(fx.ok);
        QTemporaryDir dir;
        const QString kept = dir.filePath(linkTo.isEmpty() ? typed : linkTo);
        {
            QFile f(kept);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("old\r\n");
        }
        if (!linkTo.isEmpty()) {
            QVERIFY(QFile::link(linkTo, dir.filePath(typed)));
            why = why.arg(kept);
        }
        Fixture::trigger("UpPar", 2);
        auto* w = Fixture::window<UploadWindow>(win::DOWN);
        QVERIFY(w);
        QTRY_VERIFY(w->Label2->isEnabled());

        fx.dialogs.answers << dir.filePath(typed);
        QTest::mouseClick(w->Label2, Qt::LeftButton);
        QCOMPARE(fx.boxes.size(), 1);
        QCOMPARE(fx.boxes.first().text, "The file cannot be saved: " + dir.filePath(typed) + "\r" + why);
        QCOMPARE(fx.boxes.first().icon, MsgIcon::Critical);
        QCOMPARE(transfertest::ReadAll(kept), QByteArray("old\r\n"));
        QCOMPARE(w->ProgressBar1->value(), 0);
        QVERIFY(w->tempo->isActive());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::System).size(), linkTo.isEmpty() ? 1 : 2);
        if (!linkTo.isEmpty())
            QVERIFY(QFileInfo(dir.filePath(typed)).isSymLink());
    }
};

QTEST_MAIN(UploadSaveTest)
#include "test_uploadsave.moc"
