// The status template loader on any bytes: exactly 16 bit lines of 5 fields,
// or a refusal naming a line.
#include "parfiles/templates.h"

#include <cstdint>
#include <cstdlib>

using namespace hx;

namespace {
void Check(bool condition)
{
    if (!condition)
        std::abort();
}
} // namespace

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
    Check(error.fault != tmpl::TemplateError::None && error.line >= 1);
    const QStringList message = tmpl::DescribeTemplateError(QStringLiteral("statusRel32eng.txt"), error, 1);
    Check(message.size() == 2 && message.at(1).startsWith(QStringLiteral("Line %1: ").arg(error.line)));
    return 0;
}
