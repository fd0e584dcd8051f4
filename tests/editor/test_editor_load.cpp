// The editor's load against the simulated drive: the communication-state
// window closed, release gating, the tree, the limits from the drive, the
// keypad gate, the sensor options, captions, page switching and centring.
#include "editorfixture.h"
#include "platform/center.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QtTest>
#include <memory>

using namespace hx;
using edtest::Fixture;

namespace {

// "field min..max" for each limited field, in a fixed order.
QString Limits(EditorWindow* w)
{
    // The result is one comparable line, so a failed QCOMPARE shows the limits of all these fields
    // at once instead of stopping at the first wrong one.
    QStringList out;
    // The expected strings in limits_data() are written out in this order; a field added or moved
    // here has to be added or moved in each of those rows too.
    for (const char* f : {"tglmot", "irefmax", "id_ref", "corr_rif", "velmax", "velrif", "rpmmot", "ini_sfasa"}) {
        NumEdit* e = w->num(f);
        // The limits are doubles and arg() prints them in its short general form, so a maximum of
        // 30.0 reads "30" and one of 12.3 reads "12.3". The expected strings rely on that form.
        out << QStringLiteral("%1 %2..%3").arg(f).arg(e->minimum()).arg(e->maximum());
    }
    return out.join(", ");
}

// Flattens the tree, top-level items and their direct children, into one list in display order. A
// child gets two leading spaces, so a page node that had moved up to root level would compare
// unequal even with the right text. Deeper levels are not walked.
QStringList NodeTexts(QTreeWidget* tree)
{
    QStringList out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* root = tree->topLevelItem(i);
        out << root->text(0);
        for (int j = 0; j < root->childCount(); ++j)
            out << "  " + root->child(j)->text(0);
    }
    return out;
}

// Names of the pages now shown, in the fixed order of the list below and not in the order they
// were shown. An empty list means no page at all, which is what the load leaves behind.
QStringList VisiblePages(EditorWindow* w)
{
    QStringList out;
    // isVisibleTo(w) asks whether the page would show if the window did, so the answer does not
    // depend on the editor itself being on screen.
    for (const char* p : {"drivepar", "Encoder", "resolver", "controlloop", "motorpar", "variables", "dacs"})
        if (w->frame(p)->isVisibleTo(w))
            out << p;
    return out;
}

// Finds a node by its whole caption at any depth, without the two spaces NodeTexts() adds. Returns
// null when there is no such node. The exact match matters on release 5200, where "Variables" and
// "Variables DACS" both exist.
QTreeWidgetItem* Node(EditorWindow* w, const QString& text)
{
    const QList<QTreeWidgetItem*> found = w->TreeView1->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}


