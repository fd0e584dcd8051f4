/*
 * Keeps the display in words of the drive and moves a small menu on in answer to line traffic. A
 * write of the key word reaches lineWrite(), which logs it, lets key() change the screen or value,
 * and then either draws through render() or notes a due time. No timer runs here: a due redraw
 * happens when the next line read or write calls redrawIfDue(). Accessors such as screen() and
 * keys() take the drive's lock; lineWrite(), lineRead() and the private helpers touch the same
 * fields without taking it, so their caller must hold it.
 */
#include "sim/frontpanel.h"

#include <algorithm>

namespace hxsim {

namespace {

constexpr int kLineLength = 16;
constexpr int kScreens = 6;

// The drive's codes for the characters that are not themselves.
struct CodeRow {
    char16_t ch;
    int code;
};
constexpr CodeRow kCodes[] = {
    {0x00E9, 0},   // é
    {u'<', 2},     {u'>', 3},
    {0x00A9, 4},   // ©
    {0x00AE, 5},   // ®
    {0x00B1, 6},   // ±
    {0x00B2, 7},   // ²
    {0x00BA, 223}, // º
    {0x03A9, 244}, // Ω
};

// The exact length matters: 16 characters fill 8 words, so the second line starts at word 522
// whatever the first one holds.
QString Fit(const QString& line)
{
    return line.left(kLineLength).leftJustified(kLineLength, QLatin1Char(' '));
}

// Key codes.
constexpr int kMinus = 128;
constexpr int kPlus = 8;
constexpr int kEnter = 4;
constexpr int kEsc = 2;
constexpr int kLess = 64;
constexpr int kGreater = 32;

} // namespace

FrontPanel& FrontPanel::attach(Drive& drive)
{
    // Looking for a panel first makes repeated calls return the same one, with its key log and
    // menu state.
    if (FrontPanel* present = drive.behaviour<FrontPanel>())
        return *present;
    return drive.addBehaviour(std::make_unique<FrontPanel>(drive));
}

QByteArray FrontPanel::Encode(const QString& text)
{
    QByteArray out;
    for (QChar c : text) {
        // -1 marks "no row found", because 0 is itself a code (é).
        int code = -1;
        for (const CodeRow& row : kCodes)
            if (row.ch == c.unicode())
                code = row.code;
        if (code < 0)
            code = c.unicode() <= 255 ? c.unicode() : '?';
        out.append(static_cast<char>(code));
    }
    return out;
}

namespace {
// The menu's texts in the drive's three languages.
struct MenuTexts {
    const char* phasing;
    const char* offset;
    const char* variables;
    const char* value;
};
// Rows are in the order of the Language enum, which TextsOf() uses as the index.
const MenuTexts kMenuTexts[] = {
    {"  Autophasing   ", " Taratura offset", "Variabili<    Vorn", "Rif. velocita'"},
    {"    Phasing     ", " Current offset ", "Vorn<  Variables", "Speed reference"},
    {" Mise en phase  ", " Tarage offset  ", "Variables<    Vorn", "Consigne vitesse"},
};
const MenuTexts& TextsOf(FrontPanel::Language language)
{
    return kMenuTexts[static_cast<int>(language)];
}
} // namespace

QString FrontPanel::PhasingTitle(Language language)
{
    return QString::fromLatin1(TextsOf(language).phasing);
}

QString FrontPanel::OffsetTitle(Language language)
{
    return QString::fromLatin1(TextsOf(language).offset);
}

QString FrontPanel::VariablesTitle(Language language)
{
    return QString::fromLatin1(TextsOf(language).variables);
}

void FrontPanel::putBytes(const QByteArray& bytes)
{
    for (int w = 0; w <= kLastWord - kFirstWord; ++w) {
        // The cast to uint8_t stops codes above 127, such as 223, from turning negative and
        // spoiling the high byte. "HX" becomes 0x4858.
        const int hi = 2 * w < bytes.size() ? static_cast<uint8_t>(bytes.at(2 * w)) : 0;
        const int lo = 2 * w + 1 < bytes.size() ? static_cast<uint8_t>(bytes.at(2 * w + 1)) : 0;
        drive_.setWord(kFirstWord + w, (hi << 8) | lo);
    }
}

void FrontPanel::put(const QString& line1, const QString& line2)
{
    putBytes(Encode(Fit(line1) + Fit(line2)));
}

void FrontPanel::setLines(const QString& line1, const QString& line2)
{
    drive_.atomically([&] { put(line1, line2); });
}

void FrontPanel::setRaw(const QByteArray& bytes)
{
    drive_.atomically([&] { putBytes(bytes); });
}

QByteArray FrontPanel::raw() const
{
    QByteArray out;
    drive_.atomically([&] {
        for (int a = kFirstWord; a <= kLastWord; ++a) {
            const auto w = static_cast<uint16_t>(drive_.word(a));
            out.append(static_cast<char>(w >> 8));
            out.append(static_cast<char>(w & 0xFF));
        }
    });
    return out;
}

QList<KeyWrite> FrontPanel::keys() const
{
    QList<KeyWrite> out;
    drive_.atomically([&] { out = keys_; });
    return out;
}

void FrontPanel::clearKeys()
{
    drive_.atomically([&] { keys_.clear(); });
}

void FrontPanel::setMenu(bool on, Language language)
{
    // A redraw still pending is called off. The value, the started procedures and the key log stay
    // as they are, and switching the menu off leaves the last screen on the display.
    drive_.atomically([&] {
        menu_ = on;
        language_ = language;
        screen_ = Screen::Home;
        redrawAtMs_ = -1;
        if (menu_)
            render();
    });
}

bool FrontPanel::menuOn() const
{
    bool on = false;
    drive_.atomically([&] { on = menu_; });
    return on;
}

FrontPanel::Screen FrontPanel::screen() const
{
    Screen s = Screen::Home;
    drive_.atomically([&] { s = screen_; });
    return s;
}

int FrontPanel::value() const
{
    int v = 0;
    drive_.atomically([&] { v = value_; });
    return v;
}

QStringList FrontPanel::started() const
{
    QStringList out;
    drive_.atomically([&] { out = started_; });
    return out;
}

void FrontPanel::setRedrawDelayMs(int ms)
{
    drive_.atomically([&] { redrawDelayMs_ = std::max(0, ms); });
}

bool FrontPanel::redrawPending() const
{
    bool pending = false;
    // From the due time on this is false, even if no line access has drawn the screen yet.
    drive_.atomically([&] { pending = redrawAtMs_ >= 0 && drive_.nowMs() < redrawAtMs_; });
    return pending;
}

void FrontPanel::redrawIfDue()
{
    if (redrawAtMs_ < 0 || drive_.nowMs() < redrawAtMs_)
        return;
    redrawAtMs_ = -1;
    if (menu_)
        render();
}

void FrontPanel::render()
{
    switch (screen_) {
    case Screen::Home: {
        // Release 3200 shows as "3.200", which fills the line: 11 characters of text and 5 of
        // number.
        const QString release = QString::number(drive_.release());
        const bool fault = drive_.word(779) != 0 || drive_.word(780) != 0;
        put(QStringLiteral("HX4400 Rel.") + release.left(1) + QLatin1Char('.') + release.mid(1),
            fault ? QStringLiteral("     FAULT") : QStringLiteral("     READY"));
        break;
    }
    case Screen::Phasing:
        put(PhasingTitle(language_), QStringLiteral("<              >"));
        break;
    case Screen::Offset:
        put(OffsetTitle(language_), QStringLiteral("<              >"));
        break;
    case Screen::Variables: {
        // The Italian title has 18 characters, so its last two, "rn", go to the second line; the
        // English one has 16 and leaves that line blank.
        const QString title = VariablesTitle(language_);
        put(title.left(kLineLength), title.mid(kLineLength));
        break;
    }
    case Screen::Value:
        put(QString::fromLatin1(TextsOf(language_).value),
            QString::number(value_).rightJustified(7) + QStringLiteral(" rpm"));
        break;
    case Screen::Codes:
        put(QString::fromUtf8("Codes é<>©®±²ºΩ"), QString::fromUtf8("x² 1.5Ω ±0.1º"));
        break;
    }
}

void FrontPanel::key(int code, bool longHold)
{
    const int step = longHold ? 10 : 1;
    switch (code) {
    case kLess:
        // Adding kScreens - 1 instead of subtracting 1 keeps the remainder from going negative:
        // from Home, (0 + 5) % 6 gives 5, Codes.
        screen_ = static_cast<Screen>((static_cast<int>(screen_) + kScreens - 1) % kScreens);
        break;
    case kGreater:
        screen_ = static_cast<Screen>((static_cast<int>(screen_) + 1) % kScreens);
        break;
    case kEsc:
        screen_ = Screen::Home;
        break;
    case kEnter:
        if (screen_ == Screen::Phasing)
            started_ << QStringLiteral("phasing");
        else if (screen_ == Screen::Offset)
            started_ << QStringLiteral("offset");
        break;
    case kPlus:
        // The limit cuts a step short: 9995 with a long hold becomes 9999.
        if (screen_ == Screen::Value)
            value_ = std::min(9999, value_ + step);
        break;
    case kMinus:
        if (screen_ == Screen::Value)
            value_ = std::max(-9999, value_ - step);
        break;
    default:
        break;
    }
}

int FrontPanel::lineWrite(Drive& drive, int address, int value)
{
    // A screen already due is drawn before key() changes screen_, or the display would skip it.
    redrawIfDue();
    if (address != kKeyWord)
        return value;
    // The mask makes a negative value a plain 16-bit pattern. 0x4008 then splits into code 8 and a
    // long hold.
    const int bits = value & 0xFFFF;
    const KeyWrite k{bits & ~kLongHoldBit, (bits & kLongHoldBit) != 0, drive.nowMs()};
    if (keys_.size() >= kKeyLogLimit)
        keys_.removeFirst();
    keys_ << k;
    if (menu_) {
        key(k.code, k.longHold);
        if (redrawDelayMs_ > 0) {
            // A key that comes before the last redraw is due moves the due time: with a delay of
            // 50 ms, keys at 0 and 30 ms give one redraw, at 80 ms, of the second key's screen.
            redrawAtMs_ = k.atMs + redrawDelayMs_;
        } else {
            redrawAtMs_ = -1;
            render();
        }
    }
    return value;
}

// Home is drawn afresh only when the first display word is read, so a reader going upwards from
// there gets all its words from one drawing. While a redraw is pending this is skipped, to keep
// the earlier screen on the display.
void FrontPanel::lineRead(Drive&, int address)
{
    redrawIfDue();
    // The home screen follows the fault words.
    if (menu_ && address == kFirstWord && screen_ == Screen::Home && redrawAtMs_ < 0)
        render();
}

} // namespace hxsim
