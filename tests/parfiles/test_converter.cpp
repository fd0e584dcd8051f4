// The converters: the conversion of a source image into a target image (its
// table edges, number forms and refusals), and the three converter windows
// (button states, captions, dialogs, the success box) opened from the main
// window's Conversion File items.
#include "link/captions.h"
#include "link/state.h"
#include "parfiles/converter.h"
#include "parfiles/converterwindow.h"
#include "parfiles/editorwindow.h"
#include "parfiles/templates.h"
#include "parfiles/parfiles.h"
#include "platform/filedialog.h"
#include "platform/menus.h"
#include "platform/messagebox.h"
#include "platform/registry.h"
#include "platform/system.h"
#include "platform/windowids.h"
#include "shell/mainwindow.h"
#include "filesizelimit.h"
#include "support/namedpipe.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QTableWidget>
#include <QStandardPaths>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <unistd.h>

using namespace hx;

namespace {

// A source image whose line n (from 0) holds n in print form, `total` lines,
// with single lines replaced by other texts.
QByteArray Source(int total = 1024, const QHash<int, QByteArray>& lines = {})
{
    // Because line n holds n, a copied value shows which source line it came from, so a conversion
    // that shifts lines or mixes up blocks gives a wrong number and not just a missing one. A key
    // in `lines` at or above `total` has no effect: the loop ends before it.
    QByteArray data;
    for (int n = 0; n < total; ++n)
        data += lines.value(n, " " + QByteArray::number(n) + " ") + "\r\n";
    return data;
}

// Compares the written count with the data size, so a short write fails the QVERIFY around the
// call and not some later check on the file's content. An existing file is truncated first, which
// lets the data rows of a test reuse one name.
bool Write(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// The text "<missing>" keeps a file that cannot be opened apart from an empty one, and a failed
// QCOMPARE then prints it in place of the expected content.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The target's lines without their CR LF.
QList<QByteArray> Lines(const QByteArray& data)
{
    // A file that ends with a line end splits into one empty part too many: "a\r\n" gives "a\r"
    // and "", and the second is dropped. Empty data gives an empty list. A last line without its
    // line end would stay and be counted.
    QList<QByteArray> lines = data.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // The last character goes without a look at whether it is a CR, so this serves for converted
    // targets, whose line ends targetSize counts, and not for files in other forms.
    for (QByteArray& l : lines)
        l.chop(1); // the CR
    return lines;
}

// The tests fetch the table and the release code by window id from the row that describes the
// converter, so the direct calls of conv::ConvertFile and the window tests rest on the same
// definitions.
const conv::Table& TableOf(const QString& id) { return ConverterRowOf(id).table; }
// The release code of a converter's target ("32").
QString CodeOf(const QString& id) { return QString::number(ConverterRowOf(id).saveDigits); }

// Null when the window shown under this id is not a ConverterWindow. The tests use the result at
// once without a check, so an id that is not a converter's ends the run with a crash and not with
// a failed comparison.
ConverterWindow* Open(const QString& id)
{
    return qobject_cast<ConverterWindow*>(Registry::instance().show(id));
}

} // namespace

// Two kinds of test share this class: direct calls of conv::Convert and conv::ConvertFile, and
// windows driven through their click handlers. In the second kind a FileDialogSeam and a MsgSeam
// stand on the stack before the clicks, the first to hand out the queued names, the second to
// record the message boxes.
class TestConverter : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // One folder serves the whole run, so files left by one test or data row are still there for
    // the next. A test that needs a name to be absent, or that makes a link under it, has to
    // remove it first.
    QString path(const QString& name) const { return dir_.filePath(name); }

private slots:
    // Qt Test calls this before each data row, not just once for a test function, so a row starts
    // without the windows, language or confirmed names of the row before. The registration comes
    // after the reset, so that Open() finds the converter windows by id.
    void init()
    {
        Registry::instance().reset();
        ResetSharedState();
        RegisterParfilesWindows();
    }
    void cleanup() { Registry::instance().reset(); }

