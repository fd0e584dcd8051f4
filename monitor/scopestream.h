#pragma once
// The drive's sample stream and the hand-over of the serial port.
//
// The drive streams one byte a sample of its analog monitor output once
// ScopeStartCode is written to word 951 of its working memory, and stops
// when 0 is written there. While the oscilloscope runs, the program's port
// MSComm1 is closed and the oscilloscope's channel CWSerial1 holds the
// device; its close hands the port back.
#include <QString>

namespace hx {

class ScopeWindow;

// The start code of the stream. The drive's firmware decides the real
// value: this one is the program's own, to be checked against it.
constexpr int ScopeStartCode = 0x5A5A;
// The same as the value text of the start request.
inline const QString ScopeStartCodeText = QStringLiteral("&H5A5A");

// Starts the stream and hands the port to the oscilloscope's channel, for
// the open oscilloscope window (nothing when none is open):
// 1. with the program's port open: drains it (for at most 0.5 s), writes
//    the start code to word 951 of drive DriveNumber, then looks for samples
//    until the first byte comes or 100 ms have passed, over and over until
//    bytes came or 0.5 s or more have passed (tested after each look, so one
//    request always goes out). No byte:
//    the window closes (its hand-back leaves the port open) and a box says
//    that the drive sent no samples. Otherwise, when a request went out
//    more than once (it was tried again while the drive streamed, and an
//    echo of a try may still be on its way, even after a later try took an
//    earlier one's echo and ended "No error"), the line is read on until
//    no echo of the request came for the answer time (0.3 s; at most six
//    answer times); then the port is closed and the bytes read are dropped,
//    so that the channel gets samples only.
// 2. with the program's port closed (a run or acquire while the window is
//    open) no request goes out;
// 3. the channel opens on ScopeComPort (an open one stays open), its input
//    is discarded, and the window's timer runs.
// A channel that cannot be opened closes the window and shows the port-open
// message once. (A hang-up under the channel never gets here unseen: the
// window's tick, and its slow look while held, end the window at once as a
// lost link does.)
void StartScopeStream();

// The window's close, in this order: its closing flag, hold, the mode on
// NoTrigg, its timer stopped, a last look at the started channel for a
// hang-up (a held display looks only every 250 ms), the channel closed, the
// program's port opened when closed, the stop (0 to word 951 of drive 63)
// repeated while the drive still sends (the drive is taken for silent once
// nothing came for 100 ms after a request), for at most 2 s (then a box: the
// drive keeps sending, switch it off and on), and ComPortNumber set to the
// program's port number.
// A line gone under the channel (its last look found a hang-up, or the
// reopen failed because the device it held is no more) ends as a lost link
// ends the running display: after the stop, the link-error box, the menus
// disconnected and the communication-state window shown. A reopen that fails
// for another reason shows the port-open message and disconnects the menus:
// the program does not hold the port. A hang-up that the window's tick or
// slow look found has run those steps already.
void ScopeHandBack(ScopeWindow& window);

} // namespace hx
