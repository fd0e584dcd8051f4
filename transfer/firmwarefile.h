#pragma once
// The firmware file: hexadecimal text, one byte as two adjacent hexadecimal
// digits of either case, bytes separated by nothing or by white space. Its
// first 8192 bytes are skipped; the next 20480 are the firmware, paired into
// 10240 words, the first byte of a pair high. What follows byte 28671 is not
// read. Anything else in the text refuses the file, so that a file of another
// kind (an Intel HEX file with its record marks, lengths and checksums) is
// never taken for firmware.
#include <QByteArray>
#include <QString>
#include <QVector>

namespace hx {

constexpr int kFirmwareSkipBytes = 8192;
constexpr int kFirmwareBytes = 20480;
constexpr int kFirmwareWords = kFirmwareBytes / 2;
constexpr int kFirmwareFileBytes = kFirmwareSkipBytes + kFirmwareBytes;

struct FirmwareRead {
    enum class Fault {
        None,
        Unreadable, // the file cannot be opened or read: found holds the reason
        NotHex,     // a character that is neither a digit nor white space
        LoneDigit,  // a digit not followed by a second one
        TooShort,   // the text ends before byte 28671
    };
    Fault fault = Fault::None;
    int line = 0;   // of the fault, counted from 1
    int column = 0; // of the fault, counted from 1
    QString found;  // the character found (printable, or as 0xNN), or the reason
    int bytes = 0;  // bytes read before the fault
    QVector<qint16> words; // the 10240 firmware words when the file is good

    bool ok() const { return fault == Fault::None; }
};

// Checks and reads a firmware file's text; reading stops after byte 28671.
FirmwareRead ReadFirmwareText(const char* data, qsizetype size);
inline FirmwareRead ReadFirmwareText(const QByteArray& text)
{
    return ReadFirmwareText(text.constData(), text.size());
}

// The same from a file, read in pieces up to byte 28671 and no further. Only
// a regular file is read: a named pipe, a device or a folder is refused as
// unreadable, the reason in the user's language.
FirmwareRead ReadFirmwareFile(const QString& path);

} // namespace hx
