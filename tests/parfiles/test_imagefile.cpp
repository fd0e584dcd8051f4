// The parameter image file: number forms, release codes, the composing rule
// of blocks 1 to 3, the atomic writer and the strict reader.
#include "parfiles/imagefile.h"
#include "filesizelimit.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>


using namespace hx::image;

namespace {

// 1024 lines "1" to "1024" with CR LF, line k (from 1) replaced by `bad`
// when k is given; `total` lines in all.
QByteArray Fixture(int total, int badLine = 0, const QByteArray& bad = QByteArray(),
                   const QByteArray& eol = "\r\n")
{
    QByteArray data;
    for (int k = 1; k <= total; ++k)
        data += (k == badLine ? bad : QByteArray::number(k)) + eol;
    return data;
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}


} // namespace

class TestImageFile : public QObject {
    Q_OBJECT
private slots:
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

    void releaseCodeOfName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("digits");
        QTest::newRow("motor.52d") << "motor.52d" << "52" << "5.2" << true;
        QTest::newRow("in a folder") << "/home/u/data.dir/motor.32d" << "32" << "3.2" << true;
        QTest::newRow("a.hx2") << "a.hx2" << "hx" << "h.x" << false;
        QTest::newRow("upper case") << "MOTOR.40D" << "40" << "4.0" << true;
        QTest::newRow("three characters") << "10d" << "10" << "1.0" << true;
        QTest::newRow("too short") << "0d" << "" << "" << false;
        QTest::newRow("empty") << "" << "" << "" << false;
        QTest::newRow("one digit") << "x/a.5d" << ".5" << "..5" << false;
    }
    void releaseCodeOfName()
    {
        QFETCH(QString, name);
        QFETCH(QString, code);
        QCOMPARE(ReleaseCode(name), code);
        QTEST(ReleaseDisplay(code), "shown");
        QTEST(IsDigitCode(code), "digits");
    }

    void releaseCodeOfDrive_data()
    {
        QTest::addColumn<int>("release");
        QTest::addColumn<int>("code");
        QTest::newRow("3200") << 3200 << 32;
        QTest::newRow("3202") << 3202 << 32;
        QTest::newRow("3205") << 3205 << 32;
        QTest::newRow("5200") << 5200 << 52;
        QTest::newRow("1700") << 1700 << 10;
        QTest::newRow("1450") << 1450 << 15;
        QTest::newRow("3206") << 3206 << 30;
        QTest::newRow("5000") << 5000 << 50;
        QTest::newRow("0") << 0 << 0;
    }
    void releaseCodeOfDrive()
    {
        QFETCH(int, release);
        QTEST(ReleaseCodeOfDrive(release), "code");
    }

    void composeMarksIndicesBeyondTheParameters()
    {
        QVector<IndexLine> entries;
        for (int i = 0; i < 30; ++i)
            entries << IndexLine{QString::number(1000 + i), 1000 + i};
        entries[3] = IndexLine{QStringLiteral(" 7 "), -5}; // a hidden index's line as it stood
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
        for (int first : {30, 286, 542, 768}) {
            const int last = first < 768 ? first + 225 : 1023;
            for (int k = first; k <= last; ++k)
                QVERIFY2(lines.at(k) == "-1", qPrintable(QString::number(k)));
        }
    }

    void completeAddsTheUnusedBlock()
    {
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
        QVERIFY(WriteImageFile(path, {" 12 ", "-1", QString(QChar(0xE8))}, &reason));
        QCOMPARE(ReadAll(path), QByteArray(" 12 \r\n-1\r\n\xe8\r\n"));
        // Rewriting replaces the file whole.
        QVERIFY(WriteImageFile(path, {"7"}, &reason));
        QCOMPARE(ReadAll(path), QByteArray("7\r\n"));
    }

    void failedWriteLeavesTheTargetUntouched()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("motor.32d");
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("old\r\n");
        }
        const QStringList lines = ComposeImage({});
        QString reason;
        bool written = true;
        {
            FileSizeLimit limit(100);
            written = WriteImageFile(path, lines, &reason);
        }
        QVERIFY(!written);
        QVERIFY(!reason.isEmpty());
        QCOMPARE(ReadAll(path), QByteArray("old\r\n"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"motor.32d"});

        // A folder that does not exist.
        QVERIFY(!WriteImageFile(dir.filePath("none/motor.32d"), lines, &reason));
        QVERIFY(!reason.isEmpty());
    }

    void readerRefusesNamingTheLine_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("found");
        QTest::addColumn<QString>("english");
        QTest::newRow("1023 lines") << Fixture(1023) << int(ReadError::Missing) << 1024 << ""
                                    << "The file ends before line 1024.";
        QTest::newRow("empty file") << QByteArray() << int(ReadError::Missing) << 1 << ""
                                    << "The file ends before line 1.";
        QTest::newRow("empty line") << Fixture(1024, 7, "") << int(ReadError::NotANumber) << 7 << ""
                                    << "Line 7: \"\" is not a whole number.";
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
                               << "Line 9: 65538 is outside the range -32768 to 65537.";
        QTest::newRow("-32769") << Fixture(1024, 10, " -32769 ") << int(ReadError::OutOfRange) << 10 << "-32769"
                                << "Line 10: -32769 is outside the range -32768 to 65537.";
        QTest::newRow("huge") << Fixture(1024, 11, QByteArray(30, '9')) << int(ReadError::OutOfRange) << 11
                              << QString(30, '9') << QString("Line 11: %1 is outside the range -32768 to 65537.").arg(QString(30, '9'));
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
        QVERIFY(!ReadImageFile(path, 1024, &lines, &error));
        QCOMPARE(int(error.kind), kind);
        QCOMPARE(error.line, line);
        QTEST(error.found, "found");
        QFETCH(QString, english);
        QCOMPARE(DescribeReadError(path, error, 1), (QStringList{"Parameter file refused: " + path, english}));
        const QStringList italian = DescribeReadError(path, error, 0);
        QCOMPARE(italian.at(0), "File dei parametri rifiutato: " + path);
        QVERIFY2(italian.at(1).contains(QString::number(line)), qPrintable(italian.at(1)));
    }

    void readerFindsAMissingFile()
    {
        ReadError error;
        QVERIFY(!ReadImageFile("/nonexistent/motor.32d", 1024, nullptr, &error));
        QCOMPARE(int(error.kind), int(ReadError::Unreadable));
        QVERIFY(!error.reason.isEmpty());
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
        QCOMPARE(lines.texts.at(599), QString::fromLatin1(line));
        QCOMPARE(lines.values.at(0), qint64(1));
        QCOMPARE(lines.values.at(1023), qint64(1024));
    }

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
        QVector<IndexLine> entries;
        for (int i = 0; i < 44; ++i)
            entries << IndexLine{PlainForm(i * 100 - 2000), i * 100 - 2000};
        QVERIFY(WriteImageFile(path, ComposeImage(entries)));
        ImageLines lines;
        ReadError error;
        QVERIFY(ReadImageFile(path, 1024, &lines, &error));
        QCOMPARE(lines.values.at(0), qint64(-2000));
        QCOMPARE(lines.values.at(256 + 43), qint64(2301));
        QCOMPARE(lines.values.at(512 + 43), qint64(2302));
        QCOMPARE(lines.values.at(44), qint64(-1));
        QCOMPARE(lines.values.at(1023), qint64(-1));
    }
};

QTEST_GUILESS_MAIN(TestImageFile)
#include "test_imagefile.moc"
