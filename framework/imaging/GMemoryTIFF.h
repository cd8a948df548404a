// framework/imaging/GMemoryTIFF.h - a TIFF file in memory with one libtiff handle on it.
#ifndef FRAMEWORK_IMAGING_GMEMORYTIFF_H
#define FRAMEWORK_IMAGING_GMEMORYTIFF_H

#include <cstdint>
#include <string>
#include <vector>

struct tiff;

/// A TIFF file held in memory, written and read through one handle of libtiff's public API at a
/// time. The library's errors and warnings go to this object's own handlers, never to the
/// library's process-wide ones, so files on different threads do not meet, and nothing is thrown
/// through the library's C frames: callers ask after each call. Not copyable: the handle belongs
/// to this object alone.
class GMemoryTIFF
{
public:
    /// The name is what the library's messages call the file.
    explicit GMemoryTIFF(const char* name);
    ~GMemoryTIFF();
    GMemoryTIFF(const GMemoryTIFF&) = delete;
    GMemoryTIFF& operator=(const GMemoryTIFF&) = delete;

    /// Empties the file and opens a handle that writes a new TIFF into it. Throws GSimpleException
    /// 2458 when the library refuses.
    struct tiff* OpenForWriting();
    /// Closes any handle (a writing one writes its directory) and opens one that reads the file.
    /// Throws 2458 when the library reports an error or refuses.
    struct tiff* OpenForReading();
    /// Closes the handle; a writing one writes its directory. Throws 2458 when the library
    /// reports an error meanwhile; the handle is closed either way.
    void Close();
    /// The open handle, or null.
    struct tiff* GetHandle() const { return mHandle; }

    /// Errors the library reported since the last ClearMessages.
    int32_t GetErrorCount() const { return mErrors; }
    /// The texts of the warnings since the last ClearMessages, in order.
    const std::vector<std::string>& GetWarnings() const { return mWarnings; }
    void ClearMessages();
    /// Throws 2458 when the library reported an error since the last ClearMessages, or when ok is
    /// false (a call that failed without a message).
    void ThrowOnError(bool ok = true) const;

    /// The largest block the library may allocate for a handle; larger requests fail with an error
    /// instead of exhausting memory on forged sizes.
    static const int64_t cMaxAllocation = 256 * 1024 * 1024;

private:
    struct Callbacks;
    friend struct Callbacks;

    struct tiff* Open(const char* mode);
    void CloseHandle();

    std::string mName;
    std::vector<uint8_t> mBytes;
    uint64_t mPosition = 0;
    struct tiff* mHandle = nullptr;
    bool mWriting = false;
    int32_t mErrors = 0;
    std::vector<std::string> mWarnings;
};

#endif // FRAMEWORK_IMAGING_GMEMORYTIFF_H
