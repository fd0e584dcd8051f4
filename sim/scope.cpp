/*
 * Produces the bytes of the oscilloscope stream and decides when they are due. A write to the
 * stream word reaches lineWrite, which starts or stops the stream; the front end's thread asks
 * nextDue for the earliest sample, held echo or noise byte, collects what is due with takeDue and
 * reports its fate through delivered. Both sides share the state behind mutex_. A method that also
 * asks the drive does so before taking mutex_, because a request takes the drive's lock first and
 * the reverse order could deadlock. The static functions parse waveform and case texts and compute
 * sample values.
 */
#include "sim/scope.h"

#include <QMutexLocker>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace hxsim {

namespace {

// A stream that fell this far behind (its thread held up) skips ahead; the
// skipped samples count as dropped.
constexpr auto kMostBehind = std::chrono::seconds(1);

// The whole text must be a number: "12x" fails because strtol stops at the x. A number too large
// for long comes back as the largest long and fails the callers' ranges. out is written on success
// only.
bool ParseInt(const std::string& text, long min, long max, int* out)
{
    // strtol reads empty text as 0 with end at the terminator, so "late:" would otherwise pass as
    // 0 ms.
    if (text.empty())
        return false;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || v < min || v > max)
        return false;
    *out = static_cast<int>(v);
    return true;
}

// Empty parts are kept: "a::b" gives three parts and empty text gives one, so the parsers can read
// part 0 unchecked.
std::vector<std::string> Split(const std::string& text, char sep)
{
    std::vector<std::string> parts;
    std::string::size_type at = 0;
    for (;;) {
        const auto next = text.find(sep, at);
        parts.push_back(text.substr(at, next == std::string::npos ? std::string::npos : next - at));
        if (next == std::string::npos)
            return parts;
        at = next + 1;
    }
}

} // namespace

ScopeStream::ScopeStream(Drive& drive)
    : drive_(drive)
{
}

// A second call finds the stream already on the drive and only sets the line source again. The
// drive takes ownership; the server holds a plain pointer to the stream.
ScopeStream& ScopeStream::attach(Drive& drive, PtyServer& server)
{
    ScopeStream* stream = drive.behaviour<ScopeStream>();
    if (!stream)
        stream = &drive.addBehaviour(std::make_unique<ScopeStream>(drive));
    server.setLineSource(stream);
    return *stream;
}

// k_ is not reset, so a new waveform goes on from the current sample count.
void ScopeStream::setWaveform(const Waveform& waveform)
{
    QMutexLocker lock(&mutex_);
    waveform_ = waveform;
}

// At least 1 us, because takeDue divides by the period and steps nextSample_ by it.
void ScopeStream::setSampleUs(int us)
{
    QMutexLocker lock(&mutex_);
    sampleUs_ = std::max(1, us);
}

// A change of case does not stop a running stream; the new case governs the starts and stops that
// follow.
void ScopeStream::setCase(Case c, int ms)
{
    {
        const quint64 epoch = drive_.powerEpoch(); // the drive's lock before the stream's
        QMutexLocker lock(&mutex_);
        case_ = c;
        caseMs_ = std::max(0, ms);
        nextNoise_.reset();
        if (c == Case::Noise)
            nextNoise_ = Clock::now() + std::chrono::milliseconds(std::max(1, caseMs_));
        if (c == Case::FromStart)
            start(Clock::now(), epoch);
    }
    // Outside the stream's lock: the drive's lock is taken before it when a
    // request is served.
    if (c == Case::Silent) {
        Fault f;
        f.kind = FaultKind::Silent;
        f.address = kStreamWord;
        drive_.addFault(f);
    }
}

bool ScopeStream::streaming() const
{
    QMutexLocker lock(&mutex_);
    return streaming_;
}

qint64 ScopeStream::sent() const
{
    QMutexLocker lock(&mutex_);
    return sent_;
}

qint64 ScopeStream::dropped() const
{
    QMutexLocker lock(&mutex_);
    return dropped_;
}

