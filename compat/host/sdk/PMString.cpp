// compat/host/sdk/PMString.cpp - code-page conversions go through the Win32 stand-in, so that the
// host reads C strings in the same ANSI code page as the plug-in's platform layer.
#include "PMString.h"

#include "StreamUtil.h"

#include <windows.h>

#include <vector>

// Converts between the host string's UTF-16 units and bytes in the ANSI code page or UTF-8. C
// strings and stream bytes both pass through Decode, and GetUTF8String goes the other way. Each
// conversion calls the platform twice, first for the length and then for the text, so that the
// buffer fits exactly.
const PMString kNullString;

namespace {

std::u16string Decode(UINT codePage, const char* bytes, int length)
{
    // The platform call takes a zero length as an error and -1 as NUL-terminated text, so neither
    // may reach it.
    if (length <= 0) return {};
    const int n = MultiByteToWideChar(codePage, 0, bytes, length, nullptr, 0);
    std::u16string out(static_cast<size_t>(n), u'\0');
    if (n > 0) MultiByteToWideChar(codePage, 0, bytes, length, out.data(), n);
    return out;
}

} // namespace

PMString::PMString(const char* text, TranslationState)
    : mUnits(text ? Decode(CP_ACP, text, static_cast<int>(std::char_traits<char>::length(text))) : std::u16string())
{
}

PMString::PMString(const char16_t* units, int32 count) : mUnits(units && count > 0 ? units : u"", units ? count : 0) {}

void PMString::ReadPlatformWriteUnicode(IPMStream* stream, int32 encoding)
{
    if (!stream) return;
    UINT codePage = 0;
    switch (encoding) {
    case kEncodingSystem: codePage = CP_ACP; break;
    case kEncodingUTF8: codePage = CP_UTF8; break;
    // Leaves before the read, so the stream keeps its position for a later call with a known code.
    default: return;
    }
    std::vector<char> bytes(static_cast<size_t>(stream->Remaining()));
    const int32 n = stream->Read(bytes.data(), static_cast<int32>(bytes.size()));
    mUnits = Decode(codePage, bytes.data(), n);
}

std::string PMString::GetUTF8String() const
{
    if (mUnits.empty()) return {};
    const int length = static_cast<int>(mUnits.size());
    const int n = WideCharToMultiByte(CP_UTF8, 0, mUnits.data(), length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, mUnits.data(), length, out.data(), n, nullptr, nullptr);
    return out;
}
