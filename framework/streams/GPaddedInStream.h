// framework/streams/GPaddedInStream.h - a stream padded up to a multiple of a block size.
#ifndef FRAMEWORK_STREAMS_GPADDEDINSTREAM_H
#define FRAMEWORK_STREAMS_GPADDEDINSTREAM_H

#include "GInStream.h"

#include <cstdint>

/// The bytes of a source, then pad bytes until the bytes delivered are a multiple of the block
/// size. A short read of the source counts as its end. The source is always owned: the reference
/// form works on a clone, so the caller's stream is never moved.
class GPaddedInStream : public GInStream
{
public:
    /// Works on a clone of source, which must be clonable. A block size of 0 counts as 1.
    GPaddedInStream(GInStream& source, uint32_t blockSize, unsigned char pad);
    /// Adopts source.
    GPaddedInStream(GInStream* source, uint32_t blockSize, unsigned char pad);
    ~GPaddedInStream() override;
    GPaddedInStream(const GPaddedInStream&) = delete;
    GPaddedInStream& operator=(const GPaddedInStream&) = delete;

    /// Over a clone of the source, reset and brought forward by the bytes delivered.
    GInStream* CreateClone() const override;
    int32_t Read(GBuffer& buffer, int32_t count) override;
    void Reset() override;

private:
    GInStream* mSource;
    uint32_t mDelivered = 0;
    uint32_t mBlockSize;
    unsigned char mPad;
};

#endif // FRAMEWORK_STREAMS_GPADDEDINSTREAM_H
