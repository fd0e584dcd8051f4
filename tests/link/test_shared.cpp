// The caption tables, the shared messages and the release display.
#include "link/captions.h"
#include "link/state.h"
#include "link/steps.h"
#include "platform/messagebox.h"

#include <QtTest>

using namespace hx;

namespace {
// The shared state by name, as the program sees it now.
QVariantMap SharedState()
{
    // Each key must match, letter for letter, a name in the rows of startValues_data, because the
    // test looks values up by that text. The map holds copies made at the moment of the call, so
    // later writes to the variables leave an earlier map unchanged.
    return {
        {"DriveNumber", DriveNumber},
        {"DriveRelease", DriveRelease},
        {"LastCommError", LastCommError},
        {"CommEnabled", CommEnabled},
        {"ReconnectPending", ReconnectPending},
        {"ComPortNumber", ComPortNumber},
        {"ScopeComPort", ScopeComPort},
        {"CmdCodeAddr", CmdCodeAddr},
        {"CmdExecAddr", CmdExecAddr},
        {"AfwEnableAddr", AfwEnableAddr},
        {"AfwThresholdAddr", AfwThresholdAddr},
        {"ThermalSelAddr", ThermalSelAddr},
        {"R101Addr", R101Addr},
        {"LanguageIndex", LanguageIndex},
        {"KeypadUnlocked", KeypadUnlocked},
        {"PasswordOk", PasswordOk},
        {"AnalogOutSelection", AnalogOutSelection},
        {"ParamLineCount", ParamLineCount},
        {"TriggerKnobActive", TriggerKnobActive},
    };
}
} // namespace

// Lets a pointer to a caption table travel as a test data column, from addColumn in
// captionTables_data to QFETCH in captionTables. The macro has to stand outside any namespace,
// hence the full hx:: name.
Q_DECLARE_METATYPE(const hx::CaptionTable*)

class TestShared : public QObject {
    Q_OBJECT

    QVariantMap atStart_;

private slots:
    // Runs before anything of this program touched the shared state.
    void initTestCase() { atStart_ = SharedState(); }

    // Every variable starts at 0, false or the empty text: the link is off,
    // no drive is picked and no address is set.
    void startValues_data()
    {
        QTest::addColumn<QString>("name");
        // A QVariant column lets one table hold numbers, flags and a text side by side.
        QTest::addColumn<QVariant>("value");
        // A variable added to SharedState() is checked only once it has a row here too; a row
        // without an entry there fails the lookup.
        QTest::newRow("DriveNumber") << "DriveNumber" << QVariant(0);
        QTest::newRow("DriveRelease") << "DriveRelease" << QVariant(0);
        QTest::newRow("LastCommError") << "LastCommError" << QVariant(QString());
        QTest::newRow("CommEnabled") << "CommEnabled" << QVariant(false);
        QTest::newRow("ReconnectPending") << "ReconnectPending" << QVariant(false);
        QTest::newRow("ComPortNumber") << "ComPortNumber" << QVariant(0);
        QTest::newRow("ScopeComPort") << "ScopeComPort" << QVariant(0);
        QTest::newRow("CmdCodeAddr") << "CmdCodeAddr" << QVariant(0);
        QTest::newRow("CmdExecAddr") << "CmdExecAddr" << QVariant(0);
        QTest::newRow("AfwEnableAddr") << "AfwEnableAddr" << QVariant(0);
        QTest::newRow("AfwThresholdAddr") << "AfwThresholdAddr" << QVariant(0);
        QTest::newRow("ThermalSelAddr") << "ThermalSelAddr" << QVariant(0);
        QTest::newRow("R101Addr") << "R101Addr" << QVariant(0);
        QTest::newRow("LanguageIndex") << "LanguageIndex" << QVariant(0);
        QTest::newRow("KeypadUnlocked") << "KeypadUnlocked" << QVariant(false);
        QTest::newRow("PasswordOk") << "PasswordOk" << QVariant(false);
        QTest::newRow("AnalogOutSelection") << "AnalogOutSelection" << QVariant(0);
        QTest::newRow("ParamLineCount") << "ParamLineCount" << QVariant(0);
        QTest::newRow("TriggerKnobActive") << "TriggerKnobActive" << QVariant(false);
    }
    void startValues()
    {
        QFETCH(QString, name);
        QFETCH(QVariant, value);
        // Checked first because value() gives an invalid QVariant for an unknown name, which would
        // look like a wrong start value instead of a missing entry. The comparison uses the map
        // taken in initTestCase, since other tests here write LanguageIndex.
        QVERIFY(atStart_.contains(name));
        QCOMPARE(atStart_.value(name), value);
    }

