// The description templates: what the loaders take, what they refuse (file,
// line, fault), and where the editor finds them.
#include "link/state.h"
#include "parfiles/templates.h"
#include "platform/system.h"
#include "support/namedpipe.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using namespace hx;
using namespace hx::tmpl;

namespace {

const QByteArray kHeader = "#Name\tValue\tUnit\tRaw\tMin\tMax\tStep\tScale\r\n";

// Builds a line marked as shown by its leading "*", with the eight fields the loader asks for.
// Value, unit and raw are fixed; the name and the four numbers are what the cases vary.
QByteArray Shown(const QByteArray& name, const QByteArray& min, const QByteArray& max,
                 const QByteArray& step, const QByteArray& scale)
{
    return "*" + name + "\t0\tV\t0\t" + min + "\t" + max + "\t" + step + "\t" + scale + "\r\n";
}

QByteArray Lines(int n, const QByteArray& line)
{
    QByteArray out;
    for (int i = 0; i < n; ++i)
        out += line;
    return out;
}

// A line that passes all the loader's checks, used as filler so that only the line under test can
// be at fault.
const QByteArray kGood = Shown("Speed", "0", "6000", "1", "1");

// Bytes of no template at all (the same for every run), none of them a "*".
QByteArray RandomBytes(int n)
{
    // The fixed seed makes a failure repeatable. 4096 bytes hold about 16 line feeds on average,
    // far from the limit of 256 lines, so the missing "*" is the fault to expect.
    QRandomGenerator random(4400);
    QByteArray out(n, Qt::Uninitialized);
    for (char& c : out) {
        c = static_cast<char>(random.bounded(256));
        if (c == '*')
            c = '+';
    }
    return out;
}

QByteArray StatusFile(int bits, int badLine = 0, const QByteArray& bad = QByteArray())
{
    QByteArray out = "Bit\tState\tIf 0\tIf 1\tValue\r\n";
    for (int b = 0; b < bits; ++b)
        out += (b + 2 == badLine ? bad : "Bit " + QByteArray::number(b) + "\t\tOff\tOn\t0") + "\r\n";
    return out;
}

} // namespace

