/*
 * Loads the image in two stages: the lines are first parsed into a vector, and the drive is
 * written only after 1024 of them have been accepted. A bad or missing line therefore returns
 * before the first setWord.
 */
#include "sim/nvimage.h"

#include "sim/drive.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <vector>

namespace hxsim {

namespace {

bool ParseLine(std::string line, long* value)
{
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < line.size() && line[i] == '-') {
        negative = true;
        ++i;
    }
    const size_t first = i;
    long v = 0;
    // Nine digits at most keep v within 999999999, which fits a 32-bit long. A tenth digit ends
    // the loop and then fails the end-of-line check below.
    while (i < line.size() && line[i] >= '0' && line[i] <= '9' && i - first < 9)
        v = v * 10 + (line[i++] - '0');
    if (i == first)
        return false;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    if (i != line.size())
        return false;
    *value = negative ? -v : v;
    return true;
}

} // namespace

bool LoadNvImage(const std::string& path, Drive& drive, std::string* error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = path + ": " + std::strerror(errno);
        return false;
    }
    std::vector<long> words;
    std::string line;
    while (static_cast<int>(words.size()) < kNvImageWords && std::getline(in, line)) {
        long v = 0;
        if (!ParseLine(line, &v)) {
            *error = path + ": line " + std::to_string(words.size() + 1) + " is not a whole number";
            return false;
        }
        words.push_back(v);
    }
    if (static_cast<int>(words.size()) < kNvImageWords) {
        *error = path + ": " + std::to_string(words.size()) + " lines, 1024 needed";
        return false;
    }
    // The mask wraps values: -1 is stored as 65535 and 65536 as 0.
    for (int k = 0; k < kNvImageWords; ++k)
        drive.setWord(kNvImageBase + k, static_cast<int>(words[k] & 0xFFFF), false);
    return true;
}

} // namespace hxsim
