// framework/streams/GZLibOutput.h - the caller's buffer as zlib's output, grown as zlib fills it.
#ifndef FRAMEWORK_STREAMS_GZLIBOUTPUT_H
#define FRAMEWORK_STREAMS_GZLIBOUTPUT_H

#include "GBuffer.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>

/// Room for one Read of up to `count` bytes that the flate filters let zlib write into. It grows
/// with what zlib produces, so a large count asks for no memory that the output does not fill.
/// Storage the buffer already has is used whole: each call into zlib costs a window update, so a
/// reused buffer takes one call per Read.
class GZLibOutput
{
public:
    GZLibOutput(GBuffer& buffer, int32_t count, z_stream_s& z) : mBuffer(buffer), mCount(count), mZ(z)
    {
        const int32_t room = std::max(cFirstRoom, buffer.GetAllocatedLength());
        mCapacity = count < room ? count : room;
        buffer.SetLength(mCapacity);
        z.next_out = buffer.GetWritePtr();
        z.avail_out = static_cast<uInt>(mCapacity);
    }
    GZLibOutput(const GZLibOutput&) = delete;
    GZLibOutput& operator=(const GZLibOutput&) = delete;

    /// Room for zlib to write into, doubled when it is full; false once the count is filled.
    bool MakeRoom()
    {
        if (mZ.avail_out > 0) return true;
        if (mCapacity == mCount) return false;
        const int32_t produced = mCapacity;
        mCapacity = mCapacity > mCount / 2 ? mCount : 2 * mCapacity;
        mBuffer.SetLength(mCapacity);
        mZ.next_out = mBuffer.GetWritePtr() + produced;
        mZ.avail_out = static_cast<uInt>(mCapacity - produced);
        return true;
    }
    /// The bytes zlib wrote so far.
    int32_t Made() const { return mCapacity - static_cast<int32_t>(mZ.avail_out); }
    /// Cuts the buffer to the bytes zlib wrote and returns their count.
    int32_t Finish()
    {
        const int32_t produced = Made();
        mBuffer.SetLength(produced);
        return produced;
    }

private:
    static constexpr int32_t cFirstRoom = 65536;

    GBuffer& mBuffer;
    int32_t mCount;
    z_stream_s& mZ;
    int32_t mCapacity;
};

#endif // FRAMEWORK_STREAMS_GZLIBOUTPUT_H
