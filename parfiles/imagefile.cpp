/*
 * Reads, checks, formats and writes parameter images as text lines. Reading goes from
 * ReadImageFile to ParseImage, which cuts lines with NextLine and has ReadLine judge them; the
 * caller's image is filled only once the requested lines have all passed. Saving goes from
 * SaveImageFile to OpenImageFile, which settles links and release before the target is opened, and
 * then through CommitImageFile to CommitBytes. The functions share constants but no changing
 * state: failures come back through out-parameters, and the Describe functions turn them into
 * messages.
 */
#include "parfiles/imagefile.h"

#include "platform/regularfile.h"

#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

namespace hx::image {

namespace {

// Unsigned subtraction wraps, so -5 gives 5 and the lowest qint64 gives 9223372036854775808. The
// callers add the sign or blank.
QString Digits(qint64 value)
{
    // The magnitude without a sign; qint64's lowest value cannot be negated.
    const quint64 magnitude = value < 0 ? 0 - static_cast<quint64>(value) : static_cast<quint64>(value);
    return QString::number(magnitude);
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// ASCII digits only; QChar::isDigit would also accept the digits of other scripts.
bool IsDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// As many links as the save follows before it gives up on a chain.
constexpr int kMaxLinks = 128;
// Opens tried while a link keeps appearing at the name just judged.
constexpr int kOpenTries = 3;

// The refusal of a save at path that replaces target (SaveTarget(path)).
QStringList JudgeRelease(const QString& path, const QString& target, const QString& code, int languageIndex)
{
    // The name as given is judged first. The target gets its turn only when that name carries no
    // release or the right one. For a path that is no link both are the same, so the second look
    // also ends in the empty list.
    QString found = ExtensionCode(path);
    bool byLink = false;
    if (found.isEmpty() || found == code) {
        found = ExtensionCode(target);
        byLink = true;
    }
    if (found.isEmpty() || found == code)
        return QStringList();
    const bool it = languageIndex == 0;
    QStringList lines{(it ? QStringLiteral("Impossibile salvare il file: %1") : QStringLiteral("The file cannot be saved: %1")).arg(path)};
    if (byLink)
        lines << (it ? QStringLiteral("È un collegamento al file %1.") : QStringLiteral("It is a link to the file %1.")).arg(target);
    // With found "30" and code "32" this says that .30d is release 3.0's and that a release 3.2
    // file takes .32d.
    lines << (it ? QStringLiteral("L'estensione .%1d è della release %2: un file dei parametri della release %3 ha l'estensione .%4d.")
                 : QStringLiteral("The extension .%1d is release %2's: a release %3 parameter file takes the extension .%4d."))
                 .arg(found, ReleaseDisplay(found), ReleaseDisplay(code), code);
    return lines;
}

// Throws away what an opened save file holds; the file is closed after.
void Discard(QSaveFile& file)
{
    // After cancelWriting the commit drops the temporary file instead of replacing the target. It
    // is called for its closing effect, so that the same object can be opened again.
    file.cancelWriting();
    file.commit();
}

// One line's number: blanks or tabs, an optional minus, digits, blanks or
// tabs. Returns false when the line holds anything else; *inRange tells
// whether it lies within -32768 to maximum.
bool LineNumber(const QByteArray& line, qint64 maximum, qint64* value, bool* inRange)
{
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (i < n && IsBlank(line.at(i)))
        ++i;
    bool negative = false;
    if (i < n && line.at(i) == '-') {
        negative = true;
        ++i;
    }
    const qsizetype firstDigit = i;
    qint64 magnitude = 0;
    bool tooBig = false;
    while (i < n && line.at(i) >= '0' && line.at(i) <= '9') {
        // Digits beyond the limit are still consumed, so a very long number counts as out of range
        // and not as malformed. The magnitude never passes 10000009, and leading zeros do not
        // count towards the limit.
        if (!tooBig) {
            magnitude = magnitude * 10 + (line.at(i) - '0');
            if (magnitude > 1'000'000)
                tooBig = true; // far outside the range: stop counting before overflow
        }
        ++i;
    }
    // A blank line, a lone "-", "- 5" and "+5" all end here without a digit.
    if (i == firstDigit)
        return false;
    while (i < n && IsBlank(line.at(i)))
        ++i;
    // Leftovers such as the "34" of "12 34" or the ".5" of "1.5" spoil the line.
    if (i != n)
        return false;
    *value = negative ? -magnitude : magnitude;
    *inRange = !tooBig && *value >= kMinValue && *value <= maximum;
    // True means well formed only; the caller must still look at *inRange.
    return true;
}

} // namespace

QString Printable(const QByteArray& latin1)
{
    return Printable(QString::fromLatin1(latin1));
}

QString Printable(const QString& text)
{
    // The cut counts characters of the input, not of the result: forty tabs come out as forty
    // times "\x09", 160 characters, without the dots.
    constexpr int kShown = 40;
    QString out;
    const qsizetype n = std::min<qsizetype>(text.size(), kShown);
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < 0x20 || c == 0x7f)
            out += QLatin1String("\\x") + QStringLiteral("%1").arg(int(c), 2, 16, QLatin1Char('0')).toUpper();
        else
            out += text.at(i);
    }
    if (text.size() > kShown)
        out += QLatin1String("...");
    return out;
}

