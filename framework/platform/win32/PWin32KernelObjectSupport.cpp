/*
 * Prepares names, security attributes and error reports for calls on named kernel objects. Names
 * go from 8-bit text to zero-terminated UTF-16 in a byte buffer. Errors start from the thread's
 * last error code, so ThrowLastError belongs directly after the failed call, before another system
 * call can replace the code.
 */
#include "PWin32KernelObjectSupport.h"

#include "GException.h"
#include "GMessageIDs.h"
#include "GUnicodeEncoding.h"
#include "PWin32ObjectSecurity.h"

#include <windows.h>

GBuffer PWin32KernelObjectSupport::GetWideName(const GBuffer& name)
{
    GBuffer wide;
    const int32_t length = name.GetLength();
    const unsigned char* const raw = name.GetRawData();
    int32_t ascii = 0;
    while (ascii < length && raw[ascii] < 0x80) ++ascii;
    if (ascii == length) {
        // Every ANSI code page keeps the ASCII range as it is; the framework's own names are
        // ASCII, and widening them here spares the code page's tables.
        wide.SetLength(2 * length + 2);
        // Writes UTF-16 low byte first: "Ab" becomes 41 00 62 00, then 00 00 as terminator, six
        // bytes in all. An empty name gives the terminator alone.
        unsigned char* out = wide.GetWritePtr();
        for (int32_t i = 0; i < length; ++i) {
            out[2 * i] = raw[i];
            out[2 * i + 1] = 0;
        }
        out[2 * length] = out[2 * length + 1] = 0;
        return wide;
    }
    const LPCSTR bytes = reinterpret_cast<LPCSTR>(name.GetPtr());
    // Because the length is passed explicitly, the count includes no terminator; it is appended
    // after the conversion.
    const int units = ::MultiByteToWideChar(CP_ACP, 0, bytes, length, nullptr, 0);
    if (units > 0) {
        wide.SetLength(2 * units);
        ::MultiByteToWideChar(CP_ACP, 0, bytes, length, reinterpret_cast<LPWSTR>(wide.GetWritePtr()), units);
    }
    wide += static_cast<unsigned short>(0);
    return wide;
}

GString PWin32KernelObjectSupport::GetLastErrorText()
{
    const DWORD code = ::GetLastError();
    // Inserts are ignored because no arguments are passed for placeholders in the system's text.
    const DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    WCHAR* text = nullptr;
    const DWORD length = ::FormatMessageW(flags, nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                                          reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    if (length == 0 || !text) {
        if (text) ::LocalFree(text);
        return GString(static_cast<uint32_t>(code));
    }
    const GString message(reinterpret_cast<const unsigned char*>(text), static_cast<int32_t>(length * sizeof(WCHAR)),
                          GUnicodeEncoding::GetInstance(), true);
    ::LocalFree(text);
    return message;
}

void* PWin32KernelObjectSupport::GetCreationSecurity()
{
    // The static object lives on after the call, so the returned pointer does not dangle.
    static const PWin32ObjectSecurity sSecurity;
    return sSecurity.GetAttributes();
}

void PWin32KernelObjectSupport::ThrowLastError()
{
    throw GCustomException(GMessageID::cGeneralException, GetLastErrorText());
}
