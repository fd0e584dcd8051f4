/*
 * Describes the editor's form as constant tables, with GroupOf as the one function that runs over
 * them. The tables are joined by name: a caption row names its page in kPages and, where it has
 * one, its group in kGroups, while an Options row gives as its field a group whose buttons stand
 * in kOptionGroups. These links are plain strings, so the compiler does not notice a misspelt one.
 * Names are ASCII, but some captions hold characters such as à and °, so captions must not be
 * decoded as if they were ASCII too.
 */
#include "editor/pages.h"

#include <iterator>

namespace hx::editor {

// The name is the key that caption rows use, and its case counts: "Encoder" has a capital,
// "resolver" has none. A node does not identify a page, since Encoder and resolver both stand
// under "Sensor Position": seven pages share six nodes. Caption and node are separate texts as
// well; the caption "Variables " ends in a space that its node lacks, so comparing the two would
// fail.
const PageDef kPages[7] = {
    {"drivepar", "Drive Parameters", "Drive Parameters"},
    {"Encoder", "Encoder", "Sensor Position"},
    {"resolver", "Resolver", "Sensor Position"},
    {"controlloop", "Control Loop", "Control Loop"},
    {"motorpar", "Motor Parameters", "Motor Parameters"},
    {"variables", "Variables ", "Variables"},
    {"dacs", "Dacs Exchange Variables", "Variables DACS"},
};

// Frame4 names a motor series of the shipped motor table.
const GroupDef kGroups[10] = {
    {"Frame1", "", nullptr, false},
    {"Frame2", "", nullptr, false},
    {"Frame3", "Selection PTC/NTC", nullptr, false},
    {"Frame4", "Miglioramento Coppia Motori ALPHA", "ALPHA Motors Torque Improvement", false},
    {"Frame5", "I2T IGBT Property", nullptr, false},
    {"Frame6", "Notch Filter", nullptr, false},
    {"Frame7", "Current Loop", nullptr, false},
    {"Frame8", "Speed Loop", nullptr, false},
    {"Frame9", "Vorn motor database", nullptr, true},
    {"Frame10", "RR Protection", nullptr, false},
};

// Finds a group by its whole name, with case counting, so "Frame1" is never taken for "Frame10"
// and "frame1" finds nothing. The result points into the constant table: it stays valid for the
// whole run and must not be freed.
const GroupDef* GroupOf(const QString& name)
{
    // The loop variable has to be a reference. With a copy, the returned address would belong to a
    // local that is gone after the loop.
    for (const GroupDef& g : kGroups)
        if (name == QLatin1String(g.name))
            return &g;
    // An unknown or empty name ends here, so a caller must test for null before it reads a caption
    // or oneRow. An empty name is what a row without a group yields when its null pointer is made
    // into a QString.
    return nullptr;
}

using P = Place;
using K = Kind;

// Rows of one page stand together, and within a page so do rows of the same place and group; keep
// new rows inside their block. The Unit row has no field and belongs to the row before it, so
// "msec" must stay right after timei2t. The Frame3 row has no label or captions, as its title is
// in kGroups. Ten fields here are also targets in kMotorColumns: nine on motorpar and polres on
// the resolver page, so renaming one means changing both tables. Label numbers do not follow the
// row order.
const CaptionRow kCaptions[] = {
    // Drive Parameters: left column, then the RR group at its foot.
    {"drivepar", P::Left, nullptr, "sogliaptc", K::Numeric, "Label21", "Intervento PTC/NTC:", "PTC/NTC Treshold:"},
    {"drivepar", P::Left, nullptr, "resrec", K::Numeric, "Label22", "Res. Rec. [Ohm]:", "Recovery Resist.[Ohm]:"},
    {"drivepar", P::Left, nullptr, "tachoscale", K::Numeric, "Label23", "Tachimetrica Scala:", "Tacho Scale:"},
    {"drivepar", P::Left, nullptr, "velmax", K::Numeric, "Label24", "Massima Velocità [rpm]:", "Max Speed [rpm]:"},
    {"drivepar", P::Left, nullptr, "irefmax", K::Numeric, "Label25", "Massima Corrente [A]:", "Max Current [A]:"},
    {"drivepar", P::Left, nullptr, "maxrefin", K::Numeric, "Label38", "Max Rif. Ingresso [V]:", "Max Input Ref.[V]:"},
    {"drivepar", P::Left, nullptr, "deadband", K::Numeric, "Label56", "Dead Band:", nullptr},
    {"drivepar", P::Left, nullptr, "maxrefil", K::Numeric, "Label46", "Max. Rif. I limit [A]:", "Max Ilimit Ref.[A]:"},
    {"drivepar", P::Left, "Frame10", "rren", K::Check, "Label55", "Abilita Protezione RR:", nullptr},
    {"drivepar", P::Left, "Frame10", "rrpower", K::Numeric, "Label76", "Potenza RR [W]:", nullptr},
    {"drivepar", P::Left, "Frame10", "rrtimecoeff", K::Numeric, "Label77", "Coefficente di Tempo: ", nullptr},
    // Right column: AFW, the notch group, the I2T group.
    {"drivepar", P::Right, nullptr, "afwenable", K::Check, "Label57", "Abilita AFW:", "Enable AFW:"},
    {"drivepar", P::Right, "Frame6", "notchenable", K::Check, "Label61", "Abilita Notch:", "Enable Notch:"},
    {"drivepar", P::Right, "Frame6", "notchfreq", K::Numeric, "Label47", "Notch Freq. Taglio [Hz]:", "Notch Frequency [Hz]:"},
    {"drivepar", P::Right, "Frame6", "notchbw", K::Numeric, "Label48", "Notch Banda [%Fr.]:", "Notch Bandwidth [F%]:"},
    {"drivepar", P::Right, "Frame6", "notchgain", K::Numeric, "Label49", "Notch Guadagno:", "Notch Gain:"},
    {"drivepar", P::Right, "Frame6", "accelerazione", K::Numeric, "Label26", "Accelerazione [rpm/s]:", "Acceleration [rpm/s]:"},
    {"drivepar", P::Right, "Frame6", "decelerazione", K::Numeric, "Label32", "Decelarazione [rpm/s]:", "Deceleration [rpm/s]:"},
    {"drivepar", P::Right, "Frame5", "i2tenable", K::Check, "Label58", "Abilita I2T IGBT:", "Enable I2T IGBT:"},
    {"drivepar", P::Right, "Frame5", "faulti2ten", K::Check, "Label59", "Abilita I2T Fault:", "Fault I2T IGBT:"},
    {"drivepar", P::Right, "Frame5", "timei2t", K::Numeric, "Label60", "Tempo I2T IGBT:", "Time I2T IGBT:"},
    {"drivepar", P::Right, "Frame5", nullptr, K::Unit, "Label74", "msec", nullptr},

    {"Encoder", P::Left, nullptr, "encmot", K::Numeric, "Label39", "N° impulsi Encoder:", "Encoder Pulses:"},

    {"resolver", P::Left, nullptr, "polres", K::Numeric, "Label41", "Poli Resolver:", "Poles:"},
    {"resolver", P::Left, nullptr, "Frame1", K::Options, "Label43", "Lunghezza Zero:", "Zero Lenght:"},
    {"resolver", P::Left, nullptr, "Frame2", K::Options, "Label42", "Config. Impulsi Enc:", "Enc. Out Pulses:"},

    {"controlloop", P::Left, "Frame8", "velrif", K::Numeric, "Label12", "Velocità Riferimento [rpm]:", "Reference speeed:"},
    {"controlloop", P::Left, "Frame8", "vkp", K::Numeric, "Label13", "VKP - Guadagno Prop.:", "VKP Prop.Gain:"},
    {"controlloop", P::Left, "Frame8", "vki", K::Numeric, "Label14", "VKI Guadagno Int.:", "VKI Int.Gain:"},
    {"controlloop", P::Left, "Frame8", "filtrovel", K::Numeric, "Label19", "Filtro rif. Velocità [Hz]:", "Speed Ref. Filter [Hz]:"},
    {"controlloop", P::Left, "Frame8", "filtroerrvel", K::Numeric, "Label15", "Filtro err. Velocità [Hz]:", "Speed Err. Filter [Hz]:"},
    {"controlloop", P::Left, "Frame8", "OffsetRifAn", K::Numeric, "Label1", "Offset Rif. Analog.:", "Anal. Ref. Offset:"},
    {"controlloop", P::Right, "Frame7", "corr_rif", K::Numeric, "Label18", "Rif. Corrente [A]:", "Refer. Current [A]:"},
    {"controlloop", P::Right, "Frame7", "filtro_rif_corrente", K::Numeric, "Label16", "Filtro Rif. Corrente [Hz]:", "Curr. Ref. Filter [Hz]:"},
    {"controlloop", P::Right, "Frame7", "offset_analog", K::Numeric, "Label17", "Offset Rif. Analog:", "Anal. Ref. Offset:"},
    {"controlloop", P::Right, "Frame7", "res_mot", K::Numeric, "Label50", "Res. Motore [Ohm]:", "Rw Motor [Ohm]:"},
    {"controlloop", P::Right, "Frame7", "ind_mot", K::Numeric, "Label51", "Induttanza Motore [mH]:", "Lw Motor [mH]:"},

    {"motorpar", P::Left, nullptr, "polmot", K::Numeric, "Label27", "Poli Motore:", "Poles Motor:"},
    {"motorpar", P::Left, nullptr, "tensmot", K::Numeric, "Label28", "Tensione Mot. [V]:", "Voltage [V]:"},
    {"motorpar", P::Left, nullptr, "rpmmot", K::Numeric, "Label29", "Giri Motore [rpm]:", "Speed [rpm]:"},
    {"motorpar", P::Left, nullptr, "sg_par", K::Numeric, "Label30", "SG:", nullptr},
    {"motorpar", P::Left, nullptr, "id_ref", K::Numeric, "Label31", "ID [A]:", nullptr},
    {"motorpar", P::Right, nullptr, "tglmot", K::Numeric, "Label33", "Taglia Motore [A]:", "Size Motor [A]:"},
    {"motorpar", P::Right, nullptr, "e1000", K::Numeric, "Label34", "E1000:", "BEMF:"},
    {"motorpar", P::Right, nullptr, "rwmot", K::Numeric, "Label35", "Res. Motore [Ohm]:", "Rw Motor [Ohm]:"},
    {"motorpar", P::Right, nullptr, "lwmot", K::Numeric, "Label36", "Ind. Motore [mH]:", "Lw Motor [mH]:"},
    {"motorpar", P::Right, nullptr, "aphapos", K::Display, "Label37", "AphaPos:", nullptr},
    {"motorpar", P::BelowLeft, "Frame4", "ini_sfasa", K::Numeric, "Label53", "INI Sfasamento [rpm]:", "Ini Phase Shift [rpm]:"},
    {"motorpar", P::BelowLeft, "Frame4", "max_sfasa", K::Numeric, "Label54", "MAX Sfasamento [Deg]:", "Max Phase Shift [Deg]:"},
    {"motorpar", P::BelowRight, nullptr, "Frame3", K::Options, nullptr, nullptr, nullptr},
    {"motorpar", P::Bottom, "Frame9", "type_motor", K::List, "Label75", "Motor Type:", nullptr},
    {"motorpar", P::Bottom, "Frame9", "changemotor", K::List, "Label44", "Motor Code:", nullptr},

    {"variables", P::Left, nullptr, "sofrel", K::Numeric, "Label2", "Firmware Release:", nullptr},
    {"variables", P::Left, nullptr, "riferimento_vel", K::Display, "Label3", "Rifer. Velocità [rpm]:", "Speed Reference [rpm]:"},
    {"variables", P::Left, nullptr, "velmis", K::Display, "Label4", "Velocità misurata [rpm]:", " Detected Speed [rpm]:"},
    {"variables", P::Left, nullptr, "velerr", K::Display, "Label5", "Errore Velocità [rpm]:", "Speed Error [rpm]:"},
    {"variables", P::Left, nullptr, "vbus", K::Display, "Label6", "Tensione BUS [V]:", "Bus Voltage [V]:"},
    {"variables", P::Left, nullptr, "piu15", K::Numeric, "Label7", "Tensione +15V:", "+15 Voltage [V]:"},
    {"variables", P::Left, nullptr, "meno15", K::Numeric, "Label8", "Tensione -15V:", "-15 Voltage [V]:"},
    {"variables", P::Left, nullptr, "temprad", K::Display, "Label9", "Temperatura Rad [°C]:", "Heatsink temp [°C]:"},
    {"variables", P::Left, nullptr, "rr_counter", K::Display, "Label78", "RR Counter:", nullptr},
    {"variables", P::Left, nullptr, "rr_trigger", K::Display, "Label79", "RR Trigger:", nullptr},
    {"variables", P::Right, nullptr, "ilimit", K::Numeric, "Label10", "ILimit [A]:", "Ilimit Max [A]:"},
    {"variables", P::Right, nullptr, "phaseshift", K::Display, "Label20", "Sfasamento:", "Phase Shift:"},
    {"variables", P::Right, nullptr, "sogliaafw", K::Display, "Label62", "Soglia AFW [V]:", "AFW Treshold [V]:"},
    {"variables", P::Right, nullptr, "sogliauv", K::Display, "Label63", "Soglia UV [V]:", "UV Treshold [V]:"},
    {"variables", P::Right, nullptr, "i2tigbton", K::Display, "Label64", "I2T IGBT ON:", "I2T IGBT On:"},
    {"variables", P::Right, nullptr, "igbttrigger", K::Display, "Label65", "I2T IGBT Trigger:", "I2T IGBT Trigger:"},
    {"variables", P::Right, nullptr, "igbtcounter", K::Display, "Label66", "IGBT Counter:", "I2T IGBT Counter:"},
    {"variables", P::Right, nullptr, "marker", K::Display, "Label80", "Marker Position:", nullptr},
    {"variables", P::Right, nullptr, "flschecksum", K::Display, "Label11", "Checksum Flash:", nullptr},

    {"dacs", P::Left, nullptr, "var01", K::TextBox, "Label40", "Var1:", nullptr},
    {"dacs", P::Left, nullptr, "var02", K::TextBox, "Label45", "Var2:", nullptr},
    {"dacs", P::Left, nullptr, "var03", K::TextBox, "Label52", "Var3:", nullptr},
    {"dacs", P::Left, nullptr, "var04", K::TextBox, "Label67", "Var4:", nullptr},
    {"dacs", P::Left, nullptr, "var05", K::TextBox, "Label68", "Var5:", nullptr},
    {"dacs", P::Right, nullptr, "var06", K::TextBox, "Label69", "Var6:", nullptr},
    {"dacs", P::Right, nullptr, "var07", K::Display, "Label70", "Var7:", nullptr},
    {"dacs", P::Right, nullptr, "var08", K::Display, "Label71", "Var8:", nullptr},
    {"dacs", P::Right, nullptr, "var09", K::Display, "Label72", "Var9:", nullptr},
    {"dacs", P::Right, nullptr, "var10", K::Display, "Label73", "Var10:", nullptr},
};
// The header declares kCaptions without a size, so code elsewhere cannot work out its length and
// needs this count. It must come after the table, where the size is known, and it follows by
// itself when rows are added or removed. Valid indexes run from 0 to kCaptionCount - 1.
const int kCaptionCount = static_cast<int>(std::size(kCaptions));

// Null pointers fill the unused places after the buttons: Frame1 has three buttons, Frame2 five
// and Frame3 two. Frame2 leaves no null at its end, so a loop must stop at five entries as well as
// at the first null. A button's place in its group is not the number in its name: Option6 has
// index 2 in Frame2. A sixth button would need a larger array in the header.
const OptionGroup kOptionGroups[3] = {
    {"Frame1", {"Option1", "Option2", "Option3", nullptr, nullptr}},
    {"Frame2", {"Option4", "Option5", "Option6", "Option7", "Option8"}},
    {"Frame3", {"selptc", "selntc", nullptr, nullptr, nullptr}},
};

// MotorTable compares a series exactly, so an entry used for a lookup there must be spelt as in
// the tipo column, capitals included. The size is fixed at ten here and in the header: an extra
// name does not compile, but a removed one does and leaves a null pointer at the end, so change
// both sizes with the list.
const char* const kMotorSeries[10] = {
    "ALPHA", "BRAVO", "CHARLIE", "DELTA", "ECHO", "FOXTROT", "GOLF", "HOTEL", "INDIA", "JULIET",
};

} // namespace hx::editor
