// compat/host/HostText.h - the small text helpers of the host's file readers.
#ifndef COMPAT_HOST_HOSTTEXT_H
#define COMPAT_HOST_HOSTTEXT_H

#include <string>
#include <vector>

namespace standin {

/// One "key=value" line of a stand-in file, with its line number.
struct KeyValueLine
{
    int line;
    std::string key, value;
};

/// Splits a stand-in file: the first line must be `header` exactly (a CR before the line feed
/// is dropped), then blank lines or "key=value" lines. False with "line N: ..." otherwise.
bool SplitKeyValueText(const std::string& text, const std::string& header, std::vector<KeyValueLine>& lines,
                       std::string& error);
/// A whole decimal number ("12", "0.25", "-3"), read without the C locale.
bool ParseNumber(const std::string& text, double& value);
bool ParseInteger(const std::string& text, long long& value);
/// "true" or "false".
bool ParseBool(const std::string& text, bool& value);

} // namespace standin

#endif // COMPAT_HOST_HOSTTEXT_H
