// PWin32FileSystemImp: the creation and modification times of files and folders.
#include "PWin32FileSystemImp.h"

#include "PWin32Error.h"

#include "GDateTime.h"
#include "GExceptionLocation.h"
#include "GPathName.h"
#include "PWin32Support.h"

#include <windows.h>

namespace {

/// Every time this system writes carries these milliseconds.
constexpr WORD cWrittenMilliseconds = 777;

} // namespace

// Both getters and both setters pass only a flag on, so the error handling and time conversion
// stay in ReadFileTime and WriteFileTime.
void PWin32FileSystemImp::GetCreationDateTime(const GPathName& path, GDateTime& time)
{
    ReadFileTime(path, true, time);
}

void PWin32FileSystemImp::GetModificationDateTime(const GPathName& path, GDateTime& time)
{
    ReadFileTime(path, false, time);
}

void PWin32FileSystemImp::SetCreationDateTime(const GPathName& path, const GDateTime& time)
{
    WriteFileTime(path, true, time);
}

void PWin32FileSystemImp::SetModificationDateTime(const GPathName& path, const GDateTime& time)
{
    WriteFileTime(path, false, time);
}

// Takes the times from a find record, so files and folders are read alike and no handle to the
// item itself is opened. The caller's time is set only after every call has succeeded.
void PWin32FileSystemImp::ReadFileTime(const GPathName& path, bool creation, GDateTime& time)
{
    const GExceptionLocation location(path);
    const PWin32WideString wide(ResolveAlias(path));
    WIN32_FIND_DATAW data;
    HANDLE find = ::FindFirstFileW(W(wide), &data);
    if (find == INVALID_HANDLE_VALUE) PWin32ThrowError(::GetLastError());
    if (!::FindClose(find)) PWin32ThrowError(::GetLastError());
    SYSTEMTIME fields;
    // The conversion makes no change of time zone, so the fields are in UTC. Milliseconds are not
    // handed on.
    if (!::FileTimeToSystemTime(creation ? &data.ftCreationTime : &data.ftLastWriteTime, &fields))
        PWin32ThrowError(::GetLastError());
    time.Set(fields.wDay, fields.wMonth, fields.wYear, fields.wHour, fields.wMinute, fields.wSecond, true);
}

void PWin32FileSystemImp::WriteFileTime(const GPathName& path, bool creation, const GDateTime& time)
{
    const GExceptionLocation location(path);
    const GPathName resolved = ResolveAlias(path);
    const PWin32WideString wide(resolved);
    // CreateFileW opens a folder only with backup semantics.
    const DWORD flags = FolderExists(resolved) ? FILE_FLAG_BACKUP_SEMANTICS : FILE_ATTRIBUTE_NORMAL;
    // A share mode of 0 makes this fail while another handle has the item open for reading or
    // writing.
    HANDLE file = ::CreateFileW(W(wide), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, flags, nullptr);
    if (file == INVALID_HANDLE_VALUE) PWin32ThrowError(::GetLastError());

    SYSTEMTIME fields = {};
    fields.wYear = static_cast<WORD>(time.GetYear());
    fields.wMonth = static_cast<WORD>(time.GetMonth());
    fields.wDay = static_cast<WORD>(time.GetDay());
    fields.wHour = static_cast<WORD>(time.GetHour());
    fields.wMinute = static_cast<WORD>(time.GetMinute());
    fields.wSecond = static_cast<WORD>(time.GetSecond());
    // A time of 12:30:05 is stored as 12:30:05.777 and reads back through ReadFileTime as
    // 12:30:05.
    fields.wMilliseconds = cWrittenMilliseconds;
    FILETIME stamp;
    uint32_t code = 0;
    // A null pointer leaves that time of the item as it was. If the conversion fails, the unset
    // stamp is never used.
    if (!::SystemTimeToFileTime(&fields, &stamp) ||
        !::SetFileTime(file, creation ? &stamp : nullptr, nullptr, creation ? nullptr : &stamp))
        code = ::GetLastError();
    // The handle is closed before any error is raised, and a close failure does not replace an
    // earlier code.
    if (!::CloseHandle(file) && code == 0) code = ::GetLastError();
    PWin32CheckError(code);
}
