/*
 * Holds the fixed data from which the status window is built and decoded: which bit of which drive
 * word lights a lamp or picks an option, where the controls sit, and their design and English
 * captions. The tables refer to one another by name: a label names its lamp, an option pair its
 * group, a group its parent and an interlock its options, so a renamed entry has to be renamed
 * wherever it is referred to. Each table is built at the first call of its function and handed out
 * by reference to that same object from then on.
 */
#include "monitor/statustables.h"

#include "link/state.h"
#include "link/steps.h"

namespace hx::status {

// Release 5200 is taken out even where IsGatedRelease accepts it. StatusWindow::decodeStatus asks
// this before it touches the recovery lamp or a pair marked Only32xx; where the answer is false,
// those controls keep the state they had.
bool ShowsStatusBits32(int release)
{
    return IsGatedRelease(release) && release != 5200;
}

// The name is the key under which the window stores and finds the lamp, so it has to be unique.
// The decode takes an address other than FaultWord1 to mean FaultWord2; a lamp on a third word
// needs a change in decodeFaults too.
const std::vector<FaultLamp>& FaultLamps()
{
    // Column and row count from 1. The window gives each lamp column two grid columns, the lamp's
    // and its label's: Lim_vel with 2, 8 goes to grid row 7, column 2, and its label to column 3.
    // No two entries share a place, so a new lamp needs a free one.
    static const std::vector<FaultLamp> lamps{
        {"bus_over", addr::FaultWord1, 0x0001, false, 1, 1},
        {"bus_under", addr::FaultWord1, 0x0002, false, 1, 2},
        {"bus_not_stabile", addr::FaultWord1, 0x0004, false, 1, 3},
        {"bus_motor_incop", addr::FaultWord1, 0x0008, false, 1, 4},
        {"bus_assente", addr::FaultWord1, 0x0010, false, 1, 5},
        {"Rec_Rete_Incop", addr::FaultWord1, 0x0020, false, 1, 6},
        {"Read_Vbus", addr::FaultWord1, 0x0040, false, 1, 7},
        {"Temp_Rad", addr::FaultWord1, 0x0080, false, 1, 8},
        {"IGBTFaultUBA", addr::FaultWord1, 0x0100, false, 3, 2},
        {"IGBTFaultVBA", addr::FaultWord1, 0x0200, false, 3, 3},
        {"IGBTFaultWBA", addr::FaultWord1, 0x0400, false, 3, 4},
        {"IGBTFaultUBB", addr::FaultWord1, 0x0800, false, 3, 5},
        {"IGBTFaultVBB", addr::FaultWord1, 0x1000, false, 3, 6},
        {"IGBTFaultWBB", addr::FaultWord1, 0x2000, false, 3, 7},
        {"IgbtRec", addr::FaultWord1, 0x4000, false, 3, 8},
        {"ReadParFlash", addr::FaultWord1, 0x8000, false, 2, 9},
        {"Read_Enc", addr::FaultWord2, 0x0001, false, 2, 2},
        {"Imp_Enc", addr::FaultWord2, 0x0002, false, 2, 3},
        {"V15piu", addr::FaultWord2, 0x0004, false, 2, 4},
        {"V15meno", addr::FaultWord2, 0x0008, false, 2, 5},
        {"Read_taglia", addr::FaultWord2, 0x0010, false, 2, 6},
        {"temp_motor", addr::FaultWord2, 0x0020, false, 2, 7},
        {"Lim_vel", addr::FaultWord2, 0x0040, false, 2, 8},
        {"Err_Checksum", addr::FaultWord2, 0x0080, false, 1, 9},
        {"Fault_resolver", addr::FaultWord2, 0x0100, false, 3, 1},
        {"Fault_Igbt", addr::FaultWord2, 0x0200, false, 3, 9},
        // Either recovery-protection bit lights it; only a new window clears it.
        {"RR_Fault", addr::FaultWord2, 0x0C00, true, 1, 10},
        // Driven by no bit.
        {"Fault_gen", addr::FaultWord1, 0, false, 2, 1},
    };
    return lamps;
}

// The second text must match a name in FaultLamps: buildFaultsPage takes the label's place from
// that lamp's entry and uses the entry it looked up directly. The label's caption also becomes the
// lamp's accessible name.
const std::vector<FaultLabel>& FaultLabels()
{
    // Fault_Igbt is the one lamp with two entries, Label28 and Label32, which land in the same
    // grid cell. Their release marks exclude each other, so only one of them shows at a time.
    // Label16 has a letter outside ASCII, so these texts have to stay UTF-8, which is how
    // CaptionFor reads them.
    static const std::vector<FaultLabel> labels{
        {"Label1", "bus_over", "Bus Overvoltage", "Bus Overvoltage", LabelRelease::Any},
        {"Label2", "bus_under", "Bus Undervoltage", "Bus Undervoltage", LabelRelease::Any},
        {"Label3", "bus_not_stabile", "Bus Instabile al Drive ON", "Unstable VBUS at Drive-On", LabelRelease::Any},
        {"Label4", "bus_motor_incop", "VBus/Motore Incompatibili", "BUS/Mot Voltage Uncompatible", LabelRelease::Any},
        {"Label5", "bus_assente", "Bus Assente", "NO BUS", LabelRelease::Any},
        {"Label6", "Rec_Rete_Incop", "Res. Rec.\\ Rete Incompatibili", "Res.Rec./Main Uncompatible", LabelRelease::Any},
        {"Label7", "Read_Vbus", "Lettura Vbus", "System Error on VBUS detect.", LabelRelease::Any},
        {"Label8", "Temp_Rad", "Temperatura Radiatore", "HeatSink Fault", LabelRelease::Any},
        {"Label18", "IGBTFaultUBA", "IGBT Fault Fase U/BA", "IGBT FAULT U Pahse/HS", LabelRelease::Any},
        {"Label19", "IGBTFaultVBA", "IGBT Fault Fase V/BA", "IGBT FAULT V Pahse/HS", LabelRelease::Any},
        {"Label20", "IGBTFaultWBA", "IGBT Fault Fase W/BA", "IGBT FAULT W Pahse/HS", LabelRelease::Any},
        {"Label21", "IGBTFaultUBB", "IGBT Fault Fase U/BB ", "IGBT FAULT U Pahse/LS", LabelRelease::Any},
        {"Label22", "IGBTFaultVBB", "IGBT Fault Fase V/BB", "IGBT FAULT V Pahse/LS", LabelRelease::Any},
        {"Label23", "IGBTFaultWBB", "IGBT Fault Fase W/BB", "IGBT FAULT W Pahse/LS", LabelRelease::Any},
        {"Label24", "IgbtRec", "IGBT Fault Recupero", "IGBT FAULT Recovery", LabelRelease::Any},
        {"Label27", "ReadParFlash", "Lettura Parametri da Flash", "Read Parameter from Flash", LabelRelease::Any},
        {"Label10", "Read_Enc", "Lettura UVW Encoder", "UVW Encoder", LabelRelease::Any},
        {"Label11", "Imp_Enc", "Impulsi Encoder", "Encoder pulses", LabelRelease::Any},
        {"Label12", "V15piu", "Tensione +15", "+15 Supply Fault", LabelRelease::Any},
        {"Label13", "V15meno", "Tensione -15", "-15 Supply Fault", LabelRelease::Any},
        {"Label14", "Read_taglia", "Lettura taglia", "Fault Size", LabelRelease::Any},
        {"Label15", "temp_motor", "Temperatura Motore", "Motor Fault Overtemperature", LabelRelease::Any},
        {"Label16", "Lim_vel", "Limite di Velocità", "Overcome Max. speed", LabelRelease::Any},
        {"Label25", "Err_Checksum", "Flash Error CheckSum", "Flash Error CheckSum", LabelRelease::Any},
        {"Label17", "Fault_resolver", "Fault Resolver", "Fault Resolver", LabelRelease::Any},
        {"Label28", "Fault_Igbt", "Fault I2T IGBT", "Fault I2T IGBT", LabelRelease::Not5200},
        {"Label32", "Fault_Igbt", "Fault Card Posizionatore", "Fault Card Motion Control", LabelRelease::Only5200},
        {"Label33", "RR_Fault", "Fault RRProtection ", "Fault RRProtection ", LabelRelease::Any},
        {"Label9", "Fault_gen", "Fault Generico", "Generic Fault", LabelRelease::Any},
    };
    return labels;
}

// buildStatusPage walks this list once and looks a parent up among the boxes already made, so a
// frame has to stand before the groups inside it: Frame1 can be placed only once drivesetting
// exists.
const std::vector<Group>& Groups()
{
    // Row and column count from 0 here, unlike the lamps' places. On the page itself drivesetting
    // reaches from row 0 into row 1, beside position and referencetab, and utility takes the whole
    // of row 2; those spans are set by name in buildStatusPage, so renaming either frame loses its
    // span.
    static const std::vector<Group> groups{
        {"drivesetting", "", "Drive Settings", "", 0, 0},
        {"driveaction", "", "Drive Actions", "", 0, 1},
        {"hx4400", "", "HX4400", "", 0, 2},
        {"position", "", "Position Sensor Type", "", 1, 1},
        {"referencetab", "", "Reference", "", 1, 2},
        {"utility", "", "Utility", "", 2, 0},
        {"Frame1", "drivesetting", "Direction", "", 0, 0},
        {"Frame2", "drivesetting", "Control Type", "", 1, 0},
        {"Frame7", "drivesetting", "Remote Control", "", 2, 0},
        {"Frame5", "driveaction", "Drive Enable", "", 0, 0},
        {"Frame6", "driveaction", "Reference Enable", "", 1, 0},
        {"Frame17", "hx4400", "HX4400 Enable", "", 0, 0},
        {"Frame13", "hx4400", "Loops Abilitati", "Loops Enable", 1, 0},
        {"Frame4", "utility", "ILimit Analogico", "Analog Ilimit", 0, 0},
        {"Frame10", "utility", "Drive Status", "", 1, 0},
        {"Frame3", "utility", "RR Status", "", 2, 0},
        {"Frame11", "utility", "Incr. di Coppia", "Torque Improv.", 0, 1},
        {"Frame12", "utility", "VBus", "", 1, 1},
        {"Frame15", "utility", " AFW", "AFW Function", 0, 2},
        {"Frame14", "utility", "Protezione I2T IGBT", "I2T IGBT Protection", 1, 2},
        {"keyboardtab", "utility", "KeyBoard", "", 3, 0},
    };
    return groups;
}

// Each pair has a group to itself. Qt makes radio buttons with the same parent exclude one
// another, so a second pair in one group would leave a single choice among four. The window's
// click handlers keep pointers to these entries, which works because the list is static and const.
const std::vector<OptionPair>& OptionPairs()
{
    // The first option stands for a clear bit and the second for a set one, whatever their
    // numbers: with 0x0001 set Option3 (CCW) is checked, with it clear Option2 (CW). The flag
    // after the options changes only their order on screen.
    static const std::vector<OptionPair> pairs{
        {addr::ControlWord, 0x0001, "Frame1", {"Option2", "CW", ""}, {"Option3", "CCW", ""}, true, OptionUse::Write, OptionRelease::All},
        {addr::ControlWord, 0x0002, "Frame2", {"Option18", "Torque", ""}, {"Option17", "Velocity", ""}, false, OptionUse::Write, OptionRelease::All},
        {addr::ControlWord, 0x0004, "referencetab", {"Option20", "Digital", ""}, {"Option19", "Analog", ""}, false, OptionUse::Write, OptionRelease::All},
        {addr::ControlWord, 0x0008, "Frame17", {"Option34", "Off", ""}, {"Option33", "On", ""}, false, OptionUse::Write, OptionRelease::All},
        {addr::ControlWord, 0x0010, "Frame11", {"Option4", "Off", ""}, {"Option1", "On", ""}, false, OptionUse::Write, OptionRelease::All},
        {addr::ControlWord, 0x0020, "Frame4", {"Option22", "Disabilitato", "Disable"}, {"Option21", "Abilitato", "Enable"}, false, OptionUse::Write, OptionRelease::All},
        {addr::ControlWord, 0x0040, "Frame5", {"Option16", "Off", ""}, {"Option15", "On", ""}, false, OptionUse::Shown, OptionRelease::All},
        {addr::ControlWord, 0x0080, "Frame6", {"Option14", "Off", ""}, {"Option13", "On", ""}, false, OptionUse::Shown, OptionRelease::All},
        {addr::ControlWord, 0x0100, "Frame7", {"Option12", "Local", ""}, {"Option11", "Remote", ""}, false, OptionUse::Write, OptionRelease::All},
        {addr::ControlWord, 0x0400, "Frame12", {"Option24", "Not Ok", ""}, {"Option23", "OK", ""}, false, OptionUse::Shown, OptionRelease::All},
        {addr::ControlWord, 0x0800, "position", {"Option10", "Resolver", ""}, {"Option9", "Encoder", ""}, false, OptionUse::Write, OptionRelease::All},
        {addr::ControlWord, 0x1000, "Frame13", {"Option26", "Disabilitati", "Disable"}, {"Option25", "Abilitati", "Enable"}, false, OptionUse::Shown, OptionRelease::All},
        // The keypad lock: set means locked, shown as keyboard "Disabilitata".
        {addr::ControlWord, 0x2000, "keyboardtab", {"Option5", "Abilitata", "Enable"}, {"Option6", "Disabilitata", "Disable"}, true, OptionUse::Hidden, OptionRelease::All},
        {addr::StatusWord2, 0x0004, "Frame10", {"Option8", "Drive NOT Ok", ""}, {"Option7", "Drive Ok", ""}, false, OptionUse::Shown, OptionRelease::All},
        {addr::StatusWord2, 0x0008, "Frame15", {"Option28", "NON Attiva", "Inactive"}, {"Option27", "Attiva", "Active"}, false, OptionUse::Shown, OptionRelease::Only32xx},
        {addr::StatusWord2, 0x0020, "Frame14", {"Option32", "NON Attiva", "Inactive"}, {"Option31", "Attiva", "Active"}, false, OptionUse::Shown, OptionRelease::Only32xx},
    };
    return pairs;
}

// One lamp with two texts shows this bit, where an option pair would take two buttons. The window
// decodes it separately from the pairs, and only where ShowsStatusBits32 holds.
const RecoveryLamp& RecoveryLampDef()
{
    static const RecoveryLamp lamp{"RR_Intervento", "Frame3", addr::StatusWord2, 0x0080,
                                   "Recupero Inserito", "RR Protection Enable",
                                   "Recupero Disinserito", "RR Protection Disable"};
    return lamp;
}

// Only bits of the control word can stand here: decodeStatus tests each mask against that word,
// and applyInterlocks ignores pairs of other words. Targets are enabled again when the bit is
// clear, so an option meant to stay greyed (OptionUse::Shown) must not be among them.
const std::vector<Interlock>& Interlocks()
{
    // The two target lists share no option; one named in both would follow whichever entry is
    // applied last. Option34 is not a target, so Off can still be chosen under remote control.
    static const std::vector<Interlock> interlocks{
        // A drive under remote control is not switched on from here.
        {0x0100, true, {"Option33"}},
        // The sensor type does not change under an enabled drive.
        {0x0008, false, {"Option9", "Option10"}},
    };
    return interlocks;
}

// A null English text counts as an empty one. With index 1, Option22 reads "Disable", while
// Option2, which has no English text, stays "CW"; with index 0, Option22 reads "Disabilitato".
QString CaptionFor(const char* design, const char* english, int languageIndex)
{
    if (languageIndex == 1 && english && *english)
        return QString::fromUtf8(english);
    return QString::fromUtf8(design);
}

} // namespace hx::status