// Where each field and its label sit: the field, its label (none for an
// option button, whose group the label names), and the group boxes around
// them from the nearest outward, each as name and caption. Frame4's caption
// names a motor series of our own choosing: "*" takes any caption.
struct Seat {
    // Looked up with control(), like the label, so an entry may be an input, a group box such as
    // Frame1, or a plain label such as Label74.
    const char* field;
    // Null where there is no label to check. Otherwise the label must sit in exactly the same
    // groups as the field, since one string serves for both.
    const char* label;
    // Must match the output of GroupsAround() character for character. A field in Frame10 on the
    // first page reads: Frame10 "RR Protection" < drivepar "Drive Parameters". Trailing spaces in
    // a caption count, as in "Variables ".
    const char* groups;
};
// The group captions here are the same for Italian and English, so fieldsSitInTheirGroups() uses
// this one table for both languages.
const Seat kSeats[] = {
    {"sogliaptc", "Label21", "drivepar \"Drive Parameters\""},
    {"resrec", "Label22", "drivepar \"Drive Parameters\""},
    {"tachoscale", "Label23", "drivepar \"Drive Parameters\""},
    {"velmax", "Label24", "drivepar \"Drive Parameters\""},
    {"irefmax", "Label25", "drivepar \"Drive Parameters\""},
    {"maxrefin", "Label38", "drivepar \"Drive Parameters\""},
    {"deadband", "Label56", "drivepar \"Drive Parameters\""},
    {"maxrefil", "Label46", "drivepar \"Drive Parameters\""},
    {"rren", "Label55", "Frame10 \"RR Protection\" < drivepar \"Drive Parameters\""},
    {"rrpower", "Label76", "Frame10 \"RR Protection\" < drivepar \"Drive Parameters\""},
    {"rrtimecoeff", "Label77", "Frame10 \"RR Protection\" < drivepar \"Drive Parameters\""},
    {"afwenable", "Label57", "drivepar \"Drive Parameters\""},
    {"notchenable", "Label61", "Frame6 \"Notch Filter\" < drivepar \"Drive Parameters\""},
    {"notchfreq", "Label47", "Frame6 \"Notch Filter\" < drivepar \"Drive Parameters\""},
    {"notchbw", "Label48", "Frame6 \"Notch Filter\" < drivepar \"Drive Parameters\""},
    {"notchgain", "Label49", "Frame6 \"Notch Filter\" < drivepar \"Drive Parameters\""},
    {"accelerazione", "Label26", "Frame6 \"Notch Filter\" < drivepar \"Drive Parameters\""},
    {"decelerazione", "Label32", "Frame6 \"Notch Filter\" < drivepar \"Drive Parameters\""},
    {"i2tenable", "Label58", "Frame5 \"I2T IGBT Property\" < drivepar \"Drive Parameters\""},
    {"faulti2ten", "Label59", "Frame5 \"I2T IGBT Property\" < drivepar \"Drive Parameters\""},
    {"timei2t", "Label60", "Frame5 \"I2T IGBT Property\" < drivepar \"Drive Parameters\""},
    {"Label74", nullptr, "Frame5 \"I2T IGBT Property\" < drivepar \"Drive Parameters\""},
    {"encmot", "Label39", "Encoder \"Encoder\""},
    {"polres", "Label41", "resolver \"Resolver\""},
    {"Frame1", "Label43", "resolver \"Resolver\""},
    {"Option1", nullptr, "Frame1 \"\" < resolver \"Resolver\""},
    {"Option2", nullptr, "Frame1 \"\" < resolver \"Resolver\""},
    {"Option3", nullptr, "Frame1 \"\" < resolver \"Resolver\""},
    {"Frame2", "Label42", "resolver \"Resolver\""},
    {"Option4", nullptr, "Frame2 \"\" < resolver \"Resolver\""},
    {"Option5", nullptr, "Frame2 \"\" < resolver \"Resolver\""},
    {"Option6", nullptr, "Frame2 \"\" < resolver \"Resolver\""},
    {"Option7", nullptr, "Frame2 \"\" < resolver \"Resolver\""},
    {"Option8", nullptr, "Frame2 \"\" < resolver \"Resolver\""},
    {"zerosel", nullptr, "resolver \"Resolver\""},
    {"selimp", nullptr, "resolver \"Resolver\""},
    {"velrif", "Label12", "Frame8 \"Speed Loop\" < controlloop \"Control Loop\""},
    {"vkp", "Label13", "Frame8 \"Speed Loop\" < controlloop \"Control Loop\""},
    {"vki", "Label14", "Frame8 \"Speed Loop\" < controlloop \"Control Loop\""},
    {"filtrovel", "Label19", "Frame8 \"Speed Loop\" < controlloop \"Control Loop\""},
    {"filtroerrvel", "Label15", "Frame8 \"Speed Loop\" < controlloop \"Control Loop\""},
    {"OffsetRifAn", "Label1", "Frame8 \"Speed Loop\" < controlloop \"Control Loop\""},
    {"corr_rif", "Label18", "Frame7 \"Current Loop\" < controlloop \"Control Loop\""},
    {"filtro_rif_corrente", "Label16", "Frame7 \"Current Loop\" < controlloop \"Control Loop\""},
    {"offset_analog", "Label17", "Frame7 \"Current Loop\" < controlloop \"Control Loop\""},
    {"res_mot", "Label50", "Frame7 \"Current Loop\" < controlloop \"Control Loop\""},
    {"ind_mot", "Label51", "Frame7 \"Current Loop\" < controlloop \"Control Loop\""},
    {"polmot", "Label27", "motorpar \"Motor Parameters\""},
    {"tensmot", "Label28", "motorpar \"Motor Parameters\""},
    {"rpmmot", "Label29", "motorpar \"Motor Parameters\""},
    {"sg_par", "Label30", "motorpar \"Motor Parameters\""},
    {"id_ref", "Label31", "motorpar \"Motor Parameters\""},
    {"tglmot", "Label33", "motorpar \"Motor Parameters\""},
    {"e1000", "Label34", "motorpar \"Motor Parameters\""},
    {"rwmot", "Label35", "motorpar \"Motor Parameters\""},
    {"lwmot", "Label36", "motorpar \"Motor Parameters\""},
    {"aphapos", "Label37", "motorpar \"Motor Parameters\""},
    {"ini_sfasa", "Label53", "Frame4 \"*\" < motorpar \"Motor Parameters\""},
    {"max_sfasa", "Label54", "Frame4 \"*\" < motorpar \"Motor Parameters\""},
    {"selptc", nullptr, "Frame3 \"Selection PTC/NTC\" < motorpar \"Motor Parameters\""},
    {"selntc", nullptr, "Frame3 \"Selection PTC/NTC\" < motorpar \"Motor Parameters\""},
    {"type_motor", "Label75", "Frame9 \"Vorn motor database\" < motorpar \"Motor Parameters\""},
    {"changemotor", "Label44", "Frame9 \"Vorn motor database\" < motorpar \"Motor Parameters\""},
    {"sofrel", "Label2", "variables \"Variables \""},
    {"riferimento_vel", "Label3", "variables \"Variables \""},
    {"velmis", "Label4", "variables \"Variables \""},
    {"velerr", "Label5", "variables \"Variables \""},
    {"vbus", "Label6", "variables \"Variables \""},
    {"piu15", "Label7", "variables \"Variables \""},
    {"meno15", "Label8", "variables \"Variables \""},
    {"temprad", "Label9", "variables \"Variables \""},
    {"rr_counter", "Label78", "variables \"Variables \""},
    {"rr_trigger", "Label79", "variables \"Variables \""},
    {"ilimit", "Label10", "variables \"Variables \""},
    {"phaseshift", "Label20", "variables \"Variables \""},
    {"sogliaafw", "Label62", "variables \"Variables \""},
    {"sogliauv", "Label63", "variables \"Variables \""},
    {"i2tigbton", "Label64", "variables \"Variables \""},
    {"igbttrigger", "Label65", "variables \"Variables \""},
    {"igbtcounter", "Label66", "variables \"Variables \""},
    {"marker", "Label80", "variables \"Variables \""},
    {"flschecksum", "Label11", "variables \"Variables \""},
    {"var01", "Label40", "dacs \"Dacs Exchange Variables\""},
    {"var02", "Label45", "dacs \"Dacs Exchange Variables\""},
    {"var03", "Label52", "dacs \"Dacs Exchange Variables\""},
    {"var04", "Label67", "dacs \"Dacs Exchange Variables\""},
    {"var05", "Label68", "dacs \"Dacs Exchange Variables\""},
    {"var06", "Label69", "dacs \"Dacs Exchange Variables\""},
    {"var07", "Label70", "dacs \"Dacs Exchange Variables\""},
    {"var08", "Label71", "dacs \"Dacs Exchange Variables\""},
    {"var09", "Label72", "dacs \"Dacs Exchange Variables\""},
    {"var10", "Label73", "dacs \"Dacs Exchange Variables\""},
};

