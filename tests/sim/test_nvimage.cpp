// The simulator's --nvimage: a parameter image file into the non-volatile
// parameter area.
#include "sim/drive.h"
#include "sim/nvimage.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Returns the path of the written file. f closes when it goes out of scope, so the data is in the
// file before the caller loads it; dir must outlive that use.
QString WriteImage(const QTemporaryDir& dir, const QByteArray& data)
{
    const QString path = dir.filePath("image.32d");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(data);
    return path;
}

// badLine counts from 1, and its default 0 matches no line. Spaces, a tab and both line endings
// are mixed in, so the loader has to cope with them.
QByteArray Lines(int n, int badLine = 0, const QByteArray& bad = QByteArray())
{
    QByteArray out;
    for (int k = 0; k < n; ++k) {
        if (k + 1 == badLine)
            out += bad + "\r\n";
        else if (k == 0)
            out += " 40960 \r\n";
        else if (k == 1)
            out += "-1\n";
        else
            out += "\t" + QByteArray::number(k * 3 - 100) + " \r\n";
    }
    return out;
}
} // namespace

class TestNvImage : public QObject {
    Q_OBJECT
private slots:
    void loadsTheParameterArea()
    {
        QTemporaryDir dir;
        hxsim::Drive drive(1, 3200);
        std::string error;
        QVERIFY(hxsim::LoadNvImage(WriteImage(dir, Lines(1024) + "garbage\r\n").toStdString(), drive, &error));
        // 40960 is above 32767 and lands in the 16-bit word as 40960 - 65536 = -24576.
        QCOMPARE(int(drive.word(0x3800, false)), -24576);
        QCOMPARE(int(drive.word(0x3801, false)), -1);
        QCOMPARE(int(drive.word(0x3802, false)), -94);
        // The last word of the area comes from k = 1023: 1023 * 3 - 100 = 2969. The extra
        // "garbage" line past it is neither stored nor refused.
        QCOMPARE(int(drive.word(0x3BFF, false)), 2969);
        QCOMPARE(int(drive.word(0x3C00, false)), 0);
        QCOMPARE(int(drive.word(0x3800, true)), 0);
    }

    void refusesAndLeavesTheDrive_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("message");
        QTest::newRow("not a number") << Lines(1024, 5, "abc") << "line 5 is not a whole number";
        QTest::newRow("decimal") << Lines(1024, 700, "1.5") << "line 700 is not a whole number";
        QTest::newRow("1023 lines") << Lines(1023) << "1023 lines, 1024 needed";
    }
    void refusesAndLeavesTheDrive()
    {
        QFETCH(QByteArray, data);
        QTemporaryDir dir;
        hxsim::Drive drive(1, 3200);
        // A marker value: it must survive a refusal, even when the bad line is number 700 and 699
        // good ones came before it.
        drive.setWord(0x3800, 7, false);
        std::string error;
        QVERIFY(!hxsim::LoadNvImage(WriteImage(dir, data).toStdString(), drive, &error));
        QFETCH(QString, message);
        QVERIFY2(QString::fromStdString(error).endsWith(message), error.c_str());
        QCOMPARE(int(drive.word(0x3800, false)), 7);
        QVERIFY(!hxsim::LoadNvImage("/nonexistent/x.32d", drive, &error));
    }

    void programRefusesABadImage()
    {
        QTemporaryDir dir;
        QProcess p;
        p.start(HXSIM_PATH, {"--nvimage", WriteImage(dir, Lines(1024, 3, "x"))});
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 2);
        QVERIFY(p.readAllStandardError().contains("line 3 is not a whole number"));
    }
};

QTEST_GUILESS_MAIN(TestNvImage)
#include "test_nvimage.moc"
