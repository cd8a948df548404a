/*
 * Carries a Windows error code as an exception and asks the system for its text only when the
 * description is wanted. The two static checks read the thread's last error, so a caller must use
 * them directly after the Windows call, before another call can replace that error.
 */
#include "PWin32SystemException.h"

#include "GMessageIDs.h"
#include "GStringLookup.h"
#include "GUnicodeEncoding.h"
#include "PWin32Error.h"

#include <windows.h>

namespace {

// Gives the system's message buffer back however the text is used.
class SystemBuffer
{
public:
    SystemBuffer() = default;
    ~SystemBuffer()
    {
        if (mText) ::LocalFree(mText);
    }
    SystemBuffer(const SystemBuffer&) = delete;
    SystemBuffer& operator=(const SystemBuffer&) = delete;

    // FormatMessageW allocates this text itself and stores its address here, hence the cast of the
    // pointer's address in the call and LocalFree in the destructor.
    WCHAR* mText = nullptr;
};

} // namespace

PWin32SystemException::PWin32SystemException(int32_t code) : GException(GMessageID::cSystemError), mCode(code) {}

GLngString PWin32SystemException::GetLngDescription() const
{
    GString language;
    GStringLookup::GetLanguage(language);
    const DWORD english = 0x0409, userDefault = 0x0400, systemDefault = 0x0800;
    const DWORD tries[] = {english, userDefault, systemDefault};
    const bool inEnglish = language == GString("enUS");

    // Without IGNORE_INSERTS the system would read arguments for the inserts ("%1") of messages
    // that have them, and there are none to read.
    const DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    SystemBuffer buffer;
    DWORD length = 0;
    // Stops at the first language that yields a text. "enUS" starts at index 0 with English; other
    // languages start at index 1 and never try English.
    for (size_t i = inEnglish ? 0 : 1; i < sizeof tries / sizeof tries[0] && length == 0; ++i)
        length = ::FormatMessageW(flags, nullptr, static_cast<DWORD>(mCode), tries[i],
                                  reinterpret_cast<LPWSTR>(&buffer.mText), 0, nullptr);
    if (length == 0 || !buffer.mText) {
        // Read before the GString work below, which might change the last error.
        const uint32_t lastError = ::GetLastError();
        GString text("Get system error string for error code %1 failed with error code %2");
        text.SubstituteParams(GString(mCode), GString(lastError));
        return GLngString(text);
    }
    // The length counts units without the terminating zero: "Done" plus CR LF is 6 and becomes 4.
    if (length >= 2 && buffer.mText[length - 2] == 13 && buffer.mText[length - 1] == 10) length -= 2;
    const GString text(reinterpret_cast<const unsigned char*>(buffer.mText), static_cast<int32_t>(length * sizeof(WCHAR)),
                       GUnicodeEncoding::GetInstance(), true);
    return GLngString(text);
}

void PWin32SystemException::CheckForErrors(int32_t result)
{
    if (result != 0) return;
    PWin32CheckError(::GetLastError());
}

void PWin32SystemException::CheckHandle(void* handle)
{
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) return;
    PWin32CheckError(::GetLastError());
}