// Every label of the editor: the field it names (none for the unit label),
// its Italian design caption and its English caption (the Italian one where
// English keeps it).
struct Caption {
    // The object name passed to label(). Taken together these names must cover Label1 to Label80,
    // which captions() checks at its end.
    const char* label;
    // The control whose accessible name must equal the caption without its outer spaces. Null
    // skips both that check and the buddy check.
    const char* field;
    // Expected for Italian and also for French. Held as UTF-8 because of letters such as à and the
    // degree sign, so it has to be read with fromUtf8().
    const char* italian;
    // Expected only for language 1. Where no translation is shown in the window, the Italian text
    // is repeated here, so the field is never null.
    const char* english;
};
// The captions are compared as they stand, spelling and outer spaces included: Label4 in English
// begins with a space and Label77 ends with one. Correcting a text here without changing the
// window makes captions() fail.
const Caption kAllCaptions[] = {
    // Drive Parameters
    {"Label21", "sogliaptc", "Intervento PTC/NTC:", "PTC/NTC Treshold:"},
    {"Label22", "resrec", "Res. Rec. [Ohm]:", "Recovery Resist.[Ohm]:"},
    {"Label23", "tachoscale", "Tachimetrica Scala:", "Tacho Scale:"},
    {"Label24", "velmax", "Massima Velocità [rpm]:", "Max Speed [rpm]:"},
    {"Label25", "irefmax", "Massima Corrente [A]:", "Max Current [A]:"},
    {"Label38", "maxrefin", "Max Rif. Ingresso [V]:", "Max Input Ref.[V]:"},
    {"Label56", "deadband", "Dead Band:", "Dead Band:"},
    {"Label46", "maxrefil", "Max. Rif. I limit [A]:", "Max Ilimit Ref.[A]:"},
    {"Label55", "rren", "Abilita Protezione RR:", "Abilita Protezione RR:"},
    {"Label76", "rrpower", "Potenza RR [W]:", "Potenza RR [W]:"},
    {"Label77", "rrtimecoeff", "Coefficente di Tempo: ", "Coefficente di Tempo: "},
    {"Label57", "afwenable", "Abilita AFW:", "Enable AFW:"},
    {"Label61", "notchenable", "Abilita Notch:", "Enable Notch:"},
    {"Label47", "notchfreq", "Notch Freq. Taglio [Hz]:", "Notch Frequency [Hz]:"},
    {"Label48", "notchbw", "Notch Banda [%Fr.]:", "Notch Bandwidth [F%]:"},
    {"Label49", "notchgain", "Notch Guadagno:", "Notch Gain:"},
    {"Label26", "accelerazione", "Accelerazione [rpm/s]:", "Acceleration [rpm/s]:"},
    {"Label32", "decelerazione", "Decelarazione [rpm/s]:", "Deceleration [rpm/s]:"},
    {"Label58", "i2tenable", "Abilita I2T IGBT:", "Enable I2T IGBT:"},
    {"Label59", "faulti2ten", "Abilita I2T Fault:", "Fault I2T IGBT:"},
    {"Label60", "timei2t", "Tempo I2T IGBT:", "Time I2T IGBT:"},
    {"Label74", nullptr, "msec", "msec"},
    // Encoder and Resolver
    {"Label39", "encmot", "N° impulsi Encoder:", "Encoder Pulses:"},
    {"Label41", "polres", "Poli Resolver:", "Poles:"},
    {"Label43", "Frame1", "Lunghezza Zero:", "Zero Lenght:"},
    {"Label42", "Frame2", "Config. Impulsi Enc:", "Enc. Out Pulses:"},
    // Control Loop
    {"Label12", "velrif", "Velocità Riferimento [rpm]:", "Reference speeed:"},
    {"Label13", "vkp", "VKP - Guadagno Prop.:", "VKP Prop.Gain:"},
    {"Label14", "vki", "VKI Guadagno Int.:", "VKI Int.Gain:"},
    {"Label19", "filtrovel", "Filtro rif. Velocità [Hz]:", "Speed Ref. Filter [Hz]:"},
    {"Label15", "filtroerrvel", "Filtro err. Velocità [Hz]:", "Speed Err. Filter [Hz]:"},
    {"Label1", "OffsetRifAn", "Offset Rif. Analog.:", "Anal. Ref. Offset:"},
    {"Label18", "corr_rif", "Rif. Corrente [A]:", "Refer. Current [A]:"},
    {"Label16", "filtro_rif_corrente", "Filtro Rif. Corrente [Hz]:", "Curr. Ref. Filter [Hz]:"},
    {"Label17", "offset_analog", "Offset Rif. Analog:", "Anal. Ref. Offset:"},
    {"Label50", "res_mot", "Res. Motore [Ohm]:", "Rw Motor [Ohm]:"},
    {"Label51", "ind_mot", "Induttanza Motore [mH]:", "Lw Motor [mH]:"},
    // Motor Parameters
    {"Label27", "polmot", "Poli Motore:", "Poles Motor:"},
    {"Label28", "tensmot", "Tensione Mot. [V]:", "Voltage [V]:"},
    {"Label29", "rpmmot", "Giri Motore [rpm]:", "Speed [rpm]:"},
    {"Label30", "sg_par", "SG:", "SG:"},
    {"Label31", "id_ref", "ID [A]:", "ID [A]:"},
    {"Label33", "tglmot", "Taglia Motore [A]:", "Size Motor [A]:"},
    {"Label34", "e1000", "E1000:", "BEMF:"},
    {"Label35", "rwmot", "Res. Motore [Ohm]:", "Rw Motor [Ohm]:"},
    {"Label36", "lwmot", "Ind. Motore [mH]:", "Lw Motor [mH]:"},
    {"Label37", "aphapos", "AphaPos:", "AphaPos:"},
    {"Label53", "ini_sfasa", "INI Sfasamento [rpm]:", "Ini Phase Shift [rpm]:"},
    {"Label54", "max_sfasa", "MAX Sfasamento [Deg]:", "Max Phase Shift [Deg]:"},
    {"Label75", "type_motor", "Motor Type:", "Motor Type:"},
    {"Label44", "changemotor", "Motor Code:", "Motor Code:"},
    // Variables
    {"Label2", "sofrel", "Firmware Release:", "Firmware Release:"},
    {"Label3", "riferimento_vel", "Rifer. Velocità [rpm]:", "Speed Reference [rpm]:"},
    {"Label4", "velmis", "Velocità misurata [rpm]:", " Detected Speed [rpm]:"},
    {"Label5", "velerr", "Errore Velocità [rpm]:", "Speed Error [rpm]:"},
    {"Label6", "vbus", "Tensione BUS [V]:", "Bus Voltage [V]:"},
    {"Label7", "piu15", "Tensione +15V:", "+15 Voltage [V]:"},
    {"Label8", "meno15", "Tensione -15V:", "-15 Voltage [V]:"},
    {"Label9", "temprad", "Temperatura Rad [°C]:", "Heatsink temp [°C]:"},
    {"Label78", "rr_counter", "RR Counter:", "RR Counter:"},
    {"Label79", "rr_trigger", "RR Trigger:", "RR Trigger:"},
    {"Label10", "ilimit", "ILimit [A]:", "Ilimit Max [A]:"},
    {"Label20", "phaseshift", "Sfasamento:", "Phase Shift:"},
    {"Label62", "sogliaafw", "Soglia AFW [V]:", "AFW Treshold [V]:"},
    {"Label63", "sogliauv", "Soglia UV [V]:", "UV Treshold [V]:"},
    {"Label64", "i2tigbton", "I2T IGBT ON:", "I2T IGBT On:"},
    {"Label65", "igbttrigger", "I2T IGBT Trigger:", "I2T IGBT Trigger:"},
    {"Label66", "igbtcounter", "IGBT Counter:", "I2T IGBT Counter:"},
    {"Label80", "marker", "Marker Position:", "Marker Position:"},
    {"Label11", "flschecksum", "Checksum Flash:", "Checksum Flash:"},
    // Dacs Exchange Variables
    {"Label40", "var01", "Var1:", "Var1:"},
    {"Label45", "var02", "Var2:", "Var2:"},
    {"Label52", "var03", "Var3:", "Var3:"},
    {"Label67", "var04", "Var4:", "Var4:"},
    {"Label68", "var05", "Var5:", "Var5:"},
    {"Label69", "var06", "Var6:", "Var6:"},
    {"Label70", "var07", "Var7:", "Var7:"},
    {"Label71", "var08", "Var8:", "Var8:"},
    {"Label72", "var09", "Var9:", "Var9:"},
    {"Label73", "var10", "Var10:", "Var10:"},
};

