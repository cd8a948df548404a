// framework/platform/win32/PWin32SharedMemory.h - a named page-file-backed Windows file mapping
// with a length word.
#ifndef FRAMEWORK_PLATFORM_WIN32_PWIN32SHAREDMEMORY_H
#define FRAMEWORK_PLATFORM_WIN32_PWIN32SHAREDMEMORY_H

#include <cstdint>

class GBuffer;

/// Owns a handle to the mapping prefix + name and a view of all of it. The mapping starts with
/// an int32 in machine byte order, the payload length + cOverhead, written by its creator; the
/// payload follows it. The payload length is fixed when the object is made: the creator's own,
/// or for an opener the length word of that moment bounded by the view that the system mapped,
/// so that no later write into the block can move a read or a write past the view. The mapping lives while any process holds it: after the last holder it
/// is gone, and the next creator starts from zeros. System failures throw GCustomException 2450
/// with the system's text.
class PWin32SharedMemory
{
public:
    /// The length word in front of the payload.
    static constexpr int32_t cOverhead = 4;

    /// Opens an existing mapping.
    PWin32SharedMemory(const GBuffer& prefix, const GBuffer& name);
    /// Opens the mapping, or creates it with room for `length` payload bytes (open to this user
    /// and the system account, in every session); `created` tells which. An existing mapping of
    /// another size throws GSimpleException 40168.
    PWin32SharedMemory(const GBuffer& prefix, const GBuffer& name, int32_t length, bool& created);
    /// Unmaps and closes; failures are not reported.
    ~PWin32SharedMemory();
    PWin32SharedMemory(const PWin32SharedMemory&) = delete;
    PWin32SharedMemory& operator=(const PWin32SharedMemory&) = delete;

    /// The payload length, fixed when the object was made (0 or more).
    int32_t GetLength() const { return mLength; }
    /// Writes GetLength() + cOverhead into the length word when it holds anything else; whether
    /// it did. The caller holds the block's lock.
    bool RestoreLengthWord();
    /// Copy n bytes at a payload offset. They check nothing: the caller stays in the payload.
    void Read(int32_t offset, unsigned char* to, int32_t n) const;
    void Write(int32_t offset, const unsigned char* from, int32_t n);

    /// Whether a mapping of that name exists (and may be opened).
    static bool Exists(const GBuffer& prefix, const GBuffer& name);
    static int32_t GetMaxIDSize() { return 260; }

private:
    /// Maps the whole mapping; on failure closes the handle and throws 2450.
    void MapView();
    /// The bytes of the view as the system reports them, 0 when it does not.
    int32_t GetViewSize() const;
    void Close();

    void* mHandle;
    unsigned char* mView;
    int32_t mLength;
};

#endif // FRAMEWORK_PLATFORM_WIN32_PWIN32SHAREDMEMORY_H
