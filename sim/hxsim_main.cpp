// hxsim: a simulated drive on a pseudo-terminal. It prints the device path as
// the first line of standard output and serves until SIGINT, SIGTERM or SIGHUP
// (its terminal closed). SIGUSR1 silences the drive (a pulled cable) and the
// next one wakes it.
#include "sim/control.h"
#include "sim/drift.h"
#include "sim/frontpanel.h"
#include "sim/nvimage.h"
#include "sim/paramset.h"
#include "sim/phasing.h"
#include "sim/pty.h"
#include "sim/scope.h"
#include "sim/statusbits.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The ranges and defaults in this text are written out by hand; they must be kept in step with
// parseArguments() and Options.
const char kUsage[] =
    "usage: hxsim [--drive N] [--release R] [--baud B] [--packet-ms N] [--link PATH]\n"
    "             [--word ADDR=VALUE]... [--nvword ADDR=VALUE]... [--blank]\n"
    "             [--display-lang it|en|fr] [--redraw-ms N] [--phasing-demo]\n"
    "             [--nvimage FILE] [--mode on|download|off] [--no-firmware] [--control PATH]\n"
    "             [--scope WAVE[:PERIOD_MS[:LOW:HIGH]]] [--scope-case CASE[:MS]] [--sample-us N]\n"
    "       hxsim [--release R] --save-firmware PATH\n"
    "\n"
    "Simulates a drive on a pseudo-terminal and prints its device path.\n"
    "  --drive N          drive number, 0..63 (default 1)\n"
    "  --release R        release of the drive software (default 3200)\n"
    "  --baud B           answer no faster than a line at B baud (default 0: unpaced)\n"
    "  --packet-ms N      deliver in packets, as a USB serial adapter does: what the\n"
    "                     drive sends (answers and samples) is held and written to\n"
    "                     the line every N ms, 0..1000 (default 0: byte by byte)\n"
    "  --link PATH        make PATH a symbolic link to the device while running\n"
    "  --word ADDR=VALUE  set a word of working memory (repeatable)\n"
    "  --nvword ADDR=VALUE  set a word of non-volatile memory (repeatable)\n"
    "  --blank            start with every word 0 (else a plausible parameter set of\n"
    "                     the release, whose live values drift a little)\n"
    "  --display-lang L   language of the front panel's menu screens (default en)\n"
    "  --redraw-ms N      the front panel's display shows a key's screen N ms after\n"
    "                     the key's echo, 0..10000 (default 0: at once)\n"
    "  --phasing-demo     words for the phasing check: 737 = 32, 970 = 12, 971 = 6,\n"
    "                     981 = 512, readings 505..519 at 982..997 (but the command\n"
    "                     registers and the sensor-resistor word); the phasing\n"
    "                     command (code 5) refills them\n"
    "  --nvimage FILE     a parameter image file into non-volatile words 0x3800 + line\n"
    "  --mode M           power at start: on (default), download (switched on in\n"
    "                     download mode) or off\n"
    "  --no-firmware      the drive has no valid firmware: silent when on, release 0\n"
    "                     in download mode, until a firmware download\n"
    "  --control PATH     a named pipe (made if missing) that switches the drive:\n"
    "                     write the line off, on or on download to it; the line\n"
    "                     counters prints the frames and bytes heard and sent so far\n"
    "  --save-firmware PATH  write the drive's firmware as a firmware file and exit\n"
    "  --scope WAVE...    the oscilloscope stream's waveform: sine, square, triangle,\n"
    "                     ramp (a counter 0..255), constant (LOW) with a period in ms\n"
    "                     and levels 0..255 (default sine:100:27:227), or\n"
    "                     script:B,B,... (the bytes, repeated)\n"
    "  --scope-case CASE  at-once (default), late[:MS], no-stream, silent,\n"
    "                     keeps-sending[:MS], never-stops, from-start, noise[:MS],\n"
    "                     late-echo[:MS]\n"
    "  --sample-us N      one sample every N us (default 1024)\n"
    "The stream starts when word 951 gets 0x5A5A (this simulator's start code)\n"
    "and stops when it gets 0.\n"
    "ADDR is 0..65535, VALUE is -32768..65535; both decimal or 0x hex.\n"
    "The parameter set holds 640 = 0x0446 and 643 = 0x0004; the drive keeps its\n"
    "own bits of them (640 bits 6, 7, 10, 12; 643 bit 2) in line with its fault\n"
    "words.\n"
    "Its front panel shows a small menu: < and > move, Esc goes home, + and -\n"
    "change the value screen, Enter on the phasing or offset title starts it.\n"
    "SIGUSR1 silences the drive (it answers nothing), the next SIGUSR1 wakes it.\n";

