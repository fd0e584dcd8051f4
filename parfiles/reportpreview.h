#pragma once
// The preview window of a printed parameter report: a modeless top-level
// print preview that keeps its own records, so it goes on working after the
// editor that printed it has closed. Its Print button goes through Qt's print
// dialog, to a printer or a PDF file.
#include "parfiles/printing.h"
#include "parfiles/report.h"

#include <QPrintPreviewDialog>
#include <QVector>

namespace hx {

class ReportPreview : public QPrintPreviewDialog {
    Q_OBJECT
public:
    // The window is titled `title`, which the report prints as its title.
    ReportPreview(const QVector<report::Record>& records, const report::Layout& layout,
                  const report::Margins& margins, const QString& title);

    const QVector<report::Record>& records() const { return records_; }
    const report::Layout& layout() const { return layout_; }
    const report::Margins& margins() const { return margins_; }

    // Prints the report onto a printer, as the preview's Print does; a printer
    // that cannot start gives a message with the reason, and a page range
    // that holds none of the report's pages one that says nothing was
    // printed (and that a file at the printer's output path, not written, is
    // not this printout). A print into a file (PDF) is made in memory and
    // written beside the file, which it replaces only once all of it was
    // written (QSaveFile); a write that fails leaves the older file as it
    // was, no other file behind, and a message that says so with the
    // system's reason. True when pages were printed.
    bool printTo(QPrinter* printer);

private:
    QVector<report::Record> records_;
    const report::Layout& layout_;
    report::Margins margins_;
    QString title_;
};

// The print of an open parameter file: the procedure of the release it was
// opened as (in.release, not judged again from a name), the
// release's print table opened read-only from the parameter database, the
// records built in memory and shown in a new preview titled with the
// destination (else the source). A database file or print table that cannot
// be opened gives a message naming both, and no preview (nullptr).
ReportPreview* PrintParameterFile(const print::Source& in);

} // namespace hx
