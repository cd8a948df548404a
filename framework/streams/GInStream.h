// framework/streams/GInStream.h - the pull-stream interfaces: plain and with stepping back.
#ifndef FRAMEWORK_STREAMS_GINSTREAM_H
#define FRAMEWORK_STREAMS_GINSTREAM_H

#include "GBasicTypes.h"

#include <cstdint>

class GBuffer;

/// A stream the caller reads from. Streams have identity: they are never copied by value, and
/// CreateClone is the one way to duplicate one. Every filter and decorator is itself a GInStream
/// over a source: one passed by reference is borrowed, one passed by pointer is adopted.
class GInStream
{
public:
    virtual ~GInStream() = default;

    /// A new stream over the same data at the same position, moving independently from then on;
    /// the caller owns it. Null for streams that cannot be cloned.
    virtual GInStream* CreateClone() const = 0;
    /// Replaces the buffer's content with at most count bytes from the position and returns
    /// their number; -1, with the buffer empty, when nothing can be delivered. Callers take any
    /// result of 0 or less as the end.
    virtual int32_t Read(GBuffer& buffer, int32_t count) = 0;
    /// Moves forward by at most count bytes and returns how many were passed over. This one
    /// reads and drops pieces of at most 1 MB until the count is reached or a Read gives nothing.
    virtual __int64 Skip(__int64 count);
    /// Back to the first byte of the data.
    virtual void Reset() = 0;
    /// Read without the copy where the stream holds its data in memory: moves on as Read does
    /// and points `bytes` at what was delivered. A stream over memory lends its own bytes, valid
    /// while it lives and its data is unchanged, and leaves `spare` alone; this one reads into
    /// `spare` and points there. Returns what Read would, with `bytes` null for a result of 0 or
    /// less.
    virtual int32_t ReadInPlace(const unsigned char*& bytes, int32_t count, GBuffer& spare);

protected:
    GInStream() = default;
    GInStream(const GInStream&) = default;
    GInStream& operator=(const GInStream&) = default;
};

/// An input stream that can step back over what it delivered and return to a recorded point.
class GBufferedInStream : public GInStream
{
public:
    /// Moves back by at most count bytes, which the next Read delivers again; returns how many.
    virtual int32_t Unread(int32_t count) = 0;
    /// Records the position, replacing any earlier point.
    virtual void SetRollBackPoint() = 0;
    /// Returns to the point and clears it; the bytes moved back, or -1 without a point.
    virtual int32_t RollBack() = 0;

protected:
    GBufferedInStream() = default;
    GBufferedInStream(const GBufferedInStream&) = default;
    GBufferedInStream& operator=(const GBufferedInStream&) = default;
};

#endif // FRAMEWORK_STREAMS_GINSTREAM_H
