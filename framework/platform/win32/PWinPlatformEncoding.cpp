#include "PWinPlatformEncoding.h"

#include <windows.h>

PWinPlatformEncoding::PWinPlatformEncoding(int32_t codePage)
    : mCodePage(codePage), mDescription("WinPlatformEncoding_CodePage")
{
    mDescription += GBuffer(codePage);
}

int32_t PWinPlatformEncoding::ConvertTo(const GBuffer& in, const GUnicodeEncoding*, GBuffer& out) const
{
    out.Clear();
    const int32_t n = in.GetLength();
    if (n == 0) return cConvertedExactly;
    // Windows refuses MB_PRECOMPOSED for UTF-8, the ANSI code page of some systems.
    const DWORD lenient = mCodePage == CP_UTF8 ? 0 : MB_PRECOMPOSED;
    const char* bytes = reinterpret_cast<const char*>(in.GetRawData());
    out.SetLength(2 * n);  // no byte gives more than one unit
    WCHAR* units = reinterpret_cast<WCHAR*>(out.GetWritePtr());
    int count = ::MultiByteToWideChar(mCodePage, lenient | MB_ERR_INVALID_CHARS, bytes, n, units, n);
    int32_t result = cConvertedExactly;
    if (count <= 0) {
        // The lenient decoding, with Windows' substitutes for the invalid bytes, comes with the failure.
        count = ::MultiByteToWideChar(mCodePage, lenient, bytes, n, units, n);
        result = cConversionFailed;
    }
    out.SetLength(count > 0 ? 2 * count : 0);
    return result;
}

int32_t PWinPlatformEncoding::ConvertFromUnicode(const GBuffer& unicode, GBuffer& out) const
{
    out.Clear();
    const int32_t units = unicode.GetLength() / 2;  // an odd trailing byte is no unit
    if (units == 0) return cConvertedExactly;
    const WCHAR* text = reinterpret_cast<const WCHAR*>(unicode.GetRawData());
    int count = 0;
    bool substituted = false;
    if (mCodePage == CP_UTF8) {
        // UTF-8 takes no default character: a lone surrogate fails the strict conversion and
        // becomes U+FFFD in the plain one.
        out.SetLength(3 * units);
        char* bytes = reinterpret_cast<char*>(out.GetWritePtr());
        count = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, units, bytes, 3 * units, nullptr, nullptr);
        if (count <= 0) {
            count = ::WideCharToMultiByte(CP_UTF8, 0, text, units, bytes, 3 * units, nullptr, nullptr);
            substituted = true;
        }
    } else {
        // Best-fit lookalikes would be reported as exact, so every character without its own
        // code becomes the default character instead.
        const char defaultChar[2] = {GEncoding::GetDefaultCharacter(), 0};
        BOOL usedDefault = FALSE;
        out.SetLength(2 * units);
        count = ::WideCharToMultiByte(mCodePage, WC_NO_BEST_FIT_CHARS, text, units,
                                      reinterpret_cast<char*>(out.GetWritePtr()), 2 * units, defaultChar, &usedDefault);
        substituted = usedDefault != FALSE;
    }
    if (count <= 0) {
        out.Clear();
        return cConversionFailed;
    }
    out.SetLength(count);
    return substituted ? cSubstituted : cConvertedExactly;
}

GBuffer& PWinPlatformEncoding::ComposeUnicode(GBuffer& text) const
{
    const int32_t units = text.GetLength() / 2;
    if (units == 0) return text;
    const int size = ::FoldStringW(MAP_PRECOMPOSED, reinterpret_cast<const WCHAR*>(text.GetRawData()), units, nullptr, 0);
    if (size <= 0) return text;
    const GBuffer source(text);
    text.SetLength(2 * size);
    const int written = ::FoldStringW(MAP_PRECOMPOSED, reinterpret_cast<const WCHAR*>(source.GetRawData()), units,
                                      reinterpret_cast<WCHAR*>(text.GetWritePtr()), size);
    if (written > 0)
        text.SetLength(2 * written);
    else
        text = source;  // a failed fold must not cost the text
    return text;
}
