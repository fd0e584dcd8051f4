/*
 * Turns tab-separated description files into data and status templates, or into an error value
 * holding the fault and its line. The Load functions read the file under a size cap and hand the
 * bytes to the matching Parse function, which splits them into lines and stops at the first fault.
 * A parse fills its own result and copies it out after the last check, so a refusal leaves the
 * caller's template as it was. BuildTextFilePaths works apart from these: it reads the shared
 * dialog name and language and sets the shared template paths.
 */
#include "parfiles/templates.h"

#include "link/state.h"
#include "parfiles/imagefile.h"
#include "parfiles/statusword.h"
#include "platform/regularfile.h"
#include "platform/system.h"

#include <QDir>

namespace hx::tmpl {

namespace {

// A template is a few kilobytes; anything beyond this is not one.
constexpr qint64 kMaxTemplateBytes = 1 << 20;

// The file's lines (Latin-1, without CR LF or LF); a last line end adds no
// empty line.
QStringList SplitLines(const QByteArray& data)
{
    QStringList lines;
    // NextLine moves pos past the line it returns, and the loop ends once pos reaches the size.
    // Empty data therefore gives an empty list, which both parsers report as NoHeader.
    for (qsizetype pos = 0; pos < data.size();)
        lines << QString::fromLatin1(image::NextLine(data, &pos));
    return lines;
}

// Returns false so that a caller can record the fault and refuse in one statement. A null error is
// allowed; the reason stays empty here, since ReadFile fills it itself.
bool Fail(TemplateError* error, TemplateError::Fault fault, int line, const QString& found = QString())
{
    if (error)
        *error = TemplateError{fault, line, found, QString()};
    return false;
}

// One numeric field: wholly a number with a decimal point.
bool Number(const QString& field, int line, dec::Fixed* out, TemplateError* error)
{
    switch (dec::Parse(field, QLatin1Char('.'), true, out)) {
    case dec::ParseResult::Ok:
        return true;
    case dec::ParseResult::TooManyDigits:
        return Fail(error, TemplateError::TooManyDigits, line, field);
    case dec::ParseResult::NotANumber:
        break;
    }
    return Fail(error, TemplateError::NotANumber, line, field);
}

bool Limit(const QString& field, int line, qint64* out, TemplateError* error)
{
    dec::Fixed v = 0;
    if (!Number(field, line, &v, error))
        return false;
    // The range holds a 16-bit value read either as signed or as unsigned. Both 1.5 and 65536
    // parse as numbers but end here as NotWhole.
    if (!dec::IsWhole(v) || v < dec::FromWhole(-32768) || v > dec::FromWhole(65535))
        return Fail(error, TemplateError::NotWhole, line, field);
    *out = dec::ToWhole(v);
    return true;
}

bool ReadFile(const QString& path, int languageIndex, QByteArray* data, TemplateError* error)
{
    QString reason;
    // One byte beyond the cap is asked for, so that a file of exactly 1048576 bytes passes while a
    // longer one shows itself in the size check below.
    if (!ReadRegularFile(path, kMaxTemplateBytes + 1, languageIndex, data, &reason)) {
        if (error)
            *error = TemplateError{TemplateError::Unreadable, 0, QString(), reason};
        return false;
    }
    if (data->size() > kMaxTemplateBytes)
        return Fail(error, TemplateError::TooLarge, 0);
    return true;
}

} // namespace

bool IndexLine::isStatus() const
{
    // A hidden line keeps its whole text as its one field, so the flag is needed to rule out a
    // hidden line that reads just STATUS.
    return shown && !fields.isEmpty() && status_row::IsStatusName(fields.at(0));
}

int DataTemplate::shownCount() const
{
    int n = 0;
    for (const IndexLine& l : lines)
        n += l.shown ? 1 : 0;
    return n;
}

bool ParseDataTemplate(const QByteArray& data, DataTemplate* out, TemplateError* error)
{
    const QStringList lines = SplitLines(data);
    if (lines.isEmpty())
        return Fail(error, TemplateError::NoHeader, 1);
    if (lines.size() < 2)
        return Fail(error, TemplateError::NoIndexLine, 2);
    if (lines.size() - 1 > kMaxIndexLines)
        return Fail(error, TemplateError::TooManyLines, kMaxIndexLines + 2);
    DataTemplate result;
    // Dropping the header's first character lines the titles up with the fields of shown lines,
    // which lose their "*".
    result.titles = lines.at(0).mid(1).split(QLatin1Char('\t'));
    for (int k = 1; k < lines.size(); ++k) {
        const int lineNo = k + 1;
        const QString& text = lines.at(k);
        IndexLine line;
        line.shown = text.startsWith(QLatin1Char('*'));
        if (!line.shown) {
            // Hidden lines are kept because a line's position is its image index; dropping one
            // would shift each later parameter when Salvafile and Dataconv write the image.
            line.fields = QStringList{text};
            result.lines << line;
            continue;
        }
        line.fields = text.mid(1).split(QLatin1Char('\t'));
        // The split keeps empty fields, so a blank unit still counts. This check must come before
        // the fixed positions 4 to 7 are read.
        if (line.fields.size() != kShownFields)
            return Fail(error, TemplateError::FieldCount, lineNo, QString::number(line.fields.size()));
        // The chain stops at the first bad field, whose fault is then already in error. The limits
        // become whole raw numbers, while step and scale stay Fixed.
        if (!Limit(line.fields.at(4), lineNo, &line.minimum, error)
            || !Limit(line.fields.at(5), lineNo, &line.maximum, error)
            || !Number(line.fields.at(6), lineNo, &line.step, error)
            || !Number(line.fields.at(7), lineNo, &line.scale, error))
            return false;
        if (line.minimum > line.maximum)
            return Fail(error, TemplateError::MinAboveMax, lineNo, line.fields.at(4) + QLatin1String(" > ") + line.fields.at(5));
        // EnterValue divides by the step when it snaps to the grid, and by the scale to get the
        // raw value, so neither may be zero.
        if (line.step <= 0)
            return Fail(error, TemplateError::StepNotPositive, lineNo, line.fields.at(6));
        if (line.scale <= 0)
            return Fail(error, TemplateError::ScaleNotPositive, lineNo, line.fields.at(7));
        // With scale 1 the shown text is the raw word itself, from which StatusBit can read. At
        // scale 0.1 a raw 150 would be shown as "15,0" and read as 15.
        if (line.isStatus() && line.scale != dec::kOne)
            return Fail(error, TemplateError::StatusScale, lineNo, line.fields.at(7));
        result.lines << line;
    }
    // Lines that all lack the "*" describe nothing to show: no template.
    if (result.shownCount() == 0)
        return Fail(error, TemplateError::NoIndexLine, 2);
    if (out)
        *out = result;
    if (error)
        *error = TemplateError{};
    return true;
}

bool ParseStatusTemplate(const QByteArray& data, StatusTemplate* out, TemplateError* error)
{
    const QStringList lines = SplitLines(data);
    if (lines.isEmpty())
        return Fail(error, TemplateError::NoHeader, 1);
    if (lines.size() - 1 < kStatusBits)
        return Fail(error, TemplateError::BitCount, static_cast<int>(lines.size()) + 1);
    if (lines.size() - 1 > kStatusBits)
        return Fail(error, TemplateError::BitCount, kStatusBits + 2);
    StatusTemplate result;
    // Unlike the data template's header, this one keeps its first character, as bit lines carry no
    // leading mark.
    result.titles = lines.at(0).split(QLatin1Char('\t'));
    for (int k = 1; k <= kStatusBits; ++k) {
        const QStringList fields = lines.at(k).split(QLatin1Char('\t'));
        if (fields.size() != kBitFields)
            return Fail(error, TemplateError::BitFieldCount, k + 1, QString::number(fields.size()));
        result.bits << fields;
    }
    if (out)
        *out = result;
    if (error)
        *error = TemplateError{};
    return true;
}

bool LoadDataTemplate(const QString& path, int languageIndex, DataTemplate* out, TemplateError* error)
{
    QByteArray data;
    return ReadFile(path, languageIndex, &data, error) && ParseDataTemplate(data, out, error);
}

bool LoadStatusTemplate(const QString& path, int languageIndex, StatusTemplate* out, TemplateError* error)
{
    QByteArray data;
    return ReadFile(path, languageIndex, &data, error) && ParseStatusTemplate(data, out, error);
}

QStringList DescribeTemplateError(const QString& path, const TemplateError& error, int languageIndex)
{
    const bool it = languageIndex == 0;
    auto t = [it](const char* italian, const char* english) {
        return it ? QString::fromUtf8(italian) : QString::fromUtf8(english);
    };
    // What was found is shown with its control characters escaped.
    const QString found = image::Printable(error.found);
    QString fault;
    switch (error.fault) {
    case TemplateError::None: break;
    case TemplateError::Unreadable: fault = t("impossibile leggere il file: %1", "the file cannot be read: %1").arg(error.reason); break;
    case TemplateError::TooLarge: fault = t("il file è troppo grande", "the file is too large"); break;
    case TemplateError::NoHeader: fault = t("il file è vuoto", "the file is empty"); break;
    case TemplateError::NoIndexLine: fault = t("nessuna riga di parametro (che inizia con \"*\") dopo l'intestazione", "no parameter line (beginning with \"*\") after the header"); break;
    case TemplateError::TooManyLines: fault = t("più di 256 righe di parametro", "more than 256 parameter lines"); break;
    case TemplateError::FieldCount: fault = t("una riga \"*\" ha %1 campi invece di 8", "a \"*\" line has %1 fields instead of 8").arg(found); break;
    case TemplateError::NotANumber: fault = t("\"%1\" non è un numero", "\"%1\" is not a number").arg(found); break;
    case TemplateError::TooManyDigits: fault = t("\"%1\" ha più di 15 cifre", "\"%1\" has more than 15 digits").arg(found); break;
    case TemplateError::NotWhole: fault = t("il limite \"%1\" non è un numero intero da -32768 a 65535", "the limit \"%1\" is not a whole number from -32768 to 65535").arg(found); break;
    case TemplateError::MinAboveMax: fault = t("minimo maggiore del massimo (%1)", "minimum above maximum (%1)").arg(found); break;
    case TemplateError::StepNotPositive: fault = t("il passo \"%1\" non è maggiore di 0", "the step \"%1\" is not above 0").arg(found); break;
    case TemplateError::ScaleNotPositive: fault = t("la scala \"%1\" non è maggiore di 0", "the scale \"%1\" is not above 0").arg(found); break;
    case TemplateError::StatusScale: fault = t("la riga STATUS ha scala \"%1\" invece di 1", "the STATUS row has scale \"%1\" instead of 1").arg(found); break;
    case TemplateError::BitCount: fault = t("servono esattamente 16 righe di bit", "exactly 16 bit lines are needed"); break;
    case TemplateError::BitFieldCount: fault = t("una riga di bit ha %1 campi invece di 5", "a bit line has %1 fields instead of 5").arg(found); break;
    }
    QStringList lines{t("File di descrizione rifiutato: %1", "Description file refused: %1").arg(path)};
    // Both arguments go into one arg call, so a "%1" or "%2" inside the quoted field is not taken
    // for a placeholder. Without a line number the fault stands as its own sentence, hence the
    // capital and the point.
    if (error.line > 0)
        lines << t("Riga %1: %2.", "Line %1: %2.").arg(QString::number(error.line), fault);
    else
        lines << fault.left(1).toUpper() + fault.mid(1) + QLatin1Char('.');
    return lines;
}

void BuildTextFilePaths(int mode, QString* opened)
{
    static const char* const kSuffix[] = {"ita.txt", "eng.txt", "fra.txt"};
    // A link's own name says nothing of the file it leads to: the file the
    // links end on is judged, once, and is the one read.
    const QString target = image::SaveTarget(LastDialogFileName);
    // Set before the checks below, so the caller gets the file to open even when the template
    // paths stay unchanged.
    if (opened)
        *opened = target;
    // The language check also keeps the index inside kSuffix, which has three entries.
    if (mode != 1 || LanguageIndex < 0 || LanguageIndex > 2)
        return;
    const QString code = image::ExtensionCode(target);
    if (code.isEmpty())
        return; // no release, and only digits may go into a path
    const QString folder = ProgramFolder();
    const QString suffix = QString::fromLatin1(kSuffix[LanguageIndex]);
    // Code "12" with language 1 gives dataRel12eng.txt in the program folder.
    DataTextPath = QDir(folder).filePath(QLatin1String("dataRel") + code + suffix);
    StatusTextPath = QDir(folder).filePath(QLatin1String("statusRel") + code + suffix);
    NewTextPath = QDir(folder).filePath(QLatin1String("newRel") + code + suffix);
}

} // namespace hx::tmpl
