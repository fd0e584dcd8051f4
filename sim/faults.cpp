/*
 * Picks the fault for one frame: take() asks matches() of the entries in list order and spends
 * their pass and count, so its answer depends on the calls before.
 */
#include "sim/faults.h"

namespace hxsim {

bool Fault::matches(int frameAddress) const
{
    if (address >= 0 && address == frameAddress)
        return true;
    if (addresses.contains(frameAddress))
        return true;
    return address < 0 && addresses.isEmpty();
}

void FaultScript::set(const Fault& f)
{
    faults_.clear();
    add(f);
}

void FaultScript::add(const Fault& f)
{
    if (f.kind == FaultKind::None || f.count == 0)
        return;
    faults_.append(f);
}

void FaultScript::clear()
{
    faults_.clear();
}

Fault FaultScript::first() const
{
    return faults_.isEmpty() ? Fault{} : faults_.first();
}

bool FaultScript::take(int address, Fault* hit)
{
    bool taken = false;
    for (qsizetype i = 0; i < faults_.size();) {
        Fault& f = faults_[i];
        if (!f.matches(address)) {
            ++i;
            continue;
        }
        // With pass 2 and count 1, an entry alone in the list lets two frames by, hits the third
        // and is removed.
        if (f.pass > 0) {
            --f.pass;
            ++i;
            continue;
        }
        if (taken) {
            ++i;
            continue;
        }
        // The copy comes first: removeAt() ends f.
        taken = true;
        *hit = f;
        if (f.count > 0 && --f.count == 0) {
            faults_.removeAt(i);
            continue;
        }
        ++i;
    }
    return taken;
}

} // namespace hxsim
