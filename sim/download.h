#pragma once
// The simulated drive's power, its download mode and the memories that the
// transfers move: the parameter area of the non-volatile memory, the firmware
// memory and the commit word.
//
// Switched off, the drive hears nothing, and the working memory that the
// downloads fill (0x9000-0xBFFF) is lost, as a drive's RAM is: it holds 0
// when the drive is on again; so it is after a dip of the power between two
// requests, which leaves the drive in the mode it was in. Switched on
// normally, it runs its
// firmware and answers its own drive number (and 63); a drive without valid
// firmware stays silent, and no drive answers drive number 0 then. Switched on
// in download mode, it answers drive number 0 only, its word 512 holds the
// release of its firmware (0 without valid firmware), and a commit code
// written to word 789 of its working memory copies what was downloaded into
// place; the echo goes out, then the drive restarts normally.
#include <QByteArray>
#include <QList>
#include <QVector>
#include <cstdint>

namespace hxsim {

enum class Power { Off, On, Download };

namespace dl {
constexpr int kCommitAddress = 789;
constexpr int kParameterCommit = 20547; // 0x5043
constexpr int kFirmwareCommit = 17987;  // 0x4643

// Non-volatile parameter area: the image 0x3800-0x3BFF, the kept block
// 0x3C00-0x3FFF. The parameter commit copies working memory 0xB800-0xBFFF
// over all of it.
constexpr int kParameterArea = 0x3800;
constexpr int kParameterAreaWords = 2048;
constexpr int kParameterImageWords = 1024;
constexpr int kParameterDownload = 0xB800;

// Firmware: 10240 words downloaded to working memory 0x9000-0xB7FF. The
// firmware carries its release in one fixed word of its image.
constexpr int kFirmwareDownload = 0x9000;
constexpr int kFirmwareWords = 10240;
constexpr int kFirmwareReleaseWord = 16;

// A firmware file: 8192 bytes before the firmware, then its 20480 bytes.
constexpr int kFirmwareFileSkip = 8192;

// The working memory that the downloads fill and that a switch-off clears.
constexpr int kDownloadMemory = kFirmwareDownload;
constexpr int kDownloadMemoryWords = kParameterDownload + kParameterAreaWords - kFirmwareDownload;

// Index of the status word in the parameter image of every release.
constexpr int kStatusIndex = 0;
} // namespace dl

// A commit the drive carried out in download mode.
struct Commit {
    int code = 0;
    qint64 atMs = 0;
};

// What the drive keeps for its power and download mode (guarded by the
// drive's lock).
struct DownloadState {
    Power power = Power::On;
    quint64 powerEpoch = 0; // changes with every switch
    bool firmwareValid = true;
    QVector<int16_t> firmware;
    QList<Commit> commits;
};

// The number of parameters of a release's image: 64 for 3200 to 3205, 44 for
// 5200; by release code (thousands and tens digit) 24, 26, 28, 32, 46, 46, 43
// for 10, 11, 14, 20, 30, 40, 50; 0 for any other release.
int ParameterCount(int release);

// A plausible parameter area of a release (2048 words from 0x3800): the image
// in four blocks of 256 (value, value + 1, value + 2, then -1; -1 in blocks 0
// to 2 beyond the release's parameters; the status word with bit 15 set),
// then the kept block with values of its own.
QVector<int16_t> ParameterArea(int release);

// The firmware of a release: 10240 words with the release in its release word.
QVector<int16_t> FirmwareImage(int release);

// A firmware file of the given firmware: 8192 filler bytes, then the
// firmware's words high byte first, as upper-case hexadecimal pairs, 16 a
// line separated by blanks, each line ended by CR LF.
QByteArray FirmwareFile(const QVector<int16_t>& firmware);

} // namespace hxsim
