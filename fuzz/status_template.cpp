// The status template loader on any bytes: exactly 16 bit lines of 5 fields,
// or a refusal naming a line.
#include "fuzzcheck.h"

#include <cstdint>

using namespace hx;

using fuzzcheck::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    tmpl::StatusTemplate t;
    tmpl::TemplateError error;
    if (tmpl::ParseStatusTemplate(bytes, &t, &error)) {
        Check(t.bits.size() == tmpl::kStatusBits);
        for (const QStringList& bit : t.bits)
            Check(bit.size() == tmpl::kBitFields);
        return 0;
    }
    fuzzcheck::CheckTemplateRefusal(error, QStringLiteral("statusRel32eng.txt"));
    return 0;
}
