#pragma once
// A plausible parameter set for the simulated drive's working memory, one per
// release group (32xx and 5200): every word the on-line editor reads, within
// the ranges of its fields and the limits that words 733, 676, 863 and 722
// set, with the keypad unlocked. Words that two fields share on 5200 hold a
// value that fits both (961 dead band and exchange variable 4, 971 AFW enable
// and IGBT I2T trigger, 974 the execute register at 0, 975 R101 at 0). The
// set fits the shipped motor table: word 733 is at least ten times the
// largest current of its rows and word 722 at most their smallest speed, so
// a motor copy is never cut by a limit.
namespace hxsim {

class Drive;

// Writes the set of the drive's release (5200, or any other as 32xx) into its
// working memory.
void LoadParameterSet(Drive& drive);

} // namespace hxsim
