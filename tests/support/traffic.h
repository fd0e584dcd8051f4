#pragma once
// The requests a simulated drive saw, written short: "W 995=2", "R 779".
#include "sim/drive.h"

#include <QString>
#include <QStringList>

namespace hxtest {

inline QString Describe(const hxsim::Request& r)
{
    return r.write ? QStringLiteral("W %1=%2").arg(r.address).arg(r.value) : QStringLiteral("R %1").arg(r.address);
}

inline QStringList Traffic(hxsim::Drive& drive)
{
    QStringList out;
    for (const hxsim::Request& r : drive.requests())
        out << Describe(r);
    return out;
}

} // namespace hxtest
