#pragma once
// The pictures of the editor's page tree, drawn by the program itself, by
// their keys: "Drive", "Sensor", "Loop", "Motor" and "Variables".
#include <QIcon>
#include <QString>

namespace hx::editor {

QIcon TreeIcon(const QString& key);

} // namespace hx::editor