// The phase is the part of the period passed at sample k. With the default sine (100 ms, 27 to
// 227) and 1024 us samples, k = 25 lies at 25600 of 100000 us, phase 0.256, and rounds to 227.
// Ramp and Script count samples and ignore the period.
int ScopeStream::SampleValue(const Waveform& w, qint64 k, int sampleUs)
{
    const int low = std::clamp(w.low, 0, 255);
    // Bounded below by low, so reversed levels give a flat line at low instead of a negative span.
    const int high = std::clamp(w.high, low, 255);
    const qint64 periodUs = std::max<qint64>(1, qint64(w.periodMs) * 1000);
    const double phase = double((k * std::max(1, sampleUs)) % periodUs) / double(periodUs); // 0 <= phase < 1
    const double span = high - low;
    double v = low;
    switch (w.wave) {
    case Wave::Sine:
        v = low + span / 2 + span / 2 * std::sin(2 * M_PI * phase);
        break;
    case Wave::Square:
        v = phase < 0.5 ? high : low;
        break;
    case Wave::Triangle:
        v = phase < 0.5 ? low + span * 2 * phase : high - span * 2 * (phase - 0.5);
        break;
    case Wave::Ramp:
        return static_cast<int>(k % 256);
    case Wave::Constant:
        return low;
    case Wave::Script:
        return w.script.isEmpty() ? 0 : static_cast<uint8_t>(w.script.at(static_cast<int>(k % w.script.size())));
    }
    return std::clamp(static_cast<int>(std::lround(v)), 0, 255);
}

// "square:200:10:90" sets period, low and high; three parts are refused because a low level needs
// its high. "script:" fails on its empty byte, so a parsed script has at least one. out stays
// untouched on failure.
bool ScopeStream::ParseWaveform(const std::string& text, Waveform* out)
{
    const std::vector<std::string> parts = Split(text, ':');
    Waveform w;
    const std::string& name = parts.at(0);
    if (name == "script") {
        if (parts.size() != 2)
            return false;
        w.wave = Wave::Script;
        for (const std::string& b : Split(parts[1], ',')) {
            int v = 0;
            if (!ParseInt(b, 0, 255, &v))
                return false;
            w.script.append(static_cast<char>(v));
        }
        *out = w;
        return true;
    }
    static const std::pair<const char*, Wave> kNames[] = {
        {"sine", Wave::Sine}, {"square", Wave::Square}, {"triangle", Wave::Triangle},
        {"ramp", Wave::Ramp}, {"constant", Wave::Constant},
    };
    const auto named = std::find_if(std::begin(kNames), std::end(kNames),
                                    [&](const auto& n) { return name == n.first; });
    if (named == std::end(kNames) || parts.size() == 3 || parts.size() > 4)
        return false;
    w.wave = named->second;
    if (parts.size() >= 2 && !ParseInt(parts[1], 1, 3600000, &w.periodMs))
        return false;
    if (parts.size() == 4
        && (!ParseInt(parts[2], 0, 255, &w.low) || !ParseInt(parts[3], 0, 255, &w.high) || w.low > w.high))
        return false;
    *out = w;
    return true;
}

// "late" gives 1000 ms and "late:50" gives 50, while "silent:50" is refused because that case
// takes no time; such cases report 0 ms.
bool ScopeStream::ParseCase(const std::string& text, Case* out, int* ms)
{
    const std::vector<std::string> parts = Split(text, ':');
    struct Named {
        const char* name;
        Case c;
        int defaultMs; // -1: takes no time
    };
    static const Named kCases[] = {
        {"at-once", Case::AtOnce, -1},          {"late", Case::Late, 1000},
        {"no-stream", Case::NoStream, -1},      {"silent", Case::Silent, -1},
        {"keeps-sending", Case::KeepsSending, 200}, {"never-stops", Case::NeverStops, -1},
        {"from-start", Case::FromStart, -1},    {"noise", Case::Noise, 100},
        {"late-echo", Case::LateEcho, 200},
    };
    const auto named = std::find_if(std::begin(kCases), std::end(kCases),
                                    [&](const Named& n) { return parts.at(0) == n.name; });
    if (named == std::end(kCases) || parts.size() > 2 || (parts.size() == 2 && named->defaultMs < 0))
        return false;
    int v = std::max(0, named->defaultMs);
    if (parts.size() == 2 && !ParseInt(parts[1], 0, 3600000, &v))
        return false;
    *out = named->c;
    *ms = v;
    return true;
}

ScopeStream::Clock::duration ScopeStream::period() const
{
    return std::chrono::microseconds(sampleUs_);
}

// Clearing stopAt_ first lets a new start code cancel a pending end under KeepsSending. A stream
// already running keeps its sample clock and is not delayed again.
void ScopeStream::start(Clock::time_point now, quint64 powerEpoch)
{
    stopAt_.reset();
    if (streaming_)
        return;
    streaming_ = true;
    powerEpoch_ = powerEpoch;
    const auto delay = case_ == Case::Late ? std::chrono::milliseconds(caseMs_) : Clock::duration::zero();
    nextSample_ = now + delay + period();
}