    // Every caption of the three-language tables, read the only way the
    // windows read them: Caption() at the language index.
    void captionTables_data()
    {
        // The column carries the table's address, not its texts, so the rows can be built before
        // InitCaptionTables() has run; the texts are read only in the test itself.
        QTest::addColumn<const CaptionTable*>("table");
        QTest::addColumn<QString>("italian");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("french");
        // The table must come in by reference: with a by-value parameter, &table would point at a
        // copy that is gone when the row is run.
        auto row = [](const char* name, const CaptionTable& table, const char* it, const char* en, const char* fr) {
            QTest::newRow(name) << &table << QString::fromUtf8(it) << QString::fromUtf8(en) << QString::fromUtf8(fr);
        };
        row("TxtOption", TxtOption, "Opzione", "Option", "Choix");
        row("TxtProgram", TxtProgram, "Programma", "Program", "Program");
        row("TxtParameter", TxtParameter, "Parametri", "Parameter", "Parameter");
        row("TxtOperation", TxtOperation, "Operazione", "Operation mode", "Operation");
        row("TxtComPortNumber", TxtComPortNumber, "Numero Com Port:", "Com Port Number:", "");
        row("TxtFile", TxtFile, "File", "File", "Fichier");
        row("TxtSaveFile", TxtSaveFile, "Salva file:", "Save file as:", "Sauvegarder:");
        row("TxtOpenFile", TxtOpenFile, "Apri file:", "Open file:", "Ouvrir fichier:");
        // The blank at the end of the Italian text counts, as the strings are compared whole.
        row("TxtParameters", TxtParameters, "Parametri ", "Parameters", "Parametres");
        row("TxtCommStatus", TxtCommStatus, "Stato comunicazione", "Communication Error", "Communication Serie");
        row("TxtDriveAddress", TxtDriveAddress, "Numero drive:", "Address drive:", "Addresse drive");
        row("TxtPhasing", TxtPhasing, "AUTOPHASING", "PHASING", "MISE EN PHASE");
        row("TxtCurrentOffset", TxtCurrentOffset, "TARATURA OFFSET", "CURRENT OFFSET", "TARAGE OFFSET");
        row("TxtVariables", TxtVariables, "VARIABILI<    VORN", "VORN<  VARIABLES", "VARIABLES<    VORN");
    }
    void captionTables()
    {
        QFETCH(const CaptionTable*, table);
        QFETCH(QString, italian);
        QFETCH(QString, english);
        QFETCH(QString, french);
        // The order here is the language index: 0 Italian, 1 English, 2 French.
        const QStringList texts{italian, english, french};
        // Filled anew for each row, so a row also passes when it is run alone.
        InitCaptionTables();
        for (int language = 0; language < 3; ++language) {
            // Caption() is handed only the table, so the language has to be set through the shared
            // index before each call.
            LanguageIndex = language;
            QCOMPARE(Caption(*table), texts.at(language));
        }
        // A second filling stores the same texts.
        InitCaptionTables();
        for (int language = 0; language < 3; ++language) {
            LanguageIndex = language;
            QCOMPARE(Caption(*table), texts.at(language));
        }
        // No other language index reads past the table.
        for (int language : {3, 4, -1, 32767}) {
            // With three languages the valid indexes are 0 to 2: 3 is the first one past the end
            // and -1 the first below the start. Each of these must give an empty text.
            LanguageIndex = language;
            QCOMPARE(Caption(*table), QString());
        }
        // The index is shared by the whole process, so it goes back to its start value for the
        // tests that follow.
        LanguageIndex = 0;
    }

