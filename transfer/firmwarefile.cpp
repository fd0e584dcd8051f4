/*
 * Turns hexadecimal text into the firmware's words, or into one fault with its place. Both readers
 * push characters through a Parser, which keeps the half-finished byte, the position and the bytes
 * so far between calls, so the text may be cut anywhere. Feeding ends when feed says stop or the
 * text runs out; then finish decides whether the bytes suffice and builds the words. The skipped
 * leading bytes go through the same checks as the rest.
 */
#include "transfer/firmwarefile.h"

#include "link/state.h"
#include "platform/regularfile.h"

#include <QFile>

namespace hx {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool isWhite(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// Plain char may be signed, so the byte is compared as unsigned: 0xE9 would otherwise be negative.
// It is shown as 0xE9, a colon as itself; only the digits are put in upper case, not the x.
QString shown(char c)
{
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x21 && u <= 0x7E)
        return QString(QLatin1Char(c));
    return QStringLiteral("0x") + QString::number(u, 16).rightJustified(2, QLatin1Char('0')).toUpper();
}

// Takes the text in pieces; stops at the first fault or once the last byte
// of the firmware is in.
class Parser {
public:
    Parser() { bytes_.reserve(kFirmwareFileBytes); }

    // False when no more text is wanted (done or refused).
    bool feed(const char* data, qsizetype size)
    {
        // After a false no more may be fed: the parser would go on taking characters and could add
        // bytes or overwrite the fault.
        for (qsizetype i = 0; i < size; ++i) {
            if (!take(data[i]))
                return false;
        }
        return true;
    }

    FirmwareRead finish()
    {
        if (r_.fault == FirmwareRead::Fault::None && bytes_.size() < kFirmwareFileBytes) {
            // A first digit still waiting when the text ends is the nearer cause, so it is
            // reported before the shortness.
            if (high_ >= 0)
                refuse(FirmwareRead::Fault::LoneDigit, highLine_, highColumn_, highChar_);
            else
                refuse(FirmwareRead::Fault::TooShort, line_, column_, QString());
        }
        r_.bytes = static_cast<int>(bytes_.size());
        if (r_.fault == FirmwareRead::Fault::None) {
            r_.words.resize(kFirmwareWords);
            const auto* b = reinterpret_cast<const unsigned char*>(bytes_.constData()) + kFirmwareSkipBytes;
            // Bytes 0xFF and 0xFE make 0xFFFE, which as qint16 is -2.
            for (int j = 0; j < kFirmwareWords; ++j)
                r_.words[j] = static_cast<qint16>(static_cast<quint16>((b[2 * j] << 8) | b[2 * j + 1]));
        }
        return r_;
    }

private:
    bool take(char c)
    {
        // Kept before the position moves on, so that a fault names the character itself and not
        // the place after it.
        const int line = line_;
        const int column = column_;
        if (c == '\n') {
            ++line_;
            column_ = 1;
        } else {
            ++column_;
        }

        const int v = hexValue(c);
        if (high_ >= 0) {
            // White space breaks a pair too. The fault points at the digit and not at what
            // followed it: "4 A" is refused at the 4.
            if (v < 0) {
                refuse(FirmwareRead::Fault::LoneDigit, highLine_, highColumn_, highChar_);
                return false;
            }
            // "4A" gives 64 | 10 = 74.
            bytes_.append(static_cast<char>((high_ << 4) | v));
            high_ = -1;
            return bytes_.size() < kFirmwareFileBytes;
        }
        if (v >= 0) {
            high_ = v;
            highLine_ = line;
            highColumn_ = column;
            highChar_ = QString(QLatin1Char(c));
            return true;
        }
        if (isWhite(c))
            return true;
        refuse(FirmwareRead::Fault::NotHex, line, column, shown(c));
        return false;
    }

    void refuse(FirmwareRead::Fault fault, int line, int column, const QString& found)
    {
        r_.fault = fault;
        r_.line = line;
        r_.column = column;
        r_.found = found;
    }

    FirmwareRead r_;
    QByteArray bytes_;
    int line_ = 1;
    int column_ = 1;
    int high_ = -1; // first digit of a byte begun
    int highLine_ = 0;
    int highColumn_ = 0;
    QString highChar_;
};

} // namespace

FirmwareRead ReadFirmwareText(const char* data, qsizetype size)
{
    Parser p;
    p.feed(data, size);
    return p.finish();
}

FirmwareRead ReadFirmwareFile(const QString& path)
{
    // Only a regular file: the drive waits in download mode meanwhile.
    QFile file;
    QString reason;
    if (!OpenRegularFile(path, &file, LanguageIndex, &reason)) {
        FirmwareRead r;
        r.fault = FirmwareRead::Fault::Unreadable;
        r.found = reason;
        return r;
    }
    Parser p;
    char buf[16384];
    for (;;) {
        const qint64 n = file.read(buf, sizeof buf);
        if (n < 0) {
            FirmwareRead r;
            r.fault = FirmwareRead::Fault::Unreadable;
            r.found = file.errorString();
            return r;
        }
        if (n == 0 || !p.feed(buf, n))
            break;
    }
    return p.finish();
}

} // namespace hx