// The group boxes around a control, nearest first, as `name "caption"`.
QString GroupsAround(EditorWindow* w, QWidget* control, const QString& anyCaption)
{
    // Climbs the parent chain from the control to the editor window, which is left out, and keeps
    // only the group boxes; other containers on the way do not appear. The box named by anyCaption
    // gets "*" for its caption, so its text is not compared. For Option1 the result is: Frame1 ""
    // < resolver "Resolver".
    QStringList out;
    for (QWidget* p = control->parentWidget(); p && p != w; p = p->parentWidget())
        if (auto* g = qobject_cast<QGroupBox*>(p))
            out << QStringLiteral("%1 \"%2\"").arg(g->objectName(),
                                                  g->objectName() == anyCaption ? QStringLiteral("*") : g->title());
    return out.join(" < ");
}
} // namespace

// Checks what the editor's load leaves behind and the clicks that build on it. Each test builds
// its own Fixture, prepares the simulated drive, the menu items or the shared state, and only then
// calls open(), because the load is what reads them; afterwards it inspects the window, the
// recorded boxes and the request traffic. Qt Test pairs each slot with the one of the same name
// ending in _data and runs it once per row. The last test stands apart: it centres plain Qt
// windows and needs neither drive nor editor.
class TestEditorLoad : public QObject {
    Q_OBJECT
private slots:
    // Limits come from good reads only: 733 rounded half to even, 676 with
    // its decimal, 863 and 722 as they are.
    void limits_data()
    {
        // Drive words to change before the load, as "address=value" separated by spaces. An empty
        // string keeps the parameter set as the fixture loads it.
        QTest::addColumn<QString>("words");
        // Address of the word whose read fails, or 0 for none.
        QTest::addColumn<int>("failing");
        QTest::addColumn<QString>("limits");
        // The limits that do not depend on word 733, shared by the rows that change or fail only
        // that word.
        const QString set = "corr_rif 0..30, velmax 0..3000, velrif 0..1500, rpmmot 1500..9999, ini_sfasa 100..3000";
        // 125 is 12.5 A, a tie that goes to the even 12; rounding half up would give 13. The next
        // row has 13.5 going to 14, where cutting off the decimals would give 13. The two rows
        // together leave only half to even.
        QTest::newRow("733 = 125") << "733=125" << 0 << "tglmot 10..12, irefmax 0..12, id_ref 0..12, " + set;
        QTest::newRow("733 = 135") << "733=135" << 0 << "tglmot 10..14, irefmax 0..14, id_ref 0..14, " + set;
        // Word 676 keeps its decimal, so 123 becomes 12.3 and not 12. Only corr_rif moves; the
        // three current limits fed by word 733 stay at 90.
        QTest::newRow("676 = 123") << "676=123" << 0
                                   << "tglmot 10..90, irefmax 0..90, id_ref 0..90, corr_rif 0..12.3, velmax 0..3000, "
                                      "velrif 0..1500, rpmmot 1500..9999, ini_sfasa 100..3000";
        // Without a good read of 733, irefmax and id_ref stay at 900 while tglmot stays at 90, so
        // the three fields do not share one fallback value.
        QTest::newRow("733 fails") << "" << 733
                                   << "tglmot 10..90, irefmax 0..900, id_ref 0..900, " + set;
        // Only corr_rif depends on 676: its maximum is 90 without the read and 30 with it.
        QTest::newRow("676 fails") << "" << 676
                                   << "tglmot 10..90, irefmax 0..90, id_ref 0..90, corr_rif 0..90, velmax 0..3000, "
                                      "velrif 0..1500, rpmmot 1500..9999, ini_sfasa 100..3000";
        // Word 863 feeds two maxima, those of velmax and ini_sfasa. Both stay at 9999 when it
        // cannot be read.
        QTest::newRow("863 fails") << "" << 863
                                   << "tglmot 10..90, irefmax 0..90, id_ref 0..90, corr_rif 0..30, velmax 0..9999, "
                                      "velrif 0..1500, rpmmot 1500..9999, ini_sfasa 100..9999";
        // Word 722 is the maximum of velrif but the minimum of rpmmot. Without it velrif reaches
        // up to 9999 and rpmmot goes down to 100, instead of both meeting at 1500.
        QTest::newRow("722 fails") << "" << 722
                                   << "tglmot 10..90, irefmax 0..90, id_ref 0..90, corr_rif 0..30, velmax 0..3000, "
                                      "velrif 0..9999, rpmmot 100..9999, ini_sfasa 100..3000";
    }
    void limits()
    {
        QFETCH(QString, words);
        QFETCH(int, failing);
        QFETCH(QString, limits);
        Fixture fx;
        QVERIFY(fx.ok);
        // "733=125" splits into address 733 and value 125. With an empty string the loop does not
        // run, because empty parts are skipped.
        for (const QString& w : words.split(' ', Qt::SkipEmptyParts))
            fx.drive().setWord(w.section('=', 0, 0).toInt(), w.section('=', 1).toInt());
        // The fault has to be in place before open(), since these words are read during the load
        // and not afterwards.
        if (failing)
            fx.drive().setFault(Fixture::failing({failing}, 1)); // the load reads it first
        EditorWindow* w = fx.open();
        QVERIFY(w);
        // Fields that the changed word should not touch are compared as well, so a limit written
        // to the wrong field shows up here.
        QCOMPARE(Limits(w), limits);
        // mid(4) drops "733=" and leaves the value. DriveSizeRaw must hold the word as read, 125,
        // and not the rounded 12 that goes into the limits.
        if (words.startsWith("733"))
            QCOMPARE(w->DriveSizeRaw, words.mid(4).toInt());
        // The load reads the four words before the pass, in this order (a
        // failed read with all its tries).
        QStringList first;
        // Skips a request equal to the one just kept, so the repeated tries of a failed read count
        // as one entry. With 733 failing, several "R 733" in a row still give a list that starts
        // "R 733", "R 676". Collection stops at four entries, before the read pass adds its own.
        for (const QString& t : fx.traffic())
            if (first.size() < 4 && (first.isEmpty() || first.last() != t))
                first << t;
        QCOMPARE(first, QStringList({"R 733", "R 676", "R 863", "R 722"}));
    }

