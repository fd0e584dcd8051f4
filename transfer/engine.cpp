#include "transfer/engine.h"

#include "link/drivecmds.h"
#include "link/protocol.h"

namespace hx {

namespace {

// Read-back passes at most; a pass that meets a silence starts over.
constexpr int kReadBackPasses = 3;

// A phase and the values it reads into or writes from.
struct Step {
    const TransferPhase& phase;
    QVector<int>& values;
};

class Run {
public:
    Run(int driveNumber, int unitsPerWord, const TransferHooks& hooks)
        : drive_(driveNumber), units_(unitsPerWord), hooks_(hooks)
    {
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

    // After a silence, every word written is read back and compared: a
    // difference or a failed read ends the run. A pass that meets another
    // silence proves nothing (the drive may have restarted after the words
    // it compared) and starts over, three passes at most.
    bool confirmWritten()
    {
        int words = 0;
        for (const Written& w : written_)
            words += w.phase->count;
        int lastWord = -1;
        int lastAddress = -1;
        for (int passes = 0; silent_; ++passes) {
            if (passes == kReadBackPasses) {
                outcome_ = TransferOutcome{TransferEnd::LinkLost, lastWord, lastAddress, kTimeoutError,
                                           LinkLoss::WordsLost};
                return false;
            }
            if (hooks_.readBack)
                hooks_.readBack(words * units_);
            progress_ = 0;
            silent_ = false;
            for (const Written& w : written_) {
                for (int k = 0; k < w.phase->count && !silent_; ++k) {
                    const int address = w.phase->base + k;
                    QString value;
                    if (!word(address, false, w.phase->workingMemory, value))
                        return lost(LinkLoss::WordsLost);
                    if (WordValue(value) != static_cast<qint16>(w.values->at(k))) {
                        outcome_ = TransferOutcome{TransferEnd::LinkLost, request_ - 1, address, kTimeoutError,
                                                   LinkLoss::WordsLost};
                        return false;
                    }
                    lastWord = request_ - 1;
                    lastAddress = address;
                    progress_ += units_;
                    if (!pass())
                        return false;
                }
            }
        }
        return true;
    }

    // The commit code, under the per-word rule. Its echo after a silence
    // proves nothing: the drive may have restarted before it heard it.
    bool commit(int code)
    {
        QString value = QString::number(code);
        silent_ = false;
        if (!word(kCommitAddress, true, true, value))
            return lost(LinkLoss::Commit);
        if (silent_) {
            outcome_ = TransferOutcome{TransferEnd::LinkLost, request_ - 1, kCommitAddress, kTimeoutError,
                                       LinkLoss::Commit};
            return false;
        }
        return true;
    }

    const TransferOutcome& outcome() const { return outcome_; }

private:
    struct Written {
        const TransferPhase* phase;
        const QVector<int>* values;
    };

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
        for (int call = 1; call <= kCallsPerWord; ++call) {
            SendReceive(drive_, address, write, workingMemory, value, result);
            if (TimeoutsOfLastCall() > 0)
                silent_ = true;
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

    // Progress and one event pass; false when the transfer was cancelled.
    bool pass()
    {
        if (hooks_.progress)
            hooks_.progress(progress_);
        if (hooks_.cancelled && hooks_.cancelled()) {
            outcome_ = TransferOutcome{TransferEnd::Cancelled, -1, -1, QString(), LinkLoss::Word};
            return false;
        }
        return true;
    }

    int drive_;
    int units_;
    const TransferHooks& hooks_;
    int progress_ = 0;
    int request_ = 0;
    bool silent_ = false; // a try timed out since the last check
    QList<Written> written_;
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
