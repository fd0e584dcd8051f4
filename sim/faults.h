#pragma once
// The simulated drive's scripted faults: several at once, each on every
// address, on one address or on a set of addresses, letting a number of
// matching frames through before it hits, and hitting a number of frames.
#include <QList>

namespace hxsim {

enum class FaultKind {
    None,
    Silent,        // no answer at all
    Delay,         // the right answer, sent after delayMs
    WrongChecksum, // read: value checksum off by one; write: last echo byte changed
    WrongEcho,     // one byte of the answer changed (echoByte)
    ExtraByte,     // the right answer followed by one more byte
    Split,         // the right answer in pieces (pieceBytes each), delayMs between them
    Garbage,       // garbageBytes of noise before the right answer
};

struct Fault {
    FaultKind kind = FaultKind::None;
    int delayMs = 0;
    int pieceBytes = 2;
    int garbageBytes = 3;
    int echoByte = -1; // WrongEcho: the byte changed; -1: byte 1 of a write, byte 0 of a read
    int count = -1;   // how many matching frames it hits; -1: until cleared
    int address = -1; // only frames for this address; -1: see addresses
    QList<int> addresses; // only frames for these addresses; empty (and address -1): every address
    int pass = 0;     // matching frames let through before the first hit

    bool matches(int frameAddress) const;
};

// The faults in force, in the order they were added. Every fault sees each
// frame that matches its addresses: while it still lets frames pass it
// counts the frame off its pass; otherwise the first such fault in order hits
// the frame and counts it off its count (later ones are not counted). A fault
// whose count runs out is removed.
class FaultScript {
public:
    // Replaces every fault by f (by none when its count is 0).
    void set(const Fault& f);
    // Adds f after the others (nothing when its count is 0).
    void add(const Fault& f);
    void clear();
    // The first fault in force, or a fault of kind None.
    Fault first() const;
    QList<Fault> all() const { return faults_; }
    bool isEmpty() const { return faults_.isEmpty(); }

    // Decides for one frame: true and the fault in *hit when one hits it.
    bool take(int address, Fault* hit);

private:
    QList<Fault> faults_;
};

} // namespace hxsim
