// compat/win32/include/winternl.h - the native file query that lists a file's data streams.
#ifndef COMPAT_WIN32_WINTERNL_H
#define COMPAT_WIN32_WINTERNL_H

#include <minwindef.h>

typedef LONG NTSTATUS;

#define STATUS_SUCCESS ((NTSTATUS)0x00000000L)
#define STATUS_BUFFER_OVERFLOW ((NTSTATUS)0x80000005L)
#define STATUS_INVALID_HANDLE ((NTSTATUS)0xC0000008L)
#define STATUS_INVALID_PARAMETER ((NTSTATUS)0xC000000DL)
#define STATUS_INFO_LENGTH_MISMATCH ((NTSTATUS)0xC0000004L)
#define STATUS_NOT_IMPLEMENTED ((NTSTATUS)0xC0000002L)

typedef struct _IO_STATUS_BLOCK {
    union {
        NTSTATUS Status;
        void* Pointer;
    };
    ULONG_PTR Information;
} IO_STATUS_BLOCK, *PIO_STATUS_BLOCK;

typedef enum _FILE_INFORMATION_CLASS {
    FileStreamInformation = 22
} FILE_INFORMATION_CLASS;

/// One record per data stream, 8-byte aligned; NextEntryOffset is 0 on the last. Names are
/// ":name:$DATA", the main stream "::$DATA".
typedef struct _FILE_STREAM_INFORMATION {
    ULONG NextEntryOffset;
    ULONG StreamNameLength;
    LARGE_INTEGER StreamSize;
    LARGE_INTEGER StreamAllocationSize;
    WCHAR StreamName[1];
} FILE_STREAM_INFORMATION, *PFILE_STREAM_INFORMATION;

/// Only FileStreamInformation. A buffer too small for one record gives
/// STATUS_INFO_LENGTH_MISMATCH, one too small for all STATUS_BUFFER_OVERFLOW with the records
/// that fit. A folder has no data stream: success with nothing written.
NTSTATUS NtQueryInformationFile(HANDLE file, PIO_STATUS_BLOCK status, void* information, ULONG length,
                                FILE_INFORMATION_CLASS informationClass);

#endif // COMPAT_WIN32_WINTERNL_H
