#pragma once
// What the fuzz targets share: a check that aborts (libFuzzer and the corpus
// replay both report an abort), and the check that a template refusal is a
// message naming its line.
#include "parfiles/templates.h"

#include <cstdlib>

namespace fuzzcheck {

inline void Check(bool condition)
{
    if (!condition)
        std::abort();
}

inline void CheckTemplateRefusal(const hx::tmpl::TemplateError& error, const QString& file)
{
    Check(error.fault != hx::tmpl::TemplateError::None && error.line >= 1);
    const QStringList message = hx::tmpl::DescribeTemplateError(file, error, 1);
    Check(message.size() == 2 && message.at(1).startsWith(QStringLiteral("Line %1: ").arg(error.line)));
    for (const QChar c : message.at(1))
        Check(c.unicode() >= 0x20 && c.unicode() != 0x7f);
}

} // namespace fuzzcheck
