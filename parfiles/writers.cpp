/*
 * Two ways of building the image from the template, the opened lines and the edited raw values.
 * Salvafile composes it anew from one entry per index; Dataconv overwrites shown parameters in a
 * copy.
 */
#include "parfiles/writers.h"

namespace hx::save {

using image::kBlockLines;

QStringList Salvafile(const tmpl::DataTemplate& dataTemplate, const image::ImageLines& opened,
                      const QVector<qint64>& shownRaw)
{
    QVector<image::ComposedIndex> entries;
    int row = 0;
    for (int i = 0; i < dataTemplate.lines.size(); ++i) {
        if (dataTemplate.lines.at(i).shown) {
            // row advances on shown lines only, so shownRaw must follow template order; a missing
            // value reads as 0.
            const qint64 raw = shownRaw.value(row++);
            entries << image::ComposedIndex{image::PlainForm(raw), raw};
        } else {
            entries << image::ComposedIndex{opened.texts.value(i), opened.values.value(i)};
        }
    }
    return image::ComposeImage(entries);
}

QStringList Dataconv(const tmpl::DataTemplate& dataTemplate, const image::ImageLines& opened,
                     const QVector<qint64>& shownRaw)
{
    QStringList lines = opened.texts.mid(0, image::kValueLines);
    while (lines.size() < image::kValueLines) // the open always keeps 768
        lines << image::kUnused;
    int row = 0;
    for (int i = 0; i < dataTemplate.lines.size(); ++i) {
        if (!dataTemplate.lines.at(i).shown)
            continue;
        const qint64 raw = shownRaw.value(row++);
        for (int block = 0; block < 3; ++block)
            lines[block * kBlockLines + i] = image::SignForm(raw + block);
    }
    return image::CompleteImage(lines);
}

} // namespace hx::save
