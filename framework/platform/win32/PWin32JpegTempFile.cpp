/*
 * Supplies the JPEG library with a temporary file that Windows deletes when its last handle
 * closes.
 */
#include "PJpegTempFile.h"

#include <windows.h>
#include <io.h>

extern "C" FILE* jpeg_open_temp_file(void)
{
    WCHAR folder[MAX_PATH];
    const DWORD length = ::GetTempPathW(MAX_PATH, folder);
    if (length == 0 || length > MAX_PATH - 1) return nullptr;
    WCHAR name[MAX_PATH];
    const WCHAR prefix[] = {'l', 'i', 'b', 'j', 'p', 'e', 'g', '_', 0};
    if (::GetTempFileNameW(folder, prefix, 0, name) == 0) return nullptr;
    // GetTempFileNameW has already created an empty file to reserve the name, so this call must
    // accept an existing file.
    HANDLE file = ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_FLAG_DELETE_ON_CLOSE | FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        ::DeleteFileW(name);
        return nullptr;
    }
    // On success the descriptor owns the handle, and later the stream owns the descriptor; only
    // the outermost owner may be closed.
    const int descriptor = ::_open_osfhandle(reinterpret_cast<intptr_t>(file), 0);
    if (descriptor < 0) {
        ::CloseHandle(file);  // deletes the file
        return nullptr;
    }
    FILE* stream = ::_fdopen(descriptor, "w+b");
    if (!stream) ::_close(descriptor);  // deletes the file
    return stream;
}
