// compat/host/sdk/StreamUtil.h - the host's byte streams and the stream over a caller's buffer.
#ifndef COMPAT_HOST_SDK_STREAMUTIL_H
#define COMPAT_HOST_SDK_STREAMUTIL_H

#include "IPMUnknown.h"

/// A byte stream with a position. Its last Release ends it.
class IPMStream : public IPMUnknown
{
public:
    enum : PMIID { kDefaultIID = 0x9001 };
    /// Copies up to `count` bytes from the position on; returns how many were copied.
    virtual int32 Read(void* buffer, int32 count) = 0;
    /// Copies up to `count` bytes to the position on, within the stream's end; returns how many.
    virtual int32 Write(const void* bytes, int32 count) = 0;
    /// The bytes from the position to the end.
    virtual int32 Remaining() const = 0;
};

namespace StreamUtil {
/// A stream over `length` bytes of the caller's buffer, positioned at its start; the buffer is
/// read and written in place and must outlive the stream. Null for a negative length, or a null
/// buffer of a positive length.
IPMStream* CreatePointerStreamWrite(char* buffer, int32 length);
} // namespace StreamUtil

#endif // COMPAT_HOST_SDK_STREAMUTIL_H
