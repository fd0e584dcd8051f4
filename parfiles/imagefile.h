#pragma once
// The parameter image file (*.NNd): a copy of the drive's 1024-word
// non-volatile parameter area, one whole number per text line, in four blocks
// of 256 lines (the value, the value + 1, the value + 2, then "-1"). Single-byte
// text, every line ended by CR LF. No widgets here: the upload, the parameter
// download, the parameter-file editor and the converters share it.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

class QSaveFile;

namespace hx::image {

constexpr int kLines = 1024;        // lines of a whole image
constexpr int kBlockLines = 256;    // lines of one block = parameter indices
constexpr int kValueLines = 768;    // blocks 0 to 2
constexpr qint64 kMinValue = -32768; // a word read signed from the drive
constexpr qint64 kMaxWord = 65535;   // block 0: a 16-bit word, unsigned
constexpr qint64 kMaxValue = 65537;  // blocks 1 and 2 of an unsigned 65535
constexpr int kMaxLineBytes = 1024;  // longer than any number with blanks around
inline const QString kUnused = QStringLiteral("-1");

// Number forms of a line.
// Print form: a blank or a minus in front of the digits, one blank behind
// (1234 -> " 1234 ", -1 -> "-1 ").
QString PrintForm(qint64 value);
// Plain form: the digits as text (1234 -> "1234", -1 -> "-1").
QString PlainForm(qint64 value);
// Sign form: a blank or a minus in front of the digits, nothing behind
// (1234 -> " 1234", -1 -> "-1").
QString SignForm(qint64 value);

// The 16-bit drive word a number stands for: its low 16 bits (65535 and -1,
// 40960 and -24576 are the same word).
quint16 DriveWord(qint64 value);

// The release code of a parameter file's name: the two digits of a name that
// ends in a point, two digits and d or D ("motor.52d" -> "52"); empty for
// any other name ("press10a", "a.hx2", "motor.32", "a.3xd"), which names no
// release. The one rule for a name's release: the editor's open and save,
// the description files, the print and the converters' targets all use it,
// on the name of the file a name's links end on (SaveTarget).
QString ExtensionCode(const QString& fileName);
// The file that a save at path replaces, and the one an open of path reads:
// path itself, or, where path is a symbolic link, the file its links end on
// (each link read from its own folder, as the save follows them), which need
// not exist yet. Path as given for a chain of links that does not end.
QString SaveTarget(const QString& path);
// The refusal of a name for a file of release `code` (two digits): a name
// whose extension names another release (".30d" for a release 3.2 file)
// would open as that release. Both the name and the file the save would
// replace are judged (SaveTarget: "link.32d", a link to "old.30d", is
// refused). Message lines naming the file, the link's target where that is
// what is refused, and the extension expected, Italian for language 0,
// English otherwise; empty when both have the release's own extension or
// none of a release.
QStringList DescribeOtherRelease(const QString& path, const QString& code, int languageIndex);
// The release as shown: first character, a point, second character ("5.2").
// Empty for a code that is not two characters long.
QString ReleaseDisplay(const QString& code);

// One parameter index as a writer that recomputes blocks 1 and 2 puts it:
// block 0 holds `block0` as it stands, blocks 1 and 2 hold value + 1 and
// value + 2 in print form.
struct ComposedIndex {
    QString block0;
    qint64 value = 0;
};

// The whole image from the indices that carry a parameter (at most 256, index
// i = entries[i]): every index from entries.size() to 255 holds "-1" in
// blocks 0, 1 and 2, and block 3 is 256 lines "-1".
QStringList ComposeImage(const QVector<ComposedIndex>& entries);
// Blocks 0 to 2 as given (768 lines) followed by block 3's 256 lines "-1".
QStringList CompleteImage(QStringList blocks0to2);

// Writes the lines as the file at path: Latin-1, CR LF after every line,
// nothing after the last. Atomic: the file appears whole or not at all, and a
// failure leaves an existing file untouched. On failure returns false and
// puts the system's reason into *reason.
bool WriteImageFile(const QString& path, const QStringList& lines, QString* reason = nullptr);
// The same into a file that the caller opened beforehand, write-only and
// unbuffered (the upload opens its target before the first request): writes
// the lines and commits, or discards the file and gives the reason.
bool CommitImageFile(QSaveFile& file, const QStringList& lines, QString* reason = nullptr);
// The bytes of any file the same way (a printout): every byte written, each
// write's result checked, then committed; or the file discarded and the
// reason given.
bool CommitBytes(QSaveFile& file, const QByteArray& data, QString* reason = nullptr);

// Opens `file` (write-only, unbuffered) for a release `code` image saved at
// path, every save of an image the user named goes through here: the links
// at path are followed once (SaveTarget), that file is judged
// (DescribeOtherRelease) and the file is opened on it by its own name, so a
// link changed after the check does not carry the write elsewhere (a link
// that appears at that name between the check and the open is found after
// the open, and the whole is done again). The commit then replaces that
// name itself. False with *refusal (DescribeOtherRelease's lines) for a name
// of another release, or with *reason (the system's) for a failure; the
// file is then not open.
bool OpenImageFile(QSaveFile& file, const QString& path, const QString& code, int languageIndex,
                   QStringList* refusal, QString* reason);
// A whole save through OpenImageFile and CommitImageFile. False with the
// message lines to show: the refusal, or DescribeWriteError's.
bool SaveImageFile(const QString& path, const QString& code, const QStringList& lines, int languageIndex,
                   QStringList* message);

// What the reader found wrong, with the line counted from 1.
struct ReadError {
    enum Kind {
        None,
        Unreadable, // the file cannot be opened or read (reason holds why)
        Missing,    // the file ends before line `line`
        NotANumber, // `found` is not an optional minus and digits
        OutOfRange, // `found` lies outside -32768 to MaxValueOfLine(line - 1)
        TooLong,    // line `line` is longer than any number with blanks around
    };
    Kind kind = None;
    int line = 0;
    QString found;
    QString reason;
};

// The first lines of an image, as read.
struct ImageLines {
    QStringList texts;     // each line without its line end, as it stood
    QVector<qint64> values; // the number of each line
};

// The largest number line k (counted from 0) may hold: a 16-bit word in
// block 0 (65535), up to 65537 further on, where blocks 1 and 2 hold an
// unsigned 65535 plus 1 and plus 2.
qint64 MaxValueOfLine(int k);

// Line k (counted from 0) as the strict reader takes it: blanks or tabs, an
// optional minus, digits, blanks or tabs, from -32768 to MaxValueOfLine(k),
// at most kMaxLineBytes long. False with the error (line k + 1) otherwise.
bool ReadLine(const QByteArray& line, int k, qint64* value, ReadError* error);

// What a refused line or field held, made printable (a character below 32,
// or 127, as \xNN) and cut after 40 characters ("...").
QString Printable(const QByteArray& latin1);
QString Printable(const QString& text);

// One line of single-byte text starting at *pos: its bytes without the LF or
// CR LF that ends it (a lone CR stays in the line); *pos moves past the line
// end. The last line may end with the data.
QByteArray NextLine(const QByteArray& data, qsizetype* pos);

// The strict reader: each of the first `count` lines is read by ReadLine;
// lines end with CR LF or LF (the last may end with the file). Later lines
// are not read. Refuses the whole file at its first bad line.
bool ParseImage(const QByteArray& data, int count, ImageLines* out, ReadError* error);
// The bytes that hold `count` acceptable lines, and one more: a reader that
// takes no more than this still sees where a line is too long.
qint64 ReadBudget(int count);
// The same from a file, read up to ReadBudget(count): only a regular file is
// read (a named pipe, a device or a folder is refused as unreadable, the
// reason Italian for language 0, English otherwise).
bool ReadImageFile(const QString& path, int count, int languageIndex, ImageLines* out, ReadError* error);

// The refusal as message lines naming file, line and what was found, Italian
// for language 0, English otherwise.
QStringList DescribeReadError(const QString& path, const ReadError& error, int languageIndex);

// A failed write as message lines naming the file and the system's reason,
// Italian for language 0, English otherwise.
QStringList DescribeWriteError(const QString& path, const QString& reason, int languageIndex);

} // namespace hx::image
