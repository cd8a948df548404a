// compat/host/ShortcutText.cpp
#include "ShortcutText.h"

#include <cstring>

namespace standin {

namespace {

// Translates between shortcut texts and a virtual-key code with modifier bits. ParseShortcutText
// splits the text at the plus signs and gives the last part to KeyOf; FormatShortcutText goes the
// other way. Both use the same name table and F-key base, so a key added to the table is known in
// both directions.
struct NamedKey
{
    const char* name;
    VirtualKey key;
};

constexpr NamedKey cNamedKeys[] = {
    {"Backspace", 0x08}, {"Tab", 0x09},   {"Enter", 0x0D},    {"Esc", 0x1B},      {"Space", 0x20},
    {"PageUp", 0x21},    {"PageDown", 0x22}, {"End", 0x23},   {"Home", 0x24},     {"Left", 0x25},
    {"Up", 0x26},        {"Right", 0x27}, {"Down", 0x28},     {"Ins", 0x2D},      {"Del", 0x2E},
};
constexpr VirtualKey cF1 = 0x70;

// Changes ASCII letters only, so the result does not depend on the locale.
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool EqualNoCase(const std::string& a, const char* b)
{
    if (a.size() != std::strlen(b)) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Upper(a[i]) != Upper(b[i])) return false;
    return true;
}

VirtualKey KeyOf(const std::string& part)
{
    if (part.size() == 1) {
        const char c = Upper(part[0]);
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c;
        return 0;
    }
    // "F" alone was already taken as a letter above. An empty part gets past this test too,
    // matches no name and ends as 0.
    if (part.size() <= 3 && Upper(part[0]) == 'F') {
        int n = 0;
        for (size_t i = 1; i < part.size(); ++i) {
            if (part[i] < '0' || part[i] > '9') return 0;
            n = n * 10 + (part[i] - '0');
        }
        // "F24" gives 0x70 + 23 = 0x87; "F0", "F05" and "F25" give 0.
        return n >= 1 && n <= 24 && part[1] != '0' ? cF1 + n - 1 : 0;
    }
    for (const NamedKey& named : cNamedKeys)
        if (EqualNoCase(part, named.name)) return named.key;
    return 0;
}

} // namespace

bool ParseShortcutText(const std::u16string& text, VirtualKey& key, int16& modifiers)
{
    key = 0;
    modifiers = 0;
    std::string ascii;
    for (char16_t c : text) {
        if (c >= 0x80) return false;
        ascii += static_cast<char>(c);
    }
    int16 seen = 0;
    size_t start = 0;
    for (;;) {
        // Blanks are not trimmed, so "Ctrl + E" fails. "Ctrl+" leaves an empty key part and fails
        // as well.
        const size_t plus = ascii.find('+', start);
        const std::string part = ascii.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
        if (plus == std::string::npos) {
            const VirtualKey found = KeyOf(part);
            if (!found) return false;
            // The outputs are set only here, so each failing path leaves them at 0.
            key = found;
            modifiers = seen;
            return true;
        }
        int16 bit = 0;
        if (EqualNoCase(part, "Ctrl")) bit = kShortcutCtrl;
        if (EqualNoCase(part, "Alt")) bit = kShortcutAlt;
        if (EqualNoCase(part, "Shift")) bit = kShortcutShift;
        // Refuses an unknown modifier, an empty part as in "Ctrl++", and a repeat as in
        // "Ctrl+Ctrl+E".
        if (!bit || (seen & bit)) return false;
        seen = static_cast<int16>(seen | bit);
        start = plus + 1;
    }
}

std::string FormatShortcutText(VirtualKey key, int16 modifiers)
{
    std::string name;
    // The three sources do not overlap: named keys end at 0x2E, digits and letters lie between
    // 0x30 and 0x5A, and F keys start at 0x70.
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) name = std::string(1, static_cast<char>(key));
    if (key >= cF1 && key < cF1 + 24) name = "F" + std::to_string(key - cF1 + 1);
    for (const NamedKey& named : cNamedKeys)
        if (named.key == key) name = named.name;
    if (name.empty()) return name;
    std::string text;
    if (modifiers & kShortcutCtrl) text += "Ctrl+";
    if (modifiers & kShortcutAlt) text += "Alt+";
    if (modifiers & kShortcutShift) text += "Shift+";
    return text + name;
}

} // namespace standin