qint64 MaxValueOfLine(int k)
{
    return k < kBlockLines ? kMaxWord : kMaxValue;
}

bool ReadLine(const QByteArray& line, int k, qint64* value, ReadError* error)
{
    const int lineNo = k + 1;
    // Length is judged before content, so an overlong line is reported as such even if it holds a
    // valid number.
    if (line.size() > kMaxLineBytes) {
        if (error)
            *error = ReadError{ReadError::TooLong, lineNo, Printable(line), QString()};
        return false;
    }
    bool inRange = false;
    if (!LineNumber(line, MaxValueOfLine(k), value, &inRange)) {
        if (error)
            *error = ReadError{ReadError::NotANumber, lineNo, Printable(line), QString()};
        return false;
    }
    // *value is already set here, so callers must go by the result. For the message, blanks around
    // the number are dropped, while tabs have already become "\x09" and stay.
    if (!inRange) {
        if (error)
            *error = ReadError{ReadError::OutOfRange, lineNo, Printable(line).trimmed(), QString()};
        return false;
    }
    return true;
}

QString PrintForm(qint64 value)
{
    return (value < 0 ? QLatin1String("-") : QLatin1String(" ")) + Digits(value) + QLatin1Char(' ');
}

QString PlainForm(qint64 value)
{
    return QString::number(value);
}

QString SignForm(qint64 value)
{
    return (value < 0 ? QLatin1String("-") : QLatin1String(" ")) + Digits(value);
}

quint16 DriveWord(qint64 value)
{
    // The cast to unsigned wraps negatives modulo 2^64, which keeps the low bits: -24576 gives
    // 0xA000, that is 40960. Numbers above 65535 wrap too, 65537 to 1.
    return static_cast<quint16>(static_cast<quint64>(value) & 0xFFFFu);
}

QString ExtensionCode(const QString& fileName)
{
    // Only the end of the text is examined, so a full path works as well. In "motor.52d" n is 9:
    // the point is at 5, the code at 6 and 7, the d at 8.
    const qsizetype n = fileName.size();
    if (n < 4 || fileName.at(n - 4) != QLatin1Char('.')
        || (fileName.at(n - 1) != QLatin1Char('d') && fileName.at(n - 1) != QLatin1Char('D')))
        return QString();
    const QString code = fileName.mid(n - 3, 2);
    return IsDigit(code.at(0)) && IsDigit(code.at(1)) ? code : QString();
}

