/*
 * Looks a font family up in a small fixed table, so a new face needs one more row.
 */
#include "parfiles/fonts.h"

namespace hx {

QString StandInFamily(const QString& designFamily)
{
    static const struct {
        const char* design;
        const char* standIn;
    } kFaces[] = {
        {"Arial", "Liberation Sans"},
        {"MS Sans Serif", "Liberation Sans"},
        {"Microsoft Sans Serif", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif"},
    };
    for (const auto& f : kFaces) {
        // The whole name must match, so "arial" maps but "Arial Narrow" stays.
        if (designFamily.compare(QLatin1String(f.design), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(f.standIn);
    }
    return designFamily;
}

} // namespace hx
