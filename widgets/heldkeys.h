#pragma once
// Which keys of the keyboard are held down, one press per hold however the
// window system delivers the hold.
//
// An X server delivers the repeats of a held key as a release and a press
// with the same time stamp, and Qt flags as auto-repeat only those whose
// press it already had in hand when it met the release; the others come as
// a plain release and a plain press. So: a key stays down from its press
// until a release that no press with the same time stamp follows, and a
// press of a key that is down is a repeat.
//
// Whether a key is down is this record's word, never Qt's flag. Qt flags
// every press of a key from a repeat on until it sees that key come up: a
// key let go while another program had the keyboard leaves the flag on, and
// the next real press comes flagged. A flagged press of a key that is up here
// is a new press. A flagged release does say what follows it (Qt saw the
// press of the same time stamp), so it is the first half of a repeat: the
// press that answers it is a repeat even for a key that went down elsewhere.
//
// The owner calls reset() when the keyboard's events go elsewhere (the focus
// left): a key let go there is up. A key still held when the events come
// back repeats as releases and presses of one time stamp and presses
// nothing; its last release ends it as any other.
//
// A key is known by its scan code (the physical key, whatever Shift did to
// its text meanwhile), or by its Qt key code where the event carries none.
// A release without a time stamp (0: an event the program made itself) ends
// its key at once.
#include <QList>
#include <QtGlobal>

class QKeyEvent;

namespace hx {

class HeldKeys {
public:
    // A key press: true for a new press, false for a repeat (the key is
    // down, or the press answers its last release).
    bool press(const QKeyEvent& event);
    // A key release: true when the key is up now. A release with a time
    // stamp only marks its key; the key is up once a later event shows that
    // no press with the same time stamp followed (settle(), or the key's
    // next press with another time stamp). A release flagged as auto-repeat
    // leaves its key down.
    bool release(const QKeyEvent& event);
    // The keys whose marked release no press followed are up: their Qt key
    // codes. The owner calls it where a key's release has to act (a poll
    // tick), later than the events that came with the release.
    QList<int> settle();
    // Every key up and no release remembered: the keyboard's events go
    // elsewhere from now on (the focus left, the window hid).
    void reset();

private:
    struct Key {
        quint32 id = 0;
        int qtKey = 0;
        bool down = false;
        bool releaseMarked = false; // down, with a release no press has answered yet
        quint64 releasedAt = 0;     // the time stamp of the key's last release (0: none)
    };
    static quint32 IdOf(const QKeyEvent& event);
    Key& entry(const QKeyEvent& event);

    QList<Key> keys_;
};

} // namespace hx
