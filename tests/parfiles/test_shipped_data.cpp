// The description templates delivered in the program folder and the example
// images: every file parses, is plain single-byte CR LF text, has the shape
// its release needs, follows the authoring rules, and each example opens
// with every shown value within its limits.
#include "parfiles/imagefile.h"
#include "parfiles/templates.h"
#include "platform/system.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace hx;

namespace {

// An unreadable file and an empty one both give an empty array, so the isEmpty check in release()
// catches either.
QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString Path(const QString& name) { return QDir(ProgramFolder()).filePath(name); }

// The load result and the error are dropped here. release() loads the same files first and reports
// any fault with its text before it calls this.
tmpl::DataTemplate Data(const QString& nn, const QString& lang)
{
    tmpl::DataTemplate t;
    tmpl::TemplateError e;
    tmpl::LoadDataTemplate(Path("dataRel" + nn + lang + ".txt"), 1, &t, &e);
    return t;
}

tmpl::StatusTemplate Status(const QString& nn, const QString& lang)
{
    tmpl::StatusTemplate t;
    tmpl::TemplateError e;
    tmpl::LoadStatusTemplate(Path("statusRel" + nn + lang + ".txt"), 1, &t, &e);
    return t;
}

// Compares the text, not the number, so "1.0" or "0.10" fails here although the loader itself
// takes a scale such as "1.0".
bool IsScale(const QString& s)
{
    return s == "10" || s == "1" || s == "0.1" || s == "0.01" || s == "0.001";
}

} // namespace

