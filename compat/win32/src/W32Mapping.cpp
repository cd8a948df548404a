// Page-file-backed file mappings: a named mapping is a file under the object root, mapped shared
// by every view; an unnamed one is an anonymous memory file of this process. As on Windows, the
// name lives as long as the handles: a view keeps its memory, not the name.
#include "W32NamedObjects.h"

#include "W32Internal.h"

#include <memoryapi.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Creates or opens mapping objects backed by a file descriptor, and maps views of them with mmap.
// Creating and opening both end in AddMapping, which wraps the descriptor in a handle;
// MapViewOfFile looks that handle up, checks the request against it and records the new view in
// the table behind Views(). Unmapping and querying use only that table, under its lock, so they
// work without the handle and know just the views made here.
constexpr uint64_t cAllocationGranularity = 65536;

/// One handle's mapping object.
struct Mapping : w32::KernelObject
{
    int fd = -1;
    std::string path;  // empty for an unnamed mapping
    // The descriptor is open for reading and writing either way, so this flag is what keeps a
    // read-only handle from giving writable shared views.
    bool writable = false;

    // Views already mapped survive this, since mmap does not need the descriptor afterwards. A
    // named object goes through CloseNamedObject, which also removes its file when no other holder
    // is left.
    ~Mapping() override
    {
        if (fd < 0) return;
        if (path.empty()) ::close(fd);
        else w32::CloseNamedObject(path, fd);
    }
};

// Base address and byte length of each live view. The table is allocated once and never destroyed,
// so it can still be used while static destructors run.
w32::RegionTable& Views()
{
    static w32::RegionTable* table = new w32::RegionTable;
    return *table;
}

bool Resize(int fd, uint64_t size)
{
    if (::ftruncate(fd, static_cast<off_t>(size)) == 0) return true;
    w32::SetLastErrorFromErrno();
    return false;
}

// Takes over the descriptor: from here on the Mapping's destructor closes it, and callers must
// not.
HANDLE AddMapping(int fd, const std::string& path, bool writable)
{
    auto mapping = std::make_shared<Mapping>();
    mapping->fd = fd;
    mapping->path = path;
    mapping->writable = writable;
    return w32::AddHandle(std::move(mapping));
}

} // namespace

