// The parameter image reader on any bytes: it either takes every line asked
// for, each within -32768 to 65535 in block 0 and to 65537 after it, or
// refuses naming a line within them.
#include "parfiles/imagefile.h"

#include "fuzzcheck.h"

#include <cstdint>

using namespace hx::image;
using fuzzcheck::Check;

namespace {

void ReadAs(const QByteArray& data, int count)
{
    ImageLines lines;
    ReadError error;
    if (ParseImage(data, count, &lines, &error)) {
        Check(error.kind == ReadError::None);
        Check(lines.values.size() == count && lines.texts.size() == count);
        for (int k = 0; k < count; ++k) {
            const qint64 v = lines.values.at(k);
            Check(v >= kMinValue && v <= MaxValueOfLine(k));
            Check(k >= kBlockLines || v <= kMaxWord);
        }
        return;
    }
    Check(error.kind != ReadError::None && error.kind != ReadError::Unreadable);
    Check(error.line >= 1 && error.line <= count);
    const QStringList message = DescribeReadError(QStringLiteral("x.32d"), error, 1);
    Check(message.size() == 2);
    Check(message.at(1).contains(QString::number(error.line)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    ReadAs(bytes, kLines);
    ReadAs(bytes, kValueLines);
    ReadAs(bytes, 1);
    return 0;
}
