// compat/host/sdk/PMString.h - the host's string: UTF-16 text with a translatable flag.
#ifndef COMPAT_HOST_SDK_PMSTRING_H
#define COMPAT_HOST_SDK_PMSTRING_H

#include "PMTypes.h"

#include <string>

class IPMStream;

/// Text as UTF-16 code units. The stand-in host has no translation dictionaries: translation
/// leaves a text as it is, and the translatable flag is only kept.
class PMString
{
public:
    enum TranslationState { kTranslateDuringCall, kDontTranslateDuringCall };
    /// Codes of ReadPlatformWriteUnicode: the ANSI code page (W32_ACP) or UTF-8.
    enum PlatformEncoding : int32 { kEncodingSystem = 0, kEncodingUTF8 = 3 };

    PMString() = default;
    /// Bytes in the ANSI code page, as the host reads a C string.
    PMString(const char* text, TranslationState translation = kTranslateDuringCall);
    PMString(const char16_t* units, int32 count);

    /// Replaces the text with the stream's remaining bytes read in `encoding`. An unknown code
    /// leaves text and stream as they are; bytes that are not valid text become U+FFFD.
    void ReadPlatformWriteUnicode(IPMStream* stream, int32 encoding);

    void SetTranslatable(bool16 translatable) { mTranslatable = translatable != 0; }
    bool16 IsTranslatable() const { return mTranslatable; }

    int32 UTF16Length() const { return static_cast<int32>(mUnits.size()); }
    /// The code units, NUL-terminated, valid until the string changes.
    const char16_t* UTF16Buffer() const { return mUnits.c_str(); }
    bool IsEmpty() const { return mUnits.empty(); }
    /// The text as UTF-8, a lone surrogate as U+FFFD.
    std::string GetUTF8String() const;

    bool operator==(const PMString& other) const { return mUnits == other.mUnits; }
    bool operator!=(const PMString& other) const { return !(*this == other); }

private:
    std::u16string mUnits;
    bool mTranslatable = true;
};

/// The empty string that calls pass where they give no text.
extern const PMString kNullString;

#endif // COMPAT_HOST_SDK_PMSTRING_H
