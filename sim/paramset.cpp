#include "sim/paramset.h"

#include "sim/drive.h"

namespace hxsim {

namespace {

struct WordValue {
    int address;
    int value;
};

// Words both release groups read at the same address.
const WordValue kShared[] = {
    {619, 150},   // acceleration 1500 rpm/s
    {684, 512},   // AphaPos
    {620, 150},   // deceleration 1500 rpm/s
    {745, 250},   // ID 2.50 A
    {676, 300},   // maximum current 30.0 A
    {736, 100},   // maximum current-limit reference 10.0 A
    {735, 100},   // maximum input reference 10.0 V
    {590, 10},    // notch bandwidth %
    {589, 500},   // notch frequency Hz
    {591, 50},    // notch gain 0.50
    {737, 8},     // motor poles
    {588, 2},     // resolver poles
    {731, 33},    // recovery resistor ohm
    {863, 3000},  // motor speed rpm
    {671, 25},    // motor resistance 2.5 ohm
    {747, 500},   // SG 50.0
    {569, 1500},  // PTC/NTC threshold
    {696, 75},    // tacho scale 7.5
    {730, 35},    // heat-sink temperature
    {862, 400},   // motor voltage
    {861, 200},   // motor size 20.0 A
    {709, 0},     // speed error
    {722, 1500},  // maximum speed rpm
    {725, 500},   // measured speed
    {710, 200},   // speed-loop integral gain
    {711, 1000},  // speed-loop proportional gain
    {584, 1},     // zero length 180 degrees
    {583, 4},     // encoder output pulses 1024
    {688, 2048},  // encoder pulses
    {513, 23100}, // flash checksum
    {697, 500},   // speed reference rpm
    {631, 200},   // speed reference filter Hz
    {712, 400},   // speed error and current reference filter Hz
    {701, 100},   // current reference 10.0 A
    {691, 3},     // analog reference offset
    {864, 560},   // bus voltage
    {565, 150},   // +15 V supply 15.0
    {566, 149},   // -15 V supply 14.9
    {679, 3000},  // current limit 30.00 A
    {988, 20},    // maximum phase shift
    {990, 1000},  // initial phase shift rpm
    {976, 500},   // IGBT I2T time ms
    {974, 0},     // IGBT I2T fault off; the execute register on 5200
    {975, 0},     // IGBT I2T protection off; R101 on 5200
    {981, 1},     // notch filter on
    {992, 0},     // phase shift
    {868, 350},   // undervoltage threshold
    {980, 0},     // IGBT I2T on
    {968, 0},     // IGBT counter
    {1008, 1},    // recovery-resistor protection on
    {1013, 200},  // recovery-resistor power W
    {1012, 100},  // recovery-resistor time coefficient
    {1000, 1234}, // marker position
    {1009, 0},    // recovery-resistor counter
    {1011, 0},    // recovery-resistor trigger
    {733, 900},   // drive size
    // Control word: keypad unlocked, resolver, velocity control, analog
    // reference, drive-enable input closed, bus OK; second status word: drive
    // OK.
    {640, 0x0446},
    {643, 0x0004},
};

const WordValue k32xx[] = {
    {986, 85},  // E1000
    {985, 450}, // motor inductance 4.50 mH
    {960, 0},   // thermal sensor PTC
    {959, 1},   // AFW enable
    {958, 700}, // AFW threshold
    {961, 5},   // dead band
    {971, 0},   // IGBT I2T trigger
};

const WordValue k5200[] = {
    {763, 85},  // E1000
    {672, 450}, // motor inductance 4.50 mH
    {972, 0},   // thermal sensor PTC
    {971, 1},   // AFW enable, shown as the IGBT I2T trigger too
    {970, 700}, // AFW threshold
    {958, 100}, // exchange variables 1 to 10; 961 is the dead band too
    {959, 200}, {960, 300}, {961, 5},    {962, 0},
    {963, -1},  {964, 1000}, {965, 0},   {966, 0}, {967, 42},
};

} // namespace

void LoadParameterSet(Drive& drive)
{
    auto load = [&drive](const auto& words) {
        for (const WordValue& w : words)
            drive.setWord(w.address, w.value);
    };
    load(kShared);
    if (drive.release() == 5200)
        load(k5200);
    else
        load(k32xx);
}

} // namespace hxsim