QString SaveTarget(const QString& path)
{
    QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    // symLinkTarget returns an absolute path, so a relative link is already resolved when the next
    // turn looks at it. A link to a file that does not exist ends the loop with that file's name.
    for (int depth = 0; depth < kMaxLinks && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    // If the last name is still a link, the chain was too long or circular. The path returned is
    // then itself a link, which is how OpenImageFile recognises this case.
    return info.isSymLink() ? path : info.filePath();
}

QStringList DescribeOtherRelease(const QString& path, const QString& code, int languageIndex)
{
    return JudgeRelease(path, SaveTarget(path), code, languageIndex);
}

QString ReleaseDisplay(const QString& code)
{
    if (code.size() != 2)
        return QString();
    return code.at(0) + QLatin1String(".") + code.at(1);
}

QStringList ComposeImage(const QVector<ComposedIndex>& entries)
{
    QStringList lines;
    lines.reserve(kLines);
    for (int block = 0; block < 3; ++block) {
        for (int i = 0; i < kBlockLines; ++i) {
            if (i >= entries.size())
                lines << kUnused;
            else if (block == 0)
                lines << entries.at(i).block0;
            else
                lines << PrintForm(entries.at(i).value + block);
        }
    }
    return CompleteImage(lines);
}

QStringList CompleteImage(QStringList blocks0to2)
{
    // This only appends, so the input must already hold 768 lines for the result to have 1024.
    for (int i = 0; i < kBlockLines; ++i)
        blocks0to2 << kUnused;
    return blocks0to2;
}

// Judges no release, unlike SaveImageFile: the path is taken as given.
bool WriteImageFile(const QString& path, const QStringList& lines, QString* reason)
{
    // Unbuffered, so that a short write (a full disk) shows here: a buffered
    // QSaveFile takes a partly flushed buffer as success and commits it.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (reason)
            *reason = file.errorString();
        return false;
    }
    return CommitImageFile(file, lines, reason);
}

bool CommitImageFile(QSaveFile& file, const QStringList& lines, QString* reason)
{
    QByteArray data;
    data.reserve(lines.size() * 8);
    for (const QString& line : lines) {
        data += line.toLatin1();
        data += "\r\n";
    }
    return CommitBytes(file, data, reason);
}

bool CommitBytes(QSaveFile& file, const QByteArray& data, QString* reason)
{
    // A file that is not open skips both the writing and the commit and ends as a failure.
    bool ok = file.isOpen();
    for (qint64 done = 0; ok && done < data.size();) {
        // A write may take fewer bytes than offered, and the next turn goes on from there. A
        // result of 0 or -1 ends the loop, so it cannot spin on a full disk.
        const qint64 n = file.write(data.constData() + done, data.size() - done);
        ok = n > 0;
        done += n;
    }
    if (ok)
        ok = file.commit();
    if (!ok) {
        // The reason is fetched before cancelWriting touches the file's error state.
        if (reason)
            *reason = file.errorString();
        file.cancelWriting();
    }
    return ok;
}

bool OpenImageFile(QSaveFile& file, const QString& path, const QString& code, int languageIndex,
                   QStringList* refusal, QString* reason)
{
    // Each try follows, judges and opens afresh, because a link found after the open makes the
    // earlier judgement void.
    for (int tries = 0; tries < kOpenTries; ++tries) {
        // The links are followed here, once; the save file gets the name
        // they end on, and its commit replaces that name itself.
        const QString target = SaveTarget(path);
        const QStringList other = JudgeRelease(path, target, code, languageIndex);
        // A refusal is final and is not tried again. It fills *refusal and leaves *reason alone,
        // which lets SaveImageFile tell the two failures apart.
        if (!other.isEmpty()) {
            if (refusal)
                *refusal = other;
            return false;
        }
        if (QFileInfo(target).isSymLink())
            break; // a chain of links that does not end
        file.setFileName(target);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            if (reason)
                *reason = file.errorString();
            return false;
        }
        // A link made at that name before the open was followed by it: the
        // file it ends on was never judged.
        if (!QFileInfo(target).isSymLink())
            return true;
        // The file must be closed before the next turn can give it a new name and open it.
        Discard(file);
    }
    // Reached by a chain of links that does not end, or when every try met a new link; both are
    // reported as the system's error for too many links.
    if (reason)
        *reason = qt_error_string(ELOOP);
    return false;
}

bool SaveImageFile(const QString& path, const QString& code, const QStringList& lines, int languageIndex,
                   QStringList* message)
{
    QSaveFile file;
    QStringList refusal;
    QString reason;
    if (!OpenImageFile(file, path, code, languageIndex, &refusal, &reason)) {
        // The messages name the path the user gave, not the file its links end on.
        if (message)
            *message = !refusal.isEmpty() ? refusal : DescribeWriteError(path, reason, languageIndex);
        return false;
    }
    if (!CommitImageFile(file, lines, &reason)) {
        if (message)
            *message = DescribeWriteError(path, reason, languageIndex);
        return false;
    }
    return true;
}

