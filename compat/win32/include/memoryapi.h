// compat/win32/include/memoryapi.h - named file mappings and their views.
// Only page-file-backed mappings exist: a mapping is a file under the stand-in's object root
// (see synchapi.h for names and lifetime), zero-filled when created.
#ifndef COMPAT_WIN32_MEMORYAPI_H
#define COMPAT_WIN32_MEMORYAPI_H

#include <minwindef.h>

typedef void* PVOID;
typedef ULONG_PTR SIZE_T;

#define STANDARD_RIGHTS_REQUIRED 0x000F0000u
#define SECTION_QUERY 0x0001u
#define SECTION_MAP_WRITE 0x0002u
#define SECTION_MAP_READ 0x0004u
#define SECTION_MAP_EXECUTE 0x0008u
#define SECTION_EXTEND_SIZE 0x0010u
#define SECTION_ALL_ACCESS                                                                          \
    (STANDARD_RIGHTS_REQUIRED | SECTION_QUERY | SECTION_MAP_WRITE | SECTION_MAP_READ | SECTION_MAP_EXECUTE | \
     SECTION_EXTEND_SIZE)
#define FILE_MAP_COPY 0x0001u
#define FILE_MAP_WRITE SECTION_MAP_WRITE
#define FILE_MAP_READ SECTION_MAP_READ
#define FILE_MAP_ALL_ACCESS SECTION_ALL_ACCESS

#define PAGE_READONLY 0x02u
#define PAGE_READWRITE 0x04u

#define MEM_COMMIT 0x1000u
#define MEM_RESERVE 0x2000u
#define MEM_RELEASE 0x8000u
#define MEM_MAPPED 0x40000u

typedef struct _MEMORY_BASIC_INFORMATION {
    PVOID BaseAddress;
    PVOID AllocationBase;
    DWORD AllocationProtect;
    ULONG_PTR RegionSize;
    DWORD State;
    DWORD Protect;
    DWORD Type;
} MEMORY_BASIC_INFORMATION, *PMEMORY_BASIC_INFORMATION;


/// `file` must be INVALID_HANDLE_VALUE (a page-file-backed mapping; any other handle gives
/// ERROR_NOT_SUPPORTED) and the size must not be 0 (ERROR_INVALID_PARAMETER). Opening an existing
/// name keeps its size, returns a new handle and sets ERROR_ALREADY_EXISTS; a new mapping sets 0.
HANDLE CreateFileMappingW(HANDLE file, LPSECURITY_ATTRIBUTES attributes, DWORD protect, DWORD maximumSizeHigh,
                          DWORD maximumSizeLow, LPCWSTR name);
/// ERROR_FILE_NOT_FOUND when no mapping of that name exists.
HANDLE OpenFileMappingW(DWORD desiredAccess, BOOL inheritHandle, LPCWSTR name);
/// A size of 0 maps from the offset to the end. The offset is a multiple of 64 KB
/// (ERROR_MAPPED_ALIGNMENT); a view past the end gives ERROR_ACCESS_DENIED. A view keeps its
/// memory after the mapping's last handle is closed, but not the name: a new mapping of that
/// name is another object.
LPVOID MapViewOfFile(HANDLE fileMappingObject, DWORD desiredAccess, DWORD fileOffsetHigh, DWORD fileOffsetLow,
                     SIZE_T numberOfBytesToMap);
/// Unmaps the view that holds `baseAddress`; an address in no view gives ERROR_INVALID_ADDRESS.
BOOL UnmapViewOfFile(LPCVOID baseAddress);
/// Private memory, reserved and committed at once (MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE, no
/// address asked for): zero-filled, starting on a 64 KB boundary as every allocation does on
/// Windows. Any other request gives ERROR_INVALID_PARAMETER; no memory left, ERROR_NOT_ENOUGH_MEMORY.
LPVOID VirtualAlloc(LPVOID address, SIZE_T size, DWORD allocationType, DWORD protect);
/// Only MEM_RELEASE of a whole allocation, with a size of 0 (else ERROR_INVALID_PARAMETER); an
/// address that is no allocation's base gives ERROR_INVALID_ADDRESS.
BOOL VirtualFree(LPVOID address, SIZE_T size, DWORD freeType);
/// Only addresses inside a view of this process: the view's base, its length rounded up to whole
/// pages as RegionSize, MEM_COMMIT and MEM_MAPPED; 0 with ERROR_INVALID_PARAMETER for any other.
SIZE_T VirtualQuery(LPCVOID address, PMEMORY_BASIC_INFORMATION buffer, SIZE_T length);

#endif // COMPAT_WIN32_MEMORYAPI_H
