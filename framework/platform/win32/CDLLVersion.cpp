/*
 * Finds the three-part version of an executable or library by trying several paths and, for each,
 * two places in the file's version resource. ReadVersion builds the candidate paths and stops at
 * the first that yields a version; CandidateVersion loads the resource, prefers the FileVersion
 * text and falls back to the binary block. The helpers write straight into the caller's
 * references, so a failed attempt can leave partial numbers there until a later one overwrites
 * them.
 */
#include "CDLLVersion.h"

#include <windows.h>
#include <winver.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

/// Units of a path the system may hand over.
constexpr size_t cMaxPathUnits = 32766;
/// The version text is kept to this many units; a longer one is cut to cCutUnits.
constexpr UINT cMaxTextUnits = 255;
constexpr UINT cCutUnits = 250;
// The fixed block is read up to the end of the four bytes at offset 12, hence 16.
constexpr UINT cFixedBlockMinimum = 16;

using Units = std::u16string;

// The pointer belongs to the text passed in. With a temporary such as W(u"\\") it lasts until the
// end of the full expression, so use it only as a call argument.
const WCHAR* W(const Units& text) { return reinterpret_cast<const WCHAR*>(text.c_str()); }

/// The number at the start of a token as _wtoi reads it: white space, a sign, decimal digits.
int32_t ToInt(const Units& token)
{
    size_t at = 0;
    while (at < token.size() && (token[at] == u' ' || (token[at] >= u'\t' && token[at] <= u'\r'))) ++at;
    bool negative = false;
    if (at < token.size() && (token[at] == u'+' || token[at] == u'-')) negative = token[at++] == u'-';
    int64_t value = 0;
    for (; at < token.size() && token[at] >= u'0' && token[at] <= u'9'; ++at) {
        value = value * 10 + (token[at] - u'0');
        // Holding the value at 2147483648 keeps a long run of digits from overflowing, and still
        // lets "-2147483648" come out exactly; without the sign it is clamped to 2147483647 below.
        if (value > INT32_MAX) value = int64_t(INT32_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

/// The first three tokens between separators (empty ones skipped, as wcstok skips them). The
/// text is taken by value: each parse works on its own copy.
bool ParseVersion(Units text, char16_t separator, int32_t& major, int32_t& minor, int32_t& build)
{
    int32_t* const numbers[] = {&major, &minor, &build};
    size_t at = 0;
    // "6.1.7601.17514" split at the dot gives 6, 1 and 7601, and the fourth token is never read.
    // "1, 0, 3, 0" split at the dot is a single token, so major becomes 1 and the second round
    // fails; split at the comma it gives 1, 0 and 3, as ToInt skips the leading spaces.
    for (int32_t* number : numbers) {
        while (at < text.size() && text[at] == separator) ++at;
        if (at >= text.size()) return false;
        size_t end = text.find(separator, at);
        if (end == Units::npos) end = text.size();
        *number = ToInt(text.substr(at, end - at));
        at = end;
    }
    return true;
}

// Writes the highest digit first and pads with zeros, so 0x409 with four digits becomes "0409",
// the form the sub-block names need.
Units Hex(uint32_t value, int digits)
{
    static const char16_t cDigits[] = u"0123456789ABCDEF";
    Units text;
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) text += cDigits[(value >> shift) & 0xF];
    return text;
}

/// The file's version resource, or false.
bool ReadResource(const Units& file, std::vector<BYTE>& resource)
{
    DWORD handle = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(W(file), &handle);
    if (size == 0) return false;
    resource.assign(size + 1, 0);
    return ::GetFileVersionInfoW(W(file), 0, size, resource.data()) != 0;
}

/// The FileVersion text of the first translation, or false.
bool FileVersionText(const std::vector<BYTE>& resource, Units& text)
{
    void* value = nullptr;
    UINT length = 0;
    Units subBlock = u"\\StringFileInfo\\";
    // A length of 4 is exactly one pair of language and code page. Language 0x0409 with code page
    // 0x04B0 gives \StringFileInfo\040904B0\FileVersion; any other length takes the user's
    // language with the Unicode code page.
    if (::VerQueryValueW(resource.data(), W(u"\\VarFileInfo\\Translation"), &value, &length) && length == 4) {
        const BYTE* pair = static_cast<const BYTE*>(value);
        WORD language, codePage;
        std::memcpy(&language, pair, 2);
        std::memcpy(&codePage, pair + 2, 2);
        subBlock += Hex(language, 4) + Hex(codePage, 4);
    } else {
        subBlock += Hex(::GetUserDefaultLangID(), 4) + u"04B0";
    }
    subBlock += u"\\FileVersion";
    if (subBlock.size() > cMaxTextUnits) subBlock.resize(cMaxTextUnits);
    if (!::VerQueryValueW(resource.data(), W(subBlock), &value, &length) || !value) return false;
    // A length of 255 is kept whole, while 256 is cut to 250. The loop also stops at a zero unit,
    // because the reported length can include the terminator.
    const UINT kept = length > cMaxTextUnits ? cCutUnits : length;
    const char16_t* units = static_cast<const char16_t*>(value);
    text.clear();
    for (UINT i = 0; i < kept && units[i]; ++i) text += units[i];
    return true;
}

// Takes the file version from the two 32-bit halves at offsets 8 and 12. Halves of 0x00060001 and
// 0x1DB1446A give 6, 1 and 7601; the low 16 bits of the second are dropped.
bool FixedBlockVersion(const std::vector<BYTE>& resource, int32_t& major, int32_t& minor, int32_t& build)
{
    void* value = nullptr;
    UINT length = 0;
    if (!::VerQueryValueW(resource.data(), W(u"\\"), &value, &length) || length < cFixedBlockMinimum) return false;
    DWORD versionMS, versionLS;
    std::memcpy(&versionMS, static_cast<const BYTE*>(value) + 8, 4);
    std::memcpy(&versionLS, static_cast<const BYTE*>(value) + 12, 4);
    major = static_cast<int32_t>(versionMS >> 16);
    minor = static_cast<int32_t>(versionMS & 0xFFFF);
    build = static_cast<int32_t>(versionLS >> 16);
    return true;
}

bool CandidateVersion(const Units& file, int32_t& major, int32_t& minor, int32_t& build)
{
    std::vector<BYTE> resource;
    if (!ReadResource(file, resource)) return false;
    Units text;
    if (FileVersionText(resource, text) &&
        (ParseVersion(text, u'.', major, minor, build) || ParseVersion(text, u',', major, minor, build)))
        return true;
    return FixedBlockVersion(resource, major, minor, build);
}

/// The folder joined with the name, or the name as given when the folder cannot be read or the
/// joined text is too long.
Units InFolder(UINT (*folder)(LPWSTR, UINT), const Units& name)
{
    std::vector<WCHAR> buffer(cMaxPathUnits + 1);
    const UINT length = folder(buffer.data(), static_cast<UINT>(buffer.size()));
    // When the buffer is too small, these functions return the size they need instead of the
    // length written, so a result at or above the buffer size means there is no usable text.
    if (length == 0 || length >= buffer.size()) return name;
    Units joined(reinterpret_cast<const char16_t*>(buffer.data()), length);
    joined += u'\\';
    joined += name;
    return joined.size() > cMaxPathUnits ? name : joined;
}

// GetCurrentDirectoryW takes its arguments in the opposite order to the other two, so the wrappers
// give all three the signature InFolder expects.
UINT CurrentFolder(LPWSTR buffer, UINT size) { return ::GetCurrentDirectoryW(size, buffer); }
UINT WindowsFolder(LPWSTR buffer, UINT size) { return ::GetWindowsDirectoryW(buffer, size); }
UINT SystemFolder(LPWSTR buffer, UINT size) { return ::GetSystemDirectoryW(buffer, size); }

} // namespace

int32_t CDLLVersion::ReadVersion(const GUniChar* fileName, int32_t& major, int32_t& minor, int32_t& build)
{
    if (!fileName) return 0;
    Units name;
    for (size_t i = 0; i < cMaxPathUnits && fileName[i]; ++i) name += static_cast<char16_t>(fileName[i]);
    // The order decides which of several files with the same name wins. The name as given comes
    // last and serves full paths, which do not name a file once joined to a folder.
    const Units candidates[] = {InFolder(WindowsFolder, name), InFolder(SystemFolder, name),
                                InFolder(CurrentFolder, name), name};
    for (const Units& candidate : candidates) {
        if (CandidateVersion(candidate, major, minor, build)) {
            mMajor = major;
            mMinor = minor;
            mBuild = build;
            return 1;
        }
    }
    return 0;
}
