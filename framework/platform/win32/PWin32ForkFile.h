// framework/platform/win32/PWin32ForkFile.h - one data stream of a file through the Windows file
// API, and the names of a file's streams.
#ifndef FRAMEWORK_PLATFORM_WIN32_PWIN32FORKFILE_H
#define FRAMEWORK_PLATFORM_WIN32_PWIN32FORKFILE_H

#include "GTable.h"

#include <cstdint>

class GPathName;
class GString;

/// An open data stream (a fork) of a file, named by the file's Windows API path followed by the
/// stream name (":name:$DATA"; nothing for the main stream). Positions and sizes are 32-bit:
/// a stream of 4 GB or more is refused when opened, and a write that would pass that size is
/// refused, so no position ever wraps. Failures are answers, never exceptions.
class PWin32ForkFile
{
public:
    /// The largest stream size the forks support.
    static constexpr uint32_t cMaxSize = 0xFFFFFFFFu;

    PWin32ForkFile() = default;
    /// Closes the stream when it is open.
    ~PWin32ForkFile();
    PWin32ForkFile(const PWin32ForkFile&) = delete;
    PWin32ForkFile& operator=(const PWin32ForkFile&) = delete;

    /// An existing stream for random-access reading, shared with readers and writers.
    bool OpenForReading(const GString& streamPath);
    /// The stream created, or emptied when it exists; shared with nobody.
    bool OpenForWriting(const GString& streamPath);
    bool IsOpen() const { return mHandle != nullptr; }

    /// Bytes read into `bytes` (0 at the end), or -1.
    int32_t Read(unsigned char* bytes, uint32_t count);
    /// Bytes written, or -1; refused when the stream would grow past cMaxSize.
    int32_t Write(const unsigned char* bytes, uint32_t count);
    /// Moves forward by `distance` from the current place; the new place, or -1.
    int64_t MoveForward(uint32_t distance);
    /// Back to the first byte.
    bool Rewind();
    /// The stream's size; 0 when it cannot be read.
    uint32_t GetSize() const;

    /// Appends the names of the file's alternate streams (":name:$DATA", as the system reports
    /// them; the main stream "::$DATA" is left out). Nothing when the file cannot be opened or
    /// the system cannot list streams.
    static void AppendStreamNames(const GPathName& file, GTable<GString>& names);

private:
    bool Open(const GString& streamPath, bool write);

    void* mHandle = nullptr;
};

#endif // FRAMEWORK_PLATFORM_WIN32_PWIN32FORKFILE_H
