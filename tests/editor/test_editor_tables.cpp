// The editor's tables without a window: the read pass's requests per release,
// the conversions both ways and the words of the release-dependent fields.
#include "editor/fields.h"

#include <QtTest>

using namespace hx::editor;

// Test data columns keep their cells as QVariant-compatible values, so both enums must be known to
// Qt's metatype system before a column or QFETCH uses them. The macro specialises a Qt template
// and has to stand at global scope, outside the class.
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
        // The markers stand for the words that move: %1 is the word of e1000, %2 that of lwmot.
        // The text holds 40 addresses and one "-", and its trailing space separates it from the
        // next part when the two are joined. Repeats such as 691 691 are deliberate: a word shown
        // by two rows is read twice.
        const QString rows1to40 =
            "619 684 620 %1 745 676 %2 736 735 590 589 591 737 588 731 863 671 747 512 569 696 730 862 861 709 722 "
            "725 710 711 584 583 688 513 697 631 712 701 691 691 712 - ";
        const QString rows41to66 = "697 864 565 566 679 988 990 %1 961 %2 975 976 974 981 992 %3 868 980 971 968 "
                                   "1008 1013 1012 1000 1009 1011";
        // Each arg() fills the lowest marker left, so the order of the calls decides which word
        // lands where. The calls bind before the +, so both parts are filled separately and %1 can
        // mean 986 in one and 960 in the other.
        for (int r : {3200, 3201, 3203, 3204, 3205})
            QTest::newRow(qPrintable(QString::number(r)))
                << r << rows1to40.arg(986).arg(985) + rows41to66.arg(960).arg(959).arg(958);
        // Here the moved words give way to other addresses and ten reads follow at the end. Some
        // addresses then occur twice for different fields: 961 is read for deadband and again for
        // var04.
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
            // A step without a row sends no request, so it appears in the plan but is left out of
            // the count.
            got << (s.row ? QString::number(s.address) : QStringLiteral("-"));
            reads += s.row != nullptr;
        }
        QCOMPARE(got.join(' '), plan);
        // 40 reads in the first part and 26 in the second make 66; the ten extra ones on 5200 make
        // 76.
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
        // The shown value may leave the 16-bit range although the raw word cannot: -32768 x 10 is
        // -327680, so the conversion must not be done in 16 bits.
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
        // For doubles QCOMPARE allows a small relative error, which fractions such as 3.2 need.
        // That tolerance shrinks to nothing around zero, so a row expecting 0 would have to match
        // exactly.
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
        // In binary floating point 0.29 x 100 comes out just below 29, so cutting off the decimals
        // would send 28. The value has to be rounded on its way to the text.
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
        // The range applies to the rounded value, with halves going to the even neighbour: 32767.5
        // becomes 32768 and is out, while -32768.5 becomes -32768 and still fits.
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
        // A field is looked up in the numeric, check and option write tables in turn, each giving
        // null for a name it lacks. QFAIL returns from the test, so an empty WordRef is never
        // resolved.
        if (const NumericWrite* n = NumericWriteOf(field))
            w = n->word;
        else if (const CheckWrite* c = CheckWriteOf(field))
            w = c->word;
        else if (const OptionWrite* o = OptionWriteOf(field))
            w = o->word;
        else
            QFAIL("no such field");
        QCOMPARE(AddressOf(w, 3200), on3200);
        // The first and last of the 32xx releases must resolve to the same address.
        QCOMPARE(AddressOf(w, 3205), on3200);
        QCOMPARE(AddressOf(w, 5200), on5200);
    }

    // The fields that show a word on a release.
    void fieldsShowing_data()
    {
        QTest::addColumn<int>("word");
        QTest::addColumn<int>("release");
        QTest::addColumn<QString>("fields");
        QTest::newRow("712") << 712 << 3200 << "filtroerrvel filtro_rif_corrente";
        QTest::newRow("691") << 691 << 3203 << "OffsetRifAn offset_analog";
        QTest::newRow("985 on 32xx") << 985 << 3200 << "lwmot ind_mot";
        QTest::newRow("672 on 5200") << 672 << 5200 << "lwmot ind_mot";
        // An empty text stands for an empty list: on 32xx lwmot and ind_mot have moved to 985, and
        // no field is left on 672.
        QTest::newRow("672 on 32xx") << 672 << 3205 << "";
        QTest::newRow("671") << 671 << 5200 << "rwmot res_mot";
        QTest::newRow("697") << 697 << 3200 << "velrif riferimento_vel";
        QTest::newRow("961 on 32xx") << 961 << 3200 << "deadband";
        QTest::newRow("961 on 5200") << 961 << 5200 << "deadband var04";
        QTest::newRow("971 on 5200") << 971 << 5200 << "afwenable igbttrigger";
        QTest::newRow("971 on 32xx") << 971 << 3200 << "igbttrigger";
        // An option group is reported once, by the field that has its read row: selptc without
        // selntc here, and the carrier selimp rather than its buttons for 583.
        QTest::newRow("960 on 32xx") << 960 << 3200 << "selptc";
        QTest::newRow("583") << 583 << 3200 << "selimp";
    }
    void fieldsShowing()
    {
        QFETCH(int, word);
        QFETCH(int, release);
        QFETCH(QString, fields);
        // The names are joined before comparing, so their order counts as well.
        QCOMPARE(FieldsShowing(word, release).join(' '), fields);
    }

    // The read rows, the live reads, the writes and the design ranges are
    // written as four tables; here they are held against each other. Every
    // live read, write and numeric design belongs to a read row (the mirror
    // fields ind_mot and res_mot to their twin's row) with the same word on
    // every release and the inverse conversion; the display-only fields are
    // the numeric ones without a write; the display format has the decimals
    // of the conversion.
    void tablesAgree()
    {
        const int releases[] = {3200, 3201, 3203, 3204, 3205, 5200};
        const int raws[] = {-32768, -5, 0, 7, 1234, 32767};
        // Gives the first row of that name, or null. Null is an expected answer for ind_mot and
        // res_mot, which have no row of their own, so callers that accept mirrors try the twin
        // next.
        auto rowOf = [](const QString& field) -> const ReadRow* {
            for (int i = 0; i < kReadRowCount; ++i)
                if (field == QLatin1String(kReadRows[i].field))
                    return &kReadRows[i];
            return nullptr;
        };
        auto numeric = [](Conv c) {
            return c == Conv::Raw || c == Conv::Times10 || c == Conv::Div10 || c == Conv::Div100 || c == Conv::Div1000;
        };
        auto decimals = [](Conv c) {
            return c == Conv::Div10 ? 1 : c == Conv::Div100 ? 2 : c == Conv::Div1000 ? 3 : 0;
        };
        // Compares resolved addresses on each listed release, so two references agree when they
        // lead to the same words.
        auto sameWord = [&](const WordRef& a, const WordRef& b) {
            for (int r : releases)
                if (AddressOf(a, r) != AddressOf(b, r))
                    return false;
            return true;
        };
        // Mismatches are collected rather than asserted one by one, so a single run names all of
        // them.
        QStringList faults;

        for (const LiveRead& l : kLiveReads) {
            const ReadRow* r = rowOf(l.field);
            if (!r || r->conv != l.conv)
                faults << QStringLiteral("live %1: conversion").arg(l.field);
            else
                for (int rel : releases)
                    if (AddressOf(r->word, rel) != l.word)
                        faults << QStringLiteral("live %1: word on %2").arg(l.field).arg(rel);
        }

        QStringList written;
        for (const NumericWrite& n : kNumericWrites) {
            written << n.field;
            const ReadRow* r = rowOf(n.field);
            if (!r && n.mirror)
                r = rowOf(n.mirror);
            if (!r || !numeric(r->conv)) {
                faults << QStringLiteral("write %1: no numeric read row").arg(n.field);
                continue;
            }
            if (!sameWord(n.word, r->word))
                faults << QStringLiteral("write %1: word").arg(n.field);
            // Raw to shown and back must return the start: 1234 under Div100 shows 12.34, and
            // Times100 makes 1234 again. With Times10 it would give 123.4 and be reported. The
            // tolerance only absorbs floating-point error; raw 0 alone would accept any scaling.
            for (int raw : raws)
                if (qAbs(RawOf(n.factor, ShownValue(r->conv, raw)) - raw) > 1e-6)
                    faults << QStringLiteral("write %1: factor against raw %2").arg(n.field).arg(raw);
            if (n.mirror) {
                const NumericWrite* t = NumericWriteOf(n.mirror);
                // Mirrors must name each other and share factor and word, since either twin can be
                // the one the user edits.
                if (!t || !t->mirror || QLatin1String(t->mirror) != QLatin1String(n.field) || t->factor != n.factor
                    || !sameWord(t->word, n.word))
                    faults << QStringLiteral("write %1: mirror %2").arg(n.field, n.mirror);
            }
        }
        for (const CheckWrite& c : kCheckWrites) {
            const ReadRow* r = rowOf(c.field);
            if (!r || r->conv != Conv::Check || !sameWord(c.word, r->word))
                faults << QStringLiteral("check %1").arg(c.field);
        }
        for (const OptionWrite& o : kOptionWrites) {
            // An option without a carrier belongs to the selptc/selntc pair, whose single read row
            // is named selptc.
            const ReadRow* r = rowOf(o.carrier ? o.carrier : "selptc");
            if (!r || r->conv != (o.carrier ? Conv::Carrier : Conv::Pair) || !sameWord(o.word, r->word))
                faults << QStringLiteral("option %1").arg(o.field);
        }
        for (const VarWrite& v : kVarWrites) {
            const ReadRow* r = rowOf(v.field);
            // Only 5200 is compared, as the exchange variables are read on that release alone.
            if (!r || r->conv != Conv::Text || AddressOf(r->word, 5200) != v.word)
                faults << QStringLiteral("variable %1").arg(v.field);
        }

        QStringList designed;
        for (const NumericDesign& d : kNumericDesign) {
            designed << d.field;
            const NumericWrite* n = NumericWriteOf(d.field);
            const ReadRow* r = rowOf(d.field);
            // A design without its own row can reach the twin's only through its write entry, so a
            // display-only field needs a row itself.
            if (!r && n && n->mirror)
                r = rowOf(n->mirror);
            if (!r || !numeric(r->conv)) {
                faults << QStringLiteral("design %1: no numeric read row").arg(d.field);
                continue;
            }
            if (d.displayOnly != (n == nullptr))
                faults << QStringLiteral("design %1: display-only against the writes").arg(d.field);
            const QString format = QLatin1String(d.format);
            // Counts the characters after the point: a format 0.00 has size 4 and its point at
            // index 1, giving 4 - 1 - 1 = 2, as Div100 requires. Anything appended after the
            // decimals would be counted too.
            const int places = format.contains('.') ? int(format.size() - format.indexOf('.') - 1) : 0;
            if (places != decimals(r->conv))
                faults << QStringLiteral("design %1: format %2").arg(d.field, format);
        }
        // Every numeric read row has its design, every check row its write.
        for (int i = 0; i < kReadRowCount; ++i) {
            const ReadRow& r = kReadRows[i];
            if (numeric(r.conv) && !designed.contains(QLatin1String(r.field)))
                faults << QStringLiteral("row %1: no design").arg(r.row);
            if (r.conv == Conv::Check && !CheckWriteOf(QLatin1String(r.field)))
                faults << QStringLiteral("row %1: no write").arg(r.row);
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
        // The totals catch what the cross-checks accept, such as an unmirrored write removed while
        // its design turns display-only. Adding or removing an entry means adjusting them.
        QCOMPARE(written.size(), 40);
        QCOMPARE(designed.size(), 44);
    }
};

// This main creates no GUI application, so tests added here must not construct widgets.
QTEST_GUILESS_MAIN(TestEditorTables)
#include "test_editor_tables.moc"
