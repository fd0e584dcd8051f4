#include "parfiles/reportpreview.h"

#include "link/dataenvironment.h"
#include "link/state.h"
#include "platform/messagebox.h"

#include <QFile>
#include <QPrinter>

namespace hx {

namespace {

// Why a printer did not start, as far as we can tell.
QString FailureReason(QPrinter* printer)
{
    const QString path = printer->outputFileName();
    if (path.isEmpty())
        return printer->printerName();
    const bool existed = QFile::exists(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return QStringLiteral("%1: %2").arg(path, file.errorString());
    file.close();
    if (!existed)
        QFile::remove(path);
    return path;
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
    const print::Procedure& procedure = print::ProcedureFor(print::ReleaseNumber(in.source));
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
               MsgIcon::Critical, MsgButtons::Ok, QStringLiteral("HX4400 Loader"));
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
    report::PrintedPages done;
    if (report::PrintReport(printer, records_, layout_, margins_, title_, &done)) {
        if (done.printed > 0)
            return true;
        // The print dialog's range lay beyond the report's last page (the
        // page count follows the paper chosen in that same dialog).
        const QString range = printer->pageRanges().toString();
        QStringList lines{it ? QStringLiteral("Non è stato stampato nulla: il rapporto ha %1 pagine, nessuna nell'intervallo "
                                              "scelto (pagine %2).")
                             : QStringLiteral("Nothing was printed: the report has %1 pages, none of them in the range "
                                              "chosen (pages %2).")};
        lines[0] = lines[0].arg(done.total).arg(range);
        const QString path = printer->outputFileName();
        if (!path.isEmpty())
            lines << (QFile::exists(path)
                          ? (it ? QStringLiteral("Il file %1 non è stato scritto: quello che contiene non è questa stampa.")
                                : QStringLiteral("The file %1 was not written: what it holds is not this printout."))
                          : (it ? QStringLiteral("Il file %1 non è stato scritto.") : QStringLiteral("The file %1 was not written.")))
                         .arg(path);
        MsgBox(JoinLines(lines), MsgIcon::Exclamation, MsgButtons::Ok, QStringLiteral("HX4400 Loader"));
        return false;
    }
    MsgBox(JoinLines({it ? QStringLiteral("La stampante non si avvia.") : QStringLiteral("The printer cannot start."),
                      FailureReason(printer)}),
           MsgIcon::Critical, MsgButtons::Ok, QStringLiteral("HX4400 Loader"));
    return false;
}

} // namespace hx
