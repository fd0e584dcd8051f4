#pragma once
// Request frames for the simulated drive, built here from the protocol's
// description (not by the program's link code).
#include <QByteArray>
#include <cstdint>

namespace simtest {

// A write to working memory: drive + 128, address, value (high byte
// first), then the sum of the five bytes modulo 256.
inline QByteArray WriteFrame(int drive, int address, int value)
{
    QByteArray f;
    f.append(char(0x80 | drive));
    f.append(char((address >> 8) & 0xFF));
    f.append(char(address & 0xFF));
    f.append(char((value >> 8) & 0xFF));
    f.append(char(value & 0xFF));
    int sum = 0;
    for (char c : f)
        sum += static_cast<uint8_t>(c);
    f.append(char(sum & 0xFF));
    return f;
}

// A read of working memory: drive, address.
inline QByteArray ReadFrame(int drive, int address)
{
    QByteArray f;
    f.append(char(drive));
    f.append(char((address >> 8) & 0xFF));
    f.append(char(address & 0xFF));
    return f;
}

} // namespace simtest
