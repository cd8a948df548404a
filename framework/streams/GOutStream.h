// framework/streams/GOutStream.h - the push-stream interface.
#ifndef FRAMEWORK_STREAMS_GOUTSTREAM_H
#define FRAMEWORK_STREAMS_GOUTSTREAM_H

#include "GBasicTypes.h"

#include <cstdint>

class GBuffer;

/// A stream the caller writes into. A stream that owns another deletes it with itself.
class GOutStream
{
public:
    virtual ~GOutStream() = default;

    /// Writes the whole buffer and returns its length; a failure is thrown, never returned.
    virtual int32_t Write(const GBuffer& buffer) = 0;
    /// This one moves nothing and returns 0.
    virtual __int64 Skip(__int64 count) { return 0; }
    /// This one does nothing.
    virtual void Reset() {}
    /// This one does nothing; decorators write what they hold and flush their target.
    virtual void Flush() {}

protected:
    GOutStream() = default;
    GOutStream(const GOutStream&) = default;
    GOutStream& operator=(const GOutStream&) = default;
};

#endif // FRAMEWORK_STREAMS_GOUTSTREAM_H