// One --word or --nvword setting; ram tells the two apart. The value may be given signed or
// unsigned, so -1 and 65535 are both accepted.
struct WordSetting {
    int address = 0;
    int value = 0;
    bool ram = true;
};

// The initial values are the defaults for options left out. Word settings collect in the order
// given, because main() applies them in that order.
struct Options {
    int drive = 1;
    int release = 3200;
    int baud = 0;
    int packetMs = 0;
    std::string link;
    std::vector<WordSetting> words;
    hxsim::Power power = hxsim::Power::On;
    bool noFirmware = false;
    std::string control;
    std::string saveFirmware;
    hxsim::FrontPanel::Language displayLanguage = hxsim::FrontPanel::Language::English;
    bool phasingDemo = false;
    int redrawMs = 0;
    std::string nvimage;
    bool blank = false;
    hxsim::ScopeStream::Waveform scope;
    hxsim::ScopeStream::Case scopeCase = hxsim::ScopeStream::Case::AtOnce;
    int scopeCaseMs = 0;
    int sampleUs = hxsim::ScopeStream::kDefaultSampleUs;
};

// Takes the sign and the 0x prefix off by hand and names the base itself, so "-0x10" is -16 and
// "010" is ten, not octal eight. *out is written only on success, which leaves a default untouched
// by a bad value.
bool parseNumber(const std::string& text, long min, long max, int* out)
{
    if (text.empty())
        return false;
    const char* s = text.c_str();
    int base = 10;
    const char* digits = s;
    bool negative = false;
    if (*digits == '-') {
        negative = true;
        ++digits;
    }
    if (digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        base = 16;
        digits += 2;
    }
    // strtol would accept a sign of its own, so "--5" and "0x-5" are stopped here. An empty rest,
    // as in "-" or "0x", would otherwise pass as 0.
    if (*digits == '\0' || *digits == '-' || *digits == '+')
        return false;
    char* end = nullptr;
    // strtol reports a number too large for long only through errno and does not clear it on
    // success, so an old error has to be wiped first.
    errno = 0;
    long v = std::strtol(digits, &end, base);
    if (errno != 0 || *end != '\0')
        return false;
    if (negative)
        v = -v;
    // The range is checked while v is still a long, before the cast to int could cut it.
    if (v < min || v > max)
        return false;
    *out = static_cast<int>(v);
    return true;
}

bool parseWord(const std::string& text, bool ram, WordSetting* out)
{
    // Splits at the first "=": "0x1F4=-1" gives address 500 and value -1, while "5=3=2" fails
    // because "3=2" is no number. On failure the address may already be set, so the caller must
    // drop the result.
    const auto eq = text.find('=');
    if (eq == std::string::npos)
        return false;
    out->ram = ram;
    return parseNumber(text.substr(0, eq), 0, 65535, &out->address)
        && parseNumber(text.substr(eq + 1), -32768, 65535, &out->value);
}

