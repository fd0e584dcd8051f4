/*
 * Supplies the data and the small pure functions by which the editor turns a field name and a
 * drive release into word addresses, shown values and write texts. A read goes from a row of the
 * plan through AddressOf to a raw number, which ShownValue scales; a write goes back through
 * RawOf, FitsWord and ValueText. The tables are constant and keyed by field name, so the same
 * spelling, case included, has to appear in each table that mentions a field. The lookups return
 * pointers into these tables, which stay valid for the whole run and are not to be deleted.
 */
#include "editor/fields.h"

#include "link/protocol.h"
#include "link/releases.h"

#include <QLocale>
#include <cstring>

namespace hx::editor {

namespace {

// Puts the same number in both slots, although AddressOf reads just word32 for a Fixed word.
constexpr WordRef W(int word) { return {WordKind::Fixed, word, word}; }
// The order of the arguments matters: G(986, 763) is word 986 on 32xx and word 763 on 5200.
constexpr WordRef G(int word32, int word5200) { return {WordKind::ByGroup, word32, word5200}; }
// The zeros in these three are placeholders that AddressOf does not read; the kind alone sends it
// to the release's own address table.
constexpr WordRef kThermalSel{WordKind::ThermalSel, 0, 0};
constexpr WordRef kAfwEnable{WordKind::AfwEnable, 0, 0};
constexpr WordRef kAfwThreshold{WordKind::AfwThreshold, 0, 0};

// Linear search by exact, case-sensitive name, shared by the lookups below. It works for any table
// whose row type has a field member, and the array length is deduced, so rows can be added without
// touching it. With duplicate names the first row would win.
template <typename Row, size_t N>
const Row* Find(const Row (&rows)[N], const QString& field)
{
    for (const Row& r : rows)
        if (field == QLatin1String(r.field))
            return &r;
    // An unknown name is an ordinary result here, so callers have to test for nullptr.
    return nullptr;
}

} // namespace

bool Is5200(int release)
{
    // Any number other than 5200, an unknown release included, is handled as 32xx.
    return release == 5200;
}

int AddressOf(const WordRef& word, int release)
{
    // May be null for a release without an address table. That matters to the last three kinds
    // only: Fixed and ByGroup words resolve without it.
    const ReleaseAddresses* a = AddressesOfRelease(release);
    switch (word.kind) {
    case WordKind::Fixed:
        return word.word32;
    case WordKind::ByGroup:
        return Is5200(release) ? word.word5200 : word.word32;
    case WordKind::ThermalSel:
        return a ? a->thermalSel : 0;
    case WordKind::AfwEnable:
        return a ? a->afwEnable : 0;
    case WordKind::AfwThreshold:
        return a ? a->afwThreshold : 0;
    }
    // The switch has no default, so a compiler can point out a newly added kind that has no case;
    // this return serves a value outside the enumeration.
    return 0;
}

// Undoes the scaling that RawOf applies on a write. For accelerazione a raw 1234 is shown as
// 12340, and writing 12340 with Factor::Div10 sends 1234 again.
double ShownValue(Conv conv, int raw)
{
    switch (conv) {
    case Conv::Times10:
        // The double factor keeps the product out of integer arithmetic; a raw 9999 becomes 99990,
        // the design maximum of accelerazione.
        return raw * 10.0;
    case Conv::Div10:
        return raw / 10.0;
    case Conv::Div100:
        return raw / 100.0;
    case Conv::Div1000:
        return raw / 1000.0;
    // Text, Check, Pair and Carrier have no numeric scaling, so for them the raw number comes back
    // unchanged.
    default:
        return raw;
    }
}

// The order is part of the data: ReadPassPlan takes a prefix of this table for 32xx, so rows for
// 5200 only must stay at the end. One word may feed several fields, each with its own conversion:
// 697 fills velrif as a number and riferimento_vel as text, and 961 fills deadband and, on 5200,
// var04.
const ReadRow kReadRows[] = {
    {1, W(619), "accelerazione", Conv::Times10},
    {2, W(684), "aphapos", Conv::Text},
    {3, W(620), "decelerazione", Conv::Times10},
    {4, G(986, 763), "e1000", Conv::Raw},
    {5, W(745), "id_ref", Conv::Div100},
    {6, W(676), "irefmax", Conv::Div10},
    {7, G(985, 672), "lwmot", Conv::Div100},
    {8, W(736), "maxrefil", Conv::Div10},
    {9, W(735), "maxrefin", Conv::Div10},
    {10, W(590), "notchbw", Conv::Raw},
    {11, W(589), "notchfreq", Conv::Raw},
    {12, W(591), "notchgain", Conv::Div100},
    {13, W(737), "polmot", Conv::Raw},
    {14, W(588), "polres", Conv::Raw},
    {15, W(731), "resrec", Conv::Raw},
    {16, W(863), "rpmmot", Conv::Raw},
    {17, W(671), "rwmot", Conv::Div10},
    {18, W(747), "sg_par", Conv::Div10},
    {19, W(512), "sofrel", Conv::Div1000},
    {20, W(569), "sogliaptc", Conv::Raw},
    {21, W(696), "tachoscale", Conv::Div10},
    {22, W(730), "temprad", Conv::Text},
    {23, W(862), "tensmot", Conv::Raw},
    {24, W(861), "tglmot", Conv::Div10},
    {25, W(709), "velerr", Conv::Text},
    {26, W(722), "velmax", Conv::Raw},
    {27, W(725), "velmis", Conv::Text},
    {28, W(710), "vki", Conv::Raw},
    {29, W(711), "vkp", Conv::Raw},
    {30, W(584), "zerosel", Conv::Carrier},
    {31, W(583), "selimp", Conv::Carrier},
    {32, W(688), "encmot", Conv::Raw},
    {33, W(513), "flschecksum", Conv::Text},
    {34, W(697), "velrif", Conv::Raw},
    {35, W(631), "filtrovel", Conv::Raw},
    {36, W(712), "filtroerrvel", Conv::Raw},
    {37, W(701), "corr_rif", Conv::Div10},
    {38, W(691), "OffsetRifAn", Conv::Raw},
    {39, W(691), "offset_analog", Conv::Raw},
    {40, W(712), "filtro_rif_corrente", Conv::Raw},
    {41, W(697), "riferimento_vel", Conv::Text},
    {42, W(864), "vbus", Conv::Text},
    {43, W(565), "piu15", Conv::Div10},
    {44, W(566), "meno15", Conv::Div10},
    {45, W(679), "ilimit", Conv::Div100},
    {46, W(988), "max_sfasa", Conv::Raw},
    {47, W(990), "ini_sfasa", Conv::Raw},
    {48, kThermalSel, "selptc", Conv::Pair},
    {49, W(961), "deadband", Conv::Raw},
    {50, kAfwEnable, "afwenable", Conv::Check},
    {51, W(975), "i2tenable", Conv::Check},
    {52, W(976), "timei2t", Conv::Raw},
    {53, W(974), "faulti2ten", Conv::Check},
    {54, W(981), "notchenable", Conv::Check},
    {55, W(992), "phaseshift", Conv::Text},
    {56, kAfwThreshold, "sogliaafw", Conv::Text},
    {57, W(868), "sogliauv", Conv::Text},
    {58, W(980), "i2tigbton", Conv::Text},
    {59, W(971), "igbttrigger", Conv::Text},
    {60, W(968), "igbtcounter", Conv::Text},
    {61, W(1008), "rren", Conv::Check},
    {62, W(1013), "rrpower", Conv::Raw},
    {63, W(1012), "rrtimecoeff", Conv::Raw},
    {64, W(1000), "marker", Conv::Text},
    {65, W(1009), "rr_counter", Conv::Text},
    {66, W(1011), "rr_trigger", Conv::Text},
    {67, W(958), "var01", Conv::Text},
    {68, W(959), "var02", Conv::Text},
    {69, W(960), "var03", Conv::Text},
    {70, W(961), "var04", Conv::Text},
    {71, W(962), "var05", Conv::Text},
    {72, W(963), "var06", Conv::Text},
    {73, W(964), "var07", Conv::Text},
    {74, W(965), "var08", Conv::Text},
    {75, W(966), "var09", Conv::Text},
    {76, W(967), "var10", Conv::Text},
};
// Taken from the table itself, so an added row is counted for 5200 without further change;
// kRowsFor32xx is a separate constant and has to be kept in step by hand.
const int kReadRowCount = static_cast<int>(std::size(kReadRows));

// The steps point into kReadRows and hold addresses already resolved for the release. A 32xx plan
// has 67 steps (66 reads and the copy step), a 5200 plan 77.
QList<ReadStep> ReadPassPlan(int release)
{
    const int last = Is5200(release) ? kReadRowCount : kRowsFor32xx;
    QList<ReadStep> plan;
    for (int i = 0; i < last; ++i) {
        const ReadRow& r = kReadRows[i];
        plan.append({&r, AddressOf(r.word, release)});
        // Tested by row number, not by index. The copy sources, lwmot in row 7 and rwmot in row
        // 17, have been read by then, so ind_mot and res_mot receive values of this pass. Users of
        // the plan must expect this one step with a null row.
        if (r.row == 40)
            plan.append({nullptr, 0});
    }
    return plan;
}

// Plain word numbers are enough because none of these words depends on the release. Each word and
// conversion here matches the field's row in kReadRows, so a refresh shows a value in the same
// form as the read pass; a change to one table has to be made in the other.
const LiveRead kLiveReads[13] = {
    {697, "velrif", Conv::Raw},       {864, "vbus", Conv::Text},        {565, "piu15", Conv::Div10},
    {566, "meno15", Conv::Div10},     {679, "ilimit", Conv::Div100},    {980, "i2tigbton", Conv::Text},
    {971, "igbttrigger", Conv::Text}, {968, "igbtcounter", Conv::Text}, {709, "velerr", Conv::Text},
    {725, "velmis", Conv::Text},      {730, "temprad", Conv::Text},     {992, "phaseshift", Conv::Text},
    {697, "riferimento_vel", Conv::Text},
};

// field, minimum, maximum, step, design value, format, further increment,
// display-only
const NumericDesign kNumericDesign[44] = {
    {"accelerazione", 0, 99990, 10, 0, "", 5, false},
    {"decelerazione", 0, 99990, 10, 0, "", 5, false},
    {"e1000", 0, 750, 1, 0, "", 5, false},
    {"id_ref", 0, 900, 0.01, 0, ".#0", 1, false},
    {"irefmax", 0, 900, 1, 0, ".0", 5, false},
    {"lwmot", 0, 200, 0.1, 0, ".#0", 5, false},
    {"maxrefil", 3.2, 10, 0.1, 3.2, ".0", 5, false},
    {"maxrefin", 3.2, 10, 0.1, 3.2, ".0", 5, false},
    {"notchbw", 1, 25, 1, 1, "", 5, false},
    {"notchfreq", 50, 1500, 1, 50, "", 5, false},
    {"notchgain", 0.01, 1, 0.01, 0.01, ".#0", 5, false},
    {"polmot", 2, 24, 2, 2, "", 5, false},
    {"polres", 2, 36, 2, 2, "", 5, false},
    {"resrec", 10, 100, 1, 10, "", 5, false},
    {"rpmmot", 100, 9999, 1, 300, "", 5, false},
    {"rwmot", 0, 100, 0.1, 0, ".0", 5, false},
    {"sg_par", 0, 100, 0.1, 0, ".#", 5, false},
    {"sofrel", 0, 100, 1, 0, ".##0", 5, true},
    {"sogliaptc", 100, 10000, 1, 100, "", 5, false},
    {"tachoscale", 5, 10, 0.1, 10, ".0", 5, false},
    {"tensmot", 220, 400, 180, 220, "", 5, false},
    {"tglmot", 10, 90, 1, 10, ".0", 5, false},
    {"velmax", 0, 9999, 1, 0, ".", 5, false},
    {"vki", 0, 30000, 1, 0, "", 5, false},
    {"vkp", 0, 30000, 1, 0, ".", 5, false},
    {"encmot", 1024, 8192, 1, 1024, "", 5, false},
    {"velrif", 0, 9999, 1, 0, "", 5, false},
    {"filtrovel", 1, 800, 1, 1, "", 5, false},
    {"filtroerrvel", 20, 800, 1, 20, "", 5, false},
    {"corr_rif", 0, 90, 1, 0, ".0", 5, false},
    {"OffsetRifAn", -50, 50, 1, 0, "", 5, false},
    {"offset_analog", -50, 50, 1, 0, "", 5, false},
    {"filtro_rif_corrente", 20, 800, 1, 20, "", 5, false},
    {"ind_mot", 0, 90, 0.1, 0, ".#0", 5, false},
    {"res_mot", 0, 100, 0.1, 0, ".0", 5, false},
    {"piu15", 0, 100, 1, 0, ".0", 5, true},
    {"meno15", 0, 100, 1, 0, ".0", 5, true},
    {"ilimit", 0, 100, 1, 0, ".#0", 5, true},
    {"max_sfasa", 0, 50, 1, 1, "", 5, false},
    {"ini_sfasa", 0, 9999, 10, 0, "", 5, false},
    {"deadband", 0, 128, 1, 0, "", 5, false},
    {"timei2t", 100, 1000, 1, 100, "", 5, false},
    {"rrpower", 10, 6400, 1, 10, "", 10, false},
    {"rrtimecoeff", 1, 30000, 1, 1, "", 100, false},
};

// Returns nullptr for fields that are not numeric boxes, such as vbus, which is shown as text. The
// four display-only rows (sofrel, piu15, meno15, ilimit) are found here but have no row in
// kNumericWrites.
const NumericDesign* NumericDesignOf(const QString& field)
{
    return Find(kNumericDesign, field);
}

// The result may carry a binary fraction error: 0.57 x 100 comes out slightly below 57. Nothing is
// rounded here; ValueText and FitsWord each deal with it.
double RawOf(Factor factor, double shown)
{
    switch (factor) {
    case Factor::AsShown:
        return shown;
    case Factor::Times10:
        return shown * 10;
    case Factor::Times100:
        return shown * 100;
    case Factor::Div10:
        return shown / 10;
    }
    return shown;
}

QString ValueText(double raw)
{
    // Fifteen digits drop the error left by RawOf, so the product of 0.57 x 100 becomes "57",
    // where 17 digits would expose it. The C locale keeps the decimal mark a point whatever the
    // system language.
    return QLocale::c().toString(raw, 'g', 15);
}

bool FitsWord(double raw)
{
    // Rounding comes before the range test so that the test judges the number that would be sent:
    // 32767.4 becomes 32767 and fits, while 32767.6 becomes 32768 and does not.
    const double r = RoundHalfEven(raw);
    return r >= -32768 && r <= 32767;
}

// field, word, factor, mirror twin, links, gated off on 5200
const NumericWrite kNumericWrites[40] = {
    {"sogliaptc", W(569), Factor::AsShown, nullptr, {}, false},
    {"resrec", W(731), Factor::AsShown, nullptr, {}, false},
    {"tachoscale", W(696), Factor::Times10, nullptr, {}, false},
    {"velmax", W(722), Factor::AsShown, nullptr, {"velrif", nullptr}, false},
    {"irefmax", W(676), Factor::Times10, nullptr, {"corr_rif", "id_ref"}, false},
    {"maxrefin", W(735), Factor::Times10, nullptr, {}, false},
    {"deadband", W(961), Factor::AsShown, nullptr, {}, true},
    {"maxrefil", W(736), Factor::Times10, nullptr, {}, false},
    {"notchfreq", W(589), Factor::AsShown, nullptr, {}, false},
    {"notchbw", W(590), Factor::AsShown, nullptr, {}, false},
    {"notchgain", W(591), Factor::Times100, nullptr, {}, false},
    {"accelerazione", W(619), Factor::Div10, nullptr, {}, false},
    {"decelerazione", W(620), Factor::Div10, nullptr, {}, false},
    {"timei2t", W(976), Factor::AsShown, nullptr, {}, true},
    {"rrpower", W(1013), Factor::AsShown, nullptr, {}, true},
    {"rrtimecoeff", W(1012), Factor::AsShown, nullptr, {}, true},
    {"polmot", W(737), Factor::AsShown, nullptr, {}, false},
    {"tensmot", W(862), Factor::AsShown, nullptr, {}, false},
    {"rpmmot", W(863), Factor::AsShown, nullptr, {"velmax", "ini_sfasa"}, false},
    {"sg_par", W(747), Factor::Times10, nullptr, {}, false},
    {"id_ref", W(745), Factor::Times100, nullptr, {}, false},
    {"tglmot", W(861), Factor::Times10, nullptr, {}, false},
    {"e1000", G(986, 763), Factor::AsShown, nullptr, {}, false},
    {"rwmot", W(671), Factor::Times10, "res_mot", {}, false},
    {"lwmot", G(985, 672), Factor::Times100, "ind_mot", {}, false},
    {"ini_sfasa", W(990), Factor::AsShown, nullptr, {}, true},
    {"max_sfasa", W(988), Factor::AsShown, nullptr, {}, true},
    {"corr_rif", W(701), Factor::Times10, nullptr, {}, false},
    {"filtro_rif_corrente", W(712), Factor::AsShown, "filtroerrvel", {}, false},
    {"offset_analog", W(691), Factor::AsShown, "OffsetRifAn", {}, false},
    {"res_mot", W(671), Factor::Times10, "rwmot", {}, false},
    {"ind_mot", G(985, 672), Factor::Times100, "lwmot", {}, false},
    {"velrif", W(697), Factor::AsShown, nullptr, {}, false},
    {"vkp", W(711), Factor::AsShown, nullptr, {}, false},
    {"vki", W(710), Factor::AsShown, nullptr, {}, false},
    {"filtrovel", W(631), Factor::AsShown, nullptr, {}, false},
    {"filtroerrvel", W(712), Factor::AsShown, "filtro_rif_corrente", {}, false},
    {"OffsetRifAn", W(691), Factor::AsShown, "offset_analog", {}, false},
    {"encmot", W(688), Factor::AsShown, nullptr, {}, false},
    {"polres", W(588), Factor::AsShown, nullptr, {}, false},
};

// Returns nullptr for a field without a numeric write, so a caller can tell a display-only field
// from a writable one. The row found still has to be checked for only32xx before anything is sent.
const NumericWrite* NumericWriteOf(const QString& field)
{
    return Find(kNumericWrites, field);
}

// afwenable is the one box not limited to 32xx; its word is looked up per release, while the other
// four have fixed words.
const CheckWrite kCheckWrites[5] = {
    {"afwenable", kAfwEnable, false}, {"notchenable", W(981), true}, {"i2tenable", W(975), true},
    {"faulti2ten", W(974), true},     {"rren", W(1008), true},
};

const CheckWrite* CheckWriteOf(const QString& field)
{
    return Find(kCheckWrites, field);
}

// Within each carrier the rows stand in ascending order of value, starting at "0", so a button's
// position in the list from OptionsOfCarrier equals the value it writes. Keep that order when
// adding a row. The carriers use the same words, 584 and 583, as their rows in kReadRows.
const OptionWrite kOptionWrites[10] = {
    {"selptc", "PTC", kThermalSel, "0", nullptr}, {"selntc", "NTC", kThermalSel, "1", nullptr},
    {"Option1", "90°", W(584), "0", "zerosel"},   {"Option2", "180°", W(584), "1", "zerosel"},
    {"Option3", "360°", W(584), "2", "zerosel"},  {"Option4", "64", W(583), "0", "selimp"},
    {"Option5", "128", W(583), "1", "selimp"},    {"Option6", "256", W(583), "2", "selimp"},
    {"Option7", "512", W(583), "3", "selimp"},    {"Option8", "1024", W(583), "4", "selimp"},
};

const OptionWrite* OptionWriteOf(const QString& field)
{
    return Find(kOptionWrites, field);
}

QList<const OptionWrite*> OptionsOfCarrier(const QString& carrier)
{
    // Built in table order: zerosel yields Option1 to Option3, selimp Option4 to Option8, and an
    // unknown carrier an empty list. The carrier pointer is tested first because the
    // thermal-sensor pair has none.
    QList<const OptionWrite*> out;
    for (const OptionWrite& o : kOptionWrites)
        if (o.carrier && carrier == QLatin1String(o.carrier))
            out.append(&o);
    return out;
}

// Works from the plan of the given release, so the answer follows what that release reads: word
// 961 gives deadband alone on 32xx, but deadband and var04 on 5200.
QStringList FieldsShowing(int address, int release)
{
    QStringList out;
    // The test of step.row passes over the mirror copy step, which has no field to name.
    for (const ReadStep& step : ReadPassPlan(release))
        if (step.row && step.address == address)
            out << QLatin1String(step.row->field);
    // The second pass finds the fields that are filled by copying and so have no read row. For
    // word 671 the plan yields rwmot; here rwmot is met again and dropped by the contains test,
    // and res_mot is added, giving rwmot, res_mot.
    for (const NumericWrite& w : kNumericWrites) {
        const QString field = QLatin1String(w.field);
        if (AddressOf(w.word, release) == address && !out.contains(field))
            out << field;
    }
    return out;
}

// The words equal those of rows 67 to 72 in kReadRows, so a variable is written where it was read;
// var07 to var10 are read but have no row here. Word 961 also belongs to deadband, whose numeric
// write is gated off on 5200, the release that has var04.
const VarWrite kVarWrites[6] = {
    {"var01", 958}, {"var02", 959}, {"var03", 960}, {"var04", 961}, {"var05", 962}, {"var06", 963},
};

} // namespace hx::editor
