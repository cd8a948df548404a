// compat/host/HostText.cpp
#include "HostText.h"

#include <charconv>
#include <cmath>

namespace standin {

// Splits a text into numbered key=value lines and converts single values, reporting bad input
// through the return value. Lines split before an error stay in the output vector, and the number
// readers demand that the text is used up to its last character.
bool SplitKeyValueText(const std::string& text, const std::string& header, std::vector<KeyValueLine>& lines,
                       std::string& error)
{
    size_t pos = 0;
    // The test for number 1 lets an empty text in once, so that its missing header is reported.
    for (int number = 1; pos < text.size() || number == 1; ++number) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        pos = end + 1;
        if (number == 1) {
            if (line != header) {
                error = "line 1: not \"" + header + "\"";
                return false;
            }
            continue;
        }
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        // Only the first sign splits: "a=b=c" gives key "a" and value "b=c".
        const size_t equals = line.find('=');
        if (equals == std::string::npos || equals == 0) {
            error = "line " + std::to_string(number) + ": not key=value";
            return false;
        }
        lines.push_back({number, line.substr(0, equals), line.substr(equals + 1)});
    }
    return true;
}

bool ParseNumber(const std::string& text, double& value)
{
    const char* first = text.data();
    const char* last = first + text.size();
    const auto result = std::from_chars(first, last, value, std::chars_format::fixed);
    // "1e5" stops at the "e" and fails the end check, with 1 already stored in `value`; "inf"
    // parses but is not finite.
    return result.ec == std::errc() && result.ptr == last && std::isfinite(value);
}

bool ParseInteger(const std::string& text, long long& value)
{
    const char* first = text.data();
    const char* last = first + text.size();
    const auto result = std::from_chars(first, last, value);
    return result.ec == std::errc() && result.ptr == last;
}

bool ParseBool(const std::string& text, bool& value)
{
    if (text == "true" || text == "false") {
        value = text == "true";
        return true;
    }
    return false;
}

} // namespace standin
