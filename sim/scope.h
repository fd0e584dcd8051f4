#pragma once
// The drive's oscilloscope stream: one unsigned byte per sample of its
// analog monitor output, sent unasked, without framing, every sample period
// (1024 us) from the moment the start code is written to word 951 of working
// memory until 0 is written there. Other values of the word do nothing. The
// write is echoed first; the first sample follows one period after it.
//
// The start code is this simulator's own constant; the drive's firmware
// decides the real one.
//
// The waveform is one of sine, square, triangle, ramp (a counter 0 to 255,
// one step a sample), constant (the low level) and a scripted byte sequence
// (repeated), with a period in ms and low and high levels 0 to 255.
//
// Cases for the loader's tests:
//   at once         starts on the start code, stops on 0 (the default)
//   late D          the first sample comes D ms after the start code
//   no stream       echoes the start code and never sends a sample
//   silent          answers nothing on word 951 and never sends a sample
//   keeps sending D goes on for D ms after the stop
//   never stops     ignores the stop
//   from start      streams from the moment the case is set, then as at once
//   noise D         besides, a stray byte about every D ms, whatever 951 says
//   late echo D     streams at once, but the echo of each start code write
//                   comes D ms after it, among the samples (a drive whose
//                   answers run late while its stream does not)
//
// Switching the drive off ends the stream in every case.
//
// Bytes that find the line's buffer full are dropped, and so are those a
// silent drive (a pulled cable) would send: sent() and dropped() count them
// all.
#include "sim/drive.h"
#include "sim/pty.h"

#include <QByteArray>
#include <QMutex>
#include <optional>
#include <random>
#include <string>

namespace hxsim {

class ScopeStream : public Behaviour, public LineSource {
public:
    static constexpr int kStreamWord = 951;
    static constexpr int kStartCode = 0x5A5A;
    static constexpr int kDefaultSampleUs = 1024;

    enum class Wave { Sine, Square, Triangle, Ramp, Constant, Script };
    struct Waveform {
        Wave wave = Wave::Sine;
        int periodMs = 100;
        int low = 27;
        int high = 227;
        QByteArray script; // Script: the bytes, repeated
    };
    enum class Case { AtOnce, Late, NoStream, Silent, KeepsSending, NeverStops, FromStart, Noise, LateEcho };

    explicit ScopeStream(Drive& drive);

    // Adds the stream to the drive (once) and makes it the front end's line
    // source. Call before the front end starts.
    static ScopeStream& attach(Drive& drive, PtyServer& server);

    void setWaveform(const Waveform& waveform);
    void setSampleUs(int us);
    // The case and its time in ms (Late, KeepsSending, Noise, LateEcho). Silent puts a
    // silent fault on word 951; FromStart starts the stream now.
    void setCase(Case c, int ms = 0);

    bool streaming() const;
    qint64 sent() const;
    qint64 dropped() const;

    // Sample k of the waveform, with k samples of sampleUs each since the
    // waveform's time 0.
    static int SampleValue(const Waveform& waveform, qint64 k, int sampleUs);

    // "WAVE[:PERIOD_MS[:LOW:HIGH]]" or "script:B,B,..."; false on a bad text.
    static bool ParseWaveform(const std::string& text, Waveform* out);
    // "CASE[:MS]": at-once, late[:MS], no-stream, silent, keeps-sending[:MS],
    // never-stops, from-start, noise[:MS], late-echo[:MS]; false on a bad
    // text.
    static bool ParseCase(const std::string& text, Case* out, int* ms);

    int lineWrite(Drive& drive, int address, int value) override;
    bool sendsEcho(Drive& drive, int address, int value, const QByteArray& echo) override;
    std::optional<Clock::time_point> nextDue() override;
    QByteArray takeDue(Clock::time_point now, int max) override;
    void delivered(int sent, int dropped) override;

private:
    // The helpers expect mutex_ to be held.
    void start(Clock::time_point now, quint64 powerEpoch);
    std::optional<Clock::time_point> sampleDue() const;
    Clock::duration period() const;

    Drive& drive_;
    mutable QMutex mutex_;
    Waveform waveform_;
    int sampleUs_ = kDefaultSampleUs;
    Case case_ = Case::AtOnce;
    int caseMs_ = 0;
    bool streaming_ = false;
    quint64 powerEpoch_ = 0; // the drive's power when the stream started
    std::optional<Clock::time_point> stopAt_; // KeepsSending: the stream's end
    Clock::time_point nextSample_{};
    qint64 k_ = 0; // samples made so far
    std::optional<Clock::time_point> nextNoise_;
    // LateEcho: the echoes held back, oldest first, and when each is due.
    struct HeldEcho {
        Clock::time_point due;
        QByteArray bytes;
    };
    QList<HeldEcho> echoes_;
    std::mt19937 random_{951};
    qint64 sent_ = 0;
    qint64 dropped_ = 0;
};

} // namespace hxsim
