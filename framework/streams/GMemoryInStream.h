// framework/streams/GMemoryInStream.h - a byte buffer read as a stream.
#ifndef FRAMEWORK_STREAMS_GMEMORYINSTREAM_H
#define FRAMEWORK_STREAMS_GMEMORYINSTREAM_H

#include "GInStream.h"

#include <cstdint>

/// Reads a GBuffer from its start, with stepping back over everything read. The buffer's current
/// content is read at each call: a borrowed buffer that its owner changes is seen changed.
class GMemoryInStream : public GBufferedInStream
{
public:
    /// Borrows the buffer, which must outlive the stream.
    explicit GMemoryInStream(const GBuffer& buffer);
    /// A temporary would not outlive the stream.
    explicit GMemoryInStream(GBuffer&& buffer) = delete;
    /// Adopts the buffer and deletes it with the stream.
    explicit GMemoryInStream(GBuffer* buffer);
    ~GMemoryInStream() override;
    GMemoryInStream(const GMemoryInStream&) = delete;
    GMemoryInStream& operator=(const GMemoryInStream&) = delete;

    /// Owns a copy of the buffer, at the same position and roll-back point.
    GInStream* CreateClone() const override;
    int32_t Read(GBuffer& buffer, int32_t count) override;
    /// The buffer's own bytes; `spare` is not touched.
    int32_t ReadInPlace(const unsigned char*& bytes, int32_t count, GBuffer& spare) override;
    __int64 Skip(__int64 count) override;
    /// Position 0; clears the roll-back point.
    void Reset() override;
    /// Stops at the start: returns the old position when count would pass it.
    int32_t Unread(int32_t count) override;
    void SetRollBackPoint() override;
    /// The old position minus the point: negative after stepping back past it.
    int32_t RollBack() override;
    /// The buffer's length, whatever the position.
    virtual int32_t GetLength() const;

private:
    /// The bytes from the position to the end of what the buffer holds now.
    int32_t Left() const;

    /// The text reader scans the bytes in place instead of copying each chunk out.
    friend class GBin2TextStream;

    const GBuffer* mBuffer;
    bool mOwner;
    int32_t mPosition = 0;
    int32_t mRollBackPoint = -1;
};

#endif // FRAMEWORK_STREAMS_GMEMORYINSTREAM_H
