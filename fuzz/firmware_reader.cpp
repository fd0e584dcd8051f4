// The firmware file reader on any bytes: it either takes the file, with its
// 10240 words, or refuses it naming a line and column within the text, and
// the box it shows then names them too.
#include "platform/messagebox.h"
#include "transfer/firmwarefile.h"
#include "transfer/messages.h"

#include <cstdint>
#include <cstdlib>

using hx::FirmwareRead;

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// Line and column just past the end of the text.
void EndOf(const QByteArray& text, int* line, int* column)
{
    *line = 1 + static_cast<int>(text.count('\n'));
    *column = 1 + static_cast<int>(text.size() - (text.lastIndexOf('\n') + 1));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const FirmwareRead r = hx::ReadFirmwareText(text);
    if (r.ok()) {
        Check(r.words.size() == hx::kFirmwareWords);
        Check(r.bytes == hx::kFirmwareFileBytes);
        return 0;
    }
    Check(r.fault != FirmwareRead::Fault::Unreadable);
    Check(r.words.isEmpty());
    Check(r.bytes >= 0 && r.bytes < hx::kFirmwareFileBytes);
    int endLine = 0;
    int endColumn = 0;
    EndOf(text, &endLine, &endColumn);
    Check(r.line >= 1 && r.line <= endLine);
    Check(r.column >= 1 && (r.line < endLine || r.column <= endColumn));

    hx::MsgSeam seam;
    hx::ShowFirmwareRefusal(QStringLiteral("x.hex"), r);
    Check(seam.boxes.size() == 1);
    const QString where = QStringLiteral("Line %1, column %2").arg(r.line).arg(r.column);
    Check(seam.boxes.first().text.contains(where) || seam.boxes.first().text.contains(QStringLiteral("Riga %1, colonna %2").arg(r.line).arg(r.column)));
    return 0;
}
