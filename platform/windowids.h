/*
 * Defines the strings by which windows are registered, loaded, shown and closed. The registry
 * compares ids exactly, including case, so code should pass these constants rather than retype
 * their text. Being inline variables, they are one shared object each across all the sources that
 * include them.
 */
#pragma once
// The ids of the program's windows, as the registry knows them.
#include <QString>

namespace hx::win {

inline const QString LANGUAGE = QStringLiteral("HX_LOADER_LANGUAGE");
inline const QString MAINNEW = QStringLiteral("HX_LOADER_MAINNEW");
inline const QString SERIAL = QStringLiteral("HX_LOADER_SERIAL");
inline const QString SERIAL_STATE = QStringLiteral("HX_LOADER_SERIAL_STATE");
inline const QString PSW = QStringLiteral("HX_LOADEER_PSW"); // the name has always been spelt so
inline const QString CONV32 = QStringLiteral("HX_LOADER_CONV32");
inline const QString CONV40 = QStringLiteral("HX_LOADER_CONV40");
inline const QString CONV52 = QStringLiteral("HX_LOADER_CONV52");
inline const QString PRG = QStringLiteral("HX_LOADER_PRG");
inline const QString DOWN = QStringLiteral("HX_LOADER_DOWN");
inline const QString MENUPAR = QStringLiteral("HX_LOADER_MENUPAR");
inline const QString STATUS = QStringLiteral("HX_LOADER_STATUS");
inline const QString FRONT = QStringLiteral("HX_LOADER_FRONT");
inline const QString OSCILLO = QStringLiteral("HX_LOADER_OSCILLO");
inline const QString PARAMETER = QStringLiteral("HX_LOADER_PARAMETER");
inline const QString INFO = QStringLiteral("HX_LOADER_INFO");
// Lacks the HX_ prefix of the other ids, so a window id cannot be recognised by its prefix.
inline const QString ORVELLE = QStringLiteral("Orvelle");

} // namespace hx::win
