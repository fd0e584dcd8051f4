// The data template loader on any bytes: it takes at most 256 index lines,
// at least one of them shown, each shown one with 8 fields and sound limits,
// or refuses naming a line; the message shows no control character.
#include "fuzzcheck.h"

#include <cstdint>

using namespace hx;

using fuzzcheck::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    tmpl::DataTemplate t;
    tmpl::TemplateError error;
    if (tmpl::ParseDataTemplate(bytes, &t, &error)) {
        Check(!t.lines.isEmpty() && t.lines.size() <= tmpl::kMaxIndexLines);
        Check(t.shownCount() > 0);
        for (const tmpl::IndexLine& l : t.lines) {
            if (!l.shown)
                continue;
            Check(l.fields.size() == tmpl::kShownFields);
            Check(l.minimum >= -32768 && l.maximum <= 65535 && l.minimum <= l.maximum);
            Check(l.step > 0 && l.scale > 0);
            Check(!l.isStatus() || l.scale == dec::kOne);
        }
        return 0;
    }
    fuzzcheck::CheckTemplateRefusal(error, QStringLiteral("dataRel32eng.txt"));
    return 0;
}