    // Release gating, the tree and the boxes whose word a release lacks.
    void gatingAndTree_data()
    {
        // The ten controls listed in the test share one gate and so one column. The two ramp
        // fields have a gate of their own, which closes only for release 3204.
        QTest::addColumn<int>("release");
        QTest::addColumn<bool>("gatedEnabled");
        QTest::addColumn<bool>("accelEnabled");
        // What the three I2T boxes show when their words are not read: a single space on the 3.2
        // releases, "NOT Present" on 5200.
        QTest::addColumn<QString>("boxText");
        QTest::addColumn<QStringList>("nodes");
        // In the form NodeTexts() returns, so the page nodes carry two leading spaces. Release
        // 5200 adds a sixth page node at the end.
        const QStringList five{"HX4400 Drive",        "  Drive Parameters", "  Sensor Position",
                               "  Control Loop",      "  Motor Parameters", "  Variables"};
        QTest::newRow("3200") << 3200 << true << true << " " << five;
        QTest::newRow("3201") << 3201 << true << true << " " << five;
        QTest::newRow("3203") << 3203 << true << true << " " << five;
        // The neighbours 3203 and 3205 keep the ramp fields enabled, so these rows pin the gate to
        // 3204 itself; a test for "3204 or later" would fail on the next two rows.
        QTest::newRow("3204") << 3204 << true << false << " " << five;
        QTest::newRow("3205") << 3205 << true << true << " " << five;
        QTest::newRow("5200") << 5200 << false << true << "NOT Present" << five + QStringList{"  Variables DACS"};
    }
    void gatingAndTree()
    {
        QFETCH(int, release);
        QFETCH(bool, gatedEnabled);
        QFETCH(bool, accelEnabled);
        QFETCH(QString, boxText);
        QFETCH(QStringList, nodes);
        Fixture fx(release);
        // The reads of the three boxes fail, so they keep what the load wrote
        // (on 5200 word 971 is read first as the AFW enable).
        fx.drive().addFault(Fixture::failing({980, 968}, 2));
        // Kept apart from the fault above because only word 971 needs a read let through first,
        // and only on 5200. Failing that first read would hit the AFW enable and leave the box to
        // be filled normally.
        fx.drive().addFault(Fixture::failing({971}, 1, false, release == 5200 ? 1 : 0));
        EditorWindow* w = fx.open();
        QVERIFY(w);
        // The control's name is passed as the failure message, as the loop would otherwise not
        // tell which of the ten was wrong.
        for (const char* c : {"max_sfasa", "ini_sfasa", "deadband", "notchenable", "i2tenable", "faulti2ten", "timei2t",
                              "rren", "rrpower", "rrtimecoeff"})
            QVERIFY2(w->control(c)->isEnabled() == gatedEnabled, c);
        QCOMPARE(w->num("accelerazione")->isEnabled(), accelEnabled);
        QCOMPARE(w->num("decelerazione")->isEnabled(), accelEnabled);
        for (const char* b : {"i2tigbton", "igbttrigger", "igbtcounter"})
            QCOMPARE(w->box(b)->text(), boxText);
        QCOMPARE(NodeTexts(w->TreeView1), nodes);
        QTreeWidgetItem* root = w->TreeView1->topLevelItem(0);
        // The tree opens collapsed with nothing selected, and no page shows until a node is
        // clicked. Tests that want a page therefore have to click for it.
        QVERIFY(!root->isExpanded());
        QVERIFY(w->TreeView1->selectedItems().isEmpty());
        QVERIFY(w->TreeView1->rootIsDecorated());
        QVERIFY(VisiblePages(w).isEmpty());
        QVERIFY(!root->icon(0).isNull());
        // The load must leave the poll timer running, with a tick every four seconds (the interval
        // is in milliseconds).
        QVERIFY(w->Timer1->isActive());
        QCOMPARE(w->Timer1->interval(), 4000);
    }

