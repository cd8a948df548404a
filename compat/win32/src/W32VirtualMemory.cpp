// Private memory on 64 KB boundaries, as Windows hands out every allocation: mmap gives only the
// page size, so a region is mapped one boundary larger and the ends past the boundaries unmapped.
#include "W32Internal.h"

#include <memoryapi.h>

#include <cstdint>
#include <sys/mman.h>

namespace {

// Must stay a power of two, because the rounding below works with bit masks.
constexpr uintptr_t cAllocationGranularity = 65536;

w32::RegionTable& Allocations()
{
    // Created on first use and never deleted, so it remains usable while static objects are
    // destroyed at exit.
    static w32::RegionTable* table = new w32::RegionTable;
    return *table;
}

} // namespace

LPVOID VirtualAlloc(LPVOID address, SIZE_T size, DWORD allocationType, DWORD protect)
{
    // Only reserving and committing at once, at an address of the system's choice, is supported.
    // The size limit keeps the rounding and the extra boundary from overflowing.
    if (address || size == 0 || allocationType != (MEM_RESERVE | MEM_COMMIT) || protect != PAGE_READWRITE ||
        size > SIZE_MAX - 2 * cAllocationGranularity) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const size_t length = (size + cAllocationGranularity - 1) & ~(cAllocationGranularity - 1);
    const size_t mapped = length + cAllocationGranularity;
    void* region = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (region == MAP_FAILED) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    const uintptr_t start = reinterpret_cast<uintptr_t>(region);
    // For 70000 bytes, length is 0x20000 and mapped 0x30000. A region at 0x10001000 gets base
    // 0x10010000; 0xF000 bytes are unmapped before it and 0x1000 after it.
    const uintptr_t base = (start + cAllocationGranularity - 1) & ~(cAllocationGranularity - 1);
    if (base > start) ::munmap(region, base - start);
    const uintptr_t end = start + mapped;
    if (end > base + length) ::munmap(reinterpret_cast<void*>(base + length), end - (base + length));
    try {
        w32::RegionTable& table = Allocations();
        std::lock_guard<std::mutex> hold(table.lock);
        table.lengths.emplace(base, length);
    } catch (const std::bad_alloc&) {
        ::munmap(reinterpret_cast<void*>(base), length);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return reinterpret_cast<void*>(base);
}

BOOL VirtualFree(LPVOID address, SIZE_T size, DWORD freeType)
{
    if (freeType != MEM_RELEASE || size != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    size_t length = 0;
    {
        w32::RegionTable& table = Allocations();
        std::lock_guard<std::mutex> hold(table.lock);
        // Only the exact address returned by VirtualAlloc matches. The entry is removed before the
        // memory is unmapped; otherwise another thread could be given the same address while the
        // old entry still occupied its key.
        const auto found = table.lengths.find(reinterpret_cast<uintptr_t>(address));
        if (found != table.lengths.end()) {
            length = found->second;
            table.lengths.erase(found);
        }
    }
    // Recorded lengths are at least 65536, so zero means that nothing was found.
    if (length == 0) {
        SetLastError(ERROR_INVALID_ADDRESS);
        return FALSE;
    }
    ::munmap(address, length);
    return TRUE;
}
