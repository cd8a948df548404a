// framework/streams/GBitExpander.h - input filters that change the bit depth of samples.
#ifndef FRAMEWORK_STREAMS_GBITEXPANDER_H
#define FRAMEWORK_STREAMS_GBITEXPANDER_H

#include "GBuffer.h"
#include "GInStream.h"

#include <cstdint>

/// Unpacks samples of 1, 2 or 4 bits, first sample in the high bits, into one byte each, unscaled;
/// with 8 bits or more the source passes through.
class GBitExpander : public GInStream
{
public:
    /// Borrows the source.
    GBitExpander(GInStream& source, int32_t bitsPerSample);
    /// Adopts the source.
    GBitExpander(GInStream* source, int32_t bitsPerSample);
    ~GBitExpander() override;
    GBitExpander(const GBitExpander&) = delete;
    GBitExpander& operator=(const GBitExpander&) = delete;

    /// Over a clone of the source, in the same state; null when the source cannot be cloned.
    GInStream* CreateClone() const override;
    /// Up to count samples, or -1 when there is nothing more.
    int32_t Read(GBuffer& buffer, int32_t count) override;
    void Reset() override;

private:
    GInStream* mSource;
    int32_t mBits;
    bool mOwner;
    int32_t mSamplesPerByte;
    GBuffer mPending;
};

/// Packs one-byte samples into 1, 2 or 4 bits each (the low bits of each byte), first sample in
/// the high bits; with a row length every row starts on a byte boundary.
class GBitCompressor : public GInStream
{
public:
    /// Borrows the source; the data has no rows.
    GBitCompressor(GInStream& source, int32_t bitsPerSample);
    /// Borrows the source; rows of rowLength samples.
    GBitCompressor(GInStream& source, int32_t bitsPerSample, int32_t rowLength);
    /// Adopts the source.
    GBitCompressor(GInStream* source, int32_t bitsPerSample);
    GBitCompressor(GInStream* source, int32_t bitsPerSample, int32_t rowLength);
    ~GBitCompressor() override;
    GBitCompressor(const GBitCompressor&) = delete;
    GBitCompressor& operator=(const GBitCompressor&) = delete;

    /// Over a clone of the source at the same row position; null when the source cannot be cloned.
    GInStream* CreateClone() const override;
    /// Up to count packed bytes, or -1 when there is nothing more.
    int32_t Read(GBuffer& buffer, int32_t count) override;
    void Reset() override;

private:
    void InitMask();

    GInStream* mSource;
    bool mOwner;
    int32_t mBits;
    int32_t mSamplesPerByte = 1;
    uint32_t mMask = 0xFF;
    int32_t mRowLength;
    int32_t mRowPosition = 0;
};

#endif // FRAMEWORK_STREAMS_GBITEXPANDER_H
