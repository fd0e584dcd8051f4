#pragma once
// The drive's front panel: its display of two lines of 16 characters in
// words 514 to 529 (two characters a word, high byte first, in the drive's
// own character codes) and its keypad, whose key word 791 the loader writes.
//
// Attached to a drive, the front panel logs every write of the key word
// (code, long-hold bit 0x4000, time) and lets tests put text or raw bytes on
// the display. Its menu model, off unless switched on (hxsim switches it
// on), draws a few screens of the drive's menu and moves through them with
// the keys:
//   home ("READY" or "FAULT" from the fault words), the autophasing title,
//   the current-offset title, the variables title (split over the two lines
//   where it is longer than one), a value screen that minus and plus change
//   (by 1, by 10 with the long-hold bit), and a screen of every special code.
// "<" and ">" move to the previous and next screen, Esc goes home, Enter on
// the autophasing or current-offset screen starts that procedure (logged).
// A key acts at once; the display shows its screen at once too, or, with a
// redraw delay, only that long after the key's echo (as a drive busy with
// its display does): the words read meanwhile still hold the screen before.
#include "sim/drive.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace hxsim {

struct KeyWrite {
    int code = 0;          // the key's code, without the long-hold bit
    bool longHold = false; // 0x4000 was set
    qint64 atMs = 0;
};

class FrontPanel : public Behaviour {
public:
    static constexpr int kFirstWord = 514;
    static constexpr int kLastWord = 529;
    static constexpr int kKeyWord = 791;
    static constexpr int kLongHoldBit = 0x4000;

    enum class Language { Italian, English, French };
    enum class Screen { Home, Phasing, Offset, Variables, Value, Codes };

    explicit FrontPanel(Drive& drive) : drive_(drive) {}

    // Adds the front panel to the drive (once) and returns it.
    static FrontPanel& attach(Drive& drive);

    // Text in the drive's codes: é 0, < 2, > 3, © 4, ® 5, ± 6, ² 7, º 223,
    // Ω 244; other characters up to 255 as themselves, the rest as "?".
    static QByteArray Encode(const QString& text);

    // Puts two lines on the display, each cut or padded with blanks to 16.
    void setLines(const QString& line1, const QString& line2);
    // Puts 32 raw bytes on the display (missing bytes are 0).
    void setRaw(const QByteArray& bytes);
    // The display as raw bytes.
    QByteArray raw() const;

    // The latest key writes, at most kKeyLogLimit.
    static constexpr int kKeyLogLimit = 10000;
    QList<KeyWrite> keys() const;
    void clearKeys();

    // The menu model.
    void setMenu(bool on, Language language = Language::English);
    bool menuOn() const;
    Screen screen() const;
    int value() const;
    // Procedures started by Enter: "phasing", "offset".
    QStringList started() const;
    // The time from a key's echo to the display showing its screen (0: at
    // once).
    void setRedrawDelayMs(int ms);
    // The last key's redraw is not due yet: the display words read now
    // still hold the screen before it.
    bool redrawPending() const;

    int lineWrite(Drive& drive, int address, int value) override;
    void lineRead(Drive& drive, int address) override;

    // The menu titles of a language, as the drive shows them.
    static QString PhasingTitle(Language language);
    static QString OffsetTitle(Language language);
    static QString VariablesTitle(Language language);

private:
    // The helpers expect the drive's lock to be held.
    void put(const QString& line1, const QString& line2);
    void putBytes(const QByteArray& bytes);
    void render();
    // Draws the screen of the last key once its redraw is due.
    void redrawIfDue();
    void key(int code, bool longHold);

    Drive& drive_;
    QList<KeyWrite> keys_;
    bool menu_ = false;
    Language language_ = Language::English;
    Screen screen_ = Screen::Home;
    int value_ = 1500;
    QStringList started_;
    int redrawDelayMs_ = 0;
    qint64 redrawAtMs_ = -1; // -1: the display shows the current screen
};

} // namespace hxsim
