/*
 * Passes a source's bytes through and, when a read of it falls short, appends pad bytes until the
 * running total is a multiple of the block size. The total counts source and pad bytes alike, so
 * padding cut off by a small count goes on in the next Read. Reset has to clear it along with the
 * source.
 */
#include "GPaddedInStream.h"

#include "GBuffer.h"

GPaddedInStream::GPaddedInStream(GInStream& source, uint32_t blockSize, unsigned char pad)
    : GPaddedInStream(source.CreateClone(), blockSize, pad)
{
}

GPaddedInStream::GPaddedInStream(GInStream* source, uint32_t blockSize, unsigned char pad)
    : mSource(source), mBlockSize(blockSize > 0 ? blockSize : 1), mPad(pad)
{
    mSource->Reset();
}

GPaddedInStream::~GPaddedInStream()
{
    delete mSource;
}

GInStream* GPaddedInStream::CreateClone() const
{
    GInStream* source = mSource->CreateClone();
    if (!source) return nullptr;
    auto* clone = new GPaddedInStream(source, mBlockSize, mPad);
    clone->Skip(mDelivered);
    return clone;
}

int32_t GPaddedInStream::Read(GBuffer& buffer, int32_t count)
{
    if (count <= 0) {
        buffer.Clear();
        return -1;
    }
    const int32_t got = mSource->Read(buffer, count);
    if (got <= 0) buffer.Clear();
    if (got > 0) mDelivered += static_cast<uint32_t>(got);
    // With blocks of 16 and 20 bytes delivered, 12 pad bytes follow; an empty source gets none,
    // since 0 is already a multiple.
    while (buffer.GetLength() < count && mDelivered % mBlockSize != 0) {
        buffer += mPad;
        ++mDelivered;
    }
    return buffer.GetLength() > 0 ? buffer.GetLength() : -1;
}

void GPaddedInStream::Reset()
{
    mSource->Reset();
    mDelivered = 0;
}