// Fills options from the command line; false on anything it cannot take.
bool parseArguments(int argc, char** argv, Options* opt, bool* help)
{
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        if (name == "--help" || name == "-h") {
            *help = true;
            // Arguments before --help have been checked by now; those after it are not looked at.
            return true;
        }
        // Options without a value are dealt with before the value is fetched below, or they would
        // swallow the next argument.
        if (name == "--no-firmware") {
            opt->noFirmware = true;
            continue;
        }
        if (name == "--blank") {
            opt->blank = true;
            continue;
        }
        // rfind with position 0 looks at the start of the text only, so this is a prefix test.
        if (name.rfind("--", 0) != 0) {
            std::fprintf(stderr, "hxsim: unexpected argument %s\n", name.c_str());
            return false;
        }
        if (name == "--phasing-demo") {
            opt->phasingDemo = true;
            continue;
        }
        std::string value;
        // Both "--baud 9600" and "--baud=9600" work. Only the first "=" splits, so "--word=5=7"
        // leaves "5=7" as the value. In the form with a blank the next argument is taken whatever
        // it looks like, even if it begins with "--".
        const auto eq = name.find('=');
        if (eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
        } else if (i + 1 < argc) {
            value = argv[++i];
        } else {
            std::fprintf(stderr, "hxsim: %s needs a value\n", name.c_str());
            return false;
        }

        bool ok = false;
        if (name == "--drive") {
            ok = parseNumber(value, 0, 63, &opt->drive);
        } else if (name == "--release") {
            ok = parseNumber(value, 0, 65535, &opt->release);
        } else if (name == "--baud") {
            ok = parseNumber(value, 0, 100000000, &opt->baud);
        } else if (name == "--packet-ms") {
            ok = parseNumber(value, 0, 1000, &opt->packetMs);
        } else if (name == "--link") {
            ok = !value.empty();
            opt->link = value;
        } else if (name == "--mode") {
            // The option's word "download" is turned into the line the control pipe uses, so that
            // one parser serves both. The pipe's longer form is refused as an option value.
            const std::string line = value == "download" ? "on download" : value;
            ok = value != "on download" && hxsim::ParsePowerLine(line, &opt->power);
        } else if (name == "--control" || name == "--save-firmware") {
            ok = !value.empty();
            (name == "--control" ? opt->control : opt->saveFirmware) = value;
        } else if (name == "--display-lang") {
            ok = true;
            if (value == "it")
                opt->displayLanguage = hxsim::FrontPanel::Language::Italian;
            else if (value == "en")
                opt->displayLanguage = hxsim::FrontPanel::Language::English;
            else if (value == "fr")
                opt->displayLanguage = hxsim::FrontPanel::Language::French;
            else
                ok = false;
        } else if (name == "--redraw-ms") {
            ok = parseNumber(value, 0, 10000, &opt->redrawMs);
        } else if (name == "--nvimage") {
            ok = !value.empty();
            opt->nvimage = value;
        } else if (name == "--scope") {
            ok = hxsim::ScopeStream::ParseWaveform(value, &opt->scope);
        } else if (name == "--scope-case") {
            ok = hxsim::ScopeStream::ParseCase(value, &opt->scopeCase, &opt->scopeCaseMs);
        } else if (name == "--sample-us") {
            ok = parseNumber(value, 1, 1000000, &opt->sampleUs);
        } else if (name == "--word" || name == "--nvword") {
            WordSetting w;
            ok = parseWord(value, name == "--word", &w);
            if (ok)
                opt->words.push_back(w);
        } else {
            std::fprintf(stderr, "hxsim: unknown option %s\n", name.c_str());
            return false;
        }
        // Each branch above only sets ok, so a refused value is reported here with the option's
        // name.
        if (!ok) {
            std::fprintf(stderr, "hxsim: bad value for %s: %s\n", name.c_str(), value.c_str());
            return false;
        }
    }
    return true;
}

