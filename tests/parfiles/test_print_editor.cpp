// Printing from the parameter-file editor, end to end: the shipped templates,
// database and example image, the Print button, the preview, and the PDF
// read back with pdftotext. Also the print tables the program ships.
#include "editorfixture.h"
#include "link/dataenvironment.h"
#include "parfiles/reportpreview.h"
#include "previews.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>

using namespace hx;
using namespace fixture;

namespace {

const QString kExamples = QStringLiteral(HX_PARFILES_TEST_DATA);

QByteArray Hash(const QString& path)
{
    return QCryptographicHash::hash(Read(path), QCryptographicHash::Sha256);
}

// The text pdftotext reads from a PDF, its lines simplified, empty ones left out.
QStringList PdfLines(const QString& pdf)
{
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    if (!p.waitForFinished(30000))
        return {"<pdftotext did not finish>"};
    QStringList out;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n')) {
        const QString s = line.simplified();
        if (!s.isEmpty())
            out << s;
    }
    return out;
}

// The example image of a release opened in a new editor window.
ParameterEditor* OpenExample(FileDialogSeam& dialogs, const QString& path)
{
    ParameterEditor* w = LoadEditor();
    Open(w, dialogs, path);
    return w;
}

} // namespace

class TestPrintEditor : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString oldCurrent_;
    const QString database_ = QCoreApplication::applicationDirPath() + "/hx4400Rel2000.sqlite";

