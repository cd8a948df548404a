// framework/streams/GInterleavedInStream.h - planar samples turned into interleaved ones.
#ifndef FRAMEWORK_STREAMS_GINTERLEAVEDINSTREAM_H
#define FRAMEWORK_STREAMS_GINTERLEAVEDINSTREAM_H

#include "GBuffer.h"
#include "GInStream.h"

#include <cstdint>
#include <vector>

/// Reads a source laid out as a block of each plane in turn, repeated, and delivers the samples
/// interleaved: the first sample of every plane, then the second, and so on. Two-byte samples
/// change their byte order on the way. Only whole samples present in every plane of a round are
/// delivered.
class GInterleavedInStream : public GInStream
{
public:
    /// Adopts the source; the sample size is 1 or 2 bytes.
    GInterleavedInStream(GInStream* source, int32_t planes, int32_t blockLength, int32_t sampleSize);
    ~GInterleavedInStream() override;
    GInterleavedInStream(const GInterleavedInStream&) = delete;
    GInterleavedInStream& operator=(const GInterleavedInStream&) = delete;

    /// Over a clone of the source as it stands: bytes made but not delivered are not carried over.
    GInStream* CreateClone() const override;
    int32_t Read(GBuffer& buffer, int32_t count) override;
    /// Resets the source and drops the bytes made but not delivered.
    void Reset() override;

private:
    /// One round into the left-over bytes; whether they hold any.
    bool FillCache();

    GInStream* mSource;
    int32_t mPlanes;
    int32_t mBlockLength;
    int32_t mSampleSize;
    GBuffer mLeftOver;
    std::vector<GBuffer> mPlaneBuffers;
};

#endif // FRAMEWORK_STREAMS_GINTERLEAVEDINSTREAM_H
