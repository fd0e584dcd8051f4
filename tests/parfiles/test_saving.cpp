// Saving parameter files: both writers byte for byte, the save question, a
// failed save, the save dialog's filter.
#include "editorfixture.h"
#include "filesizelimit.h"
#include "parfiles/writers.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

using namespace hx;
using namespace fixture;

namespace {

// Speed (index 3) changed to 2500 and bit 0 of STATUS set (the word is then
// written unsigned), rebuilt.
QByteArray ExpectedRebuilt()
{
    return "40961\r\n 7 \r\n150\r\n2500\r\n500\r\n123\r\n" + Repeat("-1\r\n", 250)
        + " 40962 \r\n 8 \r\n 151 \r\n 2501 \r\n 501 \r\n 124 \r\n" + Repeat("-1\r\n", 250)
        + " 40963 \r\n 9 \r\n 152 \r\n 2502 \r\n 502 \r\n 125 \r\n" + Repeat("-1\r\n", 250)
        + Repeat("-1\r\n", 256);
}

// The same edits, copied from the opened file.
QByteArray ExpectedCopied()
{
    return " 40961\r\n 7 \r\n 150\r\n 2500\r\n 500\r\n 123\r\n" + Repeat("-1 \r\n", 250)
        + " 40962\r\n 99 \r\n 151\r\n 2501\r\n 501\r\n 124\r\n" + Repeat("-1 \r\n", 250)
        + " 40963\r\n 98 \r\n 152\r\n 2502\r\n 502\r\n 125\r\n" + Repeat("-1 \r\n", 250)
        + Repeat("-1\r\n", 256);
}

void Edit(ParameterEditor* w)
{
    Type(w, 3, "2500\n");
    w->MSFlexGrid1->setCurrentCell(1, 1);
    w->MSFlexGrid1_MouseDown(1, 1);
    w->MSFlexGrid2->setCurrentCell(1, 1);
    w->MSFlexGrid2_Click(1);
}


} // namespace

class TestSaving : public QObject {
    Q_OBJECT
private slots:
    void init() { Reset(); }
    void cleanup() { Registry::instance().reset(); }

    void saveOntoTheOpenedFile()
    {
        Opened s;
        ParameterEditor* w = s.w;
        Edit(w);
        s.dialogs.answers << s.folder.path("motor.32d");
        w->btnSave_Click();
        QCOMPARE(Read(s.folder.path("motor.32d")), ExpectedRebuilt());
        QCOMPARE(w->salva, QString("1"));
        QCOMPARE(w->destination->text(), s.folder.path("motor.32d"));
        QCOMPARE(LastDialogFileName, s.folder.path("motor.32d"));
        QCOMPARE(s.dialogs.requests.last().kind, FileDialogKind::Save);
        QCOMPARE(s.dialogs.requests.last().filter, QString("Parametri (*.32d)|*.32d"));
        QVERIFY(s.boxes.boxes.isEmpty());
    }

