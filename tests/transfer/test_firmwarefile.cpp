// The firmware file reader: what it takes and what it refuses, with line and
// column.
#include "transfer/firmwarefile.h"

#include "link/state.h"
#include "support/namedpipe.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using hx::FirmwareRead;
using Fault = hx::FirmwareRead::Fault;

Q_DECLARE_METATYPE(hx::FirmwareRead::Fault)

namespace {

// count bytes of the given pair, 16 a line separated by blanks, each line
// ended by CR LF.
QByteArray dump(int count, const QByteArray& pair = "00")
{
    QByteArray text;
    for (int i = 0; i < count; ++i) {
        text += pair;
        text += (i % 16 == 15 || i + 1 == count) ? "\r\n" : " ";
    }
    return text;
}

} // namespace

class FirmwareFileTest : public QObject {
    Q_OBJECT

private slots:
    void reads_data();
    void reads();
    void firstWordAndLastWord();
    void refusals_data();
    void refusals();
    void readsNoFurther();
    void unreadableFile();
    void whatIsNoFile_data();
    void whatIsNoFile();
};

void FirmwareFileTest::reads_data()
{
    // The text at the start of line 513, where the firmware begins after the
    // 8192 skipped bytes (512 lines of 16); the filler completes the file.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("bytes"); // bytes the text holds
    QTest::addColumn<int>("word0"); // the first firmware word

    QTest::newRow("12 AB") << QByteArray("12 AB") << 2 << 0x12AB;
    QTest::newRow("FF FF is -1") << QByteArray("FF FF") << 2 << -1;
    QTest::newRow("lower case") << QByteArray("12 ab") << 2 << 0x12AB;
    QTest::newRow("mixed case") << QByteArray("fF Ff") << 2 << -1;
    QTest::newRow("adjacent pairs") << QByteArray("12AB") << 2 << 0x12AB;
    QTest::newRow("a line end between") << QByteArray("12\r\nAB") << 2 << 0x12AB;
    QTest::newRow("LF only") << QByteArray("12\nAB") << 2 << 0x12AB;
    QTest::newRow("tabs and blanks") << QByteArray("\t 12 \t AB") << 2 << 0x12AB;
    QTest::newRow("80 00") << QByteArray("80 00") << 2 << -32768;
    QTest::newRow("7F FF") << QByteArray("7FFF") << 2 << 32767;
}

void FirmwareFileTest::reads()
{
    QFETCH(QByteArray, text);
    QFETCH(int, bytes);
    QFETCH(int, word0);

    const QByteArray file = dump(8192, "EE") + text + "\r\n" + dump(20480 - bytes, "01");
    const FirmwareRead r = hx::ReadFirmwareText(file);
    QVERIFY(r.ok());
    QCOMPARE(r.words.size(), 10240);
    QCOMPARE(int(r.words.at(0)), word0);
    QCOMPARE(int(r.words.at(10239)), 0x0101);
}

void FirmwareFileTest::firstWordAndLastWord()
{
    // Bytes 8192 and 8193 make word 0, bytes 28670 and 28671 word 10239.
    QByteArray bytes(28672, '\0');
    bytes[8191] = '\x99';
    bytes[8192] = '\x12';
    bytes[8193] = '\x34';
    bytes[28670] = '\xAB';
    bytes[28671] = '\xCD';
    QByteArray text;
    for (char b : bytes)
        text += QByteArray(1, b).toHex().toUpper() + ' ';
    const FirmwareRead r = hx::ReadFirmwareText(text);
    QVERIFY(r.ok());
    QCOMPARE(int(r.words.first()), 0x1234);
    QCOMPARE(int(r.words.last()), qint16(0xABCD));
}

