/*
 * Maps a drive release to one of two address sets and copies that set into shared variables.
 * Setting and checking both look the release up through AddressesOfRelease, so kReleases alone
 * decides which releases have addresses.
 */
#include "link/releases.h"

#include "link/state.h"

namespace hx {

namespace {

constexpr ReleaseAddresses kRelease320x{995, 996, 959, 958, 960, 997};
constexpr ReleaseAddresses kRelease5200{973, 974, 971, 970, 972, 975};

struct ReleaseRow {
    int release;
    const ReleaseAddresses* addresses;
};

constexpr ReleaseRow kReleases[] = {
    {3200, &kRelease320x}, {3201, &kRelease320x}, {3203, &kRelease320x},
    {3204, &kRelease320x}, {3205, &kRelease320x}, {5200, &kRelease5200},
};

} // namespace

const ReleaseAddresses* AddressesOfRelease(int release)
{
    for (const ReleaseRow& row : kReleases)
        if (row.release == release)
            return row.addresses;
    return nullptr;
}

void SetReleaseAddresses(int release)
{
    const ReleaseAddresses* a = AddressesOfRelease(release);
    if (!a)
        return;
    // These six assignments and the comparison in ReleaseAddressesSet must cover the same fields.
    CmdCodeAddr = a->cmdCode;
    CmdExecAddr = a->cmdExec;
    AfwEnableAddr = a->afwEnable;
    AfwThresholdAddr = a->afwThreshold;
    ThermalSelAddr = a->thermalSel;
    R101Addr = a->r101;
}

bool ReleaseAddressesSet(int release)
{
    const ReleaseAddresses* a = AddressesOfRelease(release);
    // Compares values, not release numbers: after SetReleaseAddresses(3200) the check is true for
    // 3205 too, which shares kRelease320x, but false for 5200.
    return a && CmdCodeAddr == a->cmdCode && CmdExecAddr == a->cmdExec && AfwEnableAddr == a->afwEnable
        && AfwThresholdAddr == a->afwThreshold && ThermalSelAddr == a->thermalSel && R101Addr == a->r101;
}

} // namespace hx