class TestShippedData : public QObject {
    Q_OBJECT
private slots:
    void release_data()
    {
        // The code nn goes into the template names and, twice, into the example's name: "32" gives
        // dataRel32eng.txt and example32.32d. The indices column counts all index lines, hidden
        // ones included, so release 3.2 with 64 lines and 48 shown has 16 hidden.
        QTest::addColumn<QString>("nn");
        QTest::addColumn<int>("indices");
        QTest::addColumn<int>("shown");
        QTest::newRow("1.0") << "10" << 24 << 21;
        QTest::newRow("1.1") << "11" << 26 << 21;
        QTest::newRow("1.4") << "14" << 28 << 22;
        QTest::newRow("2.0") << "20" << 32 << 21;
        QTest::newRow("3.0") << "30" << 46 << 31;
        QTest::newRow("3.2") << "32" << 64 << 48;
        QTest::newRow("4.0") << "40" << 46 << 31;
        QTest::newRow("5.0") << "50" << 43 << 31;
        QTest::newRow("5.2") << "52" << 44 << 36;
    }
    // Works from the outside in: first the raw bytes and the load of the four template files, then
    // the Italian lines against the English ones, then the example image against the English
    // limits. The later steps index into what the earlier ones have found complete.
    void release()
    {
        QFETCH(QString, nn);
        QFETCH(int, indices);
        QFETCH(int, shown);
        // Plain single-byte text with CR LF.
        for (const QString kind : {"dataRel", "statusRel"}) {
            for (const QString lang : {"ita", "eng"}) {
                const QString name = kind + nn + lang + ".txt";
                const QByteArray data = Bytes(Path(name));
                QVERIFY2(!data.isEmpty(), qPrintable(name));
                QVERIFY2(data.endsWith("\r\n"), qPrintable(name));
                // The loader counts an empty line as a hidden index, so a stray one would move
                // every index after it by one.
                QVERIFY2(!data.contains("\r\n\r\n"), qPrintable(name + ": empty line"));
                // When the LF count and the CR count both equal the number of CR LF pairs, no lone
                // LF or CR is left.
                QCOMPARE(data.count('\n'), data.count("\r\n"));
                QCOMPARE(data.count('\r'), data.count("\r\n"));
                for (qsizetype i = 0; i < data.size(); ++i) {
                    // Plain char may be signed; without the cast, bytes from 0x80 up would be
                    // negative and the range checks below would not match them.
                    const unsigned char u = static_cast<unsigned char>(data.at(i));
                    // The last byte has no successor; 0 lies outside 0x80 to 0xBF, so the UTF-8
                    // check is false there.
                    const unsigned char next = i + 1 < data.size() ? static_cast<unsigned char>(data.at(i + 1)) : 0;
                    QVERIFY2(!(u >= 0x80 && u <= 0x9F), qPrintable(name + ": control byte"));
                    // Finds a UTF-8 lead byte with a continuation byte after it. An "è" saved as
                    // UTF-8 is C3 A8 and fails; in Latin-1 it is the single byte E8, which passes
                    // before a space or a plain letter.
                    QVERIFY2(!(u >= 0xC2 && u <= 0xF4 && next >= 0x80 && next <= 0xBF), qPrintable(name + ": UTF-8"));
                }
                tmpl::TemplateError e;
                bool ok = false;
                if (kind == "dataRel") {
                    tmpl::DataTemplate t;
                    ok = tmpl::LoadDataTemplate(Path(name), 1, &t, &e);
                } else {
                    tmpl::StatusTemplate t;
                    ok = tmpl::LoadStatusTemplate(Path(name), 1, &t, &e);
                }
                QVERIFY2(ok, qPrintable(tmpl::DescribeTemplateError(Path(name), e, 1).join(" ")));
            }
        }
        const tmpl::DataTemplate ita = Data(nn, "ita");
        const tmpl::DataTemplate eng = Data(nn, "eng");
        QCOMPARE(int(eng.lines.size()), indices);
        QCOMPARE(eng.shownCount(), shown);
        // Must hold before the loop, which uses one index for both lists and takes its end from
        // the English one.
        QCOMPARE(ita.lines.size(), eng.lines.size());
        int statusRows = 0;
        int analRows = 0;
        int sgRows = 0;
        for (int i = 0; i < eng.lines.size(); ++i) {
            const tmpl::IndexLine& e = eng.lines.at(i);
            const tmpl::IndexLine& it = ita.lines.at(i);
            const QByteArray where = (nn + " index " + QString::number(i)).toLatin1();
            QVERIFY2(e.shown == it.shown, where);
            if (!e.shown)
                continue;
            // Only the first two fields, name and value, may differ between the languages. Unit,
            // raw, minimum, maximum, step and scale must be the same text.
            QVERIFY2(e.fields.mid(2) == it.fields.mid(2), where);
            const QString name = e.fields.at(0);
            QVERIFY2(name.size() <= 22 && it.fields.at(0).size() <= 22, where);
            QVERIFY2(e.fields.at(2).size() <= 8, where);
            QVERIFY2(IsScale(e.fields.at(7)), where);
            if (e.fields.at(7) == "1") {
                const qint64 step = e.fields.at(6).toLongLong();
                // Refuses a step that is not written as a plain whole number: "0.5" converts to 0,
                // and "0" is not "0.5". This also keeps a zero divisor from the next line, since
                // the loader refuses a step of "0".
                QVERIFY2(QString::number(step) == e.fields.at(6), where);
                // The range must be a whole number of steps, so that counting up from the minimum
                // lands on the maximum. With 0 to 10, a step of 5 passes and a step of 3 leaves 1
                // and fails.
                QVERIFY2((e.maximum - e.minimum) % step == 0, where);
            }
            if (name == "STATUS") {
                ++statusRows;
                QCOMPARE(i, 0);
                // From field 4 on come minimum, maximum, step and scale: the status row spans a
                // full unsigned 16-bit word in steps of 1.
                QCOMPARE(e.fields.mid(4), (QStringList{"0", "65535", "1", "1"}));
            }
            if (name == "Conf. Anal.") {
                ++analRows;
                QCOMPARE(i, 19);
                QCOMPARE(e.fields.mid(4, 2), (QStringList{"0", "14"}));
                QCOMPARE(e.fields.at(7), QString("1"));
            }
            if (name == "SG") {
                ++sgRows;
                QCOMPARE(e.fields.at(7), QString("0.1"));
                QCOMPARE(e.minimum, qint64(0));
            }
            // The checks above look at the English name only. This one makes the three names stand
            // untranslated on the same index in the Italian file, and nowhere else.
            for (const QString special : {"STATUS", "Conf. Anal.", "SG"})
                QVERIFY2((name == special) == (it.fields.at(0) == special), where);
        }
        QCOMPARE(statusRows, 1);
        QCOMPARE(analRows, 1);
        // The SG row belongs to the releases from 2.0 on: "14" gives 14 and expects none, "20"
        // expects exactly one.
        QCOMPARE(sgRows, nn.toInt() >= 20 ? 1 : 0);

        // Status templates: 16 bits; meaningless bits alike in both languages.
        const tmpl::StatusTemplate sIta = Status(nn, "ita");
        const tmpl::StatusTemplate sEng = Status(nn, "eng");
        for (int b = 0; b < 16; ++b) {
            // Fields 2 and 3 are the texts for a bit at 0 and at 1. An "x" in one requires an "x"
            // in the other, and the same bits must carry it in both languages.
            const bool meaningless = sEng.bits.at(b).at(2) == "x";
            QCOMPARE(sIta.bits.at(b).at(2) == "x", meaningless);
            QCOMPARE(sEng.bits.at(b).at(3) == "x", meaningless);
        }
        QCOMPARE(sEng.bits.at(11).mid(2, 2), (QStringList{"Resolver", "Encoder"}));
        QCOMPARE(sEng.bits.at(13).mid(2, 2), (QStringList{"Unlocked", "Locked"}));

        // The example image of the release.
        const QString example = QStringLiteral(HX_PARFILES_TEST_DATA "/example%1.%1d").arg(nn);
        image::ImageLines lines;
        image::ReadError error;
        QVERIFY2(image::ReadImageFile(example, 1024, 1, &lines, &error),
                 qPrintable(image::DescribeReadError(example, error, 1).join(" ")));
        // The image is four blocks of 256 values, so k = 300 is index 44 of block 1.
        for (int k = 0; k < 1024; ++k) {
            const QString& text = lines.texts.at(k);
            QVERIFY2(text == image::PrintForm(lines.values.at(k)), qPrintable(example + ": print form"));
            const int i = k % 256;
            const int block = k / 256;
            // Block 3 and the places past the release's last index hold -1. Elsewhere a value is
            // that of block 0 plus the block number: if index 5 holds 100, blocks 1 and 2 hold 101
            // and 102 there.
            if (block == 3 || i >= indices)
                QVERIFY2(lines.values.at(k) == -1, qPrintable(QString::number(k)));
            else
                QCOMPARE(lines.values.at(k), lines.values.at(i) + block);
        }
        for (int i = 0; i < indices; ++i) {
            const tmpl::IndexLine& e = eng.lines.at(i);
            if (!e.shown)
                continue;
            // The status limits are 0 and 65535, so that value goes through DriveWord before it is
            // compared; other rows are compared as stored. Only block 0 is held to the limits.
            const qint64 v = e.isStatus() ? image::DriveWord(lines.values.at(i)) : lines.values.at(i);
            QVERIFY2(v >= e.minimum && v <= e.maximum, qPrintable(example + " index " + QString::number(i)));
        }
    }