class TestTemplates : public QObject {
    Q_OBJECT
private slots:
    void dataTemplate_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("fault");
        // Compared for refused data only. For data that is taken the test reads the two counts
        // instead and returns before it gets to the line.
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("indices"); // taken: index lines
        QTest::addColumn<int>("shown");   // taken: shown rows
        using E = TemplateError;
        // taken
        QTest::newRow("30 shown") << kHeader + Lines(30, kGood) << int(E::None) << 0 << 30 << 30;
        QTest::newRow("40, line 5 hidden") << kHeader + Lines(3, kGood) + "Reserved\r\n" + Lines(36, kGood)
                                           << int(E::None) << 0 << 40 << 39;
        QTest::newRow("256 lines") << kHeader + Lines(256, kGood) << int(E::None) << 0 << 256 << 256;
        QTest::newRow("LF only") << QByteArray(kHeader).replace("\r\n", "\n") + QByteArray(kGood).replace("\r\n", "\n")
                                 << int(E::None) << 0 << 1 << 1;
        // Chopping two bytes removes the closing CR LF; the unfinished last line must still count
        // as an index.
        QTest::newRow("no last line end") << kHeader + kGood.chopped(2) << int(E::None) << 0 << 1 << 1;
        // A sign, a missing leading zero and a decimal point are all accepted. "5.0" passes as a
        // whole maximum because its value is whole, and a minimum equal to the maximum is allowed.
        QTest::newRow("decimals and signs") << kHeader + Shown("Gain", "-50", "6000", "0.1", "0.01")
                                            + Shown("Offset", "+5", "5.0", ".5", "10") << int(E::None) << 0 << 2 << 2;
        // Hidden lines are not checked, and even an empty one takes up an index. That keeps the
        // shown line at index 2, giving three indices and one shown.
        QTest::newRow("hidden line of anything") << kHeader + "x\ty\r\n\r\n" + kGood << int(E::None) << 0 << 3 << 1;
        QTest::newRow("STATUS scale 1") << kHeader + Shown(" Status ", "0", "65535", "1", "1.0")
                                        << int(E::None) << 0 << 1 << 1;
        // refused
        QTest::newRow("empty file") << QByteArray() << int(E::NoHeader) << 1 << 0 << 0;
        QTest::newRow("header only") << kHeader << int(E::NoIndexLine) << 2 << 0 << 0;
        QTest::newRow("no line with \"*\"") << kHeader + "Reserved\r\nReserved\r\n" << int(E::NoIndexLine) << 2 << 0 << 0;
        QTest::newRow("4 KB of random bytes") << RandomBytes(4096) << int(E::NoIndexLine) << 2 << 0 << 0;
        QTest::newRow("257 lines") << kHeader + Lines(257, kGood) << int(E::TooManyLines) << 258 << 0 << 0;
        QTest::newRow("7 fields") << kHeader + kGood + "*Speed\t0\tV\t0\t0\t6000\t1\r\n" << int(E::FieldCount) << 3 << 0 << 0;
        QTest::newRow("9 fields") << kHeader + "*Speed\t0\tV\t0\t0\t6000\t1\t1\t1\r\n" << int(E::FieldCount) << 2 << 0 << 0;
        QTest::newRow("min abc") << kHeader + Shown("S", "abc", "10", "1", "1") << int(E::NotANumber) << 2 << 0 << 0;
        QTest::newRow("max empty") << kHeader + Shown("S", "0", "", "1", "1") << int(E::NotANumber) << 2 << 0 << 0;
        QTest::newRow("step 1e3") << kHeader + Shown("S", "0", "10", "1e3", "1") << int(E::NotANumber) << 2 << 0 << 0;
        QTest::newRow("scale 0,1") << kHeader + Shown("S", "0", "10", "1", "0,1") << int(E::NotANumber) << 2 << 0 << 0;
        // Numbers are not trimmed: a single leading blank makes the field no number.
        QTest::newRow("scale blank") << kHeader + Shown("S", "0", "10", "1", " 1") << int(E::NotANumber) << 2 << 0 << 0;
        QTest::newRow("16 digits") << kHeader + Shown("S", "0", "10", "1234567890123456", "1") << int(E::TooManyDigits) << 2 << 0 << 0;
        QTest::newRow("min 1.5") << kHeader + Shown("S", "1.5", "10", "1", "1") << int(E::NotWhole) << 2 << 0 << 0;
        // 65535 is taken above, while 65536 is refused with the same fault as 1.5. NotWhole
        // therefore stands for a value out of range as well as for a fraction.
        QTest::newRow("max 65536") << kHeader + Shown("S", "0", "65536", "1", "1") << int(E::NotWhole) << 2 << 0 << 0;
        QTest::newRow("min -32769") << kHeader + kGood + Shown("S", "-32769", "0", "1", "1") << int(E::NotWhole) << 3 << 0 << 0;
        QTest::newRow("min above max") << kHeader + Shown("S", "10", "5", "1", "1") << int(E::MinAboveMax) << 2 << 0 << 0;
        QTest::newRow("step 0") << kHeader + Shown("S", "0", "10", "0", "1") << int(E::StepNotPositive) << 2 << 0 << 0;
        QTest::newRow("step -1") << kHeader + Shown("S", "0", "10", "-1", "1") << int(E::StepNotPositive) << 2 << 0 << 0;
        // The scale is judged by its value, so zero is refused however many decimals it is written
        // with.
        QTest::newRow("scale 0") << kHeader + Shown("S", "0", "10", "1", "0.000") << int(E::ScaleNotPositive) << 2 << 0 << 0;
        // The name is matched without regard to case: "status" falls under the rule that this
        // row's scale must be 1. The 0.1 would be accepted on another row, as "decimals and signs"
        // shows for a step and 0.01 for a scale.
        QTest::newRow("STATUS scale 0.1") << kHeader + Shown("status", "0", "65535", "1", "0.1") << int(E::StatusScale) << 2 << 0 << 0;
    }
    // Goes through a real file, so the reading is tested along with the parsing. The parser alone
    // is called directly in the tests further down.
    void dataTemplate()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, fault);
        QFETCH(int, line);
        QTemporaryDir dir;
        const QString path = dir.filePath("dataRel32eng.txt");
        QFile f(path);
        // Opened without the Text flag, so the bytes reach the disk unchanged on every platform;
        // otherwise the LF-only case could turn into CR LF on Windows.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(data);
        // Closing flushes the data; the loader opens the file by its path and must find it
        // complete.
        f.close();
        DataTemplate t;
        TemplateError error;
        const bool ok = LoadDataTemplate(path, 1, &t, &error);
        QCOMPARE(int(error.fault), fault);
        QCOMPARE(ok, fault == TemplateError::None);
        if (ok) {
            QTEST(int(t.lines.size()), "indices");
            QTEST(t.shownCount(), "shown");
            // The header begins with "#Name", so the loader has to drop the "#" from the first
            // title.
            QCOMPARE(t.titles.at(0), QString("Name"));
            return;
        }
        QCOMPARE(error.line, line);
        const QStringList message = DescribeTemplateError(path, error, 1);
        QCOMPARE(message.at(0), "Description file refused: " + path);
        QVERIFY2(message.at(1).startsWith(QString("Line %1: ").arg(line)), qPrintable(message.at(1)));
        // The last argument picks the language, 0 for Italian and 1 for English. The line number
        // must be the same in both.
        QVERIFY(DescribeTemplateError(path, error, 0).at(1).startsWith(QString("Riga %1: ").arg(line)));
    }

    void faultTexts()
    {
        // The errors are filled in by hand, so the wording is tested without the parser. The third
        // member is the text the message quotes: the count "7" here, the refused field "abc"
        // below.
        TemplateError e{TemplateError::FieldCount, 3, "7", {}};
        QCOMPARE(DescribeTemplateError("/p/dataRel32eng.txt", e, 1),
                 (QStringList{"Description file refused: /p/dataRel32eng.txt", "Line 3: a \"*\" line has 7 fields instead of 8."}));
        e = TemplateError{TemplateError::NotANumber, 9, "abc", {}};
        QCOMPARE(DescribeTemplateError("/p/x.txt", e, 0).at(1), QString("Riga 9: \"abc\" non è un numero."));
        e = TemplateError{TemplateError::NoIndexLine, 2, {}, {}};
        QCOMPARE(DescribeTemplateError("/p/x.txt", e, 1).at(1),
                 QString("Line 2: no parameter line (beginning with \"*\") after the header."));
    }

    // A character below 32 in a field goes into the message escaped, and a
    // long field is cut.
    void refusedFieldShownEscaped_data()
    {
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<QString>("shown");
        // The length is given because the bytes hold a NUL, at which the plain constructor would
        // stop. An octal escape takes at most three digits, so "\0002" is a NUL followed by the
        // digit 2. The expected text reads the same way: \x00, then 2.
        QTest::newRow("NUL") << QByteArray("1\0002", 3) << "1\\x002";
        // This CR is followed by a tab, not by LF, so it is part of the field and not a line end.
        QTest::newRow("escape and CR") << QByteArray("\x1b[2J\r") << "\\x1B[2J\\x0D";
        QTest::newRow("DEL") << QByteArray("5\x7f") << "5\\x7F";
        // The file is single-byte text: the byte E9 becomes the letter U+00E9 and is shown as it
        // is, since only control characters are escaped.
        QTest::newRow("Latin-1 kept") << QByteArray("d\xe9") << QString::fromUtf8("d\u00e9");
        // Of 60 characters the first 40 are kept, and three dots mark the cut.
        QTest::newRow("long") << QByteArray(60, 'z') << QString(40, 'z') + "...";
    }
    void refusedFieldShownEscaped()
    {
        QFETCH(QByteArray, field);
        QFETCH(QString, shown);
        DataTemplate t;
        TemplateError error;
        QVERIFY(!ParseDataTemplate(kHeader + Shown("S", field, "10", "1", "1"), &t, &error));
        QCOMPARE(error.fault, TemplateError::NotANumber);
        QCOMPARE(DescribeTemplateError("/p/dataRel32eng.txt", error, 1).at(1),
                 QString("Line 2: \"%1\" is not a number.").arg(shown));
        QCOMPARE(DescribeTemplateError("/p/dataRel32eng.txt", error, 0).at(1),
                 QString::fromUtf8("Riga 2: \"%1\" non è un numero.").arg(shown));
    }

    void hiddenAndShownFields()
    {
        DataTemplate t;
        // The error pointer may be null when the data is good.
        QVERIFY(ParseDataTemplate(kHeader + Shown("Gain", "-50", "6000", "0.5", "0.01") + "Reserved\tx\r\n", &t, nullptr));
        // The "*" is only the mark of a shown line and is not kept in the name. The fields stay as
        // text, while the members checked below hold the converted numbers.
        QCOMPARE(t.lines.at(0).fields, (QStringList{"Gain", "0", "V", "0", "-50", "6000", "0.5", "0.01"}));
        QCOMPARE(t.lines.at(0).minimum, qint64(-50));
        QCOMPARE(t.lines.at(0).maximum, qint64(6000));
        // Step and scale are fixed-point numbers in which dec::kOne stands for 1, so "0.5" and
        // "0.01" can be compared exactly, without floating-point rounding.
        QVERIFY(t.lines.at(0).step == dec::kOne / 2);
        QVERIFY(t.lines.at(0).scale == dec::kOne / 100);
        QVERIFY(!t.lines.at(1).shown);
    }

    void statusTemplate_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("line");
        using E = TemplateError;
        QTest::newRow("16 bits") << StatusFile(16) << int(E::None) << 0;
        QTest::newRow("meaningless x") << StatusFile(16, 11, "Bit 9\t\tx\tx\t0") << int(E::None) << 0;
        QTest::newRow("empty") << QByteArray() << int(E::NoHeader) << 1;
        QTest::newRow("15 bits") << StatusFile(15) << int(E::BitCount) << 17;
        QTest::newRow("17 bits") << StatusFile(17) << int(E::BitCount) << 18;
        QTest::newRow("4 fields") << StatusFile(16, 5, "Bit 3\tOff\tOn\t0") << int(E::BitFieldCount) << 5;
        // The closing tab opens a sixth, empty field, so a stray tab at the end of a line is
        // refused.
        QTest::newRow("6 fields") << StatusFile(16, 17, "Bit 15\t\tOff\tOn\t0\t") << int(E::BitFieldCount) << 17;
    }
    void statusTemplate()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, fault);
        StatusTemplate t;
        TemplateError error;
        QCOMPARE(ParseStatusTemplate(data, &t, &error), fault == TemplateError::None);
        QCOMPARE(int(error.fault), fault);
        // Compared in all the cases, so a template that is taken must leave the line at 0.
        QTEST(error.line, "line");
        if (fault == TemplateError::None) {
            QCOMPARE(t.bits.size(), 16);
            QCOMPARE(t.titles, (QStringList{"Bit", "State", "If 0", "If 1", "Value"}));
        }
    }

    void missingTemplateIsNamed()
    {
        DataTemplate t;
        TemplateError error;
        QVERIFY(!LoadDataTemplate("/nonexistent/dataRel32ita.txt", 1, &t, &error));
        QCOMPARE(error.fault, TemplateError::Unreadable);
        const QStringList message = DescribeTemplateError("/nonexistent/dataRel32ita.txt", error, 1);
        QCOMPARE(message.at(0), QString("Description file refused: /nonexistent/dataRel32ita.txt"));
        // Only the start is compared; the reason after the colon is left open for a missing file.
        QVERIFY(message.at(1).startsWith("The file cannot be read: "));
    }

    // A named pipe or a folder in place of a template is refused at once.
    void templateThatIsNoFile()
    {
        QTemporaryDir dir;
        // Opening a named pipe for reading normally waits until something opens it for writing. A
        // loader that simply opened its path would hang, hence the returnsAtOnce checks below.
        NamedPipe pipe(dir.filePath("dataRel32eng.txt"));
        QVERIFY(pipe.ok());
        // The reason comes in the language asked for, not the shared one.
        LanguageIndex = 0;
        DataTemplate data;
        StatusTemplate status;
        TemplateError error;
        // Starts as true, so the check after the first call passes only if the loader ran and
        // returned false.
        bool loaded = true;
        QVERIFY(pipe.returnsAtOnce([&] { loaded = LoadDataTemplate(pipe.path(), 1, &data, &error); }));
        QVERIFY(!loaded);
        QCOMPARE(error.fault, TemplateError::Unreadable);
        QCOMPARE(DescribeTemplateError(pipe.path(), error, 1),
                 (QStringList{"Description file refused: " + pipe.path(),
                              "The file cannot be read: it is a named pipe (FIFO), not a regular file."}));
        QVERIFY(pipe.returnsAtOnce([&] { loaded = LoadStatusTemplate(pipe.path(), 1, &status, &error); }));
        QVERIFY(!loaded);
        QCOMPARE(error.fault, TemplateError::Unreadable);
        QVERIFY(!LoadStatusTemplate(dir.path(), 1, &status, &error));
        QCOMPARE(DescribeTemplateError(dir.path(), error, 1).at(1),
                 QString("The file cannot be read: it is a folder, not a file."));
        // Now the other way round: the shared language is English while Italian is asked for, so a
        // loader that used the shared one would fail in one half or the other.
        LanguageIndex = 1;
        QVERIFY(!LoadDataTemplate(dir.path(), 0, &data, &error));
        QCOMPARE(DescribeTemplateError(dir.path(), error, 0).at(1),
                 QString::fromUtf8("Impossibile leggere il file: è una cartella, non un file."));
    }

    void textFilePaths_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("mode");
        // "old" is the value the test puts into the three paths beforehand; expecting it means
        // that the call must leave them alone.
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("fresh");
        // The release code is the two digits before the closing "d" of the name: motor.32d gives
        // 32. The folder of the name plays no part, as the templates come from the program folder.
        QTest::newRow("motor.32d English") << "/home/u/files/motor.32d" << 1 << 1 << "/opt/hx/dataRel32eng.txt"
                                           << "/opt/hx/statusRel32eng.txt" << "/opt/hx/newRel32eng.txt";
        QTest::newRow("Italian") << "a.52d" << 0 << 1 << "/opt/hx/dataRel52ita.txt" << "/opt/hx/statusRel52ita.txt"
                                 << "/opt/hx/newRel52ita.txt";
        QTest::newRow("French") << "a.10d" << 2 << 1 << "/opt/hx/dataRel10fra.txt" << "/opt/hx/statusRel10fra.txt"
                                << "/opt/hx/newRel10fra.txt";
        QTest::newRow("mode 2") << "a.52d" << 1 << 2 << "old" << "old" << "old";
        QTest::newRow("mode 0") << "a.52d" << 1 << 0 << "old" << "old" << "old";
        // 0, 1 and 2 give the endings ita, eng and fra. There is none for 3, so the paths stay as
        // they were.
        QTest::newRow("language 3") << "a.52d" << 3 << 1 << "old" << "old" << "old";
        QTest::newRow("code not digits") << "x/d" << 1 << 1 << "old" << "old" << "old";
    }
    void textFilePaths()
    {
        QFETCH(QString, name);
        QFETCH(int, language);
        QFETCH(int, mode);
        // The reset comes before the values are set, so nothing left by an earlier case counts and
        // the settings below are not undone.
        ResetSharedState();
        SetProgramFolder("/opt/hx");
        DataTextPath = StatusTextPath = NewTextPath = "old";
        LastDialogFileName = name;
        LanguageIndex = language;
        BuildTextFilePaths(mode);
        // Put back before the checks, because a failed check leaves the function at once and would
        // keep /opt/hx as the program folder for the tests after it.
        SetProgramFolder(QString());
        QTEST(DataTextPath, "data");
        QTEST(StatusTextPath, "status");
        QTEST(NewTextPath, "fresh");
        ResetSharedState();
    }

    // A name that is a symbolic link: the release is that of the file its
    // links end on (which need not exist), and that file is the one given
    // back to be read. A link to a name of no release changes nothing.
    void textFilePathsOfALink_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("chain"); // "a>b": typed links to a, a to b; empty: typed is a file
        QTest::addColumn<QString>("data");
        // The name of the file handed back for reading. It is expected even when the paths do not
        // change.
        QTest::addColumn<QString>("opened");
        QTest::newRow("link.32d to old.30d") << "link.32d" << "old.30d" << "/opt/hx/dataRel30eng.txt" << "old.30d";
        QTest::newRow("link.32d to mid.32d to old.30d") << "link.32d" << "mid.32d>old.30d" << "/opt/hx/dataRel30eng.txt"
                                                        << "old.30d";
        QTest::newRow("link.txt to old.30d") << "link.txt" << "old.30d" << "/opt/hx/dataRel30eng.txt" << "old.30d";
        // The typed name carries a release code but the file it leads to does not. The target
        // decides, so the paths keep "old" while data.bin is still given back.
        QTest::newRow("link.32d to data.bin") << "link.32d" << "data.bin" << "old" << "data.bin";
        QTest::newRow("a file, motor.32d") << "motor.32d" << "" << "/opt/hx/dataRel32eng.txt" << "motor.32d";
    }
    void textFilePathsOfALink()
    {
        QFETCH(QString, typed);
        QFETCH(QString, chain);
        QTemporaryDir dir;
        QString from = typed;
        // Each round links the current name to the next one and moves on: "mid.32d>old.30d" makes
        // link.32d point to mid.32d, then mid.32d to old.30d. The last name is never created. An
        // empty chain gives no rounds and so no links.
        for (const QString& to : chain.split('>', Qt::SkipEmptyParts)) {
            // The target is a bare name, which a symbolic link resolves from its own folder, so
            // the whole chain stays inside the temporary folder.
            QVERIFY(QFile::link(to, dir.filePath(from)));
            from = to;
        }
        ResetSharedState();
        SetProgramFolder("/opt/hx");
        DataTextPath = StatusTextPath = NewTextPath = "old";
        LastDialogFileName = dir.filePath(typed);
        LanguageIndex = 1;
        QString read;
        BuildTextFilePaths(1, &read);
        SetProgramFolder(QString());
        QTEST(DataTextPath, "data");
        // The status path must follow the data path. Where that is still "old" there is nothing to
        // replace, so the status path must be "old" too.
        QCOMPARE(StatusTextPath, QString(DataTextPath).replace("dataRel", "statusRel"));
        QTEST(QFileInfo(read).fileName(), "opened");
        // The path given back must lead into the folder of the links, not to a bare name that
        // would be looked up in the working directory.
        QCOMPARE(QFileInfo(read).absolutePath(), dir.path());
        ResetSharedState();
    }
};

// Runs with a core application only, so no display is needed.
QTEST_GUILESS_MAIN(TestTemplates)
#include "test_templates.moc"
