#include "transfer/engine.h"

#include "link/drivecmds.h"
#include "link/protocol.h"

#include <QElapsedTimer>

namespace hx {

namespace {

// The spot read-back reads one word of every this many written.
constexpr int kSpotEvery = 64;

// A phase and the values it reads into or writes from.
struct Step {
    const TransferPhase& phase;
    QVector<int>& values;
};

// One word written: its address, memory and the value written.
struct Spot {
    int address;
    bool workingMemory;
    qint16 value;
};

class Run {
public:
    Run(int driveNumber, int unitsPerWord, const TransferHooks& hooks)
        : drive_(driveNumber), units_(unitsPerWord), hooks_(hooks)
    {
        real_.start();
    }

    // Every word of the steps in order; reads fill their values, writes send
    // them.
    bool phases(std::initializer_list<Step> steps)
    {
        for (const Step& s : steps) {
            s.values.resize(s.phase.count);
            for (int k = 0; k < s.phase.count; ++k) {
                QString value = s.phase.write ? QString::number(s.values[k]) : QString();
                if (!word(s.phase.base + k, s.phase.write, s.phase.workingMemory, value))
                    return false;
                if (!s.phase.write)
                    s.values[k] = WordValue(value);
                progress_ += units_;
                if (!pass())
                    return false;
            }
            if (s.phase.write)
                written_.append({&s.phase, &s.values});
        }
        return true;
    }

    // Before the commit: a spot check of the words written, or, after a
    // silence or a stand-still (also one met by the spot check), all of them;
    // either ends with the canary.
    bool confirmWritten()
    {
        findCanary();
        if (!silent_ && !spotCheck())
            return false;
        return silent_ ? readBack(false) : readCanary(false);
    }

    // The commit code, one try at a time, each right after the canary's
    // answer. A try without its echo: every word written is read back before
    // the next one.
    bool commit(int code)
    {
        for (int tries = 1;; ++tries) {
            if (!canaryFresh(tries > 1))
                return false;
            QString value = QString::number(code);
            QString result;
            SendOnce(drive_, kCommitAddress, true, true, value, result);
            ++request_;
            if (result == kNoError)
                return true;
            if (tries == kCommitTries) {
                outcome_ = TransferOutcome{TransferEnd::LinkLost, request_ - 1, kCommitAddress, result,
                                           LinkLoss::Commit};
                return false;
            }
            committing_ = true;
            if (!pass())
                return false;
            silent_ = true;
            if (!readBack(true))
                return false;
        }
    }

    const TransferOutcome& outcome() const { return outcome_; }

private:
    struct Written {
        const TransferPhase* phase;
        const QVector<int>* values;
    };

    // The earliest word written that is not 0. A restart since it was
    // written has cleared it; the words written before it are 0, as a
    // restart leaves them.
    void findCanary()
    {
        for (const Written& w : written_)
            for (int k = 0; k < w.phase->count; ++k)
                if (static_cast<qint16>(w.values->at(k)) != 0) {
                    canary_ = Spot{w.phase->base + k, w.phase->workingMemory, static_cast<qint16>(w.values->at(k))};
                    hasCanary_ = true;
                    return;
                }
    }

    // Of every 64 words written the first that is not 0 (the first of them
    // when all are), the canary left for last. A silence or a stand-still
    // ends the check: all the words are read back then.
    bool spotCheck()
    {
        QList<Spot> spots;
        int n = 0;
        bool chosen = false;
        Spot first{};
        for (const Written& w : written_) {
            for (int k = 0; k < w.phase->count; ++k, ++n) {
                const Spot s{w.phase->base + k, w.phase->workingMemory, static_cast<qint16>(w.values->at(k))};
                if (n % kSpotEvery == 0) {
                    if (n > 0 && !chosen)
                        spots.append(first);
                    first = s;
                    chosen = false;
                }
                if (!chosen && s.value != 0) {
                    if (!hasCanary_ || s.address != canary_.address || s.workingMemory != canary_.workingMemory)
                        spots.append(s);
                    chosen = true;
                }
            }
        }
        if (n > 0 && !chosen)
            spots.append(first);
        for (const Spot& s : spots) {
            if (silent_)
                return true;
            if (!check(s.address, s.workingMemory, s.value, false) || !pass())
                return false;
        }
        return true;
    }

    // Every word written read back in write order and compared, then the
    // canary: a difference or a word that cannot be read ends the run. A
    // silence or a stand-still on the way (the drive may have restarted
    // after the words compared) has the canary read at once: while it
    // holds, the read-back goes on from where it was. After a commit try
    // (afterCommit), a word that gets no answer at all tells of a drive that
    // no longer answers in download mode.
    bool readBack(bool afterCommit)
    {
        int words = 0;
        for (const Written& w : written_)
            words += w.phase->count;
        if (hooks_.readBack)
            hooks_.readBack(words * units_);
        progress_ = 0;
        silent_ = false;
        int left = words;
        for (const Written& w : written_) {
            for (int k = 0; k < w.phase->count; ++k) {
                const int address = w.phase->base + k;
                if (!check(address, w.phase->workingMemory, static_cast<qint16>(w.values->at(k)), afterCommit))
                    return false;
                progress_ += units_;
                if (!pass())
                    return false;
                // After the last word the canary is read in any case.
                if (--left > 0 && silent_ && !readCanary(afterCommit))
                    return false;
            }
        }
        return readCanary(afterCommit);
    }

