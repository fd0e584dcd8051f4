// The transfer messages and the file-move animation.
#include "transfer/messages.h"

#include "link/state.h"
#include "link/steps.h"
#include "transfer/firmwarefile.h"
#include "platform/messagebox.h"
#include "widgets/filemove.h"

#include <QApplication>
#include <QtTest>

using hx::MsgIcon;
using hx::MsgSeam;

// Checks the boxes that the transfer procedures show, word for word in several languages, and the
// pictures and animation that accompany a transfer. Qt Test runs each _data slot first and then
// the slot of the same name once per row it added. Box tests put a MsgSeam on the stack, call one
// procedure and read back what the seam recorded. The language comes either as an argument, in
// messages(), or through the global hx::LanguageIndex, which the other box tests set before their
// call and put back to 0 after their last check.
class MessagesTest : public QObject {
    Q_OBJECT

private slots:
    void messages_data();
    void messages();
    void pictures_data();
    void pictures();
    void firmwareRefusals_data();
    void firmwareRefusals();
    void wordsLost_data();
    void wordsLost();
};

void MessagesTest::messages_data()
{
    // QFETCH finds a column by its name and type, so a change here must be repeated in messages(),
    // and each row must stream its values in this order.
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("title"); // empty: no box at all
    QTest::addColumn<QString>("text");

    // The texts are compared whole: the single \r between lines, the spacing and the spelling are
    // all part of what is expected.
    const QString commIt = QString::fromUtf8(
        "ERRORE di comunicazione tra HX4400 e personal computer.\r"
        "Controllare che il cavo di collegamento sia cablato correttamente\r"
        "Ripetere la procedura; se l'errore persiste consultare la Guida in Linea (F1)");
    const QString commEn = QStringLiteral(
        "Communication error between HX4400 and PC.\r"
        "Check PINouts of the connection cable.\r"
        "Follow again the procedure,if always in error see the Help on Line.");
    const QString commFr = QStringLiteral(
        "Erreur de communication entre HX4400 et ordinateur(PC).\r"
        "Controller le cablage de liaison soit correct.\r"
        "Repeter la procedure,si l'erreur persiste,consulter la Guide en Ligne.");

    // Both procedures must produce the same box for the same index, so one loop writes their rows.
    // The temporary behind qPrintable lasts until the end of the statement, which is enough
    // because newRow copies the row name.
    for (const char* proc : {"ShowCommError", "ShowCommErrorAndEnd"}) {
        const QString p = QString::fromLatin1(proc);
        QTest::newRow(qPrintable(p + " 0")) << p << 0 << "Errore di comunicazione" << commIt;
        QTest::newRow(qPrintable(p + " 1")) << p << 1 << "Communication Error" << commEn;
        QTest::newRow(qPrintable(p + " 2")) << p << 2 << "Erreur de Communication" << commFr;
        // Index 3 lies past the three languages 0 to 2. The empty title makes messages() expect no
        // box, rather than a box in some default language.
        QTest::newRow(qPrintable(p + " 3")) << p << 3 << "" << "";
    }
    QTest::newRow("ShowTurnOffDriveMsg 0")
        << "ShowTurnOffDriveMsg" << 0 << "Operazione di Download Programma"
        << QString::fromUtf8("Il cliente è pregato di SPEGNERE l'azionamento HX4400.");
    QTest::newRow("ShowTurnOffDriveMsg 1")
        << "ShowTurnOffDriveMsg" << 1 << "Download Program" << "The customer must be TURN-OFF the drive HX4400.";
    QTest::newRow("ShowTurnOffDriveMsg 2") << "ShowTurnOffDriveMsg" << 2 << "HX4400 Loader" << "Spegnere in francese";
    QTest::newRow("ShowTurnOffDriveMsg 3") << "ShowTurnOffDriveMsg" << 3 << "" << "";
    QTest::newRow("ShowTurnOnDownloadMsg 0")
        << "ShowTurnOnDownloadMsg" << 0 << "Operazione di Download Programma"
        << QString::fromUtf8("Il cliente è pregato di ACCENDERE l'azionamento HX4400 in modalità DOWNLOAD.");
    QTest::newRow("ShowTurnOnDownloadMsg 1")
        << "ShowTurnOnDownloadMsg" << 1 << "Download Program"
        << "The customer must be TURN-ON the drive HX4400 in Download mode operation.";
    QTest::newRow("ShowTurnOnDownloadMsg 2")
        << "ShowTurnOnDownloadMsg" << 2 << "HX4400 Loader" << "Accendere in francese";
    QTest::newRow("ShowTurnOnDownloadMsg 3") << "ShowTurnOnDownloadMsg" << 3 << "" << "";
}

