#pragma once
// The parameter-file editor's two writers, as plain functions returning the
// 1024 lines of the image. Both work from what the open kept in memory (the
// data template and the opened file's first 768 lines) and the raw values
// of the shown rows, in template order.
#include "parfiles/imagefile.h"
#include "parfiles/templates.h"

#include <QStringList>
#include <QVector>

namespace hx::save {

// Rebuilds the image (Save, and the close onto the opened file): block 0
// holds each shown row's raw value (plain form) and each hidden index's
// opened line unchanged; blocks 1 and 2 the block-0 number + 1 and + 2 (print
// form); "-1" beyond the template and in block 3.
QStringList Salvafile(const tmpl::DataTemplate& dataTemplate, const image::ImageLines& opened,
                      const QVector<qint64>& shownRaw);

// Copies the opened file's lines 0 to 767 as they stood, each shown
// parameter's three lines replaced by raw + 0, + 1, + 2 (sign form); block 3
// "-1" (the close onto another file).
QStringList Dataconv(const tmpl::DataTemplate& dataTemplate, const image::ImageLines& opened,
                     const QVector<qint64>& shownRaw);

} // namespace hx::save
