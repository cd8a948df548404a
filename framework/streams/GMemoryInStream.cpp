/*
 * Reads a byte buffer through one position, which reading and skipping move forward and Unread
 * moves back. What is left is measured anew at each read or skip, so the buffer may change length
 * between calls.
 */
#include "GMemoryInStream.h"

#include "GBuffer.h"

GMemoryInStream::GMemoryInStream(const GBuffer& buffer) : mBuffer(&buffer), mOwner(false) {}

GMemoryInStream::GMemoryInStream(GBuffer* buffer) : mBuffer(buffer), mOwner(true) {}

GMemoryInStream::~GMemoryInStream()
{
    if (mOwner) delete mBuffer;
}

GInStream* GMemoryInStream::CreateClone() const
{
    // Passing a pointer picks the adopting constructor, so the clone does not depend on the life
    // of a borrowed buffer.
    auto* clone = new GMemoryInStream(new GBuffer(*mBuffer));
    clone->mPosition = mPosition;
    clone->mRollBackPoint = mRollBackPoint;
    return clone;
}

int32_t GMemoryInStream::Left() const
{
    // The owner may have shortened a borrowed buffer since the last call.
    return mBuffer->GetLength() > mPosition ? mBuffer->GetLength() - mPosition : 0;
}

int32_t GMemoryInStream::Read(GBuffer& buffer, int32_t count)
{
    const int32_t left = Left();
    const int32_t n = count < left ? count : left;
    // A count of 0 or less gives -1 too, not just the end.
    if (n <= 0) {
        buffer.Clear();
        return -1;
    }
    buffer.Set(mBuffer->GetRawData() + mPosition, n);
    mPosition += n;
    return n;
}

int32_t GMemoryInStream::ReadInPlace(const unsigned char*& bytes, int32_t count, GBuffer&)
{
    const int32_t left = Left();
    const int32_t n = count < left ? count : left;
    if (n <= 0) {
        bytes = nullptr;
        return -1;
    }
    // The pointer leads into the buffer itself, so it holds only until that is changed or freed.
    bytes = mBuffer->GetRawData() + mPosition;
    mPosition += n;
    return n;
}

__int64 GMemoryInStream::Skip(__int64 count)
{
    const int32_t left = Left();
    if (count <= 0) return 0;
    // Compared in 64 bits before the cast, so a huge count becomes left instead of being cut.
    const int32_t n = count < left ? static_cast<int32_t>(count) : left;
    mPosition += n;
    return n;
}

void GMemoryInStream::Reset()
{
    mPosition = 0;
    mRollBackPoint = -1;
}

int32_t GMemoryInStream::Unread(int32_t count)
{
    if (count <= 0) return 0;
    if (count > mPosition) {
        const int32_t moved = mPosition;
        mPosition = 0;
        return moved;
    }
    mPosition -= count;
    return count;
}

void GMemoryInStream::SetRollBackPoint()
{
    mRollBackPoint = mPosition;
}

int32_t GMemoryInStream::RollBack()
{
    if (mRollBackPoint < 0) return -1;
    // Set at 10, a roll-back from 25 returns 15; from 4, it returns -6 and moves forward.
    const int32_t moved = mPosition - mRollBackPoint;
    mPosition = mRollBackPoint;
    mRollBackPoint = -1;
    return moved;
}

int32_t GMemoryInStream::GetLength() const
{
    return mBuffer->GetLength();
}
