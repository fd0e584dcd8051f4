/*
 * Builds the parameter and firmware contents of a release and carries out the drive's power
 * switching and download commits. setPower() and dip() clear or refresh working memory under the
 * lock. For a write that arrives in download mode, commitWrite() copies the downloaded words into
 * place and reports true, after which Drive::handle() calls restartNormally() to bring the drive
 * up with the release found in its firmware. The private helpers take no lock and rely on the
 * caller holding mutex_.
 */
#include "sim/download.h"

#include "sim/drive.h"

#include <QMutexLocker>

#include <algorithm>

namespace hxsim {

namespace {

// Keeps the low 16 bits and reads them as signed, so 0x8800 becomes -30720.
int16_t asWord(int v)
{
    return static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF));
}

// Release code of a release: 32 for 3200 to 3205, 52 for 5200, else the
// thousands digit followed by the tens digit.
int releaseCode(int release)
{
    if (release >= 3200 && release <= 3205)
        return 32;
    if (release == 5200)
        return 52;
    // 1140 gives 1 * 10 + 4 = 14; the hundreds and units digits do not count. 3206 lies outside
    // the range above and gives 30.
    return (release / 1000) * 10 + (release / 10) % 10;
}

} // namespace

int ParameterCount(int release)
{
    struct Shape {
        int code;
        int parameters;
    };
    static const Shape kShapes[] = {
        {10, 24}, {11, 26}, {14, 28}, {20, 32}, {30, 46}, {32, 64}, {40, 46}, {50, 43}, {52, 44},
    };
    const int code = releaseCode(release);
    for (const Shape& s : kShapes)
        if (s.code == code)
            return s.parameters;
    return 0;
}

QVector<int16_t> ParameterArea(int release)
{
    // Starting from -1 leaves the unused indices of blocks 0 to 2 and the whole fourth block at
    // -1.
    QVector<int16_t> area(dl::kParameterAreaWords, -1);
    const int count = ParameterCount(release);
    for (int i = 0; i < count; ++i) {
        // Plausible settings: small positive numbers that differ from index
        // to index; the status word with bit 15 (and the encoder bit 11) set.
        const int value = i == dl::kStatusIndex ? asWord(0x8800) : 10 + (i * 37) % 990;
        for (int block = 0; block < 3; ++block)
            area[block * 256 + i] = asWord(value + block);
    }
    // The block the drive keeps beyond the image: values of its own, so that a
    // copy of it can be told from the image.
    for (int k = 0; k < dl::kParameterImageWords; ++k)
        area[dl::kParameterImageWords + k] = asWord(0x4000 + k * 7);
    return area;
}

QVector<int16_t> FirmwareImage(int release)
{
    QVector<int16_t> words(dl::kFirmwareWords);
    // Code-like noise: a fixed linear congruential sequence per release.
    uint32_t x = 0x9E3779B9u ^ static_cast<uint32_t>(release);
    for (int16_t& w : words) {
        x = x * 1664525u + 1013904223u;
        // The upper half is used because the low bits of such a sequence repeat after short
        // periods.
        w = asWord(static_cast<int>(x >> 16));
    }
    // Set after the noise, which would otherwise overwrite it; a switch-on in download mode and a
    // restart read the release from here.
    words[dl::kFirmwareReleaseWord] = asWord(release);
    return words;
}

QByteArray FirmwareFile(const QVector<int16_t>& firmware)
{
    QByteArray bytes(dl::kFirmwareFileSkip, '\xFF');
    bytes.reserve(dl::kFirmwareFileSkip + 2 * firmware.size());
    for (int16_t w : firmware) {
        const auto u = static_cast<uint16_t>(w);
        bytes.append(static_cast<char>(u >> 8));
        bytes.append(static_cast<char>(u & 0xFF));
    }
    QByteArray text;
    text.reserve(bytes.size() * 3 + bytes.size() / 8);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        text += bytes.mid(i, 1).toHex().toUpper();
        // Bytes 15, 31 and so on end a line, and so does the last byte, even in the middle of a
        // row.
        text += (i % 16 == 15 || i + 1 == bytes.size()) ? "\r\n" : " ";
    }
    return text;
}