    // The load closes the communication-state window before anything else.
    void closesTheCommunicationState()
    {
        Fixture fx;
        Registry::instance().load(win::SERIAL_STATE);
        // Drops what opening the communication-state window may have recorded, so the list
        // compared below holds only the events of the editor's own load.
        edtest::g_events.clear();
        QVERIFY(fx.open());
        // The whole list is compared: the window is unloaded once, and no second recorded event
        // may come with it.
        QCOMPARE(edtest::g_events, QStringList{"unload HX_LOADER_SERIAL_STATE"});
    }

    // A port that cannot be opened: the port's message, the editor closes,
    // no read pass.
    void portNotOpened()
    {
        Fixture fx;
        // The path is changed after the fixture is built and the port is then closed, so the load
        // has to open the port again and meets a path that does not exist. With the port left open
        // the load would have no reason to open it.
        qputenv("HXLOADER_COM1", "/nonexistent/hx-editor-test");
        MSComm1().setPortOpen(false);
        // open() gives null here because the editor closes itself during its load; the registry
        // check that follows confirms that it is no longer listed as open.
        QVERIFY(!fx.open());
        QVERIFY(!Registry::instance().isOpen(win::MENUPAR));
        QCOMPARE(fx.seam.boxes.size(), 1);
        QVERIFY(fx.seam.boxes.first().text.contains("COM1"));
        // No request at all reached the drive, so the load stopped before its first read, that of
        // word 733.
        QVERIFY(fx.traffic().isEmpty());
    }

