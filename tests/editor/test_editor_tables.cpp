// The editor's tables without a window: the read pass's requests per release,
// the conversions both ways and the words of the release-dependent fields.
#include "editor/fields.h"

#include <QtTest>

using namespace hx::editor;

Q_DECLARE_METATYPE(Conv)
Q_DECLARE_METATYPE(Factor)

class TestEditorTables : public QObject {
    Q_OBJECT
private slots:
    // The reads of a pass in row order, "-" where ind_mot and res_mot take
    // their twins' values.
    void readPassPlan_data()
    {
        QTest::addColumn<int>("release");
        QTest::addColumn<QString>("plan");
        const QString rows1to40 =
            "619 684 620 %1 745 676 %2 736 735 590 589 591 737 588 731 863 671 747 512 569 696 730 862 861 709 722 "
            "725 710 711 584 583 688 513 697 631 712 701 691 691 712 - ";
        const QString rows41to66 = "697 864 565 566 679 988 990 %1 961 %2 975 976 974 981 992 %3 868 980 971 968 "
                                   "1008 1013 1012 1000 1009 1011";
        for (int r : {3200, 3201, 3203, 3204, 3205})
            QTest::newRow(qPrintable(QString::number(r)))
                << r << rows1to40.arg(986).arg(985) + rows41to66.arg(960).arg(959).arg(958);
        QTest::newRow("5200") << 5200
                              << rows1to40.arg(763).arg(672) + rows41to66.arg(972).arg(971).arg(970)
                                     + " 958 959 960 961 962 963 964 965 966 967";
    }
    void readPassPlan()
    {
        QFETCH(int, release);
        QFETCH(QString, plan);
        QStringList got;
        int reads = 0;
        for (const ReadStep& s : ReadPassPlan(release)) {
            got << (s.row ? QString::number(s.address) : QStringLiteral("-"));
            reads += s.row != nullptr;
        }
        QCOMPARE(got.join(' '), plan);
        QCOMPARE(reads, release == 5200 ? 76 : 66);
    }

    void shownValues_data()
    {
        QTest::addColumn<Conv>("conv");
        QTest::addColumn<int>("raw");
        QTest::addColumn<double>("shown");
        QTest::newRow("x10 3277") << Conv::Times10 << 3277 << 32770.0;
        QTest::newRow("x10 9999") << Conv::Times10 << 9999 << 99990.0;
        QTest::newRow("x10 -1") << Conv::Times10 << -1 << -10.0;
        QTest::newRow("x10 past 16 bits") << Conv::Times10 << -32768 << -327680.0;
        QTest::newRow("/10 32") << Conv::Div10 << 32 << 3.2;
        QTest::newRow("/10 35") << Conv::Div10 << 35 << 3.5;
        QTest::newRow("/10 -5") << Conv::Div10 << -5 << -0.5;
        QTest::newRow("/100 745") << Conv::Div100 << 745 << 7.45;
        QTest::newRow("/1000 3200") << Conv::Div1000 << 3200 << 3.2;
        QTest::newRow("raw") << Conv::Raw << -32768 << -32768.0;
    }
    void shownValues()
    {
        QFETCH(Conv, conv);
        QFETCH(int, raw);
        QFETCH(double, shown);
        QCOMPARE(ShownValue(conv, raw), shown);
    }

    // The value texts of writes.
    void valueTexts_data()
    {
        QTest::addColumn<Factor>("factor");
        QTest::addColumn<double>("shown");
        QTest::addColumn<QString>("text");
        QTest::newRow("acceleration 1500") << Factor::Div10 << 1500.0 << "150";
        QTest::newRow("notch gain 0.25") << Factor::Times100 << 0.25 << "25";
        QTest::newRow("ID 12.5") << Factor::Times100 << 12.5 << "1250";
        QTest::newRow("tacho scale 7.5") << Factor::Times10 << 7.5 << "75";
        QTest::newRow("0.29 x 100") << Factor::Times100 << 0.29 << "29";
        QTest::newRow("inductance 1.5") << Factor::Times100 << 1.5 << "150";
        QTest::newRow("as shown -50") << Factor::AsShown << -50.0 << "-50";
        QTest::newRow("irefmax 12.5") << Factor::Times10 << 12.5 << "125";
    }
    void valueTexts()
    {
        QFETCH(Factor, factor);
        QFETCH(double, shown);
        QFETCH(QString, text);
        QCOMPARE(ValueText(RawOf(factor, shown)), text);
    }

    void fitsWord_data()
    {
        QTest::addColumn<double>("raw");
        QTest::addColumn<bool>("fits");
        QTest::newRow("32767") << 32767.0 << true;
        QTest::newRow("32767.5 rounds to 32768") << 32767.5 << false;
        QTest::newRow("-32768") << -32768.0 << true;
        QTest::newRow("-32768.5 rounds to even -32768") << -32768.5 << true;
        QTest::newRow("-32769") << -32769.0 << false;
        QTest::newRow("ID 900 x 100") << 90000.0 << false;
    }
    void fitsWord()
    {
        QFETCH(double, raw);
        QFETCH(bool, fits);
        QCOMPARE(FitsWord(raw), fits);
    }

    // The words that move with the release come from the release itself.
    void releaseWords_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("on3200");
        QTest::addColumn<int>("on5200");
        QTest::newRow("e1000") << "e1000" << 986 << 763;
        QTest::newRow("lwmot") << "lwmot" << 985 << 672;
        QTest::newRow("ind_mot") << "ind_mot" << 985 << 672;
        QTest::newRow("afwenable") << "afwenable" << 959 << 971;
        QTest::newRow("selptc") << "selptc" << 960 << 972;
        QTest::newRow("selntc") << "selntc" << 960 << 972;
    }
    void releaseWords()
    {
        QFETCH(QString, field);
        QFETCH(int, on3200);
        QFETCH(int, on5200);
        WordRef w;
        if (const NumericWrite* n = NumericWriteOf(field))
            w = n->word;
        else if (const CheckWrite* c = CheckWriteOf(field))
            w = c->word;
        else if (const OptionWrite* o = OptionWriteOf(field))
            w = o->word;
        else
            QFAIL("no such field");
        QCOMPARE(AddressOf(w, 3200), on3200);
        QCOMPARE(AddressOf(w, 3205), on3200);
        QCOMPARE(AddressOf(w, 5200), on5200);
    }
};

QTEST_GUILESS_MAIN(TestEditorTables)
#include "test_editor_tables.moc"