// Turns the procedure name of the row into a call. The last else takes every name not matched
// above it, so rows for a further procedure need a branch of their own or they would test
// ShowTurnOnDownloadMsg.
void MessagesTest::messages()
{
    QFETCH(QString, procedure);
    QFETCH(int, index);
    QFETCH(QString, title);
    QFETCH(QString, text);

    MsgSeam seam;
    int language = index;
    if (procedure == "ShowCommError")
        hx::ShowCommError(language);
    else if (procedure == "ShowCommErrorAndEnd")
        hx::ShowCommErrorAndEnd(language); // returns: the transfer ends, not the program
    else if (procedure == "ShowTurnOffDriveMsg")
        hx::ShowTurnOffDriveMsg(language);
    else
        hx::ShowTurnOnDownloadMsg(language);

    // Rows without a title end here, since there is no recorded box for the checks below to read.
    if (title.isEmpty()) {
        QVERIFY(seam.boxes.isEmpty());
        return;
    }
    // A failed QCOMPARE returns from the function, so first() below is not reached with an empty
    // list.
    QCOMPARE(seam.boxes.size(), 1);
    QCOMPARE(seam.boxes.first().title, title);
    QCOMPARE(seam.boxes.first().text, text);
    QCOMPARE(seam.boxes.first().icon, MsgIcon::Critical);
    QCOMPARE(seam.boxes.first().buttons, hx::MsgButtons::Ok);
}

void MessagesTest::pictures_data()
{
    QTest::addColumn<bool>("download");
    QTest::newRow("StartPrgAnimation: into the drive") << true;
    QTest::newRow("StartUploadAnimation: from the drive") << false;
}

void MessagesTest::pictures()
{
    QFETCH(bool, download);

    // The window owns the three widgets created with new, so they are deleted with it when the
    // function ends, also after a failed check.
    QWidget window;
    auto* picture1 = new hx::DirectionPicture(hx::DirectionPicture::Direction::IntoDrive, &window);
    auto* picture2 = new hx::DirectionPicture(hx::DirectionPicture::Direction::FromDrive, &window);
    auto* anm = new hx::FileMoveAnimation(&window);
    // A child widget reports isVisible() as false while its window is hidden, so without this the
    // checks for a shown picture could not pass.
    window.show();
    const hx::AnimationParts parts{&window, picture1, picture2, anm};

    // The other direction first: the swap must hide what it showed.
    if (download)
        hx::StartUploadAnimation(parts);
    else
        hx::StartPrgAnimation(parts);
    // The second start follows with no StopAnimation between. With download true, the upload start
    // comes first, and then StartPrgAnimation must leave picture1 visible and picture2 hidden.
    if (download)
        hx::StartPrgAnimation(parts);
    else
        hx::StartUploadAnimation(parts);
    QCOMPARE(picture1->isVisible(), download);
    QCOMPARE(picture2->isVisible(), !download);
    QVERIFY(anm->isPlaying());
    // The frame number is polled while events are processed, so the animation gets time to move
    // past frame 0; a plain check right after the start could come too early.
    QTRY_VERIFY(anm->frame() > 0);

    hx::StopAnimation(parts);
    QVERIFY(!picture1->isVisible());
    QVERIFY(!picture2->isVisible());
    QVERIFY(!anm->isPlaying());
}