void Drive::setPower(Power p)
{
    QMutexLocker lock(&mutex_);
    dl_.power = p;
    // Counts even when p is the state already in force, so an off and on between two looks can
    // still be noticed.
    ++dl_.powerEpoch;
    if (p == Power::Off)
        clearDownloadMemory();
    else
        switchedOn(p);
}

void Drive::dip()
{
    QMutexLocker lock(&mutex_);
    clearDownloadMemory();
    // A drive that is off stays off and only loses the memory. Otherwise word 512 is set again,
    // replacing whatever was written there.
    if (dl_.power != Power::Off)
        switchedOn(dl_.power);
}

void Drive::clearDownloadMemory()
{
    std::fill(ram_.begin() + dl::kDownloadMemory, ram_.begin() + dl::kDownloadMemory + dl::kDownloadMemoryWords,
              int16_t(0));
}

void Drive::switchedOn(Power p)
{
    if (p == Power::Download) {
        // Only working memory changes here; non-volatile word 512 keeps the release of the last
        // normal start or setRelease().
        ram_[kReleaseAddr] = dl_.firmwareValid ? dl_.firmware.at(dl::kFirmwareReleaseWord) : int16_t(0);
    } else if (p == Power::On) {
        const auto w = asWord(release_);
        ram_[kReleaseAddr] = w;
        rom_[kReleaseAddr] = w;
    }
}

Power Drive::power() const
{
    QMutexLocker lock(&mutex_);
    return dl_.power;
}

quint64 Drive::powerEpoch() const
{
    QMutexLocker lock(&mutex_);
    return dl_.powerEpoch;
}

void Drive::setFirmwareValid(bool valid)
{
    QMutexLocker lock(&mutex_);
    dl_.firmwareValid = valid;
}

bool Drive::firmwareValid() const
{
    QMutexLocker lock(&mutex_);
    return dl_.firmwareValid;
}

QVector<int16_t> Drive::firmware() const
{
    QMutexLocker lock(&mutex_);
    return dl_.firmware;
}

QList<Commit> Drive::commits() const
{
    QMutexLocker lock(&mutex_);
    return dl_.commits;
}

void Drive::clearCommits()
{
    QMutexLocker lock(&mutex_);
    dl_.commits.clear();
}

void Drive::loadParameterArea()
{
    QMutexLocker lock(&mutex_);
    const QVector<int16_t> area = ParameterArea(release_);
    std::copy(area.cbegin(), area.cend(), rom_.begin() + dl::kParameterArea);
}

bool Drive::powerTakes(int drive) const
{
    switch (dl_.power) {
    case Power::Off:
        return false;
    case Power::Download:
        return drive == 0;
    case Power::On:
        break;
    }
    // Number 0 is refused here even for a drive whose own number is 0, so such a drive answers
    // only the broadcast number in normal mode.
    return dl_.firmwareValid && drive != 0;
}

// Expects the value to be in working memory already. True means that a copy was made and the drive
// must restart once its echo is built.
bool Drive::commitWrite(int address, int value)
{
    if (dl_.power != Power::Download || address != dl::kCommitAddress)
        return false;
    if (value == dl::kParameterCommit) {
        std::copy(ram_.cbegin() + dl::kParameterDownload,
                  ram_.cbegin() + dl::kParameterDownload + dl::kParameterAreaWords,
                  rom_.begin() + dl::kParameterArea);
    } else if (value == dl::kFirmwareCommit) {
        std::copy(ram_.cbegin() + dl::kFirmwareDownload, ram_.cbegin() + dl::kFirmwareDownload + dl::kFirmwareWords,
                  dl_.firmware.begin());
        // Makes a drive without valid firmware answer again after the restart that follows.
        dl_.firmwareValid = true;
    } else {
        return false; // any other value is only stored
    }
    dl_.commits.append(Commit{value, nowMs()});
    return true;
}

void Drive::restartNormally()
{
    dl_.power = Power::On;
    ++dl_.powerEpoch;
    // Going through uint16_t keeps a release above 32767 positive: the word -1 reads as 65535.
    // Command registers follow this release from now on.
    release_ = static_cast<uint16_t>(dl_.firmware.at(dl::kFirmwareReleaseWord));
    ram_[kReleaseAddr] = asWord(release_);
    rom_[kReleaseAddr] = asWord(release_);
}

} // namespace hxsim
