#include "transfer/engine.h"

#include "link/protocol.h"

namespace hx {

namespace {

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
                    s.values[k] = static_cast<qint16>(static_cast<int>(RoundHalfEven(ReadNumber(value))));
                progress_ += units_;
                if (!pass())
                    return false;
            }
        }
        return true;
    }

    bool commit(int code)
    {
        QString value = QString::number(code);
        return word(kCommitAddress, true, true, value);
    }

    const TransferOutcome& outcome() const { return outcome_; }

private:
    // The per-word rule: up to five calls, an event pass between them.
    bool word(int address, bool write, bool workingMemory, QString& value)
    {
        QString result;
        for (int call = 1; call <= kCallsPerWord; ++call) {
            SendReceive(drive_, address, write, workingMemory, value, result);
            if (result == kNoError) {
                ++request_;
                return true;
            }
            if (call < kCallsPerWord && !pass())
                return false;
        }
        outcome_ = TransferOutcome{TransferEnd::LinkLost, request_, address, result};
        return false;
    }

    // Progress and one event pass; false when the transfer was cancelled.
    bool pass()
    {
        if (hooks_.progress)
            hooks_.progress(progress_);
        if (hooks_.cancelled && hooks_.cancelled()) {
            outcome_ = TransferOutcome{TransferEnd::Cancelled, -1, -1, QString()};
            return false;
        }
        return true;
    }

    int drive_;
    int units_;
    const TransferHooks& hooks_;
    int progress_ = 0;
    int request_ = 0;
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
    if (run.phases({{kParameterPhases[0], kept}, {kParameterPhases[1], kept}, {kParameterPhases[2], file}}))
        run.commit(kParameterCommitCode);
    return run.outcome();
}

TransferOutcome RunFirmwareDownload(int driveNumber, const QVector<qint16>& words, const TransferHooks& hooks)
{
    Run run(driveNumber, 2, hooks);
    QVector<int> values(words.cbegin(), words.cend());
    if (run.phases({{kFirmwarePhases[0], values}}))
        run.commit(kFirmwareCommitCode);
    return run.outcome();
}

} // namespace hx