void FirmwareFileTest::refusals_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("found");
    QTest::addColumn<int>("bytes"); // read before the fault

    const QByteArray skip = dump(8192);
    QTest::newRow("a lone digit before a line end")
        << skip + "1\r\nAB" + dump(20479) << Fault::LoneDigit << 513 << 1 << "1" << 8192;
    QTest::newRow("a lone digit in a line")
        << skip + "12 3 45" + dump(20477) << Fault::LoneDigit << 513 << 4 << "3" << 8193;
    QTest::newRow("a digit and a letter")
        << skip + "1G" + dump(20480) << Fault::LoneDigit << 513 << 1 << "1" << 8192;
    QTest::newRow("a lone digit at the end") << dump(28671) + "7" << Fault::LoneDigit << 1793 << 1 << "7" << 28671;
    QTest::newRow("Intel HEX record") << QByteArray(":10000000FFFFFFFF\r\n") + dump(28672) << Fault::NotHex << 1
                                      << 1 << ":" << 0;
    QTest::newRow("a letter beyond F") << dump(16) + "00 G0" << Fault::NotHex << 2 << 4 << "G" << 17;
    QTest::newRow("a tab is one column") << QByteArray("00\t1\r\n") << Fault::LoneDigit << 1 << 4 << "1" << 1;
    QTest::newRow("a comma") << QByteArray("00,00") << Fault::NotHex << 1 << 3 << "," << 1;
    QTest::newRow("a zero byte") << QByteArray("00 \0 00", 7) << Fault::NotHex << 1 << 4 << "0x00" << 1;
    QTest::newRow("Latin-1 letter") << QByteArray("00\xE9") << Fault::NotHex << 1 << 3 << "0xE9" << 1;
    QTest::newRow("28671 bytes") << dump(28671) << Fault::TooShort << 1793 << 1 << "" << 28671;
    QTest::newRow("an empty file") << QByteArray() << Fault::TooShort << 1 << 1 << "" << 0;
    QTest::newRow("skip part only") << dump(8192) << Fault::TooShort << 513 << 1 << "" << 8192;
}

void FirmwareFileTest::refusals()
{
    QFETCH(QByteArray, file);
    QFETCH(Fault, fault);
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(QString, found);
    QFETCH(int, bytes);

    const FirmwareRead r = hx::ReadFirmwareText(file);
    QVERIFY(!r.ok());
    QCOMPARE(r.fault, fault);
    QCOMPARE(r.line, line);
    QCOMPARE(r.column, column);
    QCOMPARE(r.found, found);
    QCOMPARE(r.bytes, bytes);
    QVERIFY(r.words.isEmpty());
}

void FirmwareFileTest::readsNoFurther()
{
    // 28672 bytes are taken; what follows them is not read.
    QVERIFY(hx::ReadFirmwareText(dump(28672)).ok());
    QVERIFY(hx::ReadFirmwareText(dump(28672) + ":this is not read\r\n").ok());
    QVERIFY(hx::ReadFirmwareText(dump(28672) + "7").ok());
    QByteArray adjacent = dump(28671);
    adjacent.chop(2);
    QVERIFY(hx::ReadFirmwareText(adjacent + "00FFZZ").ok());
}

void FirmwareFileTest::unreadableFile()
{
    QTemporaryDir dir;
    const FirmwareRead missing = hx::ReadFirmwareFile(dir.filePath("missing.hex"));
    QCOMPARE(missing.fault, Fault::Unreadable);
    QVERIFY(!missing.found.isEmpty());

    // From a file it reads as from the text.
    QFile f(dir.filePath("prog.hex"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(dump(8192) + "12 AB " + dump(20478) + ":garbage");
    f.close();
    const FirmwareRead r = hx::ReadFirmwareFile(f.fileName());
    QVERIFY(r.ok());
    QCOMPARE(int(r.words.at(0)), 0x12AB);
}

// The drive waits in download mode while the file is read: a named pipe, a
// folder or a device is refused at once, before it is read, saying what it is.
void FirmwareFileTest::whatIsNoFile_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("found");
    QTest::newRow("pipe") << "pipe" << 1 << "it is a named pipe (FIFO), not a regular file";
    QTest::newRow("pipe, Italian") << "pipe" << 0 << QString::fromUtf8("è una pipe con nome (FIFO), non un file regolare");
    QTest::newRow("folder") << "folder" << 1 << "it is a folder, not a file";
    QTest::newRow("endless device") << "/dev/zero" << 1 << "it is a device, not a regular file";
}

void FirmwareFileTest::whatIsNoFile()
{
    QFETCH(QString, what);
    QFETCH(int, language);
    QTemporaryDir dir;
    NamedPipe pipe(dir.filePath("prog.hex"));
    QVERIFY(pipe.ok());
    QVERIFY(QDir().mkpath(dir.filePath("folder.hex")));
    const QString path = what == "pipe" ? pipe.path() : what == "folder" ? dir.filePath("folder.hex") : what;
    hx::LanguageIndex = language;
    FirmwareRead r;
    QVERIFY(pipe.returnsAtOnce([&] { r = hx::ReadFirmwareFile(path); }));
    hx::LanguageIndex = 0;
    QCOMPARE(r.fault, Fault::Unreadable);
    QTEST(r.found, "found");
    QVERIFY(r.words.isEmpty());
}

QTEST_GUILESS_MAIN(FirmwareFileTest)
#include "test_firmwarefile.moc"