    void copiedIndicesMatchTheirTarget_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QList<int>>("copied");
        // Indices 21 to 24, 36 and those from 43 up are left out, so nothing is asked of them
        // between 3.0 and 3.2.
        QList<int> to32;
        for (int i = 0; i <= 20; ++i) to32 << i;
        for (int i = 25; i <= 35; ++i) to32 << i;
        for (int i = 37; i <= 42; ++i) to32 << i;
        QList<int> to40;
        for (int i = 0; i <= 42; ++i) to40 << i;
        to40 << 45;
        // 0 to 42 is the whole of release 5.0, which has 43 index lines.
        QList<int> to52;
        for (int i = 0; i <= 42; ++i) to52 << i;
        QTest::newRow("3.0 to 3.2") << "30" << "32" << to32;
        QTest::newRow("3.0 to 4.0") << "30" << "40" << to40;
        QTest::newRow("5.0 to 5.2") << "50" << "52" << to52;
    }
    // A copied index has the same fields in both releases' templates; only a
    // hidden index may become shown.
    void copiedIndicesMatchTheirTarget()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QList<int>, copied);
        for (const QString lang : {"ita", "eng"}) {
            const tmpl::DataTemplate a = Data(from, lang);
            const tmpl::DataTemplate b = Data(to, lang);
            for (int i : copied) {
                const QByteArray where = (from + " " + to + " index " + QString::number(i)).toLatin1();
                QVERIFY2(!(a.lines.at(i).shown && !b.lines.at(i).shown), where);
                // Joining with tabs compares all the fields of two shown lines at once.
                const QString fa = a.lines.at(i).shown ? a.lines.at(i).fields.join('\t') : a.lines.at(i).fields.at(0);
                const QString fb = b.lines.at(i).shown ? b.lines.at(i).fields.join('\t') : b.lines.at(i).fields.at(0);
                QVERIFY2(fa == fb, where);
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestShippedData)
#include "test_shipped_data.moc"
