// The system's texts of Windows error codes.
#include "W32Internal.h"

#include <cstdlib>
#include <cstring>

namespace {

// Turns numeric error codes into the system's message texts. FormatMessageW finds the code in a
// fixed table through FindMessage, widens the text to UTF-16, ends it with a line break, and then
// either copies it into the caller's buffer or allocates a block for it. Such a block belongs to
// the caller, who gives it back through LocalFree.
struct SystemMessage
{
    DWORD code;
    const char* text;
};

// The English texts Windows gives for the codes the stand-in produces.
const SystemMessage kMessages[] = {
    {0, "The operation completed successfully."},
    {1, "Incorrect function."},
    {2, "The system cannot find the file specified."},
    {3, "The system cannot find the path specified."},
    {4, "The system cannot open the file."},
    {5, "Access is denied."},
    {6, "The handle is invalid."},
    {8, "Not enough memory resources are available to process this command."},
    {14, "Not enough memory resources are available to complete this operation."},
    {17, "The system cannot move the file to a different disk drive."},
    {18, "There are no more files."},
    {21, "The device is not ready."},
    {32, "The process cannot access the file because it is being used by another process."},
    {33, "The process cannot access the file because another process has locked a portion of the file."},
    {38, "Reached the end of the file."},
    {50, "The request is not supported."},
    {53, "The network path was not found."},
    {67, "The network name cannot be found."},
    {80, "The file exists."},
    {87, "The parameter is incorrect."},
    {109, "The pipe has been ended."},
    {111, "The file name is too long."},
    {112, "There is not enough space on the disk."},
    {122, "The data area passed to a system call is too small."},
    {123, "The filename, directory name, or volume label syntax is incorrect."},
    {124, "The system call level is not correct."},
    {126, "The specified module could not be found."},
    {127, "The specified procedure could not be found."},
    {131, "An attempt was made to move the file pointer before the beginning of the file."},
    {145, "The directory is not empty."},
    {158, "The segment is already unlocked."},
    {160, "One or more arguments are not correct."},
    {161, "The specified path is invalid."},
    {183, "Cannot create a file when that file already exists."},
    {193, "%1 is not a valid Win32 application."},
    {206, "The filename or extension is too long."},
    {232, "The pipe is being closed."},
    {234, "More data is available."},
    {259, "No more data is available."},
    {267, "The directory name is invalid."},
    {288, "Attempt to release mutex not owned by caller."},
    {317, "The system cannot find message text for message number 0x%1 in the message file for %2."},
    {487, "Attempt to access invalid address."},
    {1004, "Invalid flags."},
    {1009, "The configuration registry database is corrupt."},
    {1010, "The configuration registry key is invalid."},
    {1018, "Illegal operation attempted on a registry key that has been marked for deletion."},
    {1113, "No mapping for the Unicode character exists in the target multi-byte code page."},
    {1132, "The base address or the file offset specified does not have the proper alignment."},
    {1150, "The specified program requires a newer version of Windows."},
    {1200, "The specified device name is invalid."},
    {1305, "The revision level is unknown."},
    {1460, "This operation returned because the timeout period expired."},
    {2250, "This network connection does not exist."},
};

// Compares the codes one by one, so the table's order does not matter for the result. Null means
// the code has no text here, which the caller must handle.
const char* FindMessage(DWORD code)
{
    for (const SystemMessage& message : kMessages)
        if (message.code == code) return message.text;
    return nullptr;
}

} // namespace

// Returns the number of characters without the terminating zero, or 0 with the last error set. The
// source, language and argument parameters are ignored, so placeholders stay in the text: code 193
// yields a message that still begins with "%1".
DWORD FormatMessageW(DWORD flags, LPCVOID, DWORD messageId, DWORD, LPWSTR buffer, DWORD size, void*)
{
    // Only system messages are supported. The buffer is needed in both modes, since it is either
    // the destination or the place where the allocated pointer is stored.
    if (!(flags & FORMAT_MESSAGE_FROM_SYSTEM) || !buffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const char* text = FindMessage(messageId);
    if (!text) {
        SetLastError(ERROR_MR_MID_NOT_FOUND);
        return 0;
    }
    std::u16string wide = w32::ToUtf16(text);
    wide += u"\r\n";
    // Counts the line break but not the terminator: "Access is denied." has 17 characters, so code
    // 5 gives 19. Both copies below therefore take length + 1 characters, which includes the zero
    // that c_str() supplies.
    const DWORD length = static_cast<DWORD>(wide.size());
    // In this mode the size parameter is not looked at, because the block is made to fit the
    // message.
    if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
        // The caller's buffer argument is really a pointer to the pointer to fill.
        auto* memory = static_cast<WCHAR*>(std::malloc((length + 1) * sizeof(WCHAR)));
        if (!memory) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return 0;
        }
        std::memcpy(memory, wide.c_str(), (length + 1) * sizeof(WCHAR));
        *reinterpret_cast<WCHAR**>(buffer) = memory;
        return length;
    }
    // The terminator must fit too: for a length of 19, a size of 19 fails and 20 succeeds. On
    // failure the caller's buffer is left untouched.
    if (size < length + 1) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(buffer, wide.c_str(), (length + 1) * sizeof(WCHAR));
    return length;
}

// Has to stay paired with the malloc in FormatMessageW; changing one allocator without the other
// would corrupt the heap. Null is accepted, as free ignores it, and the null result is the Windows
// sign of success.
HLOCAL LocalFree(HLOCAL memory)
{
    std::free(memory);
    return nullptr;
}