    // Locked keypad: the message (by language), while the pages are still
    // enabled, then every page disabled; the pass still fills the fields and
    // the tree still shows the pages.
    void keypadGate_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<bool>("unlocked");
        QTest::addColumn<QString>("text");
        // The Italian message contains a carriage return between its two sentences, and the
        // comparison includes it. French gets the English message, unlike the field captions,
        // where it keeps the Italian ones.
        QTest::newRow("Italian, locked")
            << 0 << false
            << QString::fromUtf8("Impossibile effettuare modifiche!La tastiera risulta ancora bloccata!\r"
                                 "Utilizzare il relativo comando da menù!");
        QTest::newRow("English, locked") << 1 << false
                                         << "Keyboard is Locked!!Is NOT possible to modify the HX4400's parameters!";
        QTest::newRow("French, locked") << 2 << false
                                        << "Keyboard is Locked!!Is NOT possible to modify the HX4400's parameters!";
        // An empty text stands for "no box expected"; the test branches on it.
        QTest::newRow("unlocked") << 0 << true << "";
    }
    void keypadGate()
    {
        QFETCH(int, language);
        QFETCH(bool, unlocked);
        QFETCH(QString, text);
        Fixture fx(5200);
        // Both shared values are set after the fixture exists and before open(), because the gate
        // is decided and the message chosen during the load.
        LanguageIndex = language;
        KeypadUnlocked = unlocked;
        // The seven pages, the ten inner frames and one label that is gated by itself. All of them
        // must still be enabled while the message is up and follow the keypad state once the load
        // is done.
        const char* const gated[] = {"motorpar", "variables", "controlloop", "drivepar", "Encoder", "resolver",
                                     "dacs",     "Frame1",    "Frame2",      "Frame3",   "Frame4",  "Frame5",
                                     "Frame6",   "Frame7",    "Frame8",      "Frame9",   "Frame10", "Label57"};
        // What was disabled while the box was up.
        QStringList disabledUnderTheBox;
        // Runs at the moment the box is shown, the only time the state beneath it can be seen,
        // since open() returns after the pages are disabled. A missing editor counts as disabled
        // for each name, so a box shown before the window is registered fails too.
        fx.seam.onBox = [&](const MsgRecord&) {
            EditorWindow* e = fx.editor();
            for (const char* c : gated)
                if (!e || !e->control(c)->isEnabled())
                    disabledUnderTheBox << c;
        };
        EditorWindow* w = fx.open();
        QVERIFY(w);
        // Holds for the unlocked row as well: no box is shown there, so nothing is collected.
        QCOMPARE(disabledUnderTheBox, QStringList{});
        if (text.isEmpty()) {
            QVERIFY(fx.seam.boxes.isEmpty());
        } else {
            QCOMPARE(fx.seam.boxes.size(), 1);
            QCOMPARE(fx.seam.boxes[0].text, text);
            QCOMPARE(fx.seam.boxes[0].title, QString("HX4400 Loader"));
            QCOMPARE(fx.seam.boxes[0].icon, MsgIcon::Information);
        }
        for (const char* c : gated)
            QVERIFY2(w->control(c)->isEnabled() == unlocked, c);
        // The tree is left out of the gate, so a user with a locked keypad can still move between
        // pages and read values.
        QVERIFY(w->TreeView1->isEnabled());
        QCOMPARE(w->num("accelerazione")->value(), 1500.0); // the pass filled it
        // Release 5200 disables this field by itself, so it has to stay disabled in the unlocked
        // row, where its page is enabled. Unlocking must not reopen what the release closes.
        QVERIFY(!w->num("max_sfasa")->isEnabled()); // the release gate holds
        // This field is not gated on 5200, so it simply follows the frames around it: in Qt a
        // widget inside a disabled parent reports itself as disabled.
        QCOMPARE(w->num("accelerazione")->isEnabled(), unlocked);
        w->TreeView1_NodeClick(Node(w, "Drive Parameters"));
        QCOMPARE(VisiblePages(w), QStringList{"drivepar"});
    }

    // The sensor options follow the two sensor items of the main menu.
    void sensorOptions_data()
    {
        QTest::addColumn<bool>("ptcItem");
        QTest::addColumn<bool>("ntcItem");
        QTest::addColumn<bool>("ptc");
        QTest::addColumn<bool>("ntc");
        // The only row that disables an option: selntc goes off when the PTC item is enabled and
        // the NTC item is not. An enabled NTC item leaves both options usable, and so do two
        // disabled items.
        QTest::newRow("PTC only") << true << false << true << false;
        QTest::newRow("both") << true << true << true << true;
        QTest::newRow("NTC item only") << false << true << true << true;
        QTest::newRow("neither: as designed") << false << false << true << true;
    }
    void sensorOptions()
    {
        QFETCH(bool, ptcItem);
        QFETCH(bool, ntcItem);
        QFETCH(bool, ptc);
        QFETCH(bool, ntc);
        Fixture fx;
        // The menu items are set before open(), as the options are compared right after the load
        // with no further step in between.
        SetMenuEnabled("PTC_Sensor", 43, ptcItem);
        SetMenuEnabled("NTC_Sensor", 42, ntcItem);
        EditorWindow* w = fx.open();
        QVERIFY(w);
        QCOMPARE(w->option("selptc")->isEnabled(), ptc);
        QCOMPARE(w->option("selntc")->isEnabled(), ntc);
    }

    // "Sensor Position" reads word 640 at every click.
    void sensorPage_data()
    {
        QTest::addColumn<int>("word640");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QStringList>("visible");
        // The two encoder rows share bit 0x0800. The second adds 0x2000, so a comparison of the
        // whole word with 0x0800 would pass the first row and fail the second.
        QTest::newRow("0x0800: encoder") << 0x0800 << false << QStringList{"Encoder"};
        QTest::newRow("0x2800: encoder") << 0x2800 << false << QStringList{"Encoder"};
        QTest::newRow("0: resolver") << 0 << false << QStringList{"resolver"};
        // The word would select the encoder page if it were read. With the read failed neither
        // sensor page may show, so no sensor type is assumed.
        QTest::newRow("failed read: neither") << 0x0800 << true << QStringList{};
    }
    void sensorPage()
    {
        QFETCH(int, word640);
        QFETCH(bool, fails);
        QFETCH(QStringList, visible);
        Fixture fx(5200);
        EditorWindow* w = fx.open();
        QVERIFY(w);
        // Written after the load, so the right page can only come from a read made at the click
        // and not from a value kept since the load.
        fx.drive().setWord(640, word640);
        // Three other pages are shown by hand first; the click has to hide them. The expected
        // lists hold one sensor page at most, so a page left showing fails the row.
        for (const char* p : {"drivepar", "dacs", "motorpar"})
            w->frame(p)->show();
        if (fails)
            fx.drive().setFault(Fixture::failing({640}, 1));
        fx.clearTraffic();
        w->TreeView1_NodeClick(Node(w, "Sensor Position"));
        QCOMPARE(VisiblePages(w), visible);
        // A failed read appears as six requests, the tries of one read; a good one appears once.
        QCOMPARE(fx.traffic().count("R 640"), fails ? 6 : 1);
        fx.drive().clearFault();
        fx.clearTraffic();
        // The same node is clicked again with the fault gone and the traffic emptied. Exactly one
        // new request shows that the click reads again even though the node has not changed.
        w->TreeView1_NodeClick(Node(w, "Sensor Position"));
        QCOMPARE(fx.traffic(), QStringList{"R 640"});
    }

    // Each node shows its page; the root changes nothing; Enter acts as a
    // click.
    void pageSwitching_data()
    {
        QTest::addColumn<QString>("node");
        QTest::addColumn<QStringList>("visible");
        QTest::newRow("Drive Parameters") << "Drive Parameters" << QStringList{"drivepar"};
        QTest::newRow("Control Loop") << "Control Loop" << QStringList{"controlloop"};
        QTest::newRow("Motor Parameters") << "Motor Parameters" << QStringList{"motorpar"};
        QTest::newRow("Variables") << "Variables" << QStringList{"variables"};
        QTest::newRow("Variables DACS") << "Variables DACS" << QStringList{"dacs"};
        // The root has no page of its own, so the resolver page from the preparing click stays
        // visible.
        QTest::newRow("root") << "HX4400 Drive" << QStringList{"resolver"};
    }
    void pageSwitching()
    {
        QFETCH(QString, node);
        QFETCH(QStringList, visible);
        Fixture fx(5200);
        EditorWindow* w = fx.open();
        QVERIFY(w);
        // Starts each row from a known page. The other nodes must then hide it as well as show
        // their own, and the root row needs it to prove that nothing changed.
        w->TreeView1_NodeClick(Node(w, "Sensor Position")); // word 640 is 0: resolver
        // The root is collapsed after the load, so the page nodes are opened up before one of them
        // is made current.
        w->TreeView1->expandAll();
        w->TreeView1->setCurrentItem(Node(w, node));
        w->TreeView1->setFocus();
        // The page is switched by the key alone; the click handler is not called directly for this
        // node, so the row also covers the path from Enter to the handler.
        QTest::keyClick(w->TreeView1, Qt::Key_Return);
        QCOMPARE(VisiblePages(w), visible);
    }

    // Every label of the window in both languages, its field named by it
    // (French keeps the Italian design).
    void captions_data()
    {
        QTest::addColumn<int>("language");
        QTest::newRow("Italian") << 0;
        QTest::newRow("English") << 1;
        QTest::newRow("French") << 2;
    }
    void captions()
    {
        QFETCH(int, language);
        Fixture fx(5200);
        LanguageIndex = language;
        EditorWindow* w = fx.open();
        QVERIFY(w);
        // Mismatches are gathered and reported together, so one run lists each wrong caption
        // instead of stopping at the first.
        QStringList wrong;
        QStringList seen;
        for (const Caption& c : kAllCaptions) {
            const QString expected = QString::fromUtf8(language == 1 ? c.english : c.italian);
            // Recorded before the lookup, so the completeness check at the end is about the table
            // and does not depend on which labels the window has.
            seen << QLatin1String(c.label);
            QLabel* l = w->label(c.label);
            if (!l) {
                wrong << QStringLiteral("%1 missing").arg(c.label);
                continue;
            }
            if (l->text() != expected)
                wrong << QStringLiteral("%1: \"%2\"").arg(c.label, l->text());
            if (c.field) {
                // The accessible name is the caption without its outer spaces: Label4 shows "
                // Detected Speed [rpm]:" in English and velmis is named "Detected Speed [rpm]:".
                // The label text itself was compared untrimmed.
                if (w->control(c.field)->accessibleName() != expected.trimmed())
                    wrong << QStringLiteral("%1 named \"%2\"").arg(c.field, w->control(c.field)->accessibleName());
                if (!l->buddy())
                    wrong << QStringLiteral("%1 without buddy").arg(c.label);
            }
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join("; ")));
        // The table holds Label1 to Label80, each once.
        seen.removeDuplicates();
        // Eighty distinct names, and the loop below finds each of Label1 to Label80 among them, so
        // no other name can be in the table either.
        QCOMPARE(seen.size(), 80);
        for (int i = 1; i <= 80; ++i)
            QVERIFY2(seen.contains(QStringLiteral("Label%1").arg(i)), qPrintable(QString::number(i)));
        QCOMPARE(w->windowTitle(), QString("HX4400 Loader Menu Parameter"));
        QCOMPARE(w->frame("variables")->title(), QString("Variables "));
        QCOMPARE(w->frame("Frame9")->title(), QString("Vorn motor database"));
        // Only a part of this caption is fixed, in line with the "*" that stands for it in kSeats.
        QVERIFY(w->frame("Frame4")->title().contains("ALPHA"));
        // isHidden() is true only for a widget hidden in its own right. isVisible() would prove
        // nothing here, because no page is open and each field on a page is out of sight anyway.
        QVERIFY(w->box("zerosel")->isHidden());
        QVERIFY(w->box("selimp")->isHidden());
        QVERIFY(w->Command2->isHidden());
        QVERIFY(w->Command4->isHidden());
    }

    // Each field and its label sit in the group box of their page, in both
    // languages (the "RR Protection" group keeps its Italian captions).
    void fieldsSitInTheirGroups_data()
    {
        QTest::addColumn<int>("language");
        QTest::newRow("Italian") << 0;
        QTest::newRow("English") << 1;
    }
    void fieldsSitInTheirGroups()
    {
        QFETCH(int, language);
        Fixture fx(5200);
        LanguageIndex = language;
        EditorWindow* w = fx.open();
        QVERIFY(w);
        QStringList wrong;
        // A field is checked on all its levels, so one placed straight on the page instead of in
        // its inner frame is reported, for example notchfreq without Frame6.
        for (const Seat& seat : kSeats) {
            for (const char* name : {seat.field, seat.label}) {
                if (!name)
                    continue;
                QWidget* c = w->control(name);
                // "missing" cannot equal any groups string, so a control that is not found is
                // listed with the others and no null pointer is followed.
                const QString at = c ? GroupsAround(w, c, "Frame4") : QStringLiteral("missing");
                if (at != QLatin1String(seat.groups))
                    wrong << QStringLiteral("%1: %2").arg(name, at);
            }
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join("; ")));
    }

    // The centring: both offsets whole and not negative, neither window
    // minimised or maximised.
    void centring_data()
    {
        QTest::addColumn<QSize>("area");
        QTest::addColumn<QSize>("child");
        QTest::addColumn<bool>("maximised");
        QTest::addColumn<QPoint>("at");
        // Halves are cut off: (801 - 400) / 2 = 200 and (600 - 301) / 2 = 149. The odd differences
        // are chosen to show this; even ones would hide a rounding change.
        QTest::newRow("centred") << QSize(801, 600) << QSize(400, 301) << false << QPoint(200, 149);
        // An offset of exactly 0 still counts as centred, so the window moves from (7, 9) to the
        // corner.
        QTest::newRow("same size") << QSize(400, 300) << QSize(400, 300) << false << QPoint(0, 0);
        // One negative offset is enough to leave the window alone: (300 - 400) / 2 is -50 across,
        // although the height alone would allow 150. The next row has the same for the height.
        QTest::newRow("area too narrow") << QSize(300, 600) << QSize(400, 300) << false << QPoint(7, 9);
        QTest::newRow("area too low") << QSize(800, 200) << QSize(400, 300) << false << QPoint(7, 9);
        // The sizes would give (200, 150); only the maximised state keeps the window where it was.
        QTest::newRow("main window maximised") << QSize(800, 600) << QSize(400, 300) << true << QPoint(7, 9);
    }
    void centring()
    {
        QFETCH(QSize, area);
        QFETCH(QSize, child);
        QFETCH(bool, maximised);
        QFETCH(QPoint, at);
        QMainWindow main;
        // The area belongs to the main window, and the sub-window, with the form in it, belongs to
        // the area, so all of them go when main leaves the scope.
        auto* mdi = new QMdiArea(&main);
        main.setCentralWidget(mdi);
        auto* form = new QWidget;
        QMdiSubWindow* sub = mdi->addSubWindow(form);
        if (maximised)
            main.showMaximized();
        else
            main.show();
        // Both sizes are fixed after the window is shown, so that neither the layout nor a
        // maximised main window can stretch the area away from the row's numbers. The check below
        // confirms it before anything is centred.
        mdi->viewport()->setFixedSize(area);
        mdi->setFixedSize(area);
        sub->setFixedSize(child);
        // A position that no centred row expects, so "not moved" can be told apart from "moved to
        // the corner".
        sub->move(7, 9);
        // Guards the row's own precondition: if the platform did not maximise the window, the last
        // row would be testing an ordinary window.
        QVERIFY(maximised == main.isMaximized());
        QCOMPARE(mdi->viewport()->size(), area);
        // The form is passed, but what has to move is the sub-window around it, and that is the
        // position compared next.
        CenterChildForm(&main, form);
        QCOMPARE(sub->pos(), at);
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc output is included after it
// because the Q_OBJECT class is defined in a .cpp file; without that include its meta-object code
// would not be built in and the program would not link.
QTEST_MAIN(TestEditorLoad)
#include "test_editor_load.moc"
