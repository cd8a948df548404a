/*
 * Opens or creates a named file mapping, maps a view of it and settles the payload length while
 * constructing. Both constructors go through WideName, OpenMapping and MapView; they differ in
 * where the length comes from, the word in the block or the caller's argument. Read and Write then
 * copy bytes behind the length word without looking at it again. A failed view or a size mismatch
 * calls Close before the throw, because no destructor runs for an object whose constructor throws.
 */
#include "PWin32SharedMemory.h"

#include "GBuffer.h"
#include "GException.h"
#include "GMessageIDs.h"
#include "PWin32KernelObjectSupport.h"

#include "PWin32Error.h"

#include <windows.h>

#include <cstring>

namespace {

/// All mapping access rights.
constexpr DWORD cAllAccess = 0xF001F;

GBuffer WideName(const GBuffer& prefix, const GBuffer& name)
{
    GBuffer full(prefix);
    full += name;
    return PWin32KernelObjectSupport::GetWideName(full);
}

HANDLE OpenMapping(const GBuffer& wideName)
{
    return ::OpenFileMappingW(cAllAccess, FALSE, reinterpret_cast<LPCWSTR>(wideName.GetPtr()));
}

} // namespace

PWin32SharedMemory::PWin32SharedMemory(const GBuffer& prefix, const GBuffer& name)
    : mHandle(nullptr), mView(nullptr), mLength(0)
{
    mHandle = OpenMapping(WideName(prefix, name));
    if (!mHandle) PWin32KernelObjectSupport::ThrowLastError();
    MapView();
    const int32_t view = GetViewSize();
    int32_t word = 0;
    // The view is rounded up to whole pages, so the word gives the exact length: 104 in a view of
    // 4096 bytes means 100 payload bytes. A word of 9000 there falls back to 4092, and a view
    // under 4 bytes to 0.
    if (view >= cOverhead) std::memcpy(&word, mView, sizeof word);
    // A word outside the view is damage: the view is all there is.
    mLength = word >= cOverhead && word <= view ? word - cOverhead : view >= cOverhead ? view - cOverhead : 0;
}

PWin32SharedMemory::PWin32SharedMemory(const GBuffer& prefix, const GBuffer& name, int32_t length, bool& created)
    : mHandle(nullptr), mView(nullptr), mLength(0)
{
    const GBuffer wideName = WideName(prefix, name);
    // Sizes beyond 32 bits or below 0 reach the system as 0, which it refuses.
    const uint32_t size = length >= 0 && length <= INT32_MAX - cOverhead ? uint32_t(length + cOverhead) : 0;
    created = false;
    mHandle = OpenMapping(wideName);
    if (!mHandle) {
        const auto security = static_cast<LPSECURITY_ATTRIBUTES>(PWin32KernelObjectSupport::GetCreationSecurity());
        // INVALID_HANDLE_VALUE asks for page-file backing; 0 and size are the high and low halves
        // of the byte count.
        mHandle = ::CreateFileMappingW(INVALID_HANDLE_VALUE, security, PAGE_READWRITE, 0, size,
                                       reinterpret_cast<LPCWSTR>(wideName.GetPtr()));
        if (!mHandle) PWin32KernelObjectSupport::ThrowLastError();
        // Another process may have made it since the open failed; then it is not ours to size.
        created = PWin32ErrorKind(::GetLastError()) != GErrorKind::Exists;
    }
    MapView();
    if (created) {
        const int32_t word = static_cast<int32_t>(size);
        std::memcpy(mView, &word, sizeof word);
        mLength = length;
        return;
    }
    int32_t word = 0;
    // A view smaller than size leaves word at 0, which then fails the comparison below.
    if (GetViewSize() >= static_cast<int64_t>(size)) std::memcpy(&word, mView, sizeof word);
    if (static_cast<uint32_t>(word) != size) {
        Close();
        throw GSimpleException(GMessageID::cSharedMemorySizeMismatch);
    }
    mLength = length;
}

PWin32SharedMemory::~PWin32SharedMemory()
{
    Close();
}

void PWin32SharedMemory::MapView()
{
    mView = static_cast<unsigned char*>(::MapViewOfFile(mHandle, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    if (mView) return;
    // Close may change the last error, so it is saved and put back for ThrowLastError.
    const DWORD error = ::GetLastError();
    Close();
    ::SetLastError(error);
    PWin32KernelObjectSupport::ThrowLastError();
}

void PWin32SharedMemory::Close()
{
    if (mView) ::UnmapViewOfFile(mView);
    if (mHandle) ::CloseHandle(mHandle);
    mView = nullptr;
    mHandle = nullptr;
}

int32_t PWin32SharedMemory::GetViewSize() const
{
    MEMORY_BASIC_INFORMATION region = {};
    if (::VirtualQuery(mView, &region, sizeof region) != sizeof region) return 0;
    // The cap keeps the conversion to int32_t from overflowing on a larger view.
    return region.RegionSize > SIZE_T(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(region.RegionSize);
}

bool PWin32SharedMemory::RestoreLengthWord()
{
    // Built from the object's own copy of the length, so a changed word in the block can be
    // noticed and rewritten.
    const int32_t expected = mLength + cOverhead;
    int32_t word = 0;
    std::memcpy(&word, mView, sizeof word);
    if (word == expected) return false;
    std::memcpy(mView, &expected, sizeof expected);
    return true;
}

void PWin32SharedMemory::Read(int32_t offset, unsigned char* to, int32_t n) const
{
    std::memcpy(to, mView + cOverhead + offset, static_cast<size_t>(n));
}

void PWin32SharedMemory::Write(int32_t offset, const unsigned char* from, int32_t n)
{
    std::memcpy(mView + cOverhead + offset, from, static_cast<size_t>(n));
}

bool PWin32SharedMemory::Exists(const GBuffer& prefix, const GBuffer& name)
{
    const HANDLE handle = OpenMapping(WideName(prefix, name));
    if (!handle) return false;
    ::CloseHandle(handle);
    return true;
}