    // The canary read and compared. Its value came after any silence met
    // while it was read. What it tells holds as of the moment its request
    // went out, not as of its answer (a program held up while the answer
    // came in, or after it, learns nothing newer): the time kept for the
    // commit is that of the frame of the read's last try. The link stamps
    // the frame on its own clock, the run's clock is the caller's; the stamp
    // is carried over by the two clocks read together right before the
    // read, the run's first (a hold between the two readings can only make
    // the canary older).
    bool readCanary(bool afterCommit)
    {
        silent_ = false;
        if (!hasCanary_)
            return true;
        const qint64 runBefore = now();
        const qint64 linkBefore = LinkClockNs();
        if (!check(canary_.address, canary_.workingMemory, canary_.value, afterCommit))
            return false;
        canaryAt_ = runBefore + (SentAtOfLastCall() - linkBefore);
        silent_ = false;
        return true;
    }

    // The canary read again when more than the answer time passed since its
    // read's frame went out, for whatever reason: the commit frame goes out
    // right after this.
    bool canaryFresh(bool afterCommit)
    {
        while (hasCanary_ && AnswerTimedOut(now() - canaryAt_))
            if (!readCanary(afterCommit))
                return false;
        return true;
    }

    // One word read back and compared with what was written. A word that
    // differs or cannot be read: the words are lost; after a commit try, a
    // word that got no answer at all: the commit is unconfirmed.
    bool check(int address, bool workingMemory, qint16 written, bool afterCommit)
    {
        QString value;
        if (!word(address, false, workingMemory, value))
            return lost(afterCommit && !heard_ ? LinkLoss::Commit : LinkLoss::WordsLost);
        if (WordValue(value) != written) {
            outcome_ = TransferOutcome{TransferEnd::LinkLost, request_ - 1, address, kVerifyError,
                                       LinkLoss::WordsLost};
            return false;
        }
        return true;
    }

    // A lost link of the per-word rule (not a cancel) told as this loss.
    bool lost(LinkLoss loss)
    {
        if (outcome_.end == TransferEnd::LinkLost)
            outcome_.loss = loss;
        return false;
    }

    // The per-word rule: up to five calls, an event pass between them.
    bool word(int address, bool write, bool workingMemory, QString& value)
    {
        QString result;
        heard_ = false;
        for (int call = 1; call <= kCallsPerWord; ++call) {
            SendReceive(drive_, address, write, workingMemory, value, result);
            const int timeouts = TimeoutsOfLastCall();
            if (timeouts > 0)
                silent_ = true;
            if (timeouts < kMaxTries)
                heard_ = true;
            if (result == kNoError) {
                ++request_;
                return true;
            }
            if (call < kCallsPerWord && !pass())
                return false;
        }
        outcome_ = TransferOutcome{TransferEnd::LinkLost, request_, address, result, LinkLoss::Word};
        return false;
    }

    // Progress and one event pass; false when the transfer was cancelled. A
    // pass that kept the run standing longer than a drive's answer time
    // counts as a silence: the drive may have restarted meanwhile.
    bool pass()
    {
        const qint64 start = now();
        if (hooks_.progress)
            hooks_.progress(progress_);
        const bool cancelled = hooks_.cancelled && hooks_.cancelled();
        if (AnswerTimedOut(now() - start))
            silent_ = true;
        if (cancelled) {
            outcome_ = TransferOutcome{TransferEnd::Cancelled, -1, -1, QString(), LinkLoss::Word};
            outcome_.commitUnconfirmed = committing_;
            return false;
        }
        return true;
    }

    qint64 now() const { return hooks_.clock ? hooks_.clock() : real_.nsecsElapsed(); }

    int drive_;
    int units_;
    const TransferHooks& hooks_;
    QElapsedTimer real_;
    int progress_ = 0;
    int request_ = 0;
    bool silent_ = false;     // a try timed out, or the run stood still, since the last check
    bool heard_ = false;      // the latest word got an answer of any kind
    bool committing_ = false; // a commit try went out without its echo
    QList<Written> written_;
    bool hasCanary_ = false;
    Spot canary_{};
    qint64 canaryAt_ = 0; // when the frame of the canary's latest read went out, on the run's clock
    TransferOutcome outcome_;
};

} // namespace

TransferOutcome RunUpload(int driveNumber, QVector<qint16>& words, const TransferHooks& hooks)
{
    Run run(driveNumber, 1, hooks);
    QVector<int> values;
    if (run.phases({{kUploadPhases[0], values}}))
        words = QVector<qint16>(values.cbegin(), values.cend());
    return run.outcome();
}

TransferOutcome RunParameterDownload(int driveNumber, const QVector<int>& image, const TransferHooks& hooks)
{
    Run run(driveNumber, 1, hooks);
    QVector<int> kept;
    QVector<int> file = image;
    if (run.phases({{kParameterPhases[0], kept}, {kParameterPhases[1], kept}, {kParameterPhases[2], file}})
        && run.confirmWritten())
        run.commit(kParameterCommitCode);
    return run.outcome();
}

TransferOutcome RunFirmwareDownload(int driveNumber, const QVector<qint16>& words, const TransferHooks& hooks)
{
    Run run(driveNumber, 2, hooks);
    QVector<int> values(words.cbegin(), words.cend());
    if (run.phases({{kFirmwarePhases[0], values}}) && run.confirmWritten())
        run.commit(kFirmwareCommitCode);
    return run.outcome();
}

} // namespace hx
