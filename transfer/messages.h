#pragma once
// The transfer windows' messages and their file-move animation.
#include <QString>
#include <QStringList>

class QWidget;

namespace hx {

class FileMoveAnimation;
struct FirmwareRead;

// The communication-error message that ends a transfer. It shows the link's
// three-line message and returns; the transfer then puts its display away and
// saves and commits nothing. Any index but 0, 1 and 2 shows nothing.
void ShowCommErrorAndEnd(int& languageIndex);

// The download window's prompts: switch the drive off; switch it on in
// download mode. Any index but 0, 1 and 2 shows nothing.
void ShowTurnOffDriveMsg(int& languageIndex);
void ShowTurnOnDownloadMsg(int& languageIndex);

// The parts of a transfer window that its animation uses: Picture1 stands for
// a transfer into the drive, Picture2 for one from it.
struct AnimationParts {
    QWidget* window;
    QWidget* picture1;
    QWidget* picture2;
    FileMoveAnimation* anmAVI;
};

// Show the direction's picture, hide the other, play the animation, redraw
// the window and run one event pass so that all of it shows before the first
// request. The download window's (into the drive) and the upload window's
// (from the drive).
void StartPrgAnimation(const AnimationParts& parts);
void StartUploadAnimation(const AnimationParts& parts);
// Stops the animation and hides both pictures.
void StopAnimation(const AnimationParts& parts);

// Our own boxes (critical, "HX4400 Loader", Italian for language 0, English
// otherwise): a firmware file refused, naming the file, line, column and what
// was found; a file refused with the lines that describe why; a file that
// cannot be saved, with the system's reason; the two ends of a download that
// lost its link after the words were sent.
void ShowFirmwareRefusal(const QString& path, const FirmwareRead& read);
// A download whose read-back found a word other than was written (result
// kVerifyError), or could not read one (the result of its last call: a
// drive that stopped answering, or answers garbled): nothing was committed,
// repeat it.
void ShowDownloadWordsLost(const QString& result);
// A download whose commit was not confirmed: the drive may or may not have
// taken it; switch it off and on, connect and check its release.
void ShowCommitUnconfirmed();
void ShowFileRefusal(const QStringList& lines);
void ShowSaveFailure(const QString& path, const QString& reason);

} // namespace hx
