/*
 * Turns data that arrives as one block per plane into data with the planes' samples side by side.
 * FillCache reads one block for each plane and appends the interleaved round to mLeftOver; Read
 * collects rounds until count is met and puts the surplus back there for the next call. Two-byte
 * samples have their bytes swapped on the way.
 */
#include "GInterleavedInStream.h"

GInterleavedInStream::GInterleavedInStream(GInStream* source, int32_t planes, int32_t blockLength, int32_t sampleSize)
    : mSource(source),
      mPlanes(planes > 0 ? planes : 1),
      mBlockLength(blockLength),
      mSampleSize(sampleSize == 2 ? 2 : 1),
      mPlaneBuffers(static_cast<size_t>(mPlanes))
{
}

GInterleavedInStream::~GInterleavedInStream()
{
    delete mSource;
}

GInStream* GInterleavedInStream::CreateClone() const
{
    GInStream* source = mSource->CreateClone();
    if (!source) return nullptr;
    return new GInterleavedInStream(source, mPlanes, mBlockLength, mSampleSize);
}

bool GInterleavedInStream::FillCache()
{
    // A single plane needs no interleaving, and its bytes pass through unchanged, without the
    // swap.
    if (mPlanes == 1) {
        GBuffer round;
        if (mSource->Read(round, mBlockLength) > 0) mLeftOver += round;
        return !mLeftOver.IsEmpty();
    }
    int32_t fewest = mBlockLength;
    for (GBuffer& plane : mPlaneBuffers) {
        const int32_t got = mSource->Read(plane, mBlockLength);
        if (got <= 0) plane.Clear();
        // The shortest block limits the round: with two planes and one-byte samples, blocks "abcd"
        // and "AB" give "aAbB", and the rest is dropped.
        if (plane.GetLength() < fewest) fewest = plane.GetLength();
    }
    const int32_t samples = fewest / mSampleSize;
    if (samples > 0) {
        const int32_t start = mLeftOver.GetLength();
        mLeftOver.SetLength(start + samples * mPlanes * mSampleSize);
        unsigned char* out = mLeftOver.GetWritePtr() + start;
        for (int32_t s = 0; s < samples; ++s) {
            for (const GBuffer& plane : mPlaneBuffers) {
                const unsigned char* sample = plane.GetRawData() + s * mSampleSize;
                if (mSampleSize == 2) {
                    *out++ = sample[1];
                    *out++ = sample[0];
                } else {
                    *out++ = sample[0];
                }
            }
        }
    }
    return !mLeftOver.IsEmpty();
}

int32_t GInterleavedInStream::Read(GBuffer& buffer, int32_t count)
{
    buffer.Clear();
    if (count <= 0) return -1;
    // Takes the surplus of the last call and leaves mLeftOver empty, because FillCache appends to
    // it and its whole content is added below.
    buffer.Swap(mLeftOver);
    while (buffer.GetLength() < count) {
        if (!FillCache()) break;
        buffer += mLeftOver;
        mLeftOver.Clear();
    }
    if (buffer.GetLength() > count) {
        mLeftOver.AppendByteArray(buffer.GetRawData() + count, buffer.GetLength() - count);
        buffer.SetLength(count);
    }
    return buffer.GetLength() > 0 ? buffer.GetLength() : -1;
}

void GInterleavedInStream::Reset()
{
    mSource->Reset();
    mLeftOver.Clear();
}