// Makes link point at target, replacing a symbolic link that is already
// there but never any other kind of file.
bool makeLink(const std::string& link, const std::string& target)
{
    struct stat st {};
    // lstat looks at the link itself. With stat, a link left behind whose device is gone would
    // seem not to exist, and symlink() below would then fail because the name is taken.
    if (::lstat(link.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            std::fprintf(stderr, "hxsim: %s exists and is not a symbolic link\n", link.c_str());
            return false;
        }
        ::unlink(link.c_str());
    }
    if (::symlink(target.c_str(), link.c_str()) != 0) {
        std::fprintf(stderr, "hxsim: cannot link %s: %s\n", link.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

// Removes link if it still points at target.
void removeLink(const std::string& link, const std::string& target)
{
    char buf[4096];
    // readlink adds no terminating zero, so one byte of the buffer is kept back for it. A target
    // cut short at 4095 bytes does not compare equal, and the link stays.
    const ssize_t n = ::readlink(link.c_str(), buf, sizeof buf - 1);
    if (n < 0)
        return;
    buf[n] = '\0';
    // Another simulator may have pointed the same link at its own device in the meantime; that
    // link is left in place.
    if (target == buf)
        ::unlink(link.c_str());
}

// Writes the drive's firmware as a firmware file.
int saveFirmware(const hxsim::Drive& drive, const Options& opt)
{
    if (opt.noFirmware) {
        std::fprintf(stderr, "hxsim: a drive without firmware has none to save\n");
        return 1;
    }
    // QSaveFile writes to a temporary file and puts it in place at commit(), so a failed write
    // leaves an earlier file of that name as it was.
    QSaveFile file(QFile::decodeName(opt.saveFirmware.c_str()));
    if (!file.open(QIODevice::WriteOnly) || file.write(hxsim::FirmwareFile(drive.firmware())) < 0 || !file.commit()) {
        std::fprintf(stderr, "hxsim: cannot write %s: %s\n", opt.saveFirmware.c_str(),
                     file.errorString().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    Options opt;
    bool help = false;
    // Exit status 2 stands for a bad command line or parameter image, 1 for something that failed
    // while setting up or saving.
    if (!parseArguments(argc, argv, &opt, &help)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (help) {
        std::fputs(kUsage, stdout);
        return 0;
    }

    // The signals that end the program or silence the drive are taken by
    // sigwait below; blocking them before the serving thread starts keeps
    // them away from it.
    sigset_t waited;
    sigemptyset(&waited);
    sigaddset(&waited, SIGINT);
    sigaddset(&waited, SIGTERM);
    sigaddset(&waited, SIGHUP);
    sigaddset(&waited, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &waited, nullptr);

    hxsim::Drive drive(opt.drive, opt.release);
    // Saving needs only the drive as built from its number and release, so it ends here, before
    // any word is loaded or a terminal is made.
    if (!opt.saveFirmware.empty())
        return saveFirmware(drive, opt);
    // Nothing here reads the request log: keeping it would only grow.
    drive.setRequestLogLimit(0);
    // The order from here to the --word loop decides who wins: each step can overwrite words set
    // by the one before. A single word given on the command line therefore prevails over the
    // parameter set, the image file and the phasing demo.
    drive.loadParameterArea();
    if (!opt.blank)
        hxsim::LoadParameterSet(drive);
    if (!opt.nvimage.empty()) {
        std::string error;
        if (!hxsim::LoadNvImage(opt.nvimage, drive, &error)) {
            std::fprintf(stderr, "hxsim: %s\n", error.c_str());
            return 2;
        }
    }
    if (opt.phasingDemo)
        hxsim::Phasing::ApplyDemo(drive);
    // Two settings of the same word are applied in command-line order, so the later one holds.
    for (const WordSetting& w : opt.words)
        drive.setWord(w.address, w.value, w.ram);
    // The drive's own status bits follow its words and its line writes.
    if (!opt.blank)
        hxsim::SettleStatusBits(drive);
    hxsim::StatusBits::attach(drive);
    // setMenu() draws the home screen at once from the fault words, so it comes after the settings
    // that may change them.
    hxsim::FrontPanel::attach(drive).setMenu(true, opt.displayLanguage);
    // This second attach() finds the panel added just above and returns it.
    hxsim::FrontPanel::attach(drive).setRedrawDelayMs(opt.redrawMs);
    drive.setFirmwareValid(!opt.noFirmware);
    drive.setPower(opt.power);
    // With --blank the drift is not started, so it does not move the zeroed words; stop() at the
    // end is called in either case.
    hxsim::Drift drift(drive);
    if (!opt.blank)
        drift.start();

    hxsim::PtyServer server(drive);
    // Pace, packets and waveform are set before start(), so that they already hold for the first
    // bytes served.
    server.setBaud(opt.baud);
    server.setPacketMs(opt.packetMs);
    hxsim::ScopeStream& scope = hxsim::ScopeStream::attach(drive, server);
    scope.setWaveform(opt.scope);
    scope.setSampleUs(opt.sampleUs);
    scope.setCase(opt.scopeCase, opt.scopeCaseMs);
    if (!server.start()) {
        std::fprintf(stderr, "hxsim: cannot create a pseudo-terminal: %s\n", std::strerror(errno));
        return 1;
    }
    // The path is asked for once the server has started and then kept, because removeLink() needs
    // the same text at the end to recognise its own link.
    const std::string device = server.devicePath().toStdString();
    if (!opt.link.empty() && !makeLink(opt.link, device))
        return 1;

    hxsim::ControlPipe control(drive);
    // "counters" prints what the drive heard and said so far.
    control.other = [&drive](const std::string& line) {
        // Exactly one word is accepted: "counters" is taken, and "counters now" is refused because
        // a second word can be read. Blanks around the word do not matter.
        std::istringstream in(line);
        std::string word;
        std::string more;
        if (!(in >> word) || word != "counters" || (in >> more))
            return false;
        const hxsim::Drive::Counters c = drive.counters();
        std::printf("counters requests=%llu in=%llu out=%llu\n", static_cast<unsigned long long>(c.requests),
                    static_cast<unsigned long long>(c.bytesIn), static_cast<unsigned long long>(c.bytesOut));
        // Standard output into a pipe or file is buffered, so without the flush a reader would
        // wait for its answer.
        std::fflush(stdout);
        return true;
    };
    // The parsers are used here only to recognise the line, and the value in p is dropped. A
    // "counters" line that was taken matches neither test and gives no message, since its answer
    // is already on standard output.
    control.report = [](const std::string& line, bool taken) {
        hxsim::Power p = hxsim::Power::On;
        if (taken && hxsim::ParsePowerLine(line, &p))
            std::fprintf(stderr, "hxsim: drive switched %s\n", line.c_str());
        else if (taken && hxsim::IsDipLine(line))
            std::fprintf(stderr, "hxsim: the drive's power dipped\n");
        else if (!taken)
            std::fprintf(stderr, "hxsim: not a switch (off, on, on download) nor counters: %s\n", line.c_str());
    };
    // Both handlers are set before start(), so that the first line written to the pipe finds them.
    if (!opt.control.empty() && !control.start(opt.control)) {
        std::fprintf(stderr, "hxsim: %s\n", control.error().c_str());
        // By now the terminal is being served and the link may exist, so both are undone before
        // leaving.
        server.stop();
        if (!opt.link.empty())
            removeLink(opt.link, device);
        return 1;
    }

    // The path is printed only after the link and the control pipe are ready: a script that waits
    // for this line can use both at once. The flush is needed because the program then goes on
    // running with nothing else to push the line out.
    std::printf("%s\n", device.c_str());
    std::fflush(stdout);

    for (;;) {
        int sig = 0;
        // sigwait returns an error number instead of setting errno; sig holds nothing useful then,
        // so the wait is repeated.
        if (sigwait(&waited, &sig) != 0)
            continue;
        // The other three signals in the set all lead to the same orderly end below.
        if (sig != SIGUSR1)
            break;
        // The new state is worked out from the drive itself rather than from a flag kept here, so
        // the toggle follows the drive's actual state.
        const bool silent = !drive.silent();
        drive.setSilent(silent);
        std::fprintf(stderr, silent ? "hxsim: the drive is silent\n" : "hxsim: the drive answers again\n");
    }

    // The control pipe and the drift, which act on the drive from outside, stop before the server
    // does.
    control.stop();
    drift.stop();
    server.stop();
    // The totals are read after the server has stopped, and a run in which nothing was streamed
    // prints no such line.
    if (scope.sent() + scope.dropped() > 0)
        std::fprintf(stderr, "hxsim: scope bytes sent %lld, dropped %lld\n", static_cast<long long>(scope.sent()),
                     static_cast<long long>(scope.dropped()));
    if (!opt.link.empty())
        removeLink(opt.link, device);
    return 0;
}
