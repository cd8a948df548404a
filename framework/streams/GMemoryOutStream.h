// framework/streams/GMemoryOutStream.h - a stream that appends to a byte buffer.
#ifndef FRAMEWORK_STREAMS_GMEMORYOUTSTREAM_H
#define FRAMEWORK_STREAMS_GMEMORYOUTSTREAM_H

#include "GOutStream.h"

#include <cstdint>

/// Appends everything written to a GBuffer, behind its earlier content. Reset does not empty it.
class GMemoryOutStream : public GOutStream
{
public:
    /// Borrows the buffer.
    explicit GMemoryOutStream(GBuffer& buffer);
    /// Adopts the buffer and deletes it with the stream.
    explicit GMemoryOutStream(GBuffer* buffer);
    ~GMemoryOutStream() override;
    GMemoryOutStream(const GMemoryOutStream&) = delete;
    GMemoryOutStream& operator=(const GMemoryOutStream&) = delete;

    /// Appends the bytes; returns their number.
    int32_t Write(const GBuffer& buffer) override;

private:
    GBuffer* mBuffer;
    bool mOwner;
};

#endif // FRAMEWORK_STREAMS_GMEMORYOUTSTREAM_H