QByteArray NextLine(const QByteArray& data, qsizetype* pos)
{
    const qsizetype start = *pos;
    // In "ab\r\ncd" the first call finds LF at 3, returns "ab" and moves *pos to 4; the second
    // finds none, returns "cd" and leaves *pos at the size, 6. The test end > start keeps an empty
    // line from looking at the byte before it.
    qsizetype end = data.indexOf('\n', start);
    *pos = end < 0 ? data.size() : end + 1;
    if (end < 0)
        end = data.size();
    else if (end > start && data.at(end - 1) == '\r')
        --end;
    return data.mid(start, end - start);
}

bool ParseImage(const QByteArray& data, int count, ImageLines* out, ReadError* error)
{
    // Lines are gathered in a local, so a refused file leaves *out as it was.
    ImageLines result;
    result.texts.reserve(count);
    result.values.reserve(count);
    qsizetype pos = 0;
    for (int k = 0; k < count; ++k) {
        // A line end closing the data starts no further line: three lines ending in CR LF have no
        // empty fourth.
        if (pos >= data.size()) {
            if (error)
                *error = ReadError{ReadError::Missing, k + 1, QString(), QString()};
            return false;
        }
        const QByteArray line = NextLine(data, &pos);
        qint64 value = 0;
        if (!ReadLine(line, k, &value, error))
            return false;
        result.texts << QString::fromLatin1(line);
        result.values << value;
    }
    if (out)
        *out = result;
    if (error)
        *error = ReadError{};
    return true;
}

qint64 ReadBudget(int count)
{
    // The 2 is for CR LF. For 768 lines this gives 768 * 1026 + 1 = 787969 bytes; the cast comes
    // first so that the product is 64-bit.
    return static_cast<qint64>(count) * (kMaxLineBytes + 2) + 1;
}

bool ReadImageFile(const QString& path, int count, int languageIndex, ImageLines* out, ReadError* error)
{
    QByteArray data;
    QString reason;
    if (!ReadRegularFile(path, ReadBudget(count), languageIndex, &data, &reason)) {
        if (error)
            *error = ReadError{ReadError::Unreadable, 0, QString(), reason};
        return false;
    }
    return ParseImage(data, count, out, error);
}

QStringList DescribeReadError(const QString& path, const ReadError& error, int languageIndex)
{
    const bool it = languageIndex == 0;
    QStringList lines;
    lines << (it ? QStringLiteral("File dei parametri rifiutato: %1") : QStringLiteral("Parameter file refused: %1")).arg(path);
    const QString n = QString::number(error.line);
    switch (error.kind) {
    case ReadError::None:
        break;
    case ReadError::Unreadable:
        lines << (it ? QStringLiteral("Impossibile leggere il file: %1") : QStringLiteral("The file cannot be read: %1")).arg(error.reason);
        break;
    case ReadError::Missing:
        lines << (it ? QStringLiteral("Il file termina prima della riga %1.") : QStringLiteral("The file ends before line %1.")).arg(n);
        break;
    // This form of arg fills both places in one pass, so a "%1" within the text found is not
    // replaced in turn.
    case ReadError::NotANumber:
        lines << (it ? QStringLiteral("Riga %1: \"%2\" non è un numero intero.") : QStringLiteral("Line %1: \"%2\" is not a whole number.")).arg(n, error.found);
        break;
    case ReadError::OutOfRange:
        lines << (it ? QStringLiteral("Riga %1: %2 è fuori dall'intervallo da -32768 a %3.")
                     : QStringLiteral("Line %1: %2 is outside the range -32768 to %3."))
                     .arg(n, error.found, QString::number(MaxValueOfLine(error.line - 1)));
        break;
    case ReadError::TooLong:
        lines << (it ? QStringLiteral("Riga %1: la riga è troppo lunga (\"%2\").") : QStringLiteral("Line %1: the line is too long (\"%2\").")).arg(n, error.found);
        break;
    }
    return lines;
}

QStringList DescribeWriteError(const QString& path, const QString& reason, int languageIndex)
{
    return QStringList{(languageIndex == 0 ? QStringLiteral("Impossibile salvare il file: %1")
                                           : QStringLiteral("The file cannot be saved: %1")).arg(path),
                       reason};
}

} // namespace hx::image