// Acts on the stream word alone and passes the value through unchanged. Under KeepsSending with
// 200 ms, a stop at 1000 ms lets samples due before 1200 ms out, and another stop at 1100 ms
// changes nothing.
int ScopeStream::lineWrite(Drive& drive, int address, int value)
{
    if (address != kStreamWord)
        return value;
    const quint64 epoch = drive.powerEpoch();
    QMutexLocker lock(&mutex_);
    const Clock::time_point now = Clock::now();
    if (value == kStartCode) {
        if (case_ != Case::NoStream && case_ != Case::Silent)
            start(now, epoch);
    } else if (value == 0 && streaming_) {
        if (case_ == Case::KeepsSending) {
            if (!stopAt_) // a second stop does not put the end off
                stopAt_ = now + std::chrono::milliseconds(caseMs_);
        }
        else if (case_ != Case::NeverStops)
            streaming_ = false;
    }
    return value;
}

// Returns true once the echo is queued here, to go out later through takeDue.
bool ScopeStream::sendsEcho(Drive& drive, int address, int value, const QByteArray& echo)
{
    (void)drive;
    if (address != kStreamWord || value != kStartCode)
        return false;
    QMutexLocker lock(&mutex_);
    if (case_ != Case::LateEcho)
        return false;
    echoes_.append({Clock::now() + std::chrono::milliseconds(caseMs_), echo});
    return true;
}

// A sample due exactly at stopAt_ is no longer sent.
std::optional<ScopeStream::Clock::time_point> ScopeStream::sampleDue() const
{
    if (!streaming_ || (stopAt_ && nextSample_ >= *stopAt_))
        return std::nullopt;
    return nextSample_;
}

// Also the place where a stream past its stopAt_ or a power switch is ended, so streaming() can
// stay true until the next call. Comparing epochs catches a drive switched off and on again
// between two calls.
std::optional<ScopeStream::Clock::time_point> ScopeStream::nextDue()
{
    // Before the stream's lock: a request takes the drive's lock first.
    const bool off = drive_.power() == Power::Off;
    const quint64 epoch = drive_.powerEpoch();
    QMutexLocker lock(&mutex_);
    if (streaming_ && stopAt_ && nextSample_ >= *stopAt_) {
        streaming_ = false;
        stopAt_.reset();
    }
    // Switching the drive off ends its stream, whatever the case; it comes
    // back on without one.
    if (streaming_ && (off || epoch != powerEpoch_)) {
        streaming_ = false;
        stopAt_.reset();
    }
    if (off)
        echoes_.clear();
    std::optional<Clock::time_point> due = sampleDue();
    if (!echoes_.isEmpty() && (!due || echoes_.first().due < *due))
        due = echoes_.first().due;
    if (nextNoise_ && (!due || *nextNoise_ < *due))
        due = nextNoise_;
    return due;
}

QByteArray ScopeStream::takeDue(Clock::time_point now, int max)
{
    // Before the stream's lock: a request takes the drive's lock first.
    const bool silent = drive_.silent();
    QMutexLocker lock(&mutex_);
    QByteArray out;
    // Skips whole periods only, moving k_ along so that the waveform keeps its phase. Two seconds
    // behind at 1024 us skips 1953 samples and leaves the next one 128 us overdue.
    if (streaming_ && nextSample_ + kMostBehind < now) {
        const qint64 behind = (now - nextSample_) / period();
        k_ += behind;
        dropped_ += behind;
        nextSample_ += behind * period();
    }
    while (out.size() < max) {
        // A held echo goes out whole, before the sample due with it.
        const std::optional<Clock::time_point> sample = sampleDue();
        if (!echoes_.isEmpty() && echoes_.first().due <= now && (!sample || echoes_.first().due <= *sample)) {
            out.append(echoes_.takeFirst().bytes);
            continue;
        }
        // On a tie the sample goes before the noise byte.
        const bool noiseFirst = nextNoise_ && (!sample || *nextNoise_ < *sample);
        if (noiseFirst && *nextNoise_ <= now) {
            out.append(static_cast<char>(random_() & 0xFF));
            const int mean = std::max(1, caseMs_);
            // Counted from the last due time, so a late call does not shift the noise. With a mean
            // of 100 the gap is 1 to 200 ms.
            nextNoise_ = *nextNoise_ + std::chrono::milliseconds(1 + random_() % (2 * mean));
            continue;
        }
        if (!sample || *sample > now)
            break;
        out.append(static_cast<char>(SampleValue(waveform_, k_++, sampleUs_)));
        nextSample_ += period();
    }
    // The bytes are made first and then discarded, so the waveform runs on while the drive is
    // silent.
    if (silent) {
        dropped_ += out.size();
        out.clear();
    }
    return out;
}

// Bytes discarded in takeDue were counted there and do not come through here.
void ScopeStream::delivered(int sent, int dropped)
{
    QMutexLocker lock(&mutex_);
    sent_ += sent;
    dropped_ += dropped;
}

} // namespace hxsim
