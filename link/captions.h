#pragma once
// Three-language caption tables (0 Italian, 1 English, 2 French) and the
// oscilloscope-release message.
#include <QString>
#include <array>

namespace hx {

using CaptionTable = std::array<QString, 3>;

extern CaptionTable TxtOption;
extern CaptionTable TxtProgram;
extern CaptionTable TxtParameter;
extern CaptionTable TxtOperation;
extern CaptionTable TxtComPortNumber;
extern CaptionTable TxtFile;
extern CaptionTable TxtSaveFile;
extern CaptionTable TxtOpenFile;
extern CaptionTable TxtParameters;
extern CaptionTable TxtCommStatus;
extern CaptionTable TxtDriveAddress;
extern CaptionTable TxtPhasing;
extern CaptionTable TxtCurrentOffset;
extern CaptionTable TxtVariables;

// The caption of a table at LanguageIndex (empty for an index out of range).
QString Caption(const CaptionTable& table);

void InitCaptionTables();

// Shown when the drive release is too old for the oscilloscope. Any index but
// 0, 1 and 2 shows nothing.
void ShowScopeReleaseMsg(int& languageIndex);

} // namespace hx
