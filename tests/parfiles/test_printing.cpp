// Printing an open parameter file: the parameter database opened read-only
// (a missing file or print table gives a message naming both and no
// preview), the preview window, and the print tables the program ships.
#include "link/dataenvironment.h"
#include "link/state.h"
#include "parfiles/reportpreview.h"
#include "filesizelimit.h"
#include "previews.h"
#include "platform/messagebox.h"
#include "support/childprocess.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace hx;

namespace {

QByteArray Hash(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

print::Source Source32(const QString& source, const QString& destination = QString())
{
    print::Source in;
    in.source = source;
    in.destination = destination;
    in.release = 32;
    in.rows << print::ParamRow{"STATUS", "1", "-"} << print::ParamRow{"Acceleration", "120", "rpm/s"};
    for (int b = 0; b < 16; ++b)
        in.bits << print::BitText{QString("Bit %1").arg(b), "x", b == 0 ? "Enabled" : "x"};
    return in;
}

void CloseAll()
{
    for (ReportPreview* p : Previews())
        delete p;
}

// A printer as the print dialog leaves it for "Print to File (PDF)" on A4.
void ToPdf(QPrinter* printer, const QString& path)
{
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    printer->setPageSize(QPageSize(QPageSize::A4));
}

// The 60 records of the 3.2 report: two A4 pages.
ReportPreview* Preview60()
{
    QVector<report::Record> records;
    for (int i = 1; i <= 60; ++i)
        records << report::Record{QString("name%1").arg(i), QString::number(i), "rpm"};
    return new ReportPreview(records, *report::FindLayout("DataReport32"), {50, 200, 50, 1440}, "/data/a.32d");
}

// A print onto the printer in a child process that cannot write a file
// beyond `limit` bytes, as on a full disk (the limit is the process's own;
// the program ignores the signal of a write beyond it). The child's answer:
// "1" or "0" for the print's result, then each box as icon, title and text,
// one a line. Empty when the child did not answer.
QStringList PrintWithFileSizeLimit(ReportPreview* preview, QPrinter* printer, rlim_t limit)
{
    QStringList answer;
    const bool answered = InChildProcess(
        [&] {
            FileSizeLimit fileSize(limit);
            MsgSeam msgs;
            QStringList report{preview->printTo(printer) ? "1" : "0"};
            for (const MsgRecord& box : msgs.boxes)
                report << QString("%1\t%2\t%3").arg(int(box.icon)).arg(box.title, box.text);
            return report;
        },
        &answer);
    return answered ? answer : QStringList();
}

} // namespace

class TestPrinting : public QObject {
    Q_OBJECT

    QString shipped_ = QStringLiteral(HX_DATABASE_PATH);

private slots:
    void init()
    {
        ResetSharedState();
        DatabasePath = shipped_;
    }
    void cleanup() { CloseAll(); }

