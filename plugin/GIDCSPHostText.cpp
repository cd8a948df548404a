// plugin/GIDCSPHostText.cpp
#include "GIDCSPHostText.h"

#include "GUnicodeEncoding.h"

#include "StreamUtil.h"

#include <vector>

namespace {

/// UTF-8 with a surrogate pair as one four-byte sequence. The framework's UTF-8 writes each
/// surrogate on its own, which the host reads as two replacement characters: a path with such
/// a character would name another file.
std::vector<char> HostUTF8(const GString& text)
{
    const GBuffer buffer = text.GetBuffer(GUnicodeEncoding::GetInstance());
    const auto* units = reinterpret_cast<const char16_t*>(buffer.GetPtr());
    const size_t count = static_cast<size_t>(buffer.GetLength() / 2);
    std::vector<char> bytes;
    // Three bytes per unit is the most that can be needed, since a surrogate pair takes four for
    // its two units. The extra byte is for the terminator that ToPMString appends.
    bytes.reserve(count * 3 + 1);
    for (size_t i = 0; i < count; ++i) {
        uint32_t c = units[i];
        // A high surrogate followed by a low one becomes one code point, and ++i steps over the
        // low one: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, written below as F0 9F 98
        // 80. A surrogate without its partner takes the three-byte branch.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
        if (c < 0x80) {
            bytes.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            bytes.push_back(static_cast<char>(0xC0 | (c >> 6)));
            bytes.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            bytes.push_back(static_cast<char>(0xE0 | (c >> 12)));
            bytes.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            bytes.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            bytes.push_back(static_cast<char>(0xF0 | (c >> 18)));
            bytes.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            bytes.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            bytes.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return bytes;
}

} // namespace

void ToPMString(const GString& text, PMString& out)
{
    std::vector<char> bytes = HostUTF8(text);
    // Taken before the terminator is added, so that the stream covers the text's bytes and not the
    // closing zero.
    const int32_t length = static_cast<int32_t>(bytes.size());
    bytes.push_back('\0');
    out = PMString(bytes.data(), PMString::kDontTranslateDuringCall);
    IPMStream* stream = StreamUtil::CreatePointerStreamWrite(bytes.data(), length);
    out.ReadPlatformWriteUnicode(stream, PMString::kEncodingUTF8);
    out.SetTranslatable(0);
    if (stream) stream->Release();
}

void FromPMString(const PMString& text, GString& out)
{
    // The length passed is in bytes, two for each UTF-16 unit, so a surrogate pair counts as four.
    out = GString(reinterpret_cast<const unsigned char*>(text.UTF16Buffer()), text.UTF16Length() * 2,
                  GUnicodeEncoding::GetInstance(), true);
}

IDFile ToIDFile(const GPathName& path)
{
    PMString windowsPath;
    // The path takes the same UTF-8 route as other texts, so a surrogate pair in a folder or file
    // name stays one character.
    ToPMString(path.GetLegacyPlatformString(), windowsPath);
    return IDFile(windowsPath);
}
