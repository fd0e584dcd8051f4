#pragma once
// The drive releases whose commands the program offers, and the drive
// addresses that move between them.
namespace hx {

struct ReleaseAddresses {
    int cmdCode;
    int cmdExec;
    int afwEnable;
    int afwThreshold;
    int thermalSel;
    int r101;
};

// The addresses of a supported release (3200, 3201, 3203, 3204, 3205, 5200);
// nullptr for any other release.
const ReleaseAddresses* AddressesOfRelease(int release);

// Sets CmdCodeAddr and its siblings for a supported release; any other
// release leaves them as they are.
void SetReleaseAddresses(int release);

// True when CmdCodeAddr and its siblings hold the addresses of the given
// release: false before any connect set them, after a connect to another
// release, and for a release without addresses.
bool ReleaseAddressesSet(int release);

} // namespace hx
