/*
 * Keeps the captions in three languages and picks one by language index. InitCaptionTables copies
 * the UTF-8 literals into the global tables, and until it has run Caption returns empty strings.
 * Caption follows the global LanguageIndex, while ShowScopeReleaseMsg goes by the index its caller
 * passes.
 */
#include "link/captions.h"

#include "link/state.h"
#include "platform/messagebox.h"

namespace hx {

CaptionTable TxtOption;
CaptionTable TxtProgram;
CaptionTable TxtParameter;
CaptionTable TxtOperation;
CaptionTable TxtComPortNumber;
CaptionTable TxtFile;
CaptionTable TxtSaveFile;
CaptionTable TxtOpenFile;
CaptionTable TxtParameters;
CaptionTable TxtCommStatus;
CaptionTable TxtDriveAddress;
CaptionTable TxtPhasing;
CaptionTable TxtCurrentOffset;
CaptionTable TxtVariables;

namespace {

// Ties one global table to its texts; the row points to the table, so filling through it changes
// the global itself.
struct CaptionRow {
    CaptionTable* table;
    const char* it;
    const char* en;
    const char* fr;
};

// The French port caption is empty, so Caption returns an empty string there, just as for an index
// out of range.
const CaptionRow kCaptions[] = {
    {&TxtOption, "Opzione", "Option", "Choix"},
    {&TxtProgram, "Programma", "Program", "Program"},
    {&TxtParameter, "Parametri", "Parameter", "Parameter"},
    {&TxtOperation, "Operazione", "Operation mode", "Operation"},
    {&TxtComPortNumber, "Numero Com Port:", "Com Port Number:", ""},
    {&TxtFile, "File", "File", "Fichier"},
    {&TxtSaveFile, "Salva file:", "Save file as:", "Sauvegarder:"},
    {&TxtOpenFile, "Apri file:", "Open file:", "Ouvrir fichier:"},
    {&TxtParameters, "Parametri ", "Parameters", "Parametres"},
    {&TxtCommStatus, "Stato comunicazione", "Communication Error", "Communication Serie"},
    {&TxtDriveAddress, "Numero drive:", "Address drive:", "Addresse drive"},
    {&TxtPhasing, "AUTOPHASING", "PHASING", "MISE EN PHASE"},
    {&TxtCurrentOffset, "TARATURA OFFSET", "CURRENT OFFSET", "TARAGE OFFSET"},
    {&TxtVariables, "VARIABILI<    VORN", "VORN<  VARIABLES", "VARIABLES<    VORN"},
};

} // namespace

void InitCaptionTables()
{
    for (const CaptionRow& row : kCaptions) {
        (*row.table)[0] = QString::fromUtf8(row.it);
        (*row.table)[1] = QString::fromUtf8(row.en);
        (*row.table)[2] = QString::fromUtf8(row.fr);
    }
}

QString Caption(const CaptionTable& table)
{
    // The range check must come before the cast: -1 as size_t would be a huge subscript.
    if (LanguageIndex < 0 || LanguageIndex > 2)
        return QString();
    return table[static_cast<size_t>(LanguageIndex)];
}

void ShowScopeReleaseMsg(int& languageIndex)
{
    struct Msg {
        const char* title;
        const char* text;
    };
    // Rows stand in language-index order, so index 2 gives the French text.
    static const Msg kMsgs[] = {
        {"HX4400 Loader", "La funzione oscilloscopio è presente dalla versione 1.700 in poi."},
        // The English title has always read this way; kept as the users know it.
        {"HX440 Loader", "The oscilloscope function is present from the 1.700 version."},
        {"HX4400 Loader", "La fonction oscilloscope est presente a partir de la version 1.700."},
    };
    if (languageIndex < 0 || languageIndex > 2)
        return;
    const Msg& m = kMsgs[languageIndex];
    // MsgBox takes the text first and the title last, the reverse of the order in Msg.
    MsgBox(QString::fromUtf8(m.text), MsgIcon::Critical, MsgButtons::Ok, QString::fromUtf8(m.title));
}

} // namespace hx
