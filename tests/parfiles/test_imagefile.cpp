// The parameter image file: number forms, release codes, the composing rule
// of blocks 1 to 3, the atomic writer and the strict reader.
#include "parfiles/imagefile.h"
#include "filesizelimit.h"
#include "link/state.h"
#include "support/namedpipe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>


using namespace hx::image;

namespace {

// 1024 lines "1" to "1024" with CR LF, line k (from 1) replaced by `bad`
// when k is given; `total` lines in all.
QByteArray Fixture(int total, int badLine = 0, const QByteArray& bad = QByteArray(),
                   const QByteArray& eol = "\r\n")
{
    // A badLine of 0 matches no k, since counting starts at 1, so the default gives only good
    // lines. Each line gets its end, the last one too; a test that needs an unended last line
    // chops it off.
    QByteArray data;
    for (int k = 1; k <= total; ++k)
        data += (k == badLine ? bad : QByteArray::number(k)) + eol;
    return data;
}

// Gives a marker text when the file cannot be opened, so that a comparison tells a missing file
// from an empty one.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}


} // namespace

// Each slot with a partner ending in _data runs once for each row of that partner: QFETCH takes a
// column of the current row, and QTEST compares a result with a column. A failed QVERIFY or
// QCOMPARE leaves the slot at once, so later checks may rely on earlier ones.
class TestImageFile : public QObject {
    Q_OBJECT
private slots:
    // The forms differ only in blanks. PrintForm keeps a place for the sign and adds a blank
    // behind, PlainForm adds nothing, SignForm keeps only the place for the sign: 1234 gives "
    // 1234 ", "1234" and " 1234", and -1 gives "-1 ", "-1" and "-1". The row 65537 shows that
    // values beyond 16 bits do not wrap.
    void numberForms_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QString>("print");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("sign");
        QTest::newRow("1234") << qint64(1234) << " 1234 " << "1234" << " 1234";
        QTest::newRow("-1") << qint64(-1) << "-1 " << "-1" << "-1";
        QTest::newRow("0") << qint64(0) << " 0 " << "0" << " 0";
        QTest::newRow("-32768") << qint64(-32768) << "-32768 " << "-32768" << "-32768";
        QTest::newRow("65537") << qint64(65537) << " 65537 " << "65537" << " 65537";
    }
    void numberForms()
    {
        QFETCH(qint64, value);
        QTEST(PrintForm(value), "print");
        QTEST(PlainForm(value), "plain");
        QTEST(SignForm(value), "sign");
    }

    // The release as shown: the extension's first digit, a point, its second.
    void releaseShown_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("motor.52d") << "motor.52d" << "5.2";
        QTest::newRow("in a folder") << "/home/u/data.dir/motor.32d" << "3.2";
        QTest::newRow("upper case") << "MOTOR.40D" << "4.0";
        QTest::newRow("a.hx2") << "a.hx2" << "";
        QTest::newRow("empty") << "" << "";
    }
    // Runs the two functions as a chain: "motor.52d" gives the code "52", which is shown as "5.2".
    // A name without a code hands on an empty text, and that must stay empty, not become a lone
    // point.
    void releaseShown()
    {
        QFETCH(QString, name);
        QTEST(ReleaseDisplay(ExtensionCode(name)), "shown");
    }

    // Only a name ending in a point, two digits and d or D names a release.
    void extensionCode_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        QTest::newRow("motor.52d") << "motor.52d" << "52";
        QTest::newRow("in a folder") << "/home/u/data.dir/motor.32d" << "32";
        QTest::newRow("upper case") << "MOTOR.40D" << "40";
        QTest::newRow("only the extension") << ".10d" << "10";
        // Ends in two digits and a letter, as a release does, but has neither the point nor the d.
        QTest::newRow("press10a") << "/tmp/press10a" << "";
        QTest::newRow("no point") << "motor32d" << "";
        QTest::newRow("a.hx2") << "a.hx2" << "";
        QTest::newRow("no d") << "motor.32" << "";
        QTest::newRow("letter in the digits") << "motor.3xd" << "";
        // The last three characters, "20d", would fit by themselves; the name is refused because a
        // digit and not the point stands before them.
        QTest::newRow("three digits") << "motor.320d" << "";
        QTest::newRow("one digit") << "x/a.5d" << "";
        QTest::newRow("point in the folder") << "x.32d/up1" << "";
        QTest::newRow("e") << "motor.32e" << "";
        QTest::newRow("empty") << "" << "";
    }
    void extensionCode()
    {
        QFETCH(QString, name);
        QTEST(ExtensionCode(name), "code");
    }

    // With 30 entries, entry i fills line i of block 0 with its text, and line i of blocks 1 and 2
    // with its value plus 1 and plus 2 in print form. Entry 1, with the value 1001, therefore
    // gives " 1002 " at 257 and " 1003 " at 513.
    void composeMarksIndicesBeyondTheParameters()
    {
        QVector<ComposedIndex> entries;
        for (int i = 0; i < 30; ++i)
            entries << ComposedIndex{QString::number(1000 + i), 1000 + i};
        entries[3] = ComposedIndex{QStringLiteral(" 7 "), -5}; // a hidden index's line as it stood
        const QStringList lines = ComposeImage(entries);
        QCOMPARE(lines.size(), 1024);
        QCOMPARE(lines.at(0), QString("1000"));
        QCOMPARE(lines.at(256), QString(" 1001 "));
        QCOMPARE(lines.at(512), QString(" 1002 "));
        QCOMPARE(lines.at(3), QString(" 7 "));
        QCOMPARE(lines.at(259), QString("-4 "));
        QCOMPARE(lines.at(515), QString("-3 "));
        QCOMPARE(lines.at(29), QString("1029"));
        QCOMPARE(lines.at(285), QString(" 1030 "));
        QCOMPARE(lines.at(541), QString(" 1031 "));
        // The first unused line of each block: 30, 256 + 30 = 286 and 512 + 30 = 542. Block 3
        // holds no entries, so it is unused from its start at 768.
        for (int first : {30, 286, 542, 768}) {
            // In blocks 0 to 2 the unused part runs to the end of the block: 30 + 225 = 255, 286 +
            // 225 = 511 and 542 + 225 = 767. Block 3 ends with the image, at 1023.
            const int last = first < 768 ? first + 225 : 1023;
            for (int k = first; k <= last; ++k)
                QVERIFY2(lines.at(k) == "-1", qPrintable(QString::number(k)));
        }
    }

    void completeAddsTheUnusedBlock()
    {
        // 768 lines are blocks 0 to 2. CompleteImage must keep them as they are and append 256
        // lines of "-1"; the checks at 767 and 768 sit on both sides of the seam.
        QStringList first(768, QStringLiteral(" 5 "));
        const QStringList lines = CompleteImage(first);
        QCOMPARE(lines.size(), 1024);
        QCOMPARE(lines.at(767), QString(" 5 "));
        QCOMPARE(lines.at(768), QString("-1"));
        QCOMPARE(lines.at(1023), QString("-1"));
    }

    void writerEndsEveryLineWithCrLf()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("motor.32d");
        QString reason;
        // The character 0xE8 must come out as the single byte E8, which is Latin-1; UTF-8 would
        // write the two bytes C3 A8.
        QVERIFY(WriteImageFile(path, {" 12 ", "-1", QString(QChar(0xE8))}, &reason));
        QCOMPARE(ReadAll(path), QByteArray(" 12 \r\n-1\r\n\xe8\r\n"));
        // Rewriting replaces the file whole.
        QVERIFY(WriteImageFile(path, {"7"}, &reason));
        // The new content is shorter than the old, so bytes left over from the first write would
        // show up here.
        QCOMPARE(ReadAll(path), QByteArray("7\r\n"));
    }

    void failedWriteLeavesTheTargetUntouched()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("motor.32d");
        {
            // The inner scope closes the file, so "old" is on the disk before the failing write
            // starts.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("old\r\n");
        }
        const QStringList lines = ComposeImage({});
        QString reason;
        // Starts as true, so the check below passes only if WriteImageFile itself reported the
        // failure.
        bool written = true;
        {
            // The image has 1024 lines and each takes at least the two bytes of its CR LF, so it
            // cannot fit in 100 bytes. The limit object lives just for this one write; the checks
            // run after its scope has ended.
            FileSizeLimit limit(100);
            written = WriteImageFile(path, lines, &reason);
        }
        QVERIFY(!written);
        QVERIFY(!reason.isEmpty());
        QCOMPARE(ReadAll(path), QByteArray("old\r\n"));
        // A partial file left beside the target under an ordinary name would be a second entry
        // here.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"motor.32d"});

        // A folder that does not exist.
        QVERIFY(!WriteImageFile(dir.filePath("none/motor.32d"), lines, &reason));
        QVERIFY(!reason.isEmpty());
    }

    // A save through links: a link that ends on a file (existing or not)
    // writes that file and stays a link; a chain of links that never ends
    // writes nothing and leaves the links as they were.
    void saveThroughLinks()
    {
        QTemporaryDir dir;
        // The link text is relative, so it is resolved from the folder of the link and not from
        // the current folder. real.32d does not exist yet: the save has to create it through the
        // dangling link.
        QVERIFY(QFile::link("real.32d", dir.filePath("to-new.32d")));
        QStringList message;
        QVERIFY(SaveImageFile(dir.filePath("to-new.32d"), "32", {"7"}, 1, &message));
        QCOMPARE(ReadAll(dir.filePath("real.32d")), QByteArray("7\r\n"));
        QVERIFY(QFileInfo(dir.filePath("to-new.32d")).isSymLink());
        QCOMPARE(SaveTarget(dir.filePath("to-new.32d")), dir.filePath("real.32d"));

        // The two links point at each other, so following them never reaches a file. SaveTarget
        // then gives back the name it was asked about, and the save is refused with the system's
        // reason as the second line of the message.
        QVERIFY(QFile::link("b.32d", dir.filePath("a.32d")));
        QVERIFY(QFile::link("a.32d", dir.filePath("b.32d")));
        QCOMPARE(SaveTarget(dir.filePath("a.32d")), dir.filePath("a.32d"));
        QVERIFY(!SaveImageFile(dir.filePath("a.32d"), "32", {"7"}, 1, &message));
        QCOMPARE(message, (QStringList{"The file cannot be saved: " + dir.filePath("a.32d"),
                                       "Too many levels of symbolic links"}));
        QVERIFY(QFileInfo(dir.filePath("a.32d")).isSymLink());
        QVERIFY(QFileInfo(dir.filePath("b.32d")).isSymLink());
        // The four entries are to-new.32d, real.32d, a.32d and b.32d, so neither save left
        // anything extra. QDir::System is needed because Qt lists links that lead to no file only
        // with that flag.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::System).size(), 4);
    }

    void readerRefusesNamingTheLine_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("found");
        QTest::addColumn<QString>("english");
        // For a file that is too short, the line reported is the first one not there: 1023 lines
        // give 1024, and an empty file gives 1.
        QTest::newRow("1023 lines") << Fixture(1023) << int(ReadError::Missing) << 1024 << ""
                                    << "The file ends before line 1024.";
        QTest::newRow("empty file") << QByteArray() << int(ReadError::Missing) << 1 << ""
                                    << "The file ends before line 1.";
        QTest::newRow("empty line") << Fixture(1024, 7, "") << int(ReadError::NotANumber) << 7 << ""
                                    << "Line 7: \"\" is not a whole number.";
        // A text that is not a number is quoted with its blanks, and control characters appear as
        // \x and two hex digits, so a tab can be seen in the message.
        QTest::newRow("blank line") << Fixture(1024, 8, " \t ") << int(ReadError::NotANumber) << 8 << " \\x09 "
                                    << "Line 8: \" \\x09 \" is not a whole number.";
        QTest::newRow("12,5") << Fixture(1024, 300, "12,5") << int(ReadError::NotANumber) << 300 << "12,5"
                              << "Line 300: \"12,5\" is not a whole number.";
        QTest::newRow("1.5") << Fixture(1024, 1, "1.5") << int(ReadError::NotANumber) << 1 << "1.5"
                             << "Line 1: \"1.5\" is not a whole number.";
        QTest::newRow("abc") << Fixture(1024, 1024, "abc") << int(ReadError::NotANumber) << 1024 << "abc"
                             << "Line 1024: \"abc\" is not a whole number.";
        QTest::newRow("plus sign") << Fixture(1024, 2, "+5") << int(ReadError::NotANumber) << 2 << "+5"
                                   << "Line 2: \"+5\" is not a whole number.";
        QTest::newRow("two numbers") << Fixture(1024, 3, "1 2") << int(ReadError::NotANumber) << 3 << "1 2"
                                     << "Line 3: \"1 2\" is not a whole number.";
        QTest::newRow("lone minus") << Fixture(1024, 4, "-") << int(ReadError::NotANumber) << 4 << "-"
                                    << "Line 4: \"-\" is not a whole number.";
        QTest::newRow("lone CR ends no line") << Fixture(1024, 5, "5\r6") << int(ReadError::NotANumber) << 5
                                              << "5\\x0D6" << "Line 5: \"5\\x0D6\" is not a whole number.";
        QTest::newRow("65538") << Fixture(1024, 9, "65538") << int(ReadError::OutOfRange) << 9 << "65538"
                               << "Line 9: 65538 is outside the range -32768 to 65535.";
        // Unlike a text that is no number, a number out of range is quoted without the blanks
        // around it.
        QTest::newRow("-32769") << Fixture(1024, 10, " -32769 ") << int(ReadError::OutOfRange) << 10 << "-32769"
                                << "Line 10: -32769 is outside the range -32768 to 65535.";
        // Thirty digits do not fit in 64 bits, yet the text is still a whole number, so the kind
        // must be OutOfRange and not NotANumber.
        QTest::newRow("huge") << Fixture(1024, 11, QByteArray(30, '9')) << int(ReadError::OutOfRange) << 11
                              << QString(30, '9') << QString("Line 11: %1 is outside the range -32768 to 65535.").arg(QString(30, '9'));
        // Block 0 holds a 16-bit word; blocks 1 and 2 may hold 65535 + 1 and + 2.
        QTest::newRow("65536 in block 0") << Fixture(1024, 256, "65536") << int(ReadError::OutOfRange) << 256 << "65536"
                                          << "Line 256: 65536 is outside the range -32768 to 65535.";
        QTest::newRow("65537 in block 0") << Fixture(1024, 1, " 65537 ") << int(ReadError::OutOfRange) << 1 << "65537"
                                          << "Line 1: 65537 is outside the range -32768 to 65535.";
        QTest::newRow("65538 in block 1") << Fixture(1024, 257, "65538") << int(ReadError::OutOfRange) << 257 << "65538"
                                          << "Line 257: 65538 is outside the range -32768 to 65537.";
        QTest::newRow("-32769 in block 2") << Fixture(1024, 700, "-32769") << int(ReadError::OutOfRange) << 700 << "-32769"
                                           << "Line 700: -32769 is outside the range -32768 to 65537.";
        // Without its blanks this would be a valid 5; the length of the raw line alone refuses it.
        // The message quotes just the first 40 characters.
        QTest::newRow("too long") << Fixture(1024, 12, QByteArray(2000, ' ') + "5") << int(ReadError::TooLong) << 12
                                  << QString(40, ' ') + "..." << QString("Line 12: the line is too long (\"%1...\").").arg(QString(40, ' '));
    }
    void readerRefusesNamingTheLine()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, kind);
        QFETCH(int, line);
        QTemporaryDir dir;
        const QString path = dir.filePath("bad.32d");
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(data);
        }
        ImageLines lines;
        ReadError error;
        QVERIFY(!ReadImageFile(path, 1024, 1, &lines, &error));
        QCOMPARE(int(error.kind), kind);
        QCOMPARE(error.line, line);
        QTEST(error.found, "found");
        QFETCH(QString, english);
        QCOMPARE(DescribeReadError(path, error, 1), (QStringList{"Parameter file refused: " + path, english}));
        const QStringList italian = DescribeReadError(path, error, 0);
        QCOMPARE(italian.at(0), "File dei parametri rifiutato: " + path);
        QVERIFY2(italian.at(1).contains(QString::number(line)), qPrintable(italian.at(1)));
    }

    void block0HoldsAWord_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<qint64>("value");
        QTest::newRow("65535 in block 0") << 256 << QByteArray("65535") << qint64(65535);
        QTest::newRow("65536 in block 1") << 257 << QByteArray(" 65536 ") << qint64(65536);
        QTest::newRow("65537 in block 1") << 512 << QByteArray("65537") << qint64(65537);
        QTest::newRow("65537 in block 2") << 513 << QByteArray("65537") << qint64(65537);
        QTest::newRow("65537 in block 3") << 1024 << QByteArray("65537") << qint64(65537);
        QTest::newRow("-32768 in block 0") << 1 << QByteArray("-32768") << qint64(-32768);
    }
    void block0HoldsAWord()
    {
        QFETCH(int, line);
        QFETCH(QByteArray, text);
        ImageLines lines;
        ReadError error;
        QVERIFY(ParseImage(Fixture(1024, line, text), 1024, &lines, &error));
        // Lines are counted from 1 in the files and messages, but the lists start at 0.
        QTEST(lines.values.at(line - 1), "value");
    }

    // A named pipe, a folder or a device given as the image is refused at
    // once, before it is read, with the file named and what it is.
    void readerRefusesWhatIsNoFile_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("reason");
        QTest::newRow("pipe") << "pipe" << 1 << "The file cannot be read: it is a named pipe (FIFO), not a regular file";
        QTest::newRow("pipe, Italian") << "pipe" << 0
                                       << QString::fromUtf8("Impossibile leggere il file: è una pipe con nome (FIFO), non un file regolare");
        QTest::newRow("folder") << "folder" << 1 << "The file cannot be read: it is a folder, not a file";
        QTest::newRow("device") << "/dev/zero" << 1 << "The file cannot be read: it is a device, not a regular file";
    }
    void readerRefusesWhatIsNoFile()
    {
        QFETCH(QString, what);
        QFETCH(int, language);
        QTemporaryDir dir;
        // Opening a FIFO for reading normally waits for a writer, so a reader that opened it
        // without looking first would hang; returnsAtOnce guards against that.
        NamedPipe pipe(dir.filePath("fifo.32d"));
        QVERIFY(pipe.ok());
        // "pipe" and "folder" stand for things made in the temporary folder; another value is used
        // as the path itself. The folder carries a release extension, so its name alone does not
        // give it away.
        const QString path = what == "pipe" ? pipe.path() : what == "folder" ? dir.filePath("x.32d") : what;
        QVERIFY(QDir().mkpath(dir.filePath("x.32d")));
        // The reason comes in the language asked for, not the shared one.
        hx::LanguageIndex = 1 - language;
        bool read = true;
        ReadError error;
        QVERIFY(pipe.returnsAtOnce([&] { read = ReadImageFile(path, 768, language, nullptr, &error); }));
        // Put back before the checks that follow, because a failing one leaves the function and
        // the other tests share this variable.
        hx::LanguageIndex = 0;
        QVERIFY(!read);
        QCOMPARE(int(error.kind), int(ReadError::Unreadable));
        const QStringList message = DescribeReadError(path, error, language);
        QCOMPARE(message.at(0), (language == 0 ? QString("File dei parametri rifiutato: ") : QString("Parameter file refused: ")) + path);
        QTEST(message.at(1), "reason");
    }

    void readerFindsAMissingFile()
    {
        ReadError error;
        QVERIFY(!ReadImageFile("/nonexistent/motor.32d", 1024, 1, nullptr, &error));
        QCOMPARE(int(error.kind), int(ReadError::Unreadable));
        QVERIFY(!error.reason.isEmpty());
        // Only the fixed start of the message is compared; what follows is the reason, which the
        // test just requires not to be empty.
        QVERIFY(DescribeReadError("/nonexistent/motor.32d", error, 1).at(1).startsWith("The file cannot be read: "));
    }

    void readerTakesEveryFormAlike_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<qint64>("value");
        QTest::newRow("print form") << QByteArray(" 1234 ") << qint64(1234);
        QTest::newRow("plain form") << QByteArray("1234") << qint64(1234);
        QTest::newRow("trailing blank") << QByteArray("1234 ") << qint64(1234);
        QTest::newRow("tabs") << QByteArray("\t1234\t") << qint64(1234);
        QTest::newRow("leading zeros") << QByteArray("0001234") << qint64(1234);
        QTest::newRow("lowest") << QByteArray("-32768") << qint64(-32768);
        QTest::newRow("highest") << QByteArray(" 65537 ") << qint64(65537);
        QTest::newRow("minus zero") << QByteArray("-0") << qint64(0);
    }
    void readerTakesEveryFormAlike()
    {
        QFETCH(QByteArray, line);
        ImageLines lines;
        ReadError error;
        QVERIFY(ParseImage(Fixture(1024, 600, line), 1024, &lines, &error));
        QCOMPARE(error.kind, ReadError::None);
        QTEST(lines.values.at(599), "value");
        // The text is kept as it stood, blanks and leading zeros included, beside the parsed
        // value: "0001234" stays in texts while values holds 1234.
        QCOMPARE(lines.texts.at(599), QString::fromLatin1(line));
        QCOMPARE(lines.values.at(0), qint64(1));
        QCOMPARE(lines.values.at(1023), qint64(1024));
    }

    // DriveWord keeps the low 16 bits, so a negative value and the same value plus 65536 give one
    // word: -24576 + 65536 = 40960, which is 0xA000. For 65537 the rest is 1.
    void oneWordForBothForms()
    {
        QCOMPARE(DriveWord(-1), DriveWord(65535));
        QCOMPARE(DriveWord(-1), quint16(0xFFFF));
        QCOMPARE(DriveWord(-24576), DriveWord(40960));
        QCOMPARE(DriveWord(40960), quint16(0xA000));
        QCOMPARE(DriveWord(65537), quint16(1));
    }

    void lineEnds_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("last");
        QTest::newRow("LF only") << Fixture(1024, 0, {}, "\n") << "1024";
        // The second half starts again at "1", so the last of the 1024 lines reads "512".
        QTest::newRow("CR LF and LF mixed") << Fixture(512) + Fixture(512, 0, {}, "\n") << "512";
        QTest::newRow("last line without end") << Fixture(1024).chopped(2) << "1024";
        QTest::newRow("later lines not read") << Fixture(1024) + "garbage\r\n\r\n" << "1024";
    }
    void lineEnds()
    {
        QFETCH(QByteArray, data);
        ImageLines lines;
        ReadError error;
        QVERIFY(ParseImage(data, 1024, &lines, &error));
        QCOMPARE(lines.values.size(), 1024);
        QCOMPARE(lines.texts.size(), 1024);
        // Also shows that the CR of a CR LF end is not left in the text.
        QCOMPARE(lines.texts.at(0), QString("1"));
        QTEST(lines.texts.last(), "last");
    }

    void readsOnlyTheLinesAskedFor()
    {
        ImageLines lines;
        ReadError error;
        QVERIFY(ParseImage(Fixture(768) + "abc\r\n", 768, &lines, &error));
        QCOMPARE(lines.values.size(), 768);
        QVERIFY(!ParseImage(Fixture(767), 768, &lines, &error));
        QCOMPARE(error.line, 768);
    }

    void roundTripThroughTheWriter()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("x.52d");
        QVector<ComposedIndex> entries;
        // The values run from -2000 to 43 * 100 - 2000 = 2300. The last entry therefore comes back
        // as 2301 at 256 + 43 and 2302 at 512 + 43, and index 44 is the first unused one.
        for (int i = 0; i < 44; ++i)
            entries << ComposedIndex{PlainForm(i * 100 - 2000), i * 100 - 2000};
        QVERIFY(WriteImageFile(path, ComposeImage(entries)));
        ImageLines lines;
        ReadError error;
        QVERIFY(ReadImageFile(path, 1024, 1, &lines, &error));
        QCOMPARE(lines.values.at(0), qint64(-2000));
        QCOMPARE(lines.values.at(256 + 43), qint64(2301));
        QCOMPARE(lines.values.at(512 + 43), qint64(2302));
        QCOMPARE(lines.values.at(44), qint64(-1));
        QCOMPARE(lines.values.at(1023), qint64(-1));
    }
};

// Runs the slots under a QCoreApplication, so the test needs no display. The moc file is included
// below because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestImageFile)
#include "test_imagefile.moc"