private slots:
    void initTestCase()
    {
        // The database and the templates are found in the program folder
        // whatever the current folder.
        oldCurrent_ = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir_.path()));
    }
    void cleanupTestCase() { QDir::setCurrent(oldCurrent_); }
    void init()
    {
        Reset();
        DatabasePath = database_;
    }
    void cleanup()
    {
        Registry::instance().reset();
        qDeleteAll(Previews());
    }

    // The editor prints example32 into a PDF on A4: the heading, the column
    // headings and the path, then each line of the table with its name,
    // value and unit in order (the STATUS line left out), then the bits.
    void printsExampleToPdf()
    {
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        const QString source = dir_.filePath("example32.32d");
        QFile::remove(source);
        QVERIFY(QFile::copy(kExamples + "/example32.32d", source));
        const QByteArray database = Hash(DatabasePath);
        FileDialogSeam dialogs;
        MsgSeam boxes;
        ParameterEditor* w = OpenExample(dialogs, source);
        QCOMPARE(w->MSFlexGrid1->rowCount(), 49);
        w->btnPrint_Click();
        QVERIFY2(boxes.boxes.isEmpty(), qPrintable(Texts(boxes).join(" | ")));
        QCOMPARE(Previews().size(), 1);
        ReportPreview* preview = Previews().first();

        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setOutputFileName(dir_.filePath("example32.pdf"));
        QVERIFY(preview->printTo(&printer));
        const QStringList lines = PdfLines(dir_.filePath("example32.pdf"));

        QCOMPARE(lines.value(0), QString("HX4400 Parameter File HX4400"));
        QCOMPARE(lines.count("HX4400 Parameter File HX4400"), 1);
        int at = lines.indexOf(source);
        QVERIFY2(at > 0, qPrintable(lines.join('\n')));
        QCOMPARE(lines.value(at + 1), QString("Property Value"));
        // STATUS -24576: bits 13 and 15 set; bits 9, 14 and 15 read "x".
        const QStringList bits{"Direction CW x", "Control type Torque x", "Reference Digital x",
                               "HX4400 enable Off x", "Torque improv. Off x", "Analog ILimit Disable x",
                               "Drive enable Off x", "Reference enable Off x", "Control Local x",
                               "VBus Not Ok x", "Position sensor Resolver x", "Loops Disable x", "Keypad Locked x"};
        QStringList expected;
        for (int r = 1; r < w->MSFlexGrid1->rowCount(); ++r) {
            const QString name = Cell(w->MSFlexGrid1, r, 0);
            if (name == "STATUS")
                continue;
            QString value = Cell(w->MSFlexGrid1, r, 1);
            if (name == "Conf. Anal.") {
                QCOMPARE(value, QString("3")); // the example's analog output: current reference
                value = "Curr. Ref.";
            }
            expected << QStringList{name, value, Cell(w->MSFlexGrid1, r, 2)}.join(' ');
        }
        QCOMPARE(expected.size(), 47);
        // The rows follow each other; a new page repeats only the page header.
        QStringList rest = lines.mid(at + 2);
        rest.removeAll(source);
        rest.removeAll("Property Value");
        QCOMPARE(rest, expected + bits);
        // The page header and the path in it on both pages.
        QCOMPARE(lines.count("Property Value"), 2);
        QCOMPARE(lines.count(source), 2);
        QCOMPARE(Hash(DatabasePath), database);
    }

    // Print opens a top-level preview titled with the opened file, after a
    // save with the saved one; the preview goes on working after the editor
    // has closed. The editor's cells stay where they were.
    void previewTitleAndLife()
    {
        const QString source = dir_.filePath("example52.52d");
        QFile::remove(source);
        QVERIFY(QFile::copy(kExamples + "/example52.52d", source));
        FileDialogSeam dialogs;
        MsgSeam boxes;
        ParameterEditor* w = OpenExample(dialogs, source);
        w->MSFlexGrid1->setCurrentCell(5, 1);
        w->btnPrint_Click();
        QCOMPARE(Previews().size(), 1);
        ReportPreview* first = Previews().first();
        QCOMPARE(first->windowTitle(), source);
        QVERIFY(!first->parentWidget());
        QVERIFY(first->isVisible());
        QCOMPARE(QString(first->layout().name), QString("DataReport52"));
        QCOMPARE(w->MSFlexGrid1->currentRow(), 5);
        QCOMPARE(w->MSFlexGrid1->currentColumn(), 1);

        dialogs.answers << dir_.filePath("saved.52d");
        w->btnSave_Click();
        QCOMPARE(w->destination->text(), dir_.filePath("saved.52d"));
        w->btnPrint_Click();
        QCOMPARE(Previews().size(), 2);
        ReportPreview* second = Previews().first() == first ? Previews().last() : Previews().first();
        QCOMPARE(second->windowTitle(), dir_.filePath("saved.52d"));
        QCOMPARE(second->records(), first->records());
        QVERIFY(boxes.boxes.isEmpty());

        Registry::instance().unload(win::PARAMETER);
        QTest::qWait(0);
        QVERIFY(!Registry::instance().isOpen(win::PARAMETER));
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir_.filePath("after.pdf"));
        QVERIFY(second->printTo(&printer));
        QVERIFY(QFileInfo(dir_.filePath("after.pdf")).size() > 1000);
    }

    // A file opened through a link prints as the release it was opened as,
    // that of the file the link leads to: x.32d, a link to a 3.0 file, prints
    // the 3.0 report (the STATUS line left out, its bits after row 31),
    // titled with the name opened.
    void linkPrintsAsTheFileItLeadsTo()
    {
        const QString file = dir_.filePath("example30.30d");
        const QString link = dir_.filePath("x.32d");
        QFile::remove(file);
        QFile::remove(link);
        QVERIFY(QFile::copy(kExamples + "/example30.30d", file));
        QVERIFY(QFile::link("example30.30d", link));
        FileDialogSeam dialogs;
        MsgSeam boxes;
        ParameterEditor* w = OpenExample(dialogs, link);
        QCOMPARE(w->numrelease->text(), QString("3.0"));
        w->btnPrint_Click();
        QVERIFY2(boxes.boxes.isEmpty(), qPrintable(Texts(boxes).join(" | ")));
        QCOMPARE(Previews().size(), 1);
        ReportPreview* preview = Previews().first();
        QCOMPARE(preview->windowTitle(), link);
        QCOMPARE(QString(preview->layout().name), QString("DataReport30"));
        QCOMPARE(preview->margins().top, 100);
        QCOMPARE(preview->records().value(29).variabile, Cell(w->MSFlexGrid1, 31, 0));
        QCOMPARE(preview->records().value(30).unita, QString("x"));
    }

    // With no file open, Print does nothing.
    void nothingBeforeOpen()
    {
        MsgSeam boxes;
        ParameterEditor* w = LoadEditor();
        w->btnPrint_Click();
        QVERIFY(Previews().isEmpty());
        QVERIFY(boxes.boxes.isEmpty());
    }

    // A typed value not yet entered is not printed: the value as it stood.
    void typingNotPrinted()
    {
        Opened s;
        Type(s.w, 3, "42");
        s.w->btnPrint_Click();
        QCOMPARE(Previews().size(), 1);
        QCOMPARE(Previews().first()->records().at(1).valore, QString("3000"));
    }

    // Each print table: one record per line its release prints, named as
    // the English template names it.
    void shippedPrintTables_data()
    {
        QTest::addColumn<QString>("nn");
        QTest::addColumn<int>("records");
        QTest::addColumn<bool>("statusPrinted");
        QTest::newRow("1.0") << "10" << 21 << true;
        QTest::newRow("1.1") << "11" << 21 << true;
        QTest::newRow("1.4") << "14" << 22 << true;
        QTest::newRow("2.0") << "20" << 21 << true;
        QTest::newRow("3.0") << "30" << 30 << false;
        QTest::newRow("3.2") << "32" << 47 << false;
        QTest::newRow("4.0") << "40" << 30 << false;
        QTest::newRow("5.0") << "50" << 30 << false;
        QTest::newRow("5.2") << "52" << 35 << false;
    }
    void shippedPrintTables()
    {
        QFETCH(QString, nn);
        QFETCH(int, records);
        QFETCH(bool, statusPrinted);
        const dataenv::Command* command = dataenv::FindCommand(nn == "10" ? QString("parameter") : "parameter" + nn);
        QVERIFY(command);
        QCOMPARE(QString(command->table), "parametri" + nn);
        QVector<QStringList> rows;
        QString reason;
        QVERIFY2(dataenv::ReadTable(*command, {"variabile", "valore", "unità"}, &rows, &reason), qPrintable(reason));
        QCOMPARE(rows.size(), records);
        tmpl::DataTemplate eng;
        tmpl::TemplateError error;
        QVERIFY(tmpl::LoadDataTemplate(ProgramFolder() + "/dataRel" + nn + "eng.txt", 1, &eng, &error));
        QStringList names;
        for (const tmpl::IndexLine& line : eng.lines) {
            if (line.shown && (statusPrinted || !line.isStatus()))
                names << line.fields.at(0);
        }
        QStringList stored;
        for (const QStringList& row : rows)
            stored << row.at(0);
        QCOMPARE(stored, names.mid(0, records));
    }
};

QTEST_MAIN(TestPrintEditor)
#include "test_print_editor.moc"
