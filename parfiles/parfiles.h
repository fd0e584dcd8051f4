#pragma once
// The off-line parameter files' windows, registered with the window registry.
namespace hx {

// Registers HX_LOADER_PARAMETER, the parameter-file editor, and the
// converter windows HX_LOADER_CONV32, HX_LOADER_CONV40 and HX_LOADER_CONV52.
void RegisterParfilesWindows();

// The save question: "Save File Parameter(s)" with Yes and No. Shows nothing
// and leaves answer unchanged for a language other than 0, 1 and 2; else
// answer is 6 for Yes, 7 for No.
void AskSaveParamFile(int languageIndex, int& answer);
constexpr int kAnswerYes = 6;
constexpr int kAnswerNo = 7;

} // namespace hx
