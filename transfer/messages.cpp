/*
 * Puts up the transfers' message boxes and switches their animation on and off. The two prompts
 * take their text from a table by the index passed in, while the other boxes worded here ask
 * italian(), which reads the shared LanguageIndex at the time of the call. A refused file or a
 * lost download is first turned into lines, which showOurs joins into one critical box. The save
 * failure builds its single text itself.
 */
#include "transfer/messages.h"

#include "link/state.h"
#include "link/steps.h"
#include "link/protocol.h"
#include "platform/messagebox.h"
#include "transfer/engine.h"
#include "transfer/firmwarefile.h"
#include "widgets/filemove.h"

#include <QCoreApplication>
#include <QDir>
#include <QWidget>

namespace hx {

namespace {

const QString kTitle = QStringLiteral("HX4400 Loader");

struct Prompt {
    const char* title;
    const char* text;
};

// By language index: Italian, English, French.
const Prompt kTurnOff[] = {
    {"Operazione di Download Programma", "Il cliente è pregato di SPEGNERE l'azionamento HX4400."},
    {"Download Program", "The customer must be TURN-OFF the drive HX4400."},
    {"HX4400 Loader", "Spegnere in francese"},
};
const Prompt kTurnOn[] = {
    {"Operazione di Download Programma",
     "Il cliente è pregato di ACCENDERE l'azionamento HX4400 in modalità DOWNLOAD."},
    {"Download Program", "The customer must be TURN-ON the drive HX4400 in Download mode operation."},
    {"HX4400 Loader", "Accendere in francese"},
};

// The parameter is a reference to exactly three entries, so a table of another length does not
// compile and the range check below stays true to it.
void showPrompt(const Prompt (&table)[3], int languageIndex)
{
    // Checked before the table is indexed: -1 or 3 would read outside it.
    if (languageIndex < 0 || languageIndex > 2)
        return;
    const Prompt& p = table[languageIndex];
    MsgBox(QString::fromUtf8(p.text), MsgIcon::Critical, MsgButtons::Ok, QString::fromUtf8(p.title));
}

void startAnimation(const AnimationParts& parts, QWidget* shown, QWidget* hidden)
{
    hidden->hide();
    shown->show();
    parts.anmAVI->show();
    parts.anmAVI->play();
    parts.window->update();
    // This pass paints the changes but also delivers input, so a close can be asked for before the
    // function returns. The caller has to look at its cancel flag afterwards, as runTransfer does.
    QCoreApplication::processEvents();
}

// Index 0 alone gives Italian and any other value English, so these boxes, unlike the prompts,
// appear whatever the index is.
bool italian()
{
    return LanguageIndex == 0;
}

// For display only: on Windows C:/a.txt is shown as C:\a.txt.
QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

void showOurs(const QStringList& lines)
{
    MsgBox(JoinLines(lines), MsgIcon::Critical, MsgButtons::Ok, kTitle);
}

} // namespace

void ShowCommErrorAndEnd(int& languageIndex)
{
    ShowCommError(languageIndex);
}

void ShowTurnOffDriveMsg(int& languageIndex)
{
    showPrompt(kTurnOff, languageIndex);
}

void ShowTurnOnDownloadMsg(int& languageIndex)
{
    showPrompt(kTurnOn, languageIndex);
}

void StartPrgAnimation(const AnimationParts& parts)
{
    startAnimation(parts, parts.picture1, parts.picture2);
}

void StartUploadAnimation(const AnimationParts& parts)
{
    startAnimation(parts, parts.picture2, parts.picture1);
}

void StopAnimation(const AnimationParts& parts)
{
    parts.anmAVI->stop();
    parts.picture1->hide();
    parts.picture2->hide();
}

void ShowFirmwareRefusal(const QString& path, const FirmwareRead& r)
{
    using Fault = FirmwareRead::Fault;
    // What is wrong, Italian then English; %1 is what was found (the
    // character, or the system's reason), or for a short file the bytes it
    // holds.
    struct Why {
        Fault fault;
        const char* italian;
        const char* english;
    };
    static const Why kWhy[] = {
        {Fault::Unreadable, "Il file non si può leggere: %1", "The file cannot be read: %1"},
        {Fault::NotHex, "trovato \"%1\" dove è attesa una cifra esadecimale o uno spazio.",
         "found \"%1\" where a hexadecimal digit or a blank was expected."},
        {Fault::LoneDigit, "la cifra \"%1\" è sola; un byte sono due cifre esadecimali una accanto all'altra.",
         "the digit \"%1\" stands alone; a byte is two adjacent hexadecimal digits."},
        {Fault::TooShort, "il file finisce dopo %1 byte; un programma ne ha 28672.",
         "the file ends after %1 bytes; a program has 28672."},
    };
    const bool it = italian();
    QString why;
    for (const Why& w : kWhy)
        if (w.fault == r.fault)
            why = QString::fromUtf8(it ? w.italian : w.english)
                      .arg(r.fault == Fault::TooShort ? QString::number(r.bytes) : r.found);
    // Fault::None has no row in the table, so a good file leaves why empty and brings up no box.
    if (why.isEmpty())
        return;
    if (r.fault != Fault::Unreadable)
        why = (it ? QStringLiteral("Riga %1, colonna %2: ") : QStringLiteral("Line %1, column %2: "))
                  .arg(r.line)
                  .arg(r.column)
            + why;
    const QString head = it ? QString::fromUtf8("Il file %1 non è un programma valido e non è stato inviato.")
                            : QStringLiteral("The file %1 is not a valid program and was not sent.");
    ShowFileRefusal({head.arg(native(path)), why});
}

void ShowDownloadWordsLost(const QString& result)
{
    // What the read-back found: a word that read back different (the drive
    // answered every request), a drive that stopped answering, or answers
    // that the line garbled each time.
    const bool it = italian();
    QString why;
    // The cause is told by comparing the result text, so it must be exactly one of the two
    // constants; any other text is quoted in brackets. Each branch gives an unfinished clause, to
    // which the lines below add the comma, the outcome and the full stop, so a new branch must not
    // end in punctuation.
    if (result == kVerifyError)
        why = it ? QString::fromUtf8("La memoria dell'azionamento non contiene più i dati scritti")
                 : QStringLiteral("The drive's memory no longer holds the words written to it");
    else if (result == kTimeoutError)
        why = it ? QString::fromUtf8("L'azionamento ha smesso di rispondere mentre i dati scritti venivano riletti")
                 : QStringLiteral("The drive stopped answering while the words written to it were read back");
    else
        why = it ? QString::fromUtf8("I dati scritti non si sono potuti rileggere dall'azionamento (%1)").arg(result)
                 : QStringLiteral("The words written to the drive could not be read back (%1)").arg(result);
    const QStringList lines =
        it ? QStringList{why + QString::fromUtf8(", e il download non è stato applicato."),
                         QStringLiteral("Ripetere il download.")}
           : QStringList{why + QStringLiteral(", and the download was not put in place."),
                         QStringLiteral("Repeat the download.")};
    showOurs(lines);
}

// A missing echo leaves both outcomes open, so the box sends the user to the drive's release
// instead of telling him to repeat the download.
void ShowCommitUnconfirmed()
{
    const QStringList lines =
        italian() ? QStringList{QStringLiteral("L'azionamento non ha confermato la fine del download: "
                                               "potrebbe averlo applicato oppure no."),
                                QStringLiteral("Spegnere e riaccendere l'azionamento, collegarsi e controllarne la "
                                               "release.")}
                  : QStringList{QStringLiteral("The drive did not confirm the end of the download: it may or may "
                                               "not have taken it."),
                                QStringLiteral("Switch the drive off and on, connect to it and check its release.")};
    showOurs(lines);
}

// ShowFirmwareRefusal ends here too, with its two lines already worded.
void ShowFileRefusal(const QStringList& lines)
{
    showOurs(lines);
}

void ShowSaveFailure(const QString& path, const QString& reason)
{
    const QString text = italian() ? QString::fromUtf8("Il file %1 non si può salvare:\r%2")
                                   : QStringLiteral("The file %1 cannot be saved:\r%2");
    // Path and reason go in with one arg call, which replaces both in a single pass. With two
    // chained calls a path that contains %2 would have the reason put into it as well.
    MsgBox(text.arg(native(path), reason), MsgIcon::Critical, MsgButtons::Ok, kTitle);
}

} // namespace hx
