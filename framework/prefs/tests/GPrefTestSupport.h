// framework/prefs/tests/GPrefTestSupport.h - preference modules shown as plain text.
#ifndef FRAMEWORK_PREFS_TESTS_GPREFTESTSUPPORT_H
#define FRAMEWORK_PREFS_TESTS_GPREFTESTSUPPORT_H

#include "GPrefModule.h"

#include "GEncodingTestSupport.h"
#include "GMemoryOutStream.h"
#include "GUTF8Encoding.h"

#include <algorithm>
#include <string>
#include <vector>

inline GBuffer B(const std::string& s)
{
    return GBuffer(reinterpret_cast<const unsigned char*>(s.data()), static_cast<int32_t>(s.size()));
}
inline GString U8(const std::string& s) { return GString(B(s), GUTF8Encoding::GetInstance(), true); }
inline std::string Utf8Of(const GString& s) { return Text(s.GetBuffer(GUTF8Encoding::GetInstance())); }

/// Every group and entry, sorted: "g1{a=1,b=2} g2{}"; empty groups included.
inline std::string Describe(const GPrefModule& module)
{
    GTable<GBuffer> names;
    module.GetGroupNames(names);
    std::vector<std::string> groups;
    for (int32_t i = 0; i < names.GetCount(); ++i) {
        GTable<GBuffer> keys;
        module.GetGroupPreferences(names[i], keys);
        std::vector<std::string> entries;
        for (int32_t k = 0; k < keys.GetCount(); ++k)
            entries.push_back(Text(keys[k]) + "=" + Utf8Of(module.Get(names[i], keys[k])));
        std::sort(entries.begin(), entries.end());
        std::string group = Text(names[i]) + "{";
        for (size_t e = 0; e < entries.size(); ++e) group += (e ? "," : "") + entries[e];
        groups.push_back(group + "}");
    }
    std::sort(groups.begin(), groups.end());
    std::string all;
    for (size_t g = 0; g < groups.size(); ++g) all += (g ? " " : "") + groups[g];
    return all;
}

/// The module's preference text as bytes of the encoding.
inline std::string WrittenText(const GPrefModule& module, const GEncoding* encoding)
{
    GBuffer bytes;
    GMemoryOutStream out(bytes);
    module.GetPrefsDataToStream(out, encoding);
    return Text(bytes);
}

/// Bytes as little-endian UTF-16 of an ASCII text, with the mark FF FE in front.
inline std::string Utf16LE(const std::string& ascii)
{
    std::string bytes = "\xFF\xFE";
    for (char c : ascii) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

#endif // FRAMEWORK_PREFS_TESTS_GPREFTESTSUPPORT_H