    void closeWrites_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("another file: copied") << "copy.32d" << ExpectedCopied();
        QTest::newRow("the opened file spelt otherwise: rebuilt") << "./sub/../motor.32d" << ExpectedRebuilt();
    }
    void closeWrites()
    {
        QFETCH(QString, target);
        QFETCH(QByteArray, expected);
        Folder folder;
        QDir(folder.dir.path()).mkdir("sub");
        ParameterEditor* w = LoadEditor();
        FileDialogSeam dialogs;
        MsgSeam boxes;
        Open(w, dialogs, folder.path("motor.32d"));
        Edit(w);
        boxes.answers << MsgAnswer::Yes;
        dialogs.answers << folder.dir.path() + "/" + target;
        Registry::instance().unload(win::PARAMETER);
        QCOMPARE(Texts(boxes), QStringList{"Parameters file still to be saved.\rData will be lost if the file will not be saved.\rSave file?"});
        QCOMPARE(boxes.boxes[0].title, QString("Save File Parameters"));
        QCOMPARE(boxes.boxes[0].icon, MsgIcon::Critical);
        QCOMPARE(boxes.boxes[0].buttons, MsgButtons::YesNo);
        QCOMPARE(Read(QDir::cleanPath(folder.dir.path() + "/" + target)), expected);
    }

    void hiddenSecondLineOfAHundred()
    {
        QByteArray data = "#h\r\n*P0\t0\tV\t0\t0\t100\t1\t1\r\nhidden\r\n";
        for (int i = 2; i < 100; ++i)
            data += "*P\t0\tV\t0\t-100\t100\t1\t1\r\n";
        tmpl::DataTemplate t;
        QVERIFY(tmpl::ParseDataTemplate(data, &t, nullptr));
        image::ImageLines opened;
        for (int k = 0; k < 768; ++k) {
            opened.texts << (k == 1 ? " 42 " : k == 257 ? "7" : " 0 ");
            opened.values << (k == 1 ? 42 : k == 257 ? 7 : 0);
        }
        QVector<qint64> raw(99, 5);
        raw[0] = -3;
        const QStringList lines = save::Salvafile(t, opened, raw);
        QCOMPARE(lines.size(), 1024);
        QCOMPARE(lines.mid(0, 3), (QStringList{"-3", " 42 ", "5"}));
        QCOMPARE(lines.mid(256, 3), (QStringList{"-2 ", " 43 ", " 6 "}));
        QCOMPARE(lines.mid(512, 3), (QStringList{"-1 ", " 44 ", " 7 "}));
        QCOMPARE(lines.at(99), QString("5"));
        for (int b = 0; b < 3; ++b)
            for (int i = 100; i < 256; ++i)
                QCOMPARE(lines.at(b * 256 + i), QString("-1"));
        const QStringList copied = save::Dataconv(t, opened, raw);
        QCOMPARE(copied.mid(0, 3), (QStringList{"-3", " 42 ", " 5"}));
        QCOMPARE(copied.mid(256, 3), (QStringList{"-2", "7", " 6"}));
        QCOMPARE(copied.at(100), QString(" 0 "));
        QCOMPARE(copied.at(768), QString("-1"));
        QCOMPARE(copied.size(), 1024);
    }

    void question_data()
    {
        QTest::addColumn<QString>("story");
        QTest::addColumn<bool>("asks");
        QTest::newRow("opened, never saved") << "open" << true;
        QTest::newRow("saved, then edited") << "open save edit" << true;
        QTest::newRow("saved, unedited") << "open save" << false;
        QTest::newRow("saved, same value entered again") << "open save same" << false;
        QTest::newRow("opened after a save") << "open save open" << false;
        QTest::newRow("bit switched after a save") << "open save bit" << true;
        QTest::newRow("nothing opened") << "" << false;
    }
    void question()
    {
        QFETCH(QString, story);
        Folder folder;
        ParameterEditor* w = LoadEditor();
        FileDialogSeam dialogs;
        MsgSeam boxes;
        for (const QString& step : story.split(' ', Qt::SkipEmptyParts)) {
            if (step == "open")
                Open(w, dialogs, folder.path("motor.32d"));
            else if (step == "save") {
                dialogs.answers << folder.path("saved.32d");
                w->btnSave_Click();
            } else if (step == "edit")
                Type(w, 3, "20\n");
            else if (step == "same")
                Type(w, 3, "3000\n");
            else if (step == "bit") {
                w->MSFlexGrid1->setCurrentCell(1, 1);
                w->MSFlexGrid1_MouseDown(1, 1);
                w->MSFlexGrid2->setCurrentCell(1, 1);
                w->MSFlexGrid2_Click(1);
            }
        }
        const QByteArray before = Read(folder.path("saved.32d"));
        const int requests = int(dialogs.requests.size());
        boxes.answers << MsgAnswer::No;
        Registry::instance().unload(win::PARAMETER);
        QTEST(boxes.boxes.size() == 1, "asks");
        // No writes nothing and shows no dialog.
        QCOMPARE(int(dialogs.requests.size()), requests);
        QCOMPARE(Read(folder.path("saved.32d")), before);
    }

    void askSaveParamFileTexts()
    {
        MsgSeam boxes;
        boxes.answers << MsgAnswer::Yes << MsgAnswer::No;
        int answer = 0;
        AskSaveParamFile(0, answer);
        QCOMPARE(answer, 6);
        QCOMPARE(boxes.boxes[0].title, QString("Save File Parameter"));
        QCOMPARE(boxes.boxes[0].text, QString("File dei parametri ancora da salvare.\rNel caso non si salvi il file i dati andranno persi completamente.\rSalvare il file?"));
        AskSaveParamFile(2, answer);
        QCOMPARE(answer, 7);
        QCOMPARE(boxes.boxes[1].title, QString("Sauvegarderle le Fichier"));
        answer = 42;
        AskSaveParamFile(3, answer);
        QCOMPARE(answer, 42);
        QCOMPARE(boxes.boxes.size(), 2);
    }

    void openAsksFirst()
    {
        Opened s;
        ParameterEditor* w = s.w;
        // Yes saves and stops: no open dialog.
        s.boxes.answers << MsgAnswer::Yes;
        s.dialogs.answers << s.folder.path("first.32d");
        w->btnOpen_Click();
        QCOMPARE(s.boxes.boxes.size(), 1);
        QCOMPARE(s.dialogs.requests.size(), 2);
        QCOMPARE(s.dialogs.requests.last().kind, FileDialogKind::Save);
        QCOMPARE(w->salva, QString("1"));
        // The next press opens without asking.
        Open(w, s.dialogs, s.folder.path("motor.32d"));
        QCOMPARE(s.boxes.boxes.size(), 1);
        QCOMPARE(s.dialogs.requests.last().kind, FileDialogKind::Open);
        // Cancelling the Save command's dialog leaves the flag as it was.
        w->btnSave_Click();
        QCOMPARE(w->salva, QString("1"));
        // The save dialog proposes the last name saved here.
        QCOMPARE(s.dialogs.requests.last().directory, s.folder.path("first.32d"));
    }

    void failedSave()
    {
        Opened s;
        ParameterEditor* w = s.w;
        Write(s.folder.path("target.32d"), "old\r\n");
        s.dialogs.answers << s.folder.path("saved.32d");
        w->btnSave_Click();
        s.dialogs.answers << s.folder.path("target.32d");
        {
            FileSizeLimit limit(100);
            w->btnSave_Click();
        }
        QCOMPARE(s.boxes.boxes.size(), 1);
        QVERIFY(s.boxes.boxes[0].text.startsWith("The file cannot be saved: " + s.folder.path("target.32d") + "\r"));
        QVERIFY(s.boxes.boxes[0].text.size() > QString("The file cannot be saved: " + s.folder.path("target.32d") + "\r").size());
        QCOMPARE(s.boxes.boxes[0].icon, MsgIcon::Critical);
        QCOMPARE(w->salva, QString("0"));
        QCOMPARE(w->destination->text(), s.folder.path("saved.32d"));
        QCOMPARE(Read(s.folder.path("target.32d")), QByteArray("old\r\n"));

        // At close: the message, then the dialog again; Cancel closes unsaved.
        s.boxes.answers << MsgAnswer::Yes;
        s.dialogs.answers << s.folder.path("none/x.32d");
        const int before = int(s.dialogs.requests.size());
        Registry::instance().unload(win::PARAMETER);
        QCOMPARE(s.boxes.boxes.size(), 3);
        QVERIFY(s.boxes.boxes[2].text.startsWith("The file cannot be saved: " + s.folder.path("none/x.32d")));
        QCOMPARE(int(s.dialogs.requests.size()), before + 2);
        QVERIFY(!Registry::instance().isOpen(win::PARAMETER));
    }

    void saveFilterFollowsTheOpenedName()
    {
        Folder folder;
        Write(folder.path("motor.52d"), Image());
        ParameterEditor* w = LoadEditor();
        FileDialogSeam dialogs;
        Open(w, dialogs, folder.path("motor.52d"));
        w->btnSave_Click();
        QCOMPARE(dialogs.requests.last().filter, QString("Parametri (*.52d)|*.52d"));
        QCOMPARE(dialogs.requests.last().kind, FileDialogKind::Save);
    }

    // Both save dialogs (Save, and the close's) ask before they replace a
    // file, and give a name typed without an extension the release's, before
    // that question: "press10a" is written as press10a.32d, which opens again
    // as release 3.2. A name with an extension is kept as typed.
    void saveDialogOptionsAndTypedName_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::newRow("Save, press10a") << "save" << "press10a" << "press10a.32d";
        QTest::newRow("Save, up1") << "save" << "up1" << "up1.32d";
        QTest::newRow("Save, with an extension") << "save" << "copy.txt" << "copy.txt";
        QTest::newRow("close, press10a") << "close" << "press10a" << "press10a.32d";
        QTest::newRow("Save, upper-case D") << "save" << "copy.32D" << "copy.32D";
    }
    void saveDialogOptionsAndTypedName()
    {
        QFETCH(QString, how);
        QFETCH(QString, typed);
        QFETCH(QString, written);
        Opened s;
        ParameterEditor* w = s.w;
        Edit(w);
        s.dialogs.answers << s.folder.path(typed);
        if (how == "save") {
            w->btnSave_Click();
            QCOMPARE(w->destination->text(), s.folder.path(written));
            QCOMPARE(w->salva, QString("1"));
        } else {
            s.boxes.answers << MsgAnswer::Yes;
            Registry::instance().unload(win::PARAMETER);
        }
        const FileDialogRequest& r = s.dialogs.requests.last();
        QCOMPARE(r.kind, FileDialogKind::Save);
        QCOMPARE(r.filter, QString("Parametri (*.32d)|*.32d"));
        QVERIFY(r.confirmOverwrite);
        QCOMPARE(r.defaultSuffix, QString("32d"));
        QVERIFY(!QFile::exists(s.folder.path(typed)) || typed == written);
        QVERIFY(Read(s.folder.path(written)).contains("40961\r\n"));
        if (!written.endsWith(".32d", Qt::CaseInsensitive))
            return;
        // The file written opens again as release 3.2 with the edits.
        Registry::instance().reset();
        ParameterEditor* again = LoadEditor();
        MsgSeam boxes;
        Open(again, s.dialogs, s.folder.path(written));
        QVERIFY(boxes.boxes.isEmpty());
        QCOMPARE(again->numrelease->text(), QString("3.2"));
        QCOMPARE(Cell(again->MSFlexGrid1, 3, 1), QString("2500"));
    }
    // A release 3.2 file is never written under another release's extension:
    // saved as backup.30d it would open as release 3.0 (31 rows), and its next
    // save would cut indices 46 to 63 to "-1". The name is refused with a
    // message naming the extension expected; an existing file of that name
    // stays as it was.
    // The same for a name of the release that is a symbolic link to a file
    // of another: the save would write through the link into old.30d, so
    // the file the link ends on is judged, and named in the message.
    void otherReleaseRefused_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("linkTo"); // the file typed is a link to, or none
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("why");
        QTest::newRow("Save, backup.30d") << "save" << "backup.30d" << "" << 1
            << "The extension .30d is release 3.0's: a release 3.2 parameter file takes the extension .32d.";
        QTest::newRow("Save, backup.52D") << "save" << "backup.52D" << "" << 1
            << "The extension .52d is release 5.2's: a release 3.2 parameter file takes the extension .32d.";
        QTest::newRow("Save, Italian") << "save" << "backup.30d" << "" << 0
            << QString::fromUtf8("L'estensione .30d è della release 3.0: un file dei parametri della release 3.2 ha l'estensione .32d.");
        QTest::newRow("close, backup.30d") << "close" << "backup.30d" << "" << 1
            << "The extension .30d is release 3.0's: a release 3.2 parameter file takes the extension .32d.";
        QTest::newRow("Save, link.32d to old.30d") << "save" << "link.32d" << "old.30d" << 1
            << "It is a link to the file %1.\rThe extension .30d is release 3.0's: a release 3.2 parameter file takes "
               "the extension .32d.";
        QTest::newRow("Save, link.32d to old.30d, Italian") << "save" << "link.32d" << "old.30d" << 0
            << QString::fromUtf8("È un collegamento al file %1.\rL'estensione .30d è della release 3.0: un file dei "
                                 "parametri della release 3.2 ha l'estensione .32d.");
        QTest::newRow("Save, link.32d to a link to old.30d") << "save" << "link.32d" << "mid.32d>old.30d" << 1
            << "It is a link to the file %1.\rThe extension .30d is release 3.0's: a release 3.2 parameter file takes "
               "the extension .32d.";
        QTest::newRow("close, link.32d to old.30d") << "close" << "link.32d" << "old.30d" << 1
            << "It is a link to the file %1.\rThe extension .30d is release 3.0's: a release 3.2 parameter file takes "
               "the extension .32d.";
    }
    void otherReleaseRefused()
    {
        QFETCH(QString, how);
        QFETCH(QString, typed);
        QFETCH(QString, linkTo);
        QFETCH(int, language);
        QFETCH(QString, why);
        Opened s;
        ParameterEditor* w = s.w;
        LanguageIndex = language;
        Edit(w);
        if (linkTo.isEmpty()) {
            Write(s.folder.path(typed), "old\r\n");
        } else {
            // "a>b": typed is a link to a, a link to b, the file.
            const QString file = linkTo.section('>', -1);
            Write(s.folder.path(file), "old\r\n");
            QVERIFY(s.folder.link(typed, linkTo));
            why = why.arg(s.folder.path(file));
        }
        s.dialogs.answers << s.folder.path(typed);
        const QString first = (language == 0 ? "Impossibile salvare il file: " : "The file cannot be saved: ") + s.folder.path(typed);
        if (how == "save") {
            w->btnSave_Click();
            QCOMPARE(Texts(s.boxes), QStringList{first + "\r" + why});
            QCOMPARE(s.boxes.boxes[0].icon, MsgIcon::Critical);
            QCOMPARE(s.boxes.boxes[0].title, QString("HX4400 Loader"));
            QCOMPARE(w->salva, QString("0"));
            QCOMPARE(w->destination->text(), QString());
        } else {
            // The close asks for a name again, and a name of the release is written.
            s.boxes.answers << MsgAnswer::Yes;
            s.dialogs.answers << s.folder.path("good.32d");
            Registry::instance().unload(win::PARAMETER);
            QCOMPARE(s.boxes.boxes.size(), 2);
            QCOMPARE(s.boxes.boxes[1].text, first + "\r" + why);
            QCOMPARE(s.dialogs.requests.size(), 3);
            QCOMPARE(Read(s.folder.path("good.32d")), ExpectedCopied());
        }
        QCOMPARE(Read(s.folder.path(typed)), QByteArray("old\r\n"));
        if (!linkTo.isEmpty())
            QVERIFY(QFileInfo(s.folder.path(typed)).isSymLink());
    }

    // A file opened through a link is saved as the release of the file the
    // link leads to: link.32d, a link to a 3.0 file, is saved as release 3.0
    // (its template's three parameters, "-1" at every other index, as the
    // file had them); the link's own name, a release 3.2 name, is refused and
    // the 3.0 file behind it stays as it was.
    void openedThroughALinkSavesAsTheFileItLeadsTo()
    {
        Folder folder;
        Write(folder.path("old.30d"), OldImage());
        QVERIFY(folder.link("link.32d", "old.30d"));
        ParameterEditor* w = LoadEditor();
        FileDialogSeam dialogs;
        MsgSeam boxes;
        Open(w, dialogs, folder.path("link.32d"));
        QCOMPARE(Texts(boxes), QStringList{});
        Type(w, 2, "42\n");
        dialogs.answers << folder.path("link.32d");
        w->btnSave_Click();
        QCOMPARE(Texts(boxes), QStringList{"The file cannot be saved: " + folder.path("link.32d")
                                           + "\rThe extension .32d is release 3.2's: a release 3.0 parameter file takes "
                                             "the extension .30d."});
        QCOMPARE(Read(folder.path("old.30d")), OldImage());
        dialogs.answers << folder.path("new.30d");
        w->btnSave_Click();
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(dialogs.requests.last().filter, QString("Parametri (*.30d)|*.30d"));
        QCOMPARE(Read(folder.path("new.30d")),
                 "11\r\n42\r\n13\r\n" + Repeat("-1\r\n", 253) + " 12 \r\n 43 \r\n 14 \r\n" + Repeat("-1\r\n", 253)
                     + " 13 \r\n 44 \r\n 15 \r\n" + Repeat("-1\r\n", 253) + Repeat("-1\r\n", 256));
        QCOMPARE(Read(folder.path("old.30d")), OldImage());
    }

    // A link to a file of the release is saved through: the file it points
    // to gets the image, and the link stays a link.
    void linkOfTheReleaseWrittenThrough()
    {
        Opened s;
        ParameterEditor* w = s.w;
        LanguageIndex = 1;
        Edit(w);
        QVERIFY(QDir(s.folder.dir.path()).mkdir("sub"));
        Write(s.folder.path("sub/kept.32d"), "old\r\n");
        QVERIFY(QFile::link("sub/kept.32d", s.folder.path("link.32d")));
        s.dialogs.answers << s.folder.path("link.32d");
        w->btnSave_Click();
        QCOMPARE(Texts(s.boxes), QStringList{});
        QCOMPARE(w->salva, QString("1"));
        QCOMPARE(Read(s.folder.path("sub/kept.32d")), ExpectedRebuilt());
        QVERIFY(QFileInfo(s.folder.path("link.32d")).isSymLink());
        QCOMPARE(QDir(s.folder.path("sub")).entryList(QDir::Files), QStringList{"kept.32d"});
    }

    // Open, Save and open again each shipped example: every row shows the
    // same name, value and unit, and every line of the file holds the same
    // number as before (the editor's save writes the same numbers in its own
    // forms).
    void shippedExamplesSaveUnchanged_data()
    {
        QTest::addColumn<QString>("example");
        for (const char* nn : {"10", "11", "14", "20", "30", "32", "40", "50", "52"})
            QTest::newRow(nn) << QString("example%1.%1d").arg(nn);
    }
    void shippedExamplesSaveUnchanged()
    {
        QFETCH(QString, example);
        QTemporaryDir dir;
        const QString opened = dir.filePath(example);
        QVERIFY(QFile::copy(QStringLiteral(HX_PARFILES_TEST_DATA "/") + example, opened));
        const QString saved = dir.filePath("saved" + example.right(4));
        FileDialogSeam dialogs;
        MsgSeam boxes;
        auto table = [](ParameterEditor* w) {
            QStringList rows;
            for (int r = 0; r < w->MSFlexGrid1->rowCount(); ++r)
                rows << Cell(w->MSFlexGrid1, r, 0) + "|" + Cell(w->MSFlexGrid1, r, 1) + "|" + Cell(w->MSFlexGrid1, r, 2)
                        + "|" + Cell(w->MSFlexGrid1, r, 3);
            return rows;
        };
        ParameterEditor* w = LoadEditor();
        Open(w, dialogs, opened);
        QCOMPARE(w->openfile, QString("1"));
        const QStringList before = table(w);
        QVERIFY(before.size() > 1);
        dialogs.answers << saved;
        w->btnSave_Click();
        QCOMPARE(w->salva, QString("1"));
        Registry::instance().reset();
        ParameterEditor* again = LoadEditor();
        Open(again, dialogs, saved);
        QVERIFY2(boxes.boxes.isEmpty(), qPrintable(Texts(boxes).join('\n')));
        QCOMPARE(table(again), before);
        image::ImageLines original, written;
        QVERIFY(image::ReadImageFile(opened, image::kLines, 1, &original, nullptr));
        QVERIFY(image::ReadImageFile(saved, image::kLines, 1, &written, nullptr));
        for (int k = 0; k < image::kLines; ++k)
            QVERIFY2(written.values.at(k) == original.values.at(k),
                     qPrintable(QString("line %1: %2, was %3").arg(k).arg(written.values.at(k)).arg(original.values.at(k))));
    }
};

QTEST_MAIN(TestSaving)
#include "test_saving.moc"
