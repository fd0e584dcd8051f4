/*
 * Holds the window names and, for each menu command, the sequence in which that command goes
 * through the windows it closes. The names come first and the lists are built from them, so they
 * have to stay above: inline variables of one header are initialised in the order they're written.
 * A test turns a list into the unload events it expects and compares those with what the program
 * logged, so the order within a list matters. Lists with the same windows in another order are
 * therefore not interchangeable.
 */
#pragma once
// The close lists as the commands must run them, written out window by window
// in the drive tool's own order, repeated entries included. Tests compare the
// program's behaviour with these, never with the program's own lists.
#include <QStringList>

namespace expected {

// Written out as plain strings, not taken from the program's win constants, so that a name changed
// there shows up as a mismatch. This window comes first on the lists that have it, except for
// Upload Par, Download and Oscilloscope, where it comes last.
inline const QString PSW = QStringLiteral("HX_LOADEER_PSW");
// Absent from just one list, kListPar32d; CONV52 is likewise absent from just kListPar52d.
inline const QString CONV32 = QStringLiteral("HX_LOADER_CONV32");
// On none of the lists, so the commands below leave it open; the Utility test checks this after
// save, reset and default.
inline const QString CONV40 = QStringLiteral("HX_LOADER_CONV40");
inline const QString CONV52 = QStringLiteral("HX_LOADER_CONV52");
// On every list except kListDown, which has DOWN; kListUpPar is the reverse, with PRG but not
// DOWN.
inline const QString PRG = QStringLiteral("HX_LOADER_PRG");
inline const QString DOWN = QStringLiteral("HX_LOADER_DOWN");
inline const QString MENUPAR = QStringLiteral("HX_LOADER_MENUPAR");
// Where a list has this window twice, the second entry finds it closed already unless something
// opened it in between, so it normally adds no second unload event.
inline const QString STATUS = QStringLiteral("HX_LOADER_STATUS");
// On every list, so a command that ends with the front panel closes an open one first and loads it
// anew.
inline const QString FRONT = QStringLiteral("HX_LOADER_FRONT");
// Absent from the Oscilloscope list alone.
inline const QString OSCILLO = QStringLiteral("HX_LOADER_OSCILLO");
// Not on the lists of Upload Par, Download, Status/Faults, Oscilloscope, Parameter, HX4400 Real
// Time, Editor and the keypad items. That lets the Utility test tell the marker calibration's two
// lists apart: list A closes this window, the second doesn't.
inline const QString PARAMETER = QStringLiteral("HX_LOADER_PARAMETER");
// kListCOM is the one list without it; kListRealTime has it in fourth and in last place.
inline const QString SERIAL_STATE = QStringLiteral("HX_LOADER_SERIAL_STATE");
// Like CONV40 it is on no list, not even the long one of Help.
inline const QString INFO = QStringLiteral("HX_LOADER_INFO");

} // namespace expected

// COM Setting.
inline const QStringList kListCOM{expected::PSW, expected::CONV32, expected::CONV52, expected::PRG,
                                  expected::DOWN, expected::MENUPAR, expected::STATUS, expected::FRONT,
                                  expected::OSCILLO, expected::PARAMETER};
// Upload Par.
inline const QStringList kListUpPar{expected::CONV32, expected::CONV52, expected::SERIAL_STATE, expected::STATUS,
                                    expected::FRONT, expected::OSCILLO, expected::PRG, expected::MENUPAR,
                                    expected::PSW};
// Download.
inline const QStringList kListDown{expected::SERIAL_STATE, expected::CONV32, expected::CONV52, expected::FRONT,
                                   expected::OSCILLO, expected::DOWN, expected::MENUPAR, expected::STATUS,
                                   expected::PSW};
// Status/Faults.
inline const QStringList kListStaFaul{expected::PSW, expected::CONV32, expected::CONV52, expected::STATUS,
                                      expected::SERIAL_STATE, expected::MENUPAR, expected::DOWN, expected::PRG,
                                      expected::OSCILLO, expected::FRONT};
// Oscilloscope.
inline const QStringList kListScope{expected::SERIAL_STATE, expected::FRONT, expected::DOWN, expected::PRG,
                                    expected::MENUPAR, expected::STATUS, expected::CONV32, expected::CONV52,
                                    expected::PSW};
// Parameter: the status window twice.
inline const QStringList kListParam{expected::PSW, expected::CONV32, expected::CONV52, expected::MENUPAR,
                                    expected::SERIAL_STATE, expected::STATUS, expected::FRONT, expected::DOWN,
                                    expected::PRG, expected::STATUS, expected::OSCILLO};
// HX4400 Real Time, also the marker calibration's second list: the
// communication-state window twice.
inline const QStringList kListRealTime{expected::PSW, expected::CONV32, expected::CONV52, expected::SERIAL_STATE,
                                       expected::DOWN, expected::PRG, expected::MENUPAR, expected::OSCILLO,
                                       expected::STATUS, expected::FRONT, expected::SERIAL_STATE};
// Editor.
inline const QStringList kListEditPar{expected::PSW, expected::SERIAL_STATE, expected::DOWN, expected::PRG,
                                      expected::MENUPAR, expected::OSCILLO, expected::STATUS, expected::FRONT,
                                      expected::CONV32, expected::CONV52};
// File Par 32d.
inline const QStringList kListPar32d{expected::PSW, expected::SERIAL_STATE, expected::DOWN, expected::PRG,
                                     expected::MENUPAR, expected::OSCILLO, expected::STATUS, expected::FRONT,
                                     expected::PARAMETER, expected::CONV52};
// File Par 40d.
inline const QStringList kListPar40d{expected::PSW, expected::SERIAL_STATE, expected::DOWN, expected::PRG,
                                     expected::MENUPAR, expected::OSCILLO, expected::STATUS, expected::FRONT,
                                     expected::PARAMETER, expected::CONV32, expected::CONV52};
// File Par 52d.
inline const QStringList kListPar52d{expected::PSW, expected::SERIAL_STATE, expected::DOWN, expected::PRG,
                                     expected::MENUPAR, expected::OSCILLO, expected::STATUS, expected::FRONT,
                                     expected::PARAMETER, expected::CONV32};
// Help, and every analog-output item.
inline const QStringList kListHelp{expected::PSW, expected::CONV32, expected::CONV52, expected::PRG,
                                   expected::DOWN, expected::MENUPAR, expected::STATUS, expected::FRONT,
                                   expected::OSCILLO, expected::PARAMETER, expected::SERIAL_STATE};
// The Utility items (list A): the status window twice.
inline const QStringList kListUtilityA{expected::PSW, expected::CONV32, expected::CONV52, expected::MENUPAR,
                                       expected::SERIAL_STATE, expected::STATUS, expected::FRONT, expected::DOWN,
                                       expected::PRG, expected::STATUS, expected::OSCILLO, expected::PARAMETER};
// Locked and UnLocked.
inline const QStringList kListKeypad{expected::PSW, expected::CONV32, expected::CONV52, expected::STATUS,
                                     expected::SERIAL_STATE, expected::MENUPAR, expected::DOWN, expected::PRG,
                                     expected::OSCILLO, expected::FRONT};
// The two sensor-resistor items: the status window twice, the password
// window not at all.
inline const QStringList kListSensor{expected::CONV32, expected::CONV52, expected::MENUPAR, expected::SERIAL_STATE,
                                     expected::STATUS, expected::FRONT, expected::DOWN, expected::PRG,
                                     expected::STATUS, expected::OSCILLO, expected::PARAMETER};