    // A database file or print table that cannot be opened: a message naming
    // both, in the user's language, and no preview. A missing file is not
    // created.
    void databaseRefused_data()
    {
        QTest::addColumn<bool>("fileExists");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("firstLine");
        QTest::newRow("missing file") << false << 1
            << "The print table parametri32 cannot be opened in the parameter database %1.";
        QTest::newRow("missing file, Italian") << false << 0
            << "Impossibile aprire la tabella di stampa parametri32 nel database dei parametri %1.";
        QTest::newRow("no print table") << true << 1
            << "The print table parametri32 cannot be opened in the parameter database %1.";
    }
    void databaseRefused()
    {
        QFETCH(bool, fileExists);
        QFETCH(int, language);
        QFETCH(QString, firstLine);
        QTemporaryDir dir;
        DatabasePath = dir.filePath("hx4400Rel2000.sqlite");
        LanguageIndex = language;
        if (fileExists) {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "make");
            db.setDatabaseName(DatabasePath);
            QVERIFY(db.open());
            QVERIFY(QSqlQuery(db).exec("CREATE TABLE Motor (codice TEXT)"));
            db.close();
        }
        QSqlDatabase::removeDatabase("make");
        const QByteArray before = Hash(DatabasePath);
        MsgSeam msgs;
        QVERIFY(!PrintParameterFile(Source32("/data/a.32d")));
        QCOMPARE(msgs.boxes.size(), 1);
        QCOMPARE(msgs.boxes.at(0).icon, MsgIcon::Critical);
        QCOMPARE(msgs.boxes.at(0).title, QString("HX4400 Loader"));
        const QStringList lines = msgs.boxes.at(0).text.split('\r');
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0), firstLine.arg(DatabasePath));
        QVERIFY(!lines.at(1).isEmpty());
        QVERIFY(Previews().isEmpty());
        QCOMPARE(QFile::exists(DatabasePath), fileExists);
        QCOMPARE(Hash(DatabasePath), before);
    }

    // The preview: top-level, modeless, titled with the destination if one
    // was saved, else the source; it keeps its own records.
    void preview_data()
    {
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QString>("title");
        QTest::newRow("opened only") << "" << "/data/a.32d";
        QTest::newRow("saved") << "/data/b.32d" << "/data/b.32d";
    }
    void preview()
    {
        QFETCH(QString, destination);
        QFETCH(QString, title);
        const QByteArray before = Hash(shipped_);
        MsgSeam msgs;
        ReportPreview* p = PrintParameterFile(Source32("/data/a.32d", destination));
        QVERIFY(p);
        QVERIFY(msgs.boxes.isEmpty());
        QCOMPARE(Previews(), QList<ReportPreview*>{p});
        QVERIFY(p->isWindow());
        QVERIFY(!p->parentWidget());
        QVERIFY(p->isVisible());
        QVERIFY(!p->isModal());
        QCOMPARE(p->windowTitle(), title);
        QCOMPARE(QString(p->layout().name), QString("DataReport32"));
        QCOMPARE(p->margins().top, 50);
        QCOMPARE(p->records().size(), 2);
        QCOMPARE(p->records().at(0).variabile, QString("Acceleration"));
        QCOMPARE(p->records().at(1).valore, QString("Enabled"));
        QCOMPARE(Hash(shipped_), before);
    }

    // A second print beside an open preview opens another preview.
    void secondPrintOpensAnother()
    {
        ReportPreview* a = PrintParameterFile(Source32("/data/a.32d"));
        print::Source second = Source32("/data/a.32d");
        second.rows[1].value = "240";
        ReportPreview* b = PrintParameterFile(second);
        QVERIFY(a && b && a != b);
        QCOMPARE(Previews().size(), 2);
        QCOMPARE(a->records().at(0).valore, QString("120"));
        QCOMPARE(b->records().at(0).valore, QString("240"));
    }

    // A printer that cannot start: a message with the reason.
    void printerDoesNotStart()
    {
        ReportPreview* p = PrintParameterFile(Source32("/data/a.32d"));
        QVERIFY(p);
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName("/nonexistent-folder/r.pdf");
        MsgSeam msgs;
        QVERIFY(!p->printTo(&printer));
        QCOMPARE(msgs.boxes.size(), 1);
        QCOMPARE(msgs.boxes.at(0).icon, MsgIcon::Critical);
        QVERIFY2(msgs.boxes.at(0).text.startsWith("La stampante non si avvia.\r/nonexistent-folder/r.pdf: "),
                 qPrintable(msgs.boxes.at(0).text));
    }

    // The print dialog's page range: 60 records of the 3.2 report fill two
    // A4 pages (54 rows, then 6); only the pages of the range are printed.
    // A range beyond the last page prints nothing and says so; the file at
    // the path is not written, and an older one there is said not to be this
    // printout.
    void printsThePageRange_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QStringList>("printed");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<int>("language");
        QTest::addColumn<bool>("older"); // an older PDF at the path
        QTest::addColumn<QString>("message");
        QTest::newRow("all pages") << 0 << 0 << 2 << QStringList{"name1", "name54", "name55", "name60"} << QStringList{}
                                   << 1 << false << "";
        QTest::newRow("pages 2 to 2") << 2 << 2 << 1 << QStringList{"name55", "name60"}
                                      << QStringList{"name1", "name54", "HX4400 Parameter File"} << 1 << false << "";
        QTest::newRow("pages 1 to 1") << 1 << 1 << 1 << QStringList{"name1", "name54", "HX4400 Parameter File"}
                                      << QStringList{"name55"} << 1 << false << "";
        QTest::newRow("pages 1 to 2") << 1 << 2 << 2 << QStringList{"name1", "name60"} << QStringList{} << 1 << false
                                      << "";
        QTest::newRow("pages 2 to 4, over the last") << 2 << 4 << 1 << QStringList{"name55", "name60"}
                                                     << QStringList{"name1"} << 1 << true << "";
        QTest::newRow("pages 3 to 5, beyond the last") << 3 << 5 << 0 << QStringList{} << QStringList{} << 1 << false
            << "Nothing was printed: the report has 2 pages, none of them in the range chosen (pages 3-5).\r"
               "The file %1 was not written.";
        QTest::newRow("page 3, an older PDF there") << 3 << 3 << 0 << QStringList{} << QStringList{} << 1 << true
            << "Nothing was printed: the report has 2 pages, none of them in the range chosen (pages 3).\r"
               "The file %1 was not written: what it holds is not this printout.";
        QTest::newRow("pages 3 to 5, an older PDF there, Italian") << 3 << 5 << 0 << QStringList{} << QStringList{} << 0
            << true
            << QString::fromUtf8("Non è stato stampato nulla: il rapporto ha 2 pagine, nessuna nell'intervallo scelto "
                                 "(pagine 3-5).\rIl file %1 non è stato scritto: quello che contiene non è questa "
                                 "stampa.");
    }
    void printsThePageRange()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, pages);
        QFETCH(QStringList, printed);
        QFETCH(QStringList, left);
        QFETCH(int, language);
        QFETCH(bool, older);
        QFETCH(QString, message);
        LanguageIndex = language;
        QVector<report::Record> records;
        for (int i = 1; i <= 60; ++i)
            records << report::Record{QString("name%1").arg(i), QString::number(i), "rpm"};
        auto* preview = new ReportPreview(records, *report::FindLayout("DataReport32"), {50, 200, 50, 1440}, "/data/a.32d");
        QTemporaryDir dir;
        const QString pdf = dir.filePath("r.pdf");
        QPrinter printer(QPrinter::HighResolution);
        ToPdf(&printer, pdf);
        if (from > 0) {
            // As the print dialog leaves the printer for "Pages from ... to".
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(from, to);
        }
        const QByteArray olderPdf = "%PDF-1.4 an older printout\n";
        if (older) {
            QFile f(pdf);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(olderPdf);
        }
        MsgSeam msgs;
        QCOMPARE(preview->printTo(&printer), pages > 0);
        delete preview;
        if (pages == 0) {
            QCOMPARE(msgs.boxes.size(), 1);
            QCOMPARE(msgs.boxes.at(0).text, message.arg(pdf));
            QCOMPARE(msgs.boxes.at(0).icon, MsgIcon::Exclamation);
            QCOMPARE(msgs.boxes.at(0).title, QString("HX4400 Loader"));
            if (older)
                QCOMPARE(Hash(pdf), QCryptographicHash::hash(olderPdf, QCryptographicHash::Sha256));
            else
                QVERIFY(!QFile::exists(pdf));
            return;
        }
        QVERIFY(msgs.boxes.isEmpty());
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString raw = QString::fromLatin1(file.readAll());
        QCOMPARE(int(raw.count(QRegularExpression("/Type\\s*/Page(?!s)"))), pages);
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        QProcess p;
        p.start("pdftotext", {"-layout", pdf, "-"});
        QVERIFY(p.waitForFinished(30000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        for (const QString& t : printed)
            QVERIFY2(text.contains(QRegularExpression("\\b" + t + "\\b")), qPrintable(t));
        for (const QString& t : left)
            QVERIFY2(!text.contains(QRegularExpression("\\b" + t + "\\b")), qPrintable(t));
    }

    // A print into a file whose writes fail part-way (a full disk; here the
    // file-size limit): the file at the path is not touched, an older
    // printout there stays byte for byte, no other file is left in the
    // folder, and a box says the file was not written whole, with the
    // system's reason, and that the older file was kept.
    void printWritesFailPartWay_data()
    {
        QTest::addColumn<bool>("older");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("message");
        QTest::newRow("an older PDF there") << true << 1
            << "The printout was not written whole to the file %1.\rFile too large\rThe older file at that path was kept.";
        QTest::newRow("no file there") << false << 1 << "The printout was not written whole to the file %1.\rFile too large";
        QTest::newRow("an older PDF there, Italian") << true << 0
            << QString::fromUtf8("La stampa non è stata scritta per intero nel file %1.\rFile too large\rIl file che c'era "
                                 "prima con quel nome è stato conservato.");
    }
    void printWritesFailPartWay()
    {
        QFETCH(bool, older);
        QFETCH(int, language);
        QFETCH(QString, message);
        LanguageIndex = language;
        ReportPreview* preview = Preview60();
        QTemporaryDir dir;
        const QString pdf = dir.filePath("r.pdf");
        const QByteArray olderPdf = "%PDF-1.4 an older printout\n%%EOF\n";
        if (older) {
            QFile f(pdf);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(olderPdf);
        }
        QPrinter printer(QPrinter::HighResolution);
        ToPdf(&printer, pdf);
        // Far less than the two pages take, more than the older file.
        const QStringList answer = PrintWithFileSizeLimit(preview, &printer, 4096);
        delete preview;
        QCOMPARE(answer, (QStringList{"0", QString("%1\tHX4400 Loader\t%2").arg(int(MsgIcon::Critical)).arg(message.arg(pdf))}));
        if (older)
            QCOMPARE(Hash(pdf), QCryptographicHash::hash(olderPdf, QCryptographicHash::Sha256));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 older ? QStringList{"r.pdf"} : QStringList{});
    }

    // The same print without the limit writes the whole printout in place
    // of the older file; the preview's own pages never write the file that
    // the print dialog left in its printer.
    void printReplacesTheOlderFileWhole()
    {
        ReportPreview* preview = Preview60();
        QTemporaryDir dir;
        const QString pdf = dir.filePath("r.pdf");
        {
            QFile f(pdf);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("%PDF-1.4 an older printout\n%%EOF\n");
        }
        QPrinter* printer = preview->printer();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(dir.filePath("preview.pdf"));
        auto* pages = preview->findChild<QPrintPreviewWidget*>();
        QVERIFY(pages);
        pages->updatePreview();
        QCOMPARE(pages->pageCount(), 2);
        QVERIFY(!QFile::exists(dir.filePath("preview.pdf")));

        printer->setOutputFileName(pdf);
        MsgSeam msgs;
        QVERIFY(preview->printTo(printer));
        QVERIFY(msgs.boxes.isEmpty());
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
        QVERIFY(written.startsWith("%PDF-"));
        QVERIFY(written.trimmed().endsWith("%%EOF"));
        QCOMPARE(int(QString::fromLatin1(written).count(QRegularExpression("/Type\\s*/Page(?!s)"))), 2);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"r.pdf"});
        delete preview;
    }

    // A print into a file keeps the print dialog's colour mode: in grey the
    // report's picture has no colour left, in colour it has.
    void printKeepsTheColourMode_data()
    {
        QTest::addColumn<bool>("grey");
        QTest::newRow("colour") << false;
        QTest::newRow("grey") << true;
    }
    void printKeepsTheColourMode()
    {
        if (QStandardPaths::findExecutable("pdftoppm").isEmpty())
            QSKIP("pdftoppm (poppler-utils) is not installed");
        QFETCH(bool, grey);
        ReportPreview* preview = Preview60();
        QTemporaryDir dir;
        QPrinter printer(QPrinter::HighResolution);
        ToPdf(&printer, dir.filePath("r.pdf"));
        printer.setColorMode(grey ? QPrinter::GrayScale : QPrinter::Color);
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(1, 1);
        QVERIFY(preview->printTo(&printer));
        delete preview;
        QProcess p;
        p.start("pdftoppm", {"-r", "40", "-png", "-singlefile", dir.filePath("r.pdf"), dir.filePath("page")});
        QVERIFY(p.waitForFinished(30000));
        QImage page(dir.filePath("page.png"));
        QVERIFY(!page.isNull());
        int coloured = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x) {
                const QColor c = page.pixelColor(x, y);
                coloured += std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 8 ? 1 : 0;
            }
        QCOMPARE(coloured > 0, !grey);
    }

    // The data environment's commands, and the print tables' reading.
    void commands_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("recordset");
        QTest::newRow("1.0") << "parameter" << "parametri10" << "rsparameter";
        QTest::newRow("1.1") << "parameter11" << "parametri11" << "rsparameter11";
        QTest::newRow("1.4") << "parameter14" << "parametri14" << "rsparameter14";
        QTest::newRow("2.0") << "parameter20" << "parametri20" << "rsparameter20";
        QTest::newRow("3.0") << "parameter30" << "parametri30" << "rsparameter30";
        QTest::newRow("3.2") << "parameter32" << "parametri32" << "rsparameter32";
        QTest::newRow("4.0") << "parameter40" << "parametri40" << "rsparameter40";
        QTest::newRow("5.0") << "parameter50" << "parametri50" << "rsparameter50";
        QTest::newRow("5.2") << "parameter52" << "parametri52" << "rsparameter52";
        QTest::newRow("motors") << "Motor" << "Motor" << "rsMotor";
    }
    void commands()
    {
        QFETCH(QString, command);
        QFETCH(QString, table);
        QFETCH(QString, recordset);
        const dataenv::Command* c = dataenv::FindCommand(command);
        QVERIFY(c);
        QCOMPARE(QString(c->table), table);
        QCOMPARE(QString(c->recordset), recordset);
        QCOMPARE(dataenv::FindRecordset(recordset), c);
        QVector<QStringList> rows;
        QString reason;
        const QStringList fields = command == "Motor" ? QStringList{"codice"} : QStringList{"variabile", "valore", "unità"};
        QVERIFY2(dataenv::ReadTable(*c, fields, &rows, &reason), qPrintable(reason));
        QVERIFY(!rows.isEmpty());
        QCOMPARE(rows.first().size(), fields.size());
    }
};

QTEST_MAIN(TestPrinting)
#include "test_printing.moc"