    // The table edges of each converter, over a source whose line n holds n.
    void tableEdges_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("line");
        QTest::addColumn<QByteArray>("expected");
        const QString c32 = win::CONV32, c40 = win::CONV40, c52 = win::CONV52;
        QTest::newRow("3.2: 20 copied") << c32 << 20 << QByteArray(" 20 ");
        QTest::newRow("3.2: 20 copied, block 2") << c32 << 532 << QByteArray(" 532 ");
        QTest::newRow("3.2: 21 replaced") << c32 << 21 << QByteArray(" 0 ");
        QTest::newRow("3.2: 25 copied") << c32 << 25 << QByteArray(" 25 ");
        QTest::newRow("3.2: 36 replaced") << c32 << 292 << QByteArray(" 1 ");
        QTest::newRow("3.2: 42 copied") << c32 << 42 << QByteArray(" 42 ");
        QTest::newRow("3.2: 45 replaced") << c32 << 557 << QByteArray(" 3 ");
        QTest::newRow("3.2: 46 block 0") << c32 << 46 << QByteArray(" 500 ");
        QTest::newRow("3.2: 46 block 1") << c32 << 302 << QByteArray(" 501 ");
        QTest::newRow("3.2: 46 block 2") << c32 << 558 << QByteArray(" 502 ");
        QTest::newRow("3.2: 52 replaced") << c32 << 52 << QByteArray(" 10 ");
        QTest::newRow("3.2: 53 block 0") << c32 << 53 << QByteArray(" 30000 ");
        QTest::newRow("3.2: 53 block 1") << c32 << 309 << QByteArray(" 30001 ");
        QTest::newRow("3.2: 53 block 2") << c32 << 565 << QByteArray(" 30002 ");
        QTest::newRow("3.2: 63 block 0") << c32 << 63 << QByteArray(" 0 ");
        QTest::newRow("3.2: 63 block 1") << c32 << 319 << QByteArray(" 1 ");
        QTest::newRow("3.2: 63 block 2") << c32 << 575 << QByteArray(" 2 ");
        // An unused index holds "-1" without the trailing space that a converted number gets: a
        // copied -1 comes out as "-1 ". The expected texts keep the two apart, so the spaces in
        // them matter.
        QTest::newRow("3.2: 64 unused") << c32 << 64 << QByteArray("-1");
        QTest::newRow("3.2: 255 unused, block 2") << c32 << 767 << QByteArray("-1");
        QTest::newRow("4.0: 42 copied") << c40 << 42 << QByteArray(" 42 ");
        QTest::newRow("4.0: 43 block 0") << c40 << 43 << QByteArray(" 1 ");
        QTest::newRow("4.0: 43 block 1") << c40 << 299 << QByteArray(" 2 ");
        QTest::newRow("4.0: 44 block 0") << c40 << 44 << QByteArray(" 3440 ");
        QTest::newRow("4.0: 44 block 1") << c40 << 300 << QByteArray(" 3441 ");
        QTest::newRow("4.0: 44 block 2") << c40 << 556 << QByteArray(" 3442 ");
        // Here a copied index follows two replaced ones, so the copied indices of the 4.0 table
        // are not one run from 0. A conversion that stopped copying at the first replaced index
        // would fail on this row.
        QTest::newRow("4.0: 45 copied") << c40 << 45 << QByteArray(" 45 ");
        QTest::newRow("4.0: 45 copied, block 1") << c40 << 301 << QByteArray(" 301 ");
        QTest::newRow("4.0: 46 unused") << c40 << 46 << QByteArray("-1");
        QTest::newRow("5.2: 0 copied") << c52 << 0 << QByteArray(" 0 ");
        QTest::newRow("5.2: 42 copied") << c52 << 42 << QByteArray(" 42 ");
        QTest::newRow("5.2: 42 copied, block 2") << c52 << 554 << QByteArray(" 554 ");
        QTest::newRow("5.2: 43 block 0") << c52 << 43 << QByteArray(" 0 ");
        QTest::newRow("5.2: 43 block 1") << c52 << 299 << QByteArray(" 1 ");
        QTest::newRow("5.2: 43 block 2") << c52 << 555 << QByteArray(" 2 ");
        QTest::newRow("5.2: 44 unused") << c52 << 44 << QByteArray("-1");
        for (const QString& id : {c32, c40, c52}) {
            QTest::addRow("%s: line 768", qPrintable(id)) << id << 768 << QByteArray("-1");
            QTest::addRow("%s: line 1023", qPrintable(id)) << id << 1023 << QByteArray("-1");
        }
    }
    void tableEdges()
    {
        QFETCH(QString, id);
        QFETCH(int, line);
        QFETCH(QByteArray, expected);
        QVERIFY(Write(path("src.30d"), Source()));
        QStringList message;
        const QString target = path("dst." + CodeOf(id) + "d");
        QVERIFY(conv::ConvertFile(path("src.30d"), target, CodeOf(id), TableOf(id), 1, &message));
        const QList<QByteArray> lines = Lines(ReadAll(target));
        // The size is checked before the line is taken, because at() with an index beyond the list
        // stops the whole program in place of failing one row.
        QCOMPARE(lines.size(), 1024);
        QCOMPARE(lines.at(line), expected);
    }

    // Every line ends with CR LF, nothing after the last: the whole file's size.
    void targetSize_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("bytes");
        // The 5.2 size can be traced by hand. Indices 0 to 42 are copied: 248 bytes in block 0,
        // where numbers have one or two digits, and 43 * 7 = 301 in each of blocks 1 and 2. Index
        // 43 adds three lines of 5 bytes, and the other 892 lines are "-1" with CR LF, 4 bytes
        // each: 248 + 602 + 15 + 3568 = 4433.
        QTest::newRow("3.0 to 3.2") << win::CONV32 << 4489;
        QTest::newRow("3.0 to 4.0") << win::CONV40 << 4453;
        QTest::newRow("5.0 to 5.2") << win::CONV52 << 4433;
    }
    void targetSize()
    {
        QFETCH(QString, id);
        QFETCH(int, bytes);
        QVERIFY(Write(path("src"), Source()));
        QStringList message;
        QVERIFY(conv::ConvertFile(path("src"), path("dst"), CodeOf(id), TableOf(id), 1, &message));
        const QByteArray data = ReadAll(path("dst"));
        QCOMPARE(data.size(), bytes);
        // The size alone could hide two errors that cancel out. The end shows that a "-1" line
        // closes the file with no blank line after it, and the count shows 1024 line ends of CR
        // LF.
        QVERIFY(data.endsWith("\n-1\r\n"));
        QCOMPARE(data.count("\r\n"), 1024);
    }

    // A copied line is read as a number and written back in print form.
    void copiedLineForms_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("print form") << QByteArray(" 7 ") << QByteArray(" 7 ");
        QTest::newRow("plain form") << QByteArray("7") << QByteArray(" 7 ");
        QTest::newRow("sign form") << QByteArray(" 7") << QByteArray(" 7 ");
        QTest::newRow("tab around") << QByteArray("\t7\t") << QByteArray(" 7 ");
        // Print form has a space in place of the sign for numbers from 0 up and a space after
        // every number. A negative number has its minus in the first place, so "-1" becomes "-1 "
        // and not " -1 ".
        QTest::newRow("-1 plain") << QByteArray("-1") << QByteArray("-1 ");
        QTest::newRow("lowest") << QByteArray("-32768") << QByteArray("-32768 ");
        // A word above 32767 keeps its unsigned value: 65535 must not come back as -1, though both
        // stand for the same 16 bits.
        QTest::newRow("unsigned status word") << QByteArray("65535") << QByteArray(" 65535 ");
    }
    void copiedLineForms()
    {
        QFETCH(QByteArray, source);
        QFETCH(QByteArray, expected);
        QStringList target;
        image::ReadError error;
        // Index 5 is copied by the 5.2 table, so the form under test passes through the number
        // reader. At a replaced or unused index the line's text would not show up in the target at
        // all.
        QVERIFY(conv::Convert(conv::SplitLines(Source(1024, {{5, source}}), 768), TableOf(win::CONV52), &target, &error));
        QCOMPARE(target.at(5).toLatin1(), expected);
    }

    // A source of exactly 768 lines (the last with or without its line end)
    // converts like a full one; lines from 768 on are never read.
    void sourceOf768Lines()
    {
        QVERIFY(Write(path("full"), Source(1024, {{768, "abc"}, {1000, "12345678"}})));
        QVERIFY(Write(path("short"), Source(768)));
        QByteArray noEnd = Source(768);
        noEnd.chop(2);
        QVERIFY(Write(path("noend"), noEnd));
        QStringList message;
        QVERIFY(conv::ConvertFile(path("full"), path("a"), CodeOf(win::CONV32), TableOf(win::CONV32), 1, &message));
        QVERIFY(conv::ConvertFile(path("short"), path("b"), CodeOf(win::CONV32), TableOf(win::CONV32), 1, &message));
        QVERIFY(conv::ConvertFile(path("noend"), path("c"), CodeOf(win::CONV32), TableOf(win::CONV32), 1, &message));
        QCOMPARE(ReadAll(path("b")), ReadAll(path("a")));
        QCOMPARE(ReadAll(path("c")), ReadAll(path("a")));
    }

    // Lines at replaced indices and from the limit on may hold anything.
    void anythingAtReplacedOrUnusedIndex_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("line");
        QTest::newRow("3.2 replaced 46") << win::CONV32 << 46;
        QTest::newRow("3.2 replaced 53, block 2") << win::CONV32 << 565;
        QTest::newRow("3.2 unused 64") << win::CONV32 << 64;
        QTest::newRow("4.0 replaced 44") << win::CONV40 << 300;
        QTest::newRow("5.2 unused 255") << win::CONV52 << 255;
    }
    void anythingAtReplacedOrUnusedIndex()
    {
        QFETCH(QString, id);
        QFETCH(int, line);
        QStringList target;
        image::ReadError error;
        QVERIFY(conv::Convert(conv::SplitLines(Source(1024, {{line, "not a number"}}), 768), TableOf(id), &target, &error));
        QCOMPARE(target.size(), 1024);
    }

    // Refusals name the file and the line counted from 1; nothing is written.
    void refusedSources_data()
    {
        // All rows are converted with the 4.0 table, and the chosen indices depend on it: 5 and 45
        // are copied, 44 is replaced and 200 is unused. With the 3.2 table index 45 would be
        // replaced, and the rows that use it would not be refused.
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("767 lines") << Source(767) << 1
            << QStringList{"Parameter file refused: %1", "The file ends before line 768."};
        QTest::newRow("767 lines, Italian") << Source(767) << 0
            << QStringList{"File dei parametri rifiutato: %1", "Il file termina prima della riga 768."};
        QTest::newRow("text at copied index 5") << Source(1024, {{5, "abc"}}) << 1
            << QStringList{"Parameter file refused: %1", "Line 6: \"abc\" is not a whole number."};
        QTest::newRow("copied index 45 of block 2") << Source(1024, {{512 + 45, "70000"}}) << 2
            << QStringList{"Parameter file refused: %1", "Line 558: 70000 is outside the range -32768 to 65537."};
        QTest::newRow("two numbers") << Source(1024, {{0, "1 2"}}) << 1
            << QStringList{"Parameter file refused: %1", "Line 1: \"1 2\" is not a whole number."};
        // Block 0 holds a 16-bit word.
        QTest::newRow("65536 at copied index 5") << Source(1024, {{5, " 65536 "}}) << 1
            << QStringList{"Parameter file refused: %1", "Line 6: 65536 is outside the range -32768 to 65535."};
        // The same 65537 that block 2 accepts is too large in block 0, where the limit is 65535.
        // The limit follows the block and not the file as a whole.
        QTest::newRow("65537 at copied index 45") << Source(1024, {{45, "65537"}}) << 0
            << QStringList{"File dei parametri rifiutato: %1", "Riga 46: 65537 è fuori dall'intervallo da -32768 a 65535."};
        // Read with a bound: a line longer than any number is refused at any index.
        QTest::newRow("long line at replaced index 44") << Source(1024, {{44, QByteArray(2000, 'x')}}) << 1
            << QStringList{"Parameter file refused: %1", QString("Line 45: the line is too long (\"%1...\").").arg(QString(40, 'x'))};
        // Blank characters count toward the length too: the line is not trimmed before it is
        // measured. The message quotes the first 40 characters, here all spaces, and not the
        // 800000.
        QTest::newRow("long line at unused index 200") << Source(1024, {{200, QByteArray(800000, ' ')}}) << 1
            << QStringList{"Parameter file refused: %1", QString("Line 201: the line is too long (\"%1...\").").arg(QString(40, ' '))};
    }
    void refusedSources()
    {
        QFETCH(QByteArray, source);
        QFETCH(int, language);
        QFETCH(QStringList, expected);
        QVERIFY(Write(path("bad.30d"), source));
        // The target exists before the conversion with a content no conversion writes, so the last
        // comparison would notice a target that was truncated, removed or partly written before
        // the refusal.
        QVERIFY(Write(path("old.40d"), "old target\r\n"));
        QStringList message;
        QVERIFY(!conv::ConvertFile(path("bad.30d"), path("old.40d"), CodeOf(win::CONV40), TableOf(win::CONV40), language, &message));
        // The path of the source is put in here, so the data rows can hold the message with its
        // %1. The second line has its own arguments filled in already and is compared as it
        // stands.
        expected[0] = expected[0].arg(path("bad.30d"));
        QCOMPARE(message, expected);
        QCOMPARE(ReadAll(path("old.40d")), QByteArray("old target\r\n"));
    }

    // Blocks 1 and 2 of a copied index may hold an unsigned 65535 + 1 and + 2.
    void copiedWordsAboveBlock0()
    {
        QStringList target;
        image::ReadError error;
        QVERIFY(conv::Convert(conv::SplitLines(Source(1024, {{5, "65535"}, {256 + 5, "65536"}, {512 + 5, "65537"}}), 768),
                              TableOf(win::CONV52), &target, &error));
        QCOMPARE(target.at(5), QString(" 65535 "));
        QCOMPARE(target.at(261), QString(" 65536 "));
        QCOMPARE(target.at(517), QString(" 65537 "));
    }

    // The source is read with a bound: a file of two terabytes (sparse, so
    // it costs no disk) is refused at its first line, not read whole.
    void hugeSourceReadWithABound()
    {
        QFile huge(path("huge.30d"));
        // Resizing without writing leaves a file of zero bytes with no line end, so its first line
        // would run to the end of the file. The cast to qint64 is needed because 2 shifted by 40
        // does not fit an int. A file system that cannot hold such a size skips the test.
        QVERIFY(huge.open(QIODevice::WriteOnly));
        if (!huge.resize(qint64(2) << 40))
            QSKIP("this file system takes no file of two terabytes");
        huge.close();
        QStringList message;
        QVERIFY(!conv::ConvertFile(path("huge.30d"), path("new.32d"), CodeOf(win::CONV32), TableOf(win::CONV32), 1, &message));
        // Each quoted zero byte is shown as the four characters \x00, so the message holds 40 of
        // those groups. The limit of 40 counts bytes read, not characters printed.
        QCOMPARE(message, (QStringList{"Parameter file refused: " + path("huge.30d"),
                                       QString("Line 1: the line is too long (\"%1...\").").arg(QString("\\x00").repeated(40))}));
        QVERIFY(!QFile::exists(path("new.32d")));
        QFile::remove(path("huge.30d"));
    }

    // A named pipe, a folder or a device as the source is refused at once,
    // before it is read; the old target stays.
    void sourceThatIsNoFile_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("reason");
        // Opening a named pipe for reading normally waits until some process opens it for writing,
        // and /dev/zero delivers zero bytes without end. Either could hold up a conversion that
        // opened or read its source before it looked at what kind of file it is.
        QTest::newRow("pipe") << "pipe" << "The file cannot be read: it is a named pipe (FIFO), not a regular file";
        QTest::newRow("folder") << "folder" << "The file cannot be read: it is a folder, not a file";
        QTest::newRow("device") << "/dev/zero" << "The file cannot be read: it is a device, not a regular file";
    }
    void sourceThatIsNoFile()
    {
        QFETCH(QString, what);
        // The pipe is made in each row, though one row alone uses it as the source: its
        // returnsAtOnce also runs the conversion for the folder and the device, so a call that
        // hangs is noticed there too.
        NamedPipe pipe(path("fifo.30d"));
        QVERIFY(pipe.ok());
        QVERIFY(QDir(dir_.path()).mkpath("folder.30d"));
        const QString source = what == "pipe" ? pipe.path() : what == "folder" ? path("folder.30d") : what;
        QVERIFY(Write(path("old.32d"), "old target\r\n"));
        QStringList message;
        // Starts as true so that the check after the call fails if the conversion was never run or
        // did not return.
        bool converted = true;
        QVERIFY(pipe.returnsAtOnce([&] {
            converted = conv::ConvertFile(source, path("old.32d"), CodeOf(win::CONV32), TableOf(win::CONV32), 1, &message);
        }));
        QVERIFY(!converted);
        QCOMPARE(message.size(), 2);
        QCOMPARE(message.at(0), "Parameter file refused: " + source);
        QTEST(message.at(1), "reason");
        QCOMPARE(ReadAll(path("old.32d")), QByteArray("old target\r\n"));
    }

    // A target that is the source, by whatever name, is refused and the
    // source stays byte for byte.
    void targetIsSource_data()
    {
        QTest::addColumn<QString>("target");
        // src.30d also has the extension of another release than the target's 3.2. The message
        // expected below is still the one about the same file, so that refusal takes precedence
        // over the one for the extension.
        QTest::newRow("same path") << "src.30d";
        QTest::newRow("symbolic link") << "link.32d";
        QTest::newRow("with ./") << "./src.30d";
        QTest::newRow("through ..") << "sub/../src.30d";
    }
    void targetIsSource()
    {
        QFETCH(QString, target);
        const QByteArray source = Source();
        QVERIFY(Write(path("src.30d"), source));
        // QFile::link does not replace an existing file, and the folder is shared by the rows, so
        // the link of the row before has to go first. The folder "sub" must really exist, because
        // the system resolves "sub/.." by way of it.
        QFile::remove(path("link.32d"));
        QVERIFY(QFile::link(path("src.30d"), path("link.32d")));
        QDir(dir_.path()).mkpath("sub");
        QStringList message;
        // The path is joined by hand so that "./" and ".." reach the conversion as typed. The
        // message gives the target back in that same form, not cleaned up.
        QVERIFY(!conv::ConvertFile(path("src.30d"), dir_.path() + "/" + target, CodeOf(win::CONV32), TableOf(win::CONV32), 1, &message));
        QCOMPARE(message, (QStringList{"Conversion refused: the file to save is the file to convert.", dir_.path() + "/" + target}));
        QCOMPARE(ReadAll(path("src.30d")), source);
    }

    // A target that cannot be written (a folder without write permission, a
    // full disk): the old target stays, the window shows the reason and no
    // success box, and the bar stays where it was.
    void unwritableTarget_data()
    {
        QTest::addColumn<bool>("fullDisk");
        QTest::newRow("folder without write permission") << false;
        QTest::newRow("full disk") << true;
    }
    void unwritableTarget()
    {
        QFETCH(bool, fullDisk);
        // Permissions do not bind the superuser, so this row would see a successful save. The size
        // limit of the other row works for any user.
        if (!fullDisk && geteuid() == 0)
            QSKIP("the superuser writes into any folder; the full disk stands in");
        LanguageIndex = 1;
        QVERIFY(QDir(dir_.path()).mkpath("locked"));
        // The source and the old target are written before the limit or the permissions take
        // effect; afterwards these writes would fail themselves.
        QVERIFY(Write(path("src.30d"), Source()));
        QVERIFY(Write(path("locked/old.32d"), "old\r\n"));
        MsgSeam msgs;
        FileDialogSeam dialogs;
        dialogs.answers << path("src.30d") << path("locked/old.32d");
        ConverterWindow* w = Open(win::CONV32);
        w->openfile_Click();
        w->savefile_Click();
        {
            const auto all = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
            // The pointer lets one row hold a limit and the other none. It is released at the end
            // of this block, so the limit covers the conversion but not the checks that follow.
            // With 1000 bytes allowed, a 3.2 target of 4489 bytes cannot be completed.
            std::unique_ptr<FileSizeLimit> limit;
            if (fullDisk)
                limit = std::make_unique<FileSizeLimit>(1000);
            else
                QVERIFY(QFile::setPermissions(path("locked"), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
            w->startconversion_Click();
            // Write permission comes back before the checks, so that later rows and the removal of
            // the temporary folder can change its content. In the full disk row the call leaves
            // the folder usable as it was.
            QFile::setPermissions(path("locked"), all);
        }
        QCOMPARE(msgs.boxes.size(), 1);
        QCOMPARE(msgs.boxes.at(0).icon, MsgIcon::Critical);
        QCOMPARE(msgs.boxes.at(0).title, QString("HX4400 Loader"));
        // The text is compared up to the line break alone, because the reason after it differs
        // between the two rows and comes from the system.
        QVERIFY2(msgs.boxes.at(0).text.startsWith("The file cannot be saved: " + path("locked/old.32d") + "\r"),
                 qPrintable(msgs.boxes.at(0).text));
        QCOMPARE(ReadAll(path("locked/old.32d")), QByteArray("old\r\n"));
        // old.32d as the sole entry shows that the failed save left no partial or temporary file
        // beside the target.
        QCOMPARE(QDir(path("locked")).entryList(QDir::Files), QStringList{"old.32d"});
        QCOMPARE(w->ProgressBar1->value(), 0);
    }

    // The window's refusal box: critical, in the user's language, naming
    // file and line; no success box.
    void windowShowsRefusal()
    {
        LanguageIndex = 0;
        QVERIFY(Write(path("bad.50d"), Source(1024, {{298, "x"}})));
        MsgSeam msgs;
        FileDialogSeam dialogs;
        dialogs.answers << path("bad.50d") << path("out.52d");
        ConverterWindow* w = Open(win::CONV52);
        w->openfile_Click();
        w->savefile_Click();
        w->startconversion_Click();
        QCOMPARE(msgs.boxes.size(), 1);
        QCOMPARE(msgs.boxes.at(0).icon, MsgIcon::Critical);
        QCOMPARE(msgs.boxes.at(0).title, QString("HX4400 Loader"));
        QCOMPARE(msgs.boxes.at(0).text,
                 "File dei parametri rifiutato: " + path("bad.50d") + "\rRiga 299: \"x\" non è un numero intero.");
        QVERIFY(!QFile::exists(path("out.52d")));
    }

    // The buttons lead through the three steps.
    void buttonStates()
    {
        QVERIFY(Write(path("a.30d"), Source()));
        QVERIFY(Write(path("b.30d"), Source(1024, {{0, "9"}})));
        MsgSeam msgs;
        FileDialogSeam dialogs;
        ConverterWindow* w = Open(win::CONV32);
        // Takes the whole visible state in one list, so a comparison after each click also catches
        // a change in a control the step should have left alone. The last entry is the bar's value
        // and maximum.
        auto state = [w] {
            return QStringList{w->openfile->isEnabled() ? "open" : "-", w->savefile->isEnabled() ? "save" : "-",
                               w->startconversion->isEnabled() ? "start" : "-", w->source->text(),
                               w->destinatary->text(), QString("%1/%2").arg(w->ProgressBar1->value()).arg(w->ProgressBar1->maximum())};
        };
        QCOMPARE(state(), (QStringList{"open", "-", "-", "", "", "0/100"}));

        // With no queued answer the dialog seam acts as a cancel. The clicks below marked as
        // cancelled rely on the queue being empty, so a name left over from an earlier step would
        // change their meaning.
        w->openfile_Click(); // cancelled
        QCOMPARE(state(), (QStringList{"open", "-", "-", "", "", "0/100"}));

        dialogs.answers << path("a.30d");
        w->openfile_Click();
        QCOMPARE(state(), (QStringList{"open", "save", "-", path("a.30d"), "", "0/100"}));

        w->savefile_Click(); // cancelled
        QCOMPARE(state(), (QStringList{"open", "save", "-", path("a.30d"), "", "0/100"}));

        dialogs.answers << path("t.32d");
        w->savefile_Click();
        QCOMPARE(state(), (QStringList{"open", "save", "start", path("a.30d"), path("t.32d"), "0/100"}));

        w->startconversion_Click();
        // A finished conversion leaves the bar at 768 of 772, not at its maximum, and the maximum
        // is set by the conversion: before the first one it is 100. Opening another source
        // afterwards resets the value and keeps the 772.
        QCOMPARE(state(), (QStringList{"open", "save", "start", path("a.30d"), path("t.32d"), "768/772"}));

        // Open another: the bar goes to 0, Start stays with the old target.
        dialogs.answers << path("b.30d");
        w->openfile_Click();
        QCOMPARE(state(), (QStringList{"open", "save", "start", path("b.30d"), path("t.32d"), "0/772"}));

        // A cancel keeps the last confirmed names; the dialogs start at them.
        w->openfile_Click();
        w->savefile_Click();
        QCOMPARE(state(), (QStringList{"open", "save", "start", path("b.30d"), path("t.32d"), "0/772"}));
        // The last two clicks were Open and then Save, both cancelled, so the last request is the
        // save dialog's and the one before it the open dialog's.
        QCOMPARE(dialogs.requests.last().directory, path("t.32d"));
        QCOMPARE(dialogs.requests.at(dialogs.requests.size() - 2).directory, path("b.30d"));
        // The first dialog starts in the user's documents folder, or at home
        // where there is none.
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QCOMPARE(dialogs.requests.first().directory, QFileInfo(documents).isDir() ? documents : QDir::homePath());

        // Start twice rewrites the target from the new source.
        w->startconversion_Click();
        QCOMPARE(Lines(ReadAll(path("t.32d"))).at(0), QByteArray(" 9 "));
        QCOMPARE(msgs.boxes.size(), 2);
    }

    // Captions: English only for language 1; the window's caption always.
    void captions_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("expected");
        const QStringList it32{"Apri file parametri in release 3.0:", "Salva file parametri in release 3.2:",
                               "Apri File .30d", "Salva File .32d", "Start Conversione"};
        const QStringList en32{"Open File Release 3.0 (.30d)", "Save File Release 3.2 (.32d)", "Open File .30d",
                               "Save File .32d", "Start Conversion"};
        const QStringList it40{"Apri file parametri in release 3.0 [.30d]:",
                               "Salva file parametri in release 4.0 [40d - CANBUS]:", "Apri File .30d",
                               "Salva File .40d", "Start Conversione"};
        const QStringList en40{"Open File Release 3.0 (.30d)", "Save File Release 4.0 (.40d)", "Open File .30d",
                               "Save File .40d", "Start Conversion"};
        const QStringList it52{"Apri file parametri in release 5.0:", "Salva file parametri in release 5.2:",
                               "Apri File .50d", "Salva File .52d", "Start Conversione"};
        const QStringList en52{"Open File Release 5.0 (.50d)", "Save File Release 5.2 (.52d)", "Open File .50d",
                               "Save File .52d", "Start Conversion"};
        QTest::newRow("3.2 Italian") << win::CONV32 << 0 << it32;
        QTest::newRow("3.2 English") << win::CONV32 << 1 << en32;
        // Language 2 falls back to Italian for the captions, while the success box and the
        // refusals fall back to English. The two rules differ, so one shared choice of language
        // would break one of the tests.
        QTest::newRow("3.2 French") << win::CONV32 << 2 << it32;
        QTest::newRow("4.0 Italian") << win::CONV40 << 0 << it40;
        QTest::newRow("4.0 English") << win::CONV40 << 1 << en40;
        QTest::newRow("4.0 French") << win::CONV40 << 2 << it40;
        QTest::newRow("5.2 Italian") << win::CONV52 << 0 << it52;
        QTest::newRow("5.2 English") << win::CONV52 << 1 << en52;
        QTest::newRow("5.2 French") << win::CONV52 << 2 << it52;
    }
    void captions()
    {
        QFETCH(QString, id);
        QFETCH(int, language);
        QFETCH(QStringList, expected);
        LanguageIndex = language;
        ConverterWindow* w = Open(id);
        QCOMPARE((QStringList{w->Label1->text(), w->Label2->text(), w->openfile->text(), w->savefile->text(),
                              w->startconversion->text()}),
                 expected);
        QCOMPARE(w->windowTitle(), QString("HX4400 Loader Conversion File Parameter"));
        // The names are looked up as object names in the widget tree, not as class members, so
        // renaming an object breaks this check even when the members stay.
        for (const char* name : {"Label1", "source", "Label2", "destinatary", "openfile", "savefile",
                                 "startconversion", "ProgressBar1"})
            QVERIFY2(w->findChild<QWidget*>(name), name);
    }

    // Dialog titles and filters, the same in every language.
    void dialogs_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("openTitle");
        QTest::addColumn<QString>("openFilter");
        QTest::addColumn<QString>("saveTitle");
        QTest::addColumn<QString>("saveFilter");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("3.2") << win::CONV32 << "Parameter File .30d" << "Parametri (*.30d)|*.30d"
                             << "Parameter File .32d" << "Parametri (*.32d)|*.32d" << "32d";
        QTest::newRow("4.0") << win::CONV40 << "Parameter File .30d" << "Parametri (*.30d)|*.30d"
                             << "Parameter File .40d" << "Parametri (*.40d)|*.40d" << "40d";
        QTest::newRow("5.2") << win::CONV52 << "Parameter File .50d" << "Parametri (*.50d)|*.50d"
                             << "Parameter File .52d" << "Parametri (*.52d)|*.52d" << "52d";
    }
    void dialogs()
    {
        QFETCH(QString, id);
        QFETCH(QString, openTitle);
        QFETCH(QString, openFilter);
        QFETCH(QString, saveTitle);
        QFETCH(QString, saveFilter);
        FileDialogSeam seam;
        // This test writes neither file: the two clicks ask for names and need no content, which
        // is read when Start is pressed. "y" has no extension on purpose, so the target's name
        // shows the one that was added.
        seam.answers << path("x.30d") << path("y");
        ConverterWindow* w = Open(id);
        w->openfile_Click();
        w->savefile_Click();
        QCOMPARE(seam.requests.size(), 2);
        QCOMPARE(seam.requests.at(0).kind, FileDialogKind::Open);
        QCOMPARE(seam.requests.at(0).title, openTitle);
        QCOMPARE(seam.requests.at(0).filter, openFilter);
        QCOMPARE(seam.requests.at(1).kind, FileDialogKind::Save);
        QCOMPARE(seam.requests.at(1).title, saveTitle);
        QCOMPARE(seam.requests.at(1).filter, saveFilter);
        // The save dialog asks before it replaces a file, and a name typed
        // without an extension gets the target's, before that question.
        QVERIFY(!seam.requests.at(0).confirmOverwrite);
        QCOMPARE(seam.requests.at(0).defaultSuffix, QString());
        QVERIFY(seam.requests.at(1).confirmOverwrite);
        QTEST(seam.requests.at(1).defaultSuffix, "suffix");
        QCOMPARE(w->destinatary->text(), path("y.") + seam.requests.at(1).defaultSuffix);
    }

    // A target under another release's extension is refused when the save
    // dialog returns it, naming the extension expected; the window goes on
    // as after a cancel, so no conversion writes it.
    void targetOfAnotherRelease_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("good");
        QTest::addColumn<QString>("why");
        QTest::newRow("3.2 as .30d") << win::CONV32 << "conv.30d" << "conv.32d"
            << "The extension .30d is release 3.0's: a release 3.2 parameter file takes the extension .32d.";
        QTest::newRow("4.0 as .32d") << win::CONV40 << "conv.32d" << "conv.40d"
            << "The extension .32d is release 3.2's: a release 4.0 parameter file takes the extension .40d.";
        // The extension is compared without regard to case and reported in lower case. The good
        // name of this row, conv.52D, is accepted and kept as typed.
        QTest::newRow("5.2 as .50D") << win::CONV52 << "conv.50D" << "conv.52D"
            << "The extension .50d is release 5.0's: a release 5.2 parameter file takes the extension .52d.";
    }
    void targetOfAnotherRelease()
    {
        QFETCH(QString, id);
        QFETCH(QString, typed);
        QFETCH(QString, good);
        QFETCH(QString, why);
        LanguageIndex = 1;
        // All rows use x.30d as the source, even for the converter whose dialog filters for .50d,
        // and the conversion still succeeds. The extension rule applies to the target alone.
        QVERIFY(Write(path("x.30d"), Source()));
        // conv.32d is the good name of the first row and the refused one of the second. Without
        // the removal the file converted in the first row would still exist, and the last check of
        // the second row would fail.
        QFile::remove(path(typed));
        QFile::remove(path(good));
        FileDialogSeam seam;
        MsgSeam boxes;
        seam.answers << path("x.30d") << path(typed);
        ConverterWindow* w = Open(id);
        w->openfile_Click();
        w->savefile_Click();
        QCOMPARE(seam.requests.size(), 2);
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes.at(0).text, "The file cannot be saved: " + path(typed) + "\r" + why);
        QCOMPARE(boxes.boxes.at(0).icon, MsgIcon::Critical);
        QCOMPARE(boxes.boxes.at(0).title, QString("HX4400 Loader"));
        QCOMPARE(w->destinatary->text(), QString());
        QVERIFY(!w->startconversion->isEnabled());

        // After a good name, a refused one leaves the good one in place.
        seam.answers << path(good) << path(typed);
        w->savefile_Click();
        w->savefile_Click();
        // The two boxes are the two refusals: accepting the good name adds none. The success
        // message after Start is the third, hence the use of last().
        QCOMPARE(boxes.boxes.size(), 2);
        QCOMPARE(w->destinatary->text(), path(good));
        QVERIFY(w->startconversion->isEnabled());
        w->startconversion_Click();
        QCOMPARE(boxes.boxes.last().text, QString("Conversion is successful terminated!"));
        QVERIFY(QFile::exists(path(good)));
        QVERIFY(!QFile::exists(path(typed)));
    }

    // A target of the release's name that is a symbolic link to another
    // release's file: refused when the dialog returns it, and again when
    // the conversion writes, for a link that pointed at a file of the
    // release when it was chosen and at old.30d when Start is pressed.
    void linkToAnotherRelease()
    {
        LanguageIndex = 1;
        QVERIFY(Write(path("x.30d"), Source()));
        QVERIFY(Write(path("old.30d"), "old\r\n"));
        // Both names may be left from earlier tests, conv.32d even as a regular file, so the
        // results are not checked. good.32d has to be absent for the later check that the refused
        // conversion did not create it.
        QFile::remove(path("good.32d"));
        QFile::remove(path("conv.32d"));
        // The link text is relative, so it is resolved from the link's own folder. The refusal
        // names the file it leads to by its full path.
        QVERIFY(QFile::link("old.30d", path("conv.32d")));
        const QString why = "The file cannot be saved: " + path("conv.32d") + "\rIt is a link to the file "
            + path("old.30d") + ".\rThe extension .30d is release 3.0's: a release 3.2 parameter file takes the "
            "extension .32d.";
        FileDialogSeam seam;
        MsgSeam boxes;
        seam.answers << path("x.30d") << path("conv.32d");
        ConverterWindow* w = Open(win::CONV32);
        w->openfile_Click();
        w->savefile_Click();
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes.at(0).text, why);
        QCOMPARE(w->destinatary->text(), QString());
        QVERIFY(!w->startconversion->isEnabled());

        // Chosen while it points at good.32d, pointed at old.30d before Start.
        QVERIFY(QFile::remove(path("conv.32d")));
        QVERIFY(QFile::link("good.32d", path("conv.32d")));
        seam.answers << path("conv.32d");
        w->savefile_Click();
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(w->destinatary->text(), path("conv.32d"));
        QVERIFY(QFile::remove(path("conv.32d")));
        QVERIFY(QFile::link("old.30d", path("conv.32d")));
        // The name passed the check in the save dialog, so this refusal shows that the link is
        // followed anew when the conversion starts. A check made just once, when the name is
        // chosen, would let old.30d be overwritten here.
        w->startconversion_Click();
        QCOMPARE(boxes.boxes.size(), 2);
        QCOMPARE(boxes.boxes.at(1).text, why);
        QCOMPARE(boxes.boxes.at(1).icon, MsgIcon::Critical);
        QCOMPARE(ReadAll(path("old.30d")), QByteArray("old\r\n"));
        QVERIFY(!QFile::exists(path("good.32d")));
        QVERIFY(QFileInfo(path("conv.32d")).isSymLink());
        QCOMPARE(w->ProgressBar1->value(), 0);

        // Pointed at good.32d again, the conversion writes through the link.
        QVERIFY(QFile::remove(path("conv.32d")));
        QVERIFY(QFile::link("good.32d", path("conv.32d")));
        w->startconversion_Click();
        QCOMPARE(boxes.boxes.size(), 3);
        QCOMPARE(boxes.boxes.at(2).text, QString("Conversion is successful terminated!"));
        // The 1024 lines arrive in good.32d and conv.32d is still a link. A save that put a new
        // file in place of the name itself would destroy the link and leave good.32d missing.
        QCOMPARE(Lines(ReadAll(path("good.32d"))).size(), 1024);
        QVERIFY(QFileInfo(path("conv.32d")).isSymLink());
        QCOMPARE(ReadAll(path("old.30d")), QByteArray("old\r\n"));
    }

    // Typed "conv1": the conversion writes conv1.32d, which the editor opens.
    void typedNameGetsTheExtension()
    {
        // The tests that open the parameter editor fill the caption tables first; those that show
        // a converter window alone do without.
        InitCaptionTables();
        LanguageIndex = 1;
        FileDialogSeam seam;
        MsgSeam boxes;
        seam.answers << QStringLiteral(HX_PARFILES_TEST_DATA "/example30.30d") << path("conv1");
        ConverterWindow* w = Open(win::CONV32);
        w->openfile_Click();
        w->savefile_Click();
        QCOMPARE(w->destinatary->text(), path("conv1.32d"));
        w->startconversion_Click();
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes.at(0).text, QString("Conversion is successful terminated!"));
        QVERIFY(!QFile::exists(path("conv1")));
        auto* editor = qobject_cast<ParameterEditor*>(Registry::instance().show(win::PARAMETER));
        QVERIFY(editor);
        // The converter and the editor take their names from the same seam, in the order queued.
        // This one is added after the converter has used its two, so the editor receives it.
        seam.answers << path("conv1.32d");
        editor->btnOpen_Click();
        // Still the one success box, so the editor opened the converted file without a message.
        // The row count is the header row plus the 48 shown parameters of release 3.2.
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(editor->openfile, QString("1"));
        QCOMPARE(editor->numrelease->text(), QString("3.2"));
        QCOMPARE(editor->MSFlexGrid1->rowCount(), 1 + 48);
    }

    // The success box: no icon, Italian only for language 0.
    void successBox_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("text");
        QTest::newRow("Italian") << 0 << "Conversione terminata con successo!";
        QTest::newRow("English") << 1 << "Conversion is successful terminated!";
        QTest::newRow("French") << 2 << "Conversion is successful terminated!";
    }
    void successBox()
    {
        QFETCH(int, language);
        QFETCH(QString, text);
        LanguageIndex = language;
        QVERIFY(Write(path("s.30d"), Source()));
        MsgSeam msgs;
        FileDialogSeam dialogs;
        dialogs.answers << path("s.30d") << path("s.40d");
        ConverterWindow* w = Open(win::CONV40);
        w->openfile_Click();
        w->savefile_Click();
        w->startconversion_Click();
        QCOMPARE(msgs.boxes.size(), 1);
        QCOMPARE(msgs.boxes.at(0).icon, MsgIcon::None);
        QCOMPARE(msgs.boxes.at(0).buttons, MsgButtons::Ok);
        QCOMPARE(msgs.boxes.at(0).title, QString("HX4400 Loader"));
        QCOMPARE(msgs.boxes.at(0).text, text);
        // The same size as in the 4.0 row of targetSize, so a conversion started from the window
        // writes a file of the same length as a direct call with that table.
        QCOMPARE(ReadAll(path("s.40d")).size(), 4453);
    }

    // The shipped templates fit the converters: the target release's data
    // template ends at the converter's limit, and every value the converter
    // writes into an index the target shows lies within that row's limits
    // (and on its step grid where the scale is 1).
    void shippedTemplatesFit_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("limit");
        QTest::newRow("3.0 to 3.2") << win::CONV32 << "32" << 64;
        QTest::newRow("3.0 to 4.0") << win::CONV40 << "40" << 46;
        QTest::newRow("5.0 to 5.2") << win::CONV52 << "52" << 44;
    }
    void shippedTemplatesFit()
    {
        QFETCH(QString, id);
        QFETCH(QString, target);
        QFETCH(int, limit);
        QCOMPARE(TableOf(id).limit, limit);
        for (const char* lang : {"ita", "eng"}) {
            tmpl::DataTemplate t;
            tmpl::TemplateError error;
            QVERIFY(tmpl::LoadDataTemplate(ProgramFolder() + "/dataRel" + target + lang + ".txt", 1, &t, &error));
            // The template has one line for each index below the limit, hidden ones included, so a
            // template that gains or loses a line without a change to the converter's table fails
            // here.
            QCOMPARE(int(t.lines.size()), limit);
            for (int i = 0; i < limit; ++i) {
                qint64 v = 0;
                const tmpl::IndexLine& line = t.lines.at(i);
                // ReplacedBase returns false for a copied index, whose value comes from the source
                // and cannot be judged here. For a replaced one it sets v to the base, the value
                // of block 0: 30000 for index 53 of the 3.2 table. Hidden indices are passed over
                // too.
                if (!conv::ReplacedBase(TableOf(id), i, &v) || !line.shown)
                    continue;
                const QByteArray where = (target + " index " + QString::number(i)).toLatin1();
                QVERIFY2(v >= line.minimum && v <= line.maximum, where);
                // Fields 6 and 7 are the step and the scale as text. The grid is counted from the
                // minimum, not from 0: with minimum 1 and step 5, the value 11 fits and 10 does
                // not. A row with another scale can have a step such as 0.01, which toLongLong
                // turns into 0, and the remainder would then divide by zero.
                if (line.fields.at(7) == "1")
                    QVERIFY2((v - line.minimum) % line.fields.at(6).toLongLong() == 0, where);
            }
        }
    }

    // The example files of releases 3.0 and 5.0, converted, open in the
    // editor without a refusal, every shown value within its limits.
    void convertedExamplesOpen_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("example");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("rows");
        QTest::newRow("3.0 to 3.2") << win::CONV32 << "example30.30d" << "converted.32d" << 48;
        QTest::newRow("3.0 to 4.0") << win::CONV40 << "example30.30d" << "converted.40d" << 31;
        QTest::newRow("5.0 to 5.2") << win::CONV52 << "example50.50d" << "converted.52d" << 36;
    }
    void convertedExamplesOpen()
    {
        QFETCH(QString, id);
        QFETCH(QString, example);
        QFETCH(QString, target);
        QFETCH(int, rows);
        InitCaptionTables();
        LanguageIndex = 1;
        QStringList message;
        QVERIFY(conv::ConvertFile(QStringLiteral(HX_PARFILES_TEST_DATA "/") + example, path(target), CodeOf(id), TableOf(id), 1, &message));
        MsgSeam msgs;
        FileDialogSeam dialogs;
        dialogs.answers << path(target);
        auto* w = qobject_cast<ParameterEditor*>(Registry::instance().show(win::PARAMETER));
        QVERIFY(w);
        w->btnOpen_Click();
        // The condition is repeated in the message so that the first box is not taken from an
        // empty list when all went well.
        QVERIFY2(msgs.boxes.isEmpty(), msgs.boxes.isEmpty() ? "" : qPrintable(msgs.boxes.at(0).text));
        QCOMPARE(w->MSFlexGrid1->rowCount(), 1 + rows);
        // Row 0 is the header, so the parameters run from 1 to `rows`. Columns 3, 4 and 5 hold the
        // raw value, minimum and maximum, and the limits are compared with the raw number, not
        // with the scaled one.
        for (int r = 1; r <= rows; ++r) {
            auto cell = [w, r](int c) { return w->MSFlexGrid1->item(r, c)->text(); };
            qint64 raw = cell(3).toLongLong();
            if (cell(0) == "STATUS")
                raw = image::DriveWord(raw);
            QVERIFY2(raw >= cell(4).toLongLong() && raw <= cell(5).toLongLong(),
                     qPrintable(target + " row " + QString::number(r) + " " + cell(0)));
        }
    }

    // The Conversion File items open the converter windows inside the main
    // window, at a fixed size without minimise and maximise buttons.
    void menuOpensConverter_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("id");
        QTest::newRow("File Par 32d") << "Par32d" << 32 << win::CONV32;
        QTest::newRow("File Par 40d") << "Par40d" << 35 << win::CONV40;
        QTest::newRow("File Par 52d") << "Par52d" << 33 << win::CONV52;
    }
    void menuOpensConverter()
    {
        QFETCH(QString, item);
        QFETCH(int, index);
        QFETCH(QString, id);
        MainWindow::showMain();
        QAction* a = MenuItems::instance().item(item, index);
        QVERIFY(a);
        a->trigger();
        // find() looks up a window without opening one. With show() the test would open the
        // converter itself and pass even if the menu item did nothing.
        auto* w = qobject_cast<ConverterWindow*>(Registry::instance().find(id));
        QVERIFY(w);
        QCOMPARE(w->row().procedure, id == win::CONV40 ? "salvafile40" : "salvafile");
        // Null when the converter is not placed inside the main window, so this check has to come
        // before the flags are read.
        QMdiSubWindow* sub = MainWindow::instance()->subWindowOf(w);
        QVERIFY(sub);
        QVERIFY(!(sub->windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(sub->windowFlags() & Qt::WindowMaximizeButtonHint));
        // Equal minimum and maximum sizes are what makes the window's size fixed.
        QCOMPARE(w->minimumSize(), w->maximumSize());
        // init() and cleanup() deal with the registry and the shared state, not with the main
        // window or the menu items, so the test removes both itself. The next row then builds its
        // own main window and finds its items, not those of a deleted one.
        delete MainWindow::instance();
        MenuItems::instance().clear();
    }
};

// Supplies main() with an application object and runs the private slots. The moc file is included
// after it because a Q_OBJECT class defined in a source file needs its generated code in the same
// file.
QTEST_MAIN(TestConverter)
#include "test_converter.moc"
