#pragma once
// The transfer engine: the requests of the three memory transfers, word by
// word, without any window. Each word goes through the per-word rule: up to
// five calls of SendReceive (each itself up to six tries), the first "No
// error" ending them, the count starting afresh for every word. After every
// word, and between the failed calls of a word, the caller's progress hook
// runs one event pass; a cancel is taken after each of them.
//
// A drive that restarts loses the working memory a download fills, and a
// restart need not show as a silence: the drive may dip between two requests.
// So nothing is committed on trust. The earliest word written that is not 0
// (the canary) tells whether the drive restarted since it was written: a
// restart clears it, and the words before it are 0 anyway. It is the last
// request before every commit try, with no event pass between its answer and
// the commit frame. Its answer tells of the drive as of the moment its
// request went out; when more than the answer time lies between that frame
// and the commit frame all the same (a busy machine held the program up
// while the answer came in, or after), it is read again first. What no
// program can see over this protocol is a dip that misses no request in the
// gap between the drive's answer to that last read and the commit frame: up
// to the answer time after the read's frame, and on a line through a USB
// serial adapter it holds the adapter's latency timer (16 ms by default) for
// which the answer may wait in the adapter.
//
// Before the commit a spot read-back reads one word of every 64 written and
// compares them with what was written, the canary last. When a try of a
// download timed out (the drive was silent and may have been off; checksum
// and echo errors of a noisy line do not count), or the run stood still
// longer than the answer time (a question box, a long event pass), every word
// written is read back instead, in write order and the canary last. A
// silence or a stand-still during that read-back has the canary read at
// once: while it holds, the read-back goes on from where it was. A word that
// differs, or cannot be read by the per-word rule, ends the run without the
// commit.
//
// The commit goes out one try at a time. A try without its echo may have
// been lost on its way or taken by a drive that then restarted; so every
// word written is read back before the next try, and the commit is sent
// again only when all of them are still there.
#include <QString>
#include <QVector>
#include <functional>

namespace hx {

// One run of consecutive words of a transfer.
struct TransferPhase {
    int base;           // drive address of the first word
    int count;          // words
    bool write;         // false: read
    bool workingMemory; // the memory flag: false selects the non-volatile memory
};

// Upload: the non-volatile parameter image.
inline constexpr TransferPhase kUploadPhases[] = {{0x3800, 1024, false, false}};
// Parameter download: the kept block read, copied to working memory behind
// the image, then the file's image written.
inline constexpr TransferPhase kParameterPhases[] = {
    {0x3C00, 1024, false, false},
    {0xBC00, 1024, true, true},
    {0xB800, 1024, true, true},
};
// Firmware download.
inline constexpr TransferPhase kFirmwarePhases[] = {{0x9000, 10240, true, true}};

// The commit word and the codes written to it after a download.
constexpr int kCommitAddress = 789;
constexpr int kParameterCommitCode = 20547; // 0x5043
constexpr int kFirmwareCommitCode = 17987;  // 0x4643

// Calls of SendReceive for one word at most.
constexpr int kCallsPerWord = 5;

// Tries of the commit at most, one at a time: as many as one request makes.
constexpr int kCommitTries = 6;

// The result a download gives for a word that reads back other than it was
// written (a request that went well, but the drive lost the word).
inline const QString kVerifyError = QStringLiteral("Verify error");

enum class TransferEnd {
    Done,
    LinkLost,  // see LinkLoss; nothing more was sent, nothing committed
    Cancelled, // the cancel hook said so after a word or a failed call
};

// What a lost link cost.
enum class LinkLoss {
    Word,      // a word failed five calls
    WordsLost, // the read-back before a commit try found a word the drive no
               // longer holds (result kVerifyError) or could not read one:
               // nothing was committed
    Commit,    // the commit got no echo in its six tries, or after a try
               // without one the drive no longer answered at all (it may
               // have taken the commit and restarted): the drive may or may
               // not have taken the download
};

struct TransferOutcome {
    TransferEnd end = TransferEnd::Done;
    int word = -1;    // LinkLost: the job's request that failed, counted from 0
                      // (a read-back's reads and each commit try count)
    int address = -1; // LinkLost: its drive address
    QString result;   // LinkLost: the result text of its last call, or
                      // kVerifyError for a word that read back different
    LinkLoss loss = LinkLoss::Word; // LinkLost only
    // Cancelled after a commit try that got no echo: the drive may or may not
    // have taken the download.
    bool commitUnconfirmed = false;
};

struct TransferHooks {
    // Shows the progress value and runs one event pass. Called after every
    // word (a word read back too) with the new value, and between the failed
    // calls of a word and between commit tries with the value as it stands.
    // A call that takes longer than a drive's answer time counts as a
    // silence.
    std::function<void(int value)> progress;
    // Asked after each progress call; true ends the transfer as cancelled.
    std::function<bool()> cancelled;
    // A pass of a download's whole read-back starts: progress runs again from
    // 1 to this maximum, in the job's units. (The spot read-back keeps the
    // progress value where the words left it.)
    std::function<void(int maximum)> readBack;
    // The run's monotonic clock in nanoseconds, by which it judges a
    // stand-still and the time since the canary's request went out (the
    // link's stamp of that frame is carried over to it). Empty: the real
    // one.
    std::function<qint64()> clock;
};

// The upload: 1024 words read into words (signed, as the drive answers).
// Progress 1 to 1024.
TransferOutcome RunUpload(int driveNumber, QVector<qint16>& words, const TransferHooks& hooks);

// The parameter download of the file's 1024 values (each sent as its low 16
// bits), then the parameter commit code. Progress 1 to 3072; a whole
// read-back of the 2048 words written, 1 to 2048.
TransferOutcome RunParameterDownload(int driveNumber, const QVector<int>& image, const TransferHooks& hooks);

// The firmware download of 10240 words, then the firmware commit code.
// Progress in bytes: 2 to 20480, and so for a read-back.
TransferOutcome RunFirmwareDownload(int driveNumber, const QVector<qint16>& words, const TransferHooks& hooks);

} // namespace hx
