/*
 * Converts between packed samples and one byte per sample, in both directions, as filters over
 * another input stream. Each Read works out how much source data covers the request, fetches it
 * and converts it with shifts and masks. State carried between calls keeps the split into requests
 * from disturbing the data: the expander holds samples unpacked beyond the request, the compressor
 * its position within a row. Clones copy that state and Reset drops it.
 */
#include "GBitExpander.h"

#include <climits>

namespace {

// Everything but 1, 2 and 4 becomes 8, 0 and negative values included, so 8 / bits leaves no
// remainder and never divides by zero.
int32_t SupportedBits(int32_t bits)
{
    return bits == 1 || bits == 2 || bits == 4 ? bits : 8;
}

} // namespace

GBitExpander::GBitExpander(GInStream& source, int32_t bitsPerSample)
    : mSource(&source), mBits(SupportedBits(bitsPerSample)), mOwner(false), mSamplesPerByte(8 / mBits)
{
}

GBitExpander::GBitExpander(GInStream* source, int32_t bitsPerSample)
    : mSource(source), mBits(SupportedBits(bitsPerSample)), mOwner(true), mSamplesPerByte(8 / mBits)
{
}

GBitExpander::~GBitExpander()
{
    if (mOwner) delete mSource;
}

GInStream* GBitExpander::CreateClone() const
{
    GInStream* source = mSource->CreateClone();
    if (!source) return nullptr;
    auto* clone = new GBitExpander(source, mBits);
    // These samples come from bytes the source has already delivered, so they have to be carried
    // over separately.
    clone->mPending = mPending;
    return clone;
}

int32_t GBitExpander::Read(GBuffer& buffer, int32_t count)
{
    buffer.Clear();
    if (mBits == 8) {
        const int32_t got = mSource->Read(buffer, count);
        if (got <= 0) buffer.Clear();
        return got > 0 ? got : -1;
    }
    if (count < 1) return 0;
    // Leftover samples go out first; the swap also empties mPending, so they are not delivered
    // twice.
    buffer.Swap(mPending);
    if (buffer.GetLength() < count) {
        // Rounds up to whole packed bytes: with 2-bit samples, a count of 10 and 1 sample left
        // over, (9 + 3) / 4 asks for 3 bytes, and 3 of the resulting 13 samples go to mPending.
        const int32_t asked =
            static_cast<int32_t>((int64_t(count) - buffer.GetLength() + mSamplesPerByte - 1) / mSamplesPerByte);
        GBuffer packed;
        const int32_t got = mSource->Read(packed, asked);
        // For 2 bits this is 0xC0, moved right by one sample per step, so 0xB4 unpacks to 2, 3, 1,
        // 0.
        const unsigned top = (0xFFu << (8 - mBits)) & 0xFF;
        for (int32_t i = 0; i < got; ++i) {
            for (int32_t k = 0; k < mSamplesPerByte; ++k)
                buffer += static_cast<unsigned char>((packed[i] & (top >> (k * mBits))) >> (8 - mBits - k * mBits));
        }
    }
    if (buffer.GetLength() > count) {
        mPending.Set(buffer.GetPtr() + count, buffer.GetLength() - count);
        buffer.SetLength(count);
    }
    return buffer.GetLength() > 0 ? buffer.GetLength() : -1;
}

void GBitExpander::Reset()
{
    mSource->Reset();
    mPending.Clear();
}

GBitCompressor::GBitCompressor(GInStream& source, int32_t bitsPerSample) : GBitCompressor(&source, bitsPerSample, 0)
{
    // The delegated constructor has taken ownership; without this the destructor would delete a
    // borrowed stream.
    mOwner = false;
}

GBitCompressor::GBitCompressor(GInStream& source, int32_t bitsPerSample, int32_t rowLength)
    : GBitCompressor(&source, bitsPerSample, rowLength)
{
    mOwner = false;
}

GBitCompressor::GBitCompressor(GInStream* source, int32_t bitsPerSample) : GBitCompressor(source, bitsPerSample, 0) {}

GBitCompressor::GBitCompressor(GInStream* source, int32_t bitsPerSample, int32_t rowLength)
    : mSource(source), mOwner(true), mBits(SupportedBits(bitsPerSample)), mRowLength(rowLength > 0 ? rowLength : 0)
{
    InitMask();
}

GBitCompressor::~GBitCompressor()
{
    if (mOwner) delete mSource;
}

void GBitCompressor::InitMask()
{
    mSamplesPerByte = 8 / mBits;
    mMask = (1u << mBits) - 1;
}

GInStream* GBitCompressor::CreateClone() const
{
    GInStream* source = mSource->CreateClone();
    if (!source) return nullptr;
    auto* clone = new GBitCompressor(source, mBits, mRowLength);
    clone->mRowPosition = mRowPosition;
    return clone;
}

int32_t GBitCompressor::Read(GBuffer& buffer, int32_t count)
{
    buffer.Clear();
    if (count < 1) return 0;
    const int64_t wanted64 = static_cast<int64_t>(count) * mSamplesPerByte;
    const int32_t needed = wanted64 > INT32_MAX ? INT32_MAX : static_cast<int32_t>(wanted64);
    GBuffer samples, piece;
    if (mRowLength == 0) {
        if (mSource->Read(samples, needed) <= 0) samples.Clear();
    } else {
        // The outer remainder turns a whole byte of padding into none: with 4 samples to a byte, a
        // row of 10 gets 2 zeros and a row of 8 gets 0.
        const int32_t padding = (mSamplesPerByte - mRowLength % mSamplesPerByte) % mSamplesPerByte;
        while (samples.GetLength() < needed) {
            const int32_t rowLeft = mRowLength - mRowPosition;
            const int32_t ask = needed - samples.GetLength() < rowLeft ? needed - samples.GetLength() : rowLeft;
            const int32_t got = mSource->Read(piece, ask);
            if (got <= 0) break;
            mRowPosition = (mRowPosition + got) % mRowLength;
            samples += piece;
            // A finished row, or the data's end, is filled up to a byte boundary.
            if (mRowPosition == 0 || got < ask)
                for (int32_t i = 0; i < padding && samples.GetLength() < needed; ++i) samples += static_cast<unsigned char>(0);
            if (got < ask) break;
        }
    }
    const int32_t n = samples.GetLength();
    const int32_t bytes = (n + mSamplesPerByte - 1) / mSamplesPerByte;
    buffer.SetLength(bytes);
    unsigned char* out = bytes > 0 ? buffer.GetWritePtr() : nullptr;
    for (int32_t b = 0; b < bytes; ++b) {
        unsigned value = 0;
        // Positions past the last sample count as 0, so the 2-bit samples 2, 3, 1 give 0xB4; the
        // mask keeps excess bits of a sample out of its neighbours.
        for (int32_t k = 0; k < mSamplesPerByte; ++k) {
            const int32_t i = b * mSamplesPerByte + k;
            value = value << mBits | (i < n ? samples[i] & mMask : 0u);
        }
        out[b] = static_cast<unsigned char>(value);
    }
    return bytes > 0 ? bytes : -1;
}

void GBitCompressor::Reset()
{
    mSource->Reset();
    mRowPosition = 0;
}
