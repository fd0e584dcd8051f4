#pragma once
// The description templates of a release: the data template (dataRelNN)
// that says which image index the editor shows, with name, unit, limits,
// step and scale, and the status template (statusRelNN) that names the 16
// bits of a status word. Both lie in the program folder, single-byte text
// with tab-separated fields, CR LF or LF line ends. The loaders read only a
// regular file, check the whole of it and refuse it naming file, line and
// fault (what was found shown with its control characters escaped).
#include "parfiles/decimal.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

namespace hx::tmpl {

constexpr int kMaxIndexLines = 256;
constexpr int kStatusBits = 16;
constexpr int kShownFields = 8; // after the "*"
constexpr int kBitFields = 5;

// One index line of the data template.
struct IndexLine {
    bool shown = false;      // the line begins with "*"
    QStringList fields;      // shown: the 8 fields after the "*"; hidden: the line as it stands
    qint64 minimum = 0;      // raw units (shown lines)
    qint64 maximum = 0;
    dec::Fixed step = 0;
    dec::Fixed scale = 0;
    bool isStatus() const;   // name "STATUS" in capitals, blanks around ignored
};

struct DataTemplate {
    QStringList titles;       // header without its first character, split at tabs
    QVector<IndexLine> lines; // index 0 first; at most 256
    int shownCount() const;
};

struct StatusTemplate {
    QStringList titles;         // the whole header, split at tabs
    QVector<QStringList> bits;  // bits 0 to 15, 5 fields each
};

struct TemplateError {
    enum Fault {
        None,
        Unreadable,     // the file cannot be opened or read
        TooLarge,       // far larger than any template
        NoHeader,       // the file is empty
        NoIndexLine,    // no line after the header begins with "*"
        TooManyLines,   // more than 256 index lines
        FieldCount,     // a "*" line without exactly 8 fields
        NotANumber,     // minimum, maximum, step or scale not wholly a number
        TooManyDigits,  // such a field has more than 15 digits
        NotWhole,       // minimum or maximum not a whole number in -32768..65535
        MinAboveMax,
        StepNotPositive,
        ScaleNotPositive,
        StatusScale,    // a STATUS row whose scale is not 1
        BitCount,       // not exactly 16 bit lines
        BitFieldCount,  // a bit line without exactly 5 fields
    };
    Fault fault = None;
    int line = 0;      // counted from 1; 0 for the whole file
    QString found;     // the field or text at fault
    QString reason;    // the system's reason (Unreadable)
};

bool ParseDataTemplate(const QByteArray& data, DataTemplate* out, TemplateError* error);
bool ParseStatusTemplate(const QByteArray& data, StatusTemplate* out, TemplateError* error);
// The template files: only a regular file is read (a named pipe, a device or
// a folder is refused as unreadable, the reason Italian for language 0,
// English otherwise).
bool LoadDataTemplate(const QString& path, int languageIndex, DataTemplate* out, TemplateError* error);
bool LoadStatusTemplate(const QString& path, int languageIndex, StatusTemplate* out, TemplateError* error);

// The refusal as message lines naming file, line and fault; Italian for
// language 0, English otherwise.
QStringList DescribeTemplateError(const QString& path, const TemplateError& error, int languageIndex);

// Sets DataTextPath, StatusTextPath and NewTextPath from the release code of
// the file LastDialogFileName names, where its symbolic links end
// (image::SaveTarget, then image::ExtensionCode of that file's name), and
// LanguageIndex ("ita.txt", "eng.txt", "fra.txt"), in the program folder;
// only for mode 1, a language 0 to 2 and a file of a release, otherwise it
// changes nothing. `opened`, when given, gets that file, whose name was
// judged: the one an open reads.
void BuildTextFilePaths(int mode, QString* opened = nullptr);

} // namespace hx::tmpl
