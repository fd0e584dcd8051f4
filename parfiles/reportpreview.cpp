#include "parfiles/reportpreview.h"

#include "link/dataenvironment.h"
#include "link/state.h"
#include "parfiles/imagefile.h"
#include "platform/messagebox.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QPaintEngine>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>

#include <memory>

namespace hx {

namespace {

const QString kTitle = QStringLiteral("HX4400 Loader");

// The PDF file a print onto the printer writes: its output file, unless the
// printer only takes the pages for the preview (its engine records pictures
// then, whatever output file the print dialog left it).
QString OutputFile(QPrinter* printer)
{
    const QPaintEngine* engine = printer->paintEngine();
    return engine && engine->type() == QPaintEngine::Picture ? QString() : printer->outputFileName();
}

// The PDF writer set up as the printer: paper, resolution, PDF version and
// document names.
void SetUpLike(QPdfWriter* writer, QPrinter* printer)
{
    QPageLayout page = printer->pageLayout();
    page.setMode(QPageLayout::FullPageMode);
    writer->setPageLayout(page);
    writer->setResolution(printer->resolution());
    writer->setPdfVersion(printer->pdfVersion());
    writer->setTitle(printer->docName());
    writer->setCreator(printer->creator());
}

// Why a printer did not start, as far as we can tell.
QString FailureReason(QPrinter* printer)
{
    const QString path = printer->outputFileName();
    return path.isEmpty() ? printer->printerName() : path;
}

} // namespace

ReportPreview::ReportPreview(const QVector<report::Record>& records, const report::Layout& layout,
                             const report::Margins& margins, const QString& title)
    : QPrintPreviewDialog(static_cast<QWidget*>(nullptr)), records_(records), layout_(layout), margins_(margins), title_(title)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QString::fromLatin1(layout.name));
    setWindowTitle(title);
    printer()->setFullPage(true);
    connect(this, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* p) { printTo(p); });
}

ReportPreview* PrintParameterFile(const print::Source& in)
{
    const print::Procedure& procedure = print::ProcedureFor(in.release);
    const dataenv::Command* command = dataenv::FindRecordset(QString::fromLatin1(procedure.recordset));
    const report::Layout* layout = report::FindLayout(QString::fromLatin1(procedure.report));
    Q_ASSERT(command && layout);
    // The records are built here; of the print table only its opening and
    // its three fields are checked, none of its stored records is read.
    QString reason;
    if (!dataenv::ReadTable(*command, {QStringLiteral("variabile"), QStringLiteral("valore"), QStringLiteral("unità")},
                            nullptr, &reason)) {
        const bool it = LanguageIndex == 0;
        const QString table = QString::fromLatin1(command->table);
        MsgBox(JoinLines({(it ? QStringLiteral("Impossibile aprire la tabella di stampa %1 nel database dei parametri %2.")
                              : QStringLiteral("The print table %1 cannot be opened in the parameter database %2."))
                              .arg(table, DatabasePath),
                          reason}),
               MsgIcon::Critical, MsgButtons::Ok, kTitle);
        return nullptr;
    }
    const QString title = in.destination.isEmpty() ? in.source : in.destination;
    auto* preview = new ReportPreview(print::BuildRecords(in.rows, in.bits, procedure), *layout, procedure.margins, title);
    preview->show();
    return preview;
}

bool ReportPreview::printTo(QPrinter* printer)
{
    const bool it = LanguageIndex == 0;
    auto cannotStart = [it](const QString& why) {
        MsgBox(JoinLines({it ? QStringLiteral("La stampante non si avvia.") : QStringLiteral("The printer cannot start."), why}),
               MsgIcon::Critical, MsgButtons::Ok, kTitle);
        return false;
    };
    // A print into a file is made whole in memory first, then written beside
    // the file and put in its place only once every byte is on the disk: Qt's
    // PDF printer writes its file itself and tells of no failed write, so a
    // full disk left a cut file in place of the older one.
    const QString path = OutputFile(printer);
    QBuffer pdf;
    std::unique_ptr<QPdfWriter> writer;
    if (!path.isEmpty()) {
        pdf.open(QIODevice::WriteOnly);
        writer = std::make_unique<QPdfWriter>(&pdf);
        SetUpLike(writer.get(), printer);
    }
    report::PrintedPages done;
    if (!report::PrintReport(printer, records_, layout_, margins_, title_, &done, writer.get()))
        return cannotStart(FailureReason(printer));
    if (done.printed == 0) {
        // The print dialog's range lay beyond the report's last page (the
        // page count follows the paper chosen in that same dialog).
        const QString range = printer->pageRanges().toString();
        QStringList lines{it ? QStringLiteral("Non è stato stampato nulla: il rapporto ha %1 pagine, nessuna nell'intervallo "
                                              "scelto (pagine %2).")
                             : QStringLiteral("Nothing was printed: the report has %1 pages, none of them in the range "
                                              "chosen (pages %2).")};
        lines[0] = lines[0].arg(done.total).arg(range);
        const QString output = printer->outputFileName();
        if (!output.isEmpty())
            lines << (QFile::exists(output)
                          ? (it ? QStringLiteral("Il file %1 non è stato scritto: quello che contiene non è questa stampa.")
                                : QStringLiteral("The file %1 was not written: what it holds is not this printout."))
                          : (it ? QStringLiteral("Il file %1 non è stato scritto.") : QStringLiteral("The file %1 was not written.")))
                         .arg(output);
        MsgBox(JoinLines(lines), MsgIcon::Exclamation, MsgButtons::Ok, kTitle);
        return false;
    }
    if (path.isEmpty())
        return true;
    writer.reset();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return cannotStart(QStringLiteral("%1: %2").arg(path, file.errorString()));
    const bool older = QFileInfo::exists(path);
    QString reason;
    if (image::CommitBytes(file, pdf.data(), &reason))
        return true;
    QStringList lines{(it ? QStringLiteral("La stampa non è stata scritta per intero nel file %1.")
                          : QStringLiteral("The printout was not written whole to the file %1."))
                          .arg(path),
                      reason};
    if (older)
        lines << (it ? QStringLiteral("Il file che c'era prima con quel nome è stato conservato.")
                     : QStringLiteral("The older file at that path was kept."));
    MsgBox(JoinLines(lines), MsgIcon::Critical, MsgButtons::Ok, kTitle);
    return false;
}

} // namespace hx