HANDLE CreateFileMappingW(HANDLE file, LPSECURITY_ATTRIBUTES attributes, DWORD protect, DWORD maximumSizeHigh,
                          DWORD maximumSizeLow, LPCWSTR name)
{
    if (file != INVALID_HANDLE_VALUE) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    // The low byte holds the page protection; flags above it, such as SEC_COMMIT, are dropped and
    // do not affect the comparison below.
    const DWORD page = protect & 0xFFu;
    // The two halves form one 64-bit size: high 1 and low 0 give 4 GiB. Zero is refused because
    // there is no file here to take a size from.
    const uint64_t size = (uint64_t(maximumSizeHigh) << 32) | maximumSizeLow;
    if (size == 0 || (page != PAGE_READWRITE && page != PAGE_READONLY)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const bool writable = page == PAGE_READWRITE;
    if (!name || !*name) {
        const int fd = ::memfd_create("w32-mapping", MFD_CLOEXEC);
        if (fd < 0) {
            w32::SetLastErrorFromErrno();
            return nullptr;
        }
        if (!Resize(fd, size)) {
            ::close(fd);
            return nullptr;
        }
        SetLastError(ERROR_SUCCESS);
        return AddMapping(fd, std::string(), writable);
    }
    std::string path;
    if (!w32::NamedObjectPath(name, ".map", path)) return nullptr;
    bool created = false;
    // Resize runs only for a newly made object, while the folder lock is still held, so no other
    // process can open the file before it has its size. An existing object keeps its own size and
    // the requested one is ignored.
    const int fd = w32::OpenNamedObject(path, true, [size](int f) { return Resize(f, size); }, created,
                                        w32::ObjectGrantees(attributes));
    if (fd < 0) return nullptr;
    // Both outcomes return a handle; the last error is how the caller learns whether it made the
    // object or joined an existing one.
    SetLastError(created ? ERROR_SUCCESS : ERROR_ALREADY_EXISTS);
    return AddMapping(fd, path, writable);
}

HANDLE OpenFileMappingW(DWORD desiredAccess, BOOL, LPCWSTR name)
{
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::string path;
    if (!w32::NamedObjectPath(name, ".map", path)) return nullptr;
    bool created = false;
    const int fd = w32::OpenNamedObject(path, false, nullptr, created);
    if (fd < 0) return nullptr;
    return AddMapping(fd, path, (desiredAccess & FILE_MAP_WRITE) != 0);
}

LPVOID MapViewOfFile(HANDLE fileMappingObject, DWORD desiredAccess, DWORD fileOffsetHigh, DWORD fileOffsetLow,
                     SIZE_T numberOfBytesToMap)
{
    auto mapping = w32::LookUp<Mapping>(fileMappingObject);
    if (!mapping) return nullptr;
    const bool write = (desiredAccess & FILE_MAP_WRITE) != 0;
    // Write access wins when both bits are set, giving a shared view. A copy view needs no
    // writable mapping, because its changes stay in private pages and never reach the object.
    const bool copy = (desiredAccess & FILE_MAP_COPY) != 0 && !write;
    if ((write && !mapping->writable) || !(desiredAccess & (FILE_MAP_READ | FILE_MAP_WRITE | FILE_MAP_COPY))) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    const uint64_t offset = (uint64_t(fileOffsetHigh) << 32) | fileOffsetLow;
    // Stricter than mmap, which only asks for page alignment: an offset of 65536 passes, while
    // 4096 is refused even where pages are 4 KiB.
    if (offset % cAllocationGranularity != 0) {
        SetLastError(ERROR_MAPPED_ALIGNMENT);
        return nullptr;
    }
    // The size is read from the file because the handle does not store it, and an opened mapping
    // may have been sized by another process.
    struct stat info;
    if (::fstat(mapping->fd, &info) != 0) {
        w32::SetLastErrorFromErrno();
        return nullptr;
    }
    const uint64_t size = static_cast<uint64_t>(info.st_size);
    // Zero bytes means up to the end: with a size of 100000 and an offset of 65536 the view is
    // 34464 bytes long.
    const uint64_t length = numberOfBytesToMap ? numberOfBytesToMap : size > offset ? size - offset : 0;
    // The offset is tested first so that the subtraction cannot wrap, and comparing with the
    // remainder avoids overflow in offset + length.
    if (offset >= size || length > size - offset) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    const int protection = write || copy ? PROT_READ | PROT_WRITE : PROT_READ;
    void* address = ::mmap(nullptr, size_t(length), protection, copy ? MAP_PRIVATE : MAP_SHARED, mapping->fd,
                           static_cast<off_t>(offset));
    if (address == MAP_FAILED) {
        w32::SetLastErrorFromErrno();
        return nullptr;
    }
    w32::RegionTable& table = Views();
    std::lock_guard<std::mutex> guard(table.lock);
    table.lengths[reinterpret_cast<uintptr_t>(address)] = size_t(length);
    return address;
}

BOOL UnmapViewOfFile(LPCVOID baseAddress)
{
    void* base = nullptr;
    size_t length = 0;
    {
        w32::RegionTable& table = Views();
        std::lock_guard<std::mutex> guard(table.lock);
        // Like Windows, any address inside a view names that view.
        const uintptr_t address = reinterpret_cast<uintptr_t>(baseAddress);
        // Steps back from the first view above the address to the last one starting at or below
        // it. The checks that follow cover an empty table, an address below every view, and one
        // past the view's end: a 5000-byte view accepts offsets 0 to 4999.
        auto it = table.lengths.upper_bound(address);
        if (it != table.lengths.begin()) --it;
        if (it == table.lengths.end() || address < it->first || address - it->first >= it->second) {
            SetLastError(ERROR_INVALID_ADDRESS);
            return FALSE;
        }
        base = reinterpret_cast<void*>(it->first);
        length = it->second;
        // The entry goes before the memory does. Once unmapped, the address could be given to a
        // new view on another thread, and a late erase would then remove that view's entry.
        table.lengths.erase(it);
    }
    ::munmap(base, length);
    return TRUE;
}

SIZE_T VirtualQuery(LPCVOID address, PMEMORY_BASIC_INFORMATION buffer, SIZE_T length)
{
    if (!buffer || length < sizeof *buffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    w32::RegionTable& table = Views();
    std::lock_guard<std::mutex> guard(table.lock);
    const uintptr_t at = reinterpret_cast<uintptr_t>(address);
    auto it = table.lengths.upper_bound(at);
    if (it == table.lengths.begin() || at - (--it)->first >= it->second) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    *buffer = MEMORY_BASIC_INFORMATION{};
    buffer->BaseAddress = reinterpret_cast<PVOID>(it->first);
    buffer->AllocationBase = buffer->BaseAddress;
    buffer->AllocationProtect = PAGE_READWRITE;
    // Rounds up to whole pages: 5000 bytes with 4096-byte pages are reported as 8192.
    buffer->RegionSize = (it->second + page - 1) / page * page;
    buffer->State = MEM_COMMIT;
    buffer->Protect = PAGE_READWRITE;
    buffer->Type = MEM_MAPPED;
    return sizeof *buffer;
}