void MessagesTest::firmwareRefusals_data()
{
    QTest::addColumn<int>("language");
    // The fault travels as an int and is cast back in firmwareRefusals(), so the enum need not be
    // known to Qt's meta-type system.
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("found");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<QString>("text");

    using F = hx::FirmwareRead::Fault;
    QTest::newRow("not hex, English")
        << 1 << int(F::NotHex) << ":" << 0
        << "The file /x/a.hex is not a valid program and was not sent.\r"
           "Line 3, column 7: found \":\" where a hexadecimal digit or a blank was expected.";
    QTest::newRow("lone digit, Italian")
        << 0 << int(F::LoneDigit) << "5" << 9
        << QString::fromUtf8("Il file /x/a.hex non è un programma valido e non è stato inviato.\r"
                             "Riga 3, colonna 7: la cifra \"5\" è sola; un byte sono due cifre esadecimali una "
                             "accanto all'altra.");
    // 28671 is one byte less than the 28672 of a program, the closest a file can come and still be
    // too short.
    QTest::newRow("too short, English")
        << 1 << int(F::TooShort) << "" << 28671
        << "The file /x/a.hex is not a valid program and was not sent.\r"
           "Line 3, column 7: the file ends after 28671 bytes; a program has 28672.";
    // This row uses language 2 and expects the English text. The found column holds the reason for
    // the failed read instead of a character, and the message gives no line or column although the
    // test sets both.
    QTest::newRow("unreadable, English")
        << 2 << int(F::Unreadable) << "No such file or directory" << 0
        << "The file /x/a.hex is not a valid program and was not sent.\r"
           "The file cannot be read: No such file or directory";
}

void MessagesTest::firmwareRefusals()
{
    QFETCH(int, language);
    QFETCH(int, fault);
    QFETCH(QString, found);
    QFETCH(int, bytes);
    QFETCH(QString, text);

    hx::LanguageIndex = language;
    hx::FirmwareRead r;
    r.fault = static_cast<hx::FirmwareRead::Fault>(fault);
    r.line = 3;
    r.column = 7;
    r.found = found;
    r.bytes = bytes;
    MsgSeam seam;
    hx::ShowFirmwareRefusal("/x/a.hex", r);
    QCOMPARE(seam.boxes.size(), 1);
    QCOMPARE(seam.boxes.first().title, QString("HX4400 Loader"));
    QCOMPARE(seam.boxes.first().icon, MsgIcon::Critical);
    QCOMPARE(seam.boxes.first().text, text);
    hx::LanguageIndex = 0;
}

// The lost-words message says what the read-back found: a word that read
// back different from a drive that answered, a drive that stopped answering,
// or answers the line garbled.
void MessagesTest::wordsLost_data()
{
    QTest::addColumn<int>("language");
    // The result string selects the message and is the same in every language; only the text shown
    // is translated.
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("text");

    QTest::newRow("read back different, English")
        << 1 << "Verify error"
        << "The drive's memory no longer holds the words written to it, and the download was not put in place.\r"
           "Repeat the download.";
    QTest::newRow("read back different, Italian")
        << 0 << "Verify error"
        << QString::fromUtf8("La memoria dell'azionamento non contiene più i dati scritti, e il download non è "
                             "stato applicato.\rRipetere il download.");
    QTest::newRow("no answer, English")
        << 1 << "Timeout error"
        << "The drive stopped answering while the words written to it were read back, and the download was not "
           "put in place.\rRepeat the download.";
    QTest::newRow("no answer, Italian")
        << 0 << "Timeout error"
        << QString::fromUtf8("L'azionamento ha smesso di rispondere mentre i dati scritti venivano riletti, e il "
                             "download non è stato applicato.\rRipetere il download.");
    // Here the result is quoted in brackets inside the message, while the texts for "Verify error"
    // and "Timeout error" describe the case without quoting it.
    QTest::newRow("answers garbled, English")
        << 1 << "Checksum error"
        << "The words written to the drive could not be read back (Checksum error), and the download was not put "
           "in place.\rRepeat the download.";
}

void MessagesTest::wordsLost()
{
    QFETCH(int, language);
    QFETCH(QString, result);
    QFETCH(QString, text);

    hx::LanguageIndex = language;
    MsgSeam seam;
    hx::ShowDownloadWordsLost(result);
    QCOMPARE(seam.boxes.size(), 1);
    QCOMPARE(seam.boxes.first().title, QString("HX4400 Loader"));
    QCOMPARE(seam.boxes.first().icon, MsgIcon::Critical);
    QCOMPARE(seam.boxes.first().text, text);
    // Both tests that write this global set it before their call, so neither relies on the value
    // left by an earlier row.
    hx::LanguageIndex = 0;
}

// Supplies main() with a QApplication, which the widgets in pictures() need. The .moc include
// after it is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(MessagesTest)
#include "test_messages.moc"