    void scopeReleaseMessage_data()
    {
        QTest::addColumn<int>("lang");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("it") << 0 << "HX4400 Loader" << QString::fromUtf8("La funzione oscilloscopio è presente dalla versione 1.700 in poi.");
        QTest::newRow("en") << 1 << "HX440 Loader" << "The oscilloscope function is present from the 1.700 version.";
        QTest::newRow("fr") << 2 << "HX4400 Loader" << "La fonction oscilloscope est presente a partir de la version 1.700.";
    }
    void scopeReleaseMessage()
    {
        QFETCH(int, lang);
        QFETCH(QString, title);
        QFETCH(QString, text);
        // Must exist before the message is shown, since the checks below read the box from its
        // list.
        MsgSeam seam;
        ShowScopeReleaseMsg(lang);
        // The count comes before boxes[0] is read: a failed QCOMPARE leaves the function, so an
        // empty list is never indexed.
        QCOMPARE(seam.boxes.size(), 1);
        QCOMPARE(seam.boxes[0].title, title);
        QCOMPARE(seam.boxes[0].text, text);
        QCOMPARE(seam.boxes[0].icon, MsgIcon::Critical);
        QCOMPARE(seam.boxes[0].buttons, MsgButtons::Ok);
    }

    void scopeReleaseMessageOtherIndexShowsNothing()
    {
        MsgSeam seam;
        // The first index past the three languages; it must not fall back to one of them.
        int lang = 3;
        ShowScopeReleaseMsg(lang);
        QVERIFY(seam.boxes.isEmpty());
    }

    void commErrorMessage()
    {
        MsgSeam seam;
        // Three calls, two boxes: index 1 gives the English box first, index 0 the Italian one
        // second, and index 5 adds none.
        int lang = 1;
        ShowCommError(lang);
        lang = 0;
        ShowCommError(lang);
        lang = 5;
        ShowCommError(lang);
        QCOMPARE(seam.boxes.size(), 2);
        QCOMPARE(seam.boxes[0].title, QString("Communication Error"));
        QCOMPARE(seam.boxes[0].text, QString("Communication error between HX4400 and PC.\rCheck PINouts of the connection cable.\r"
                                             "Follow again the procedure,if always in error see the Help on Line."));
        QCOMPARE(seam.boxes[1].title, QString("Errore di comunicazione"));
        // Of the Italian text only the line breaks are checked: two, as many as in the English
        // text above.
        QCOMPARE(seam.boxes[1].text.count('\r'), 2);
    }

    void releaseGateTexts()
    {
        QCOMPARE(ReleaseGateText(0, GateText::Release200), QString::fromUtf8("Modalità disponibile SOLO nelle versioni 3.20x e 5.2000"));
        // The second argument picks the wording: in English, Release20x speaks of "3.20x" where
        // Release200 speaks of "3.200". Index 2 with Release200 also yields an English sentence.
        QCOMPARE(ReleaseGateText(1, GateText::Release20x), QString("Function is available for 3.20x version and 5.200 version."));
        QCOMPARE(ReleaseGateText(2, GateText::Release200), QString("Function is available for 3.200 version and 5.200 version."));
        // The accepted releases are single values, not a range: 3202 lies between 3201 and 3203
        // and is still refused below.
        for (int r : {3200, 3201, 3203, 3204, 3205, 5200})
            QVERIFY(IsGatedRelease(r));
        for (int r : {0, 1700, 3202, 3206, 5201})
            QVERIFY(!IsGatedRelease(r));
    }

    void releaseDisplay()
    {
        // The dot goes in after the first character: "3200" splits into "3" and "200".
        QCOMPARE(ReleaseDisplay("3200"), QString("3.200"));
        QCOMPARE(ReleaseDisplay("1700"), QString("1.700"));
        // With one character nothing follows the dot, yet the dot is still added.
        QCOMPARE(ReleaseDisplay("0"), QString("0."));
        // Outer blanks go before the dot is placed; otherwise the leading blank would count as the
        // first character.
        QCOMPARE(ReleaseDisplay(" 5200 "), QString("5.200"));
    }
};

// Runs the tests under a QCoreApplication, so no display is needed and no widget can be created.
QTEST_GUILESS_MAIN(TestShared)
#include "test_shared.moc"
