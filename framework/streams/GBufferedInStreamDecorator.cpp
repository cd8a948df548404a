/*
 * Serves reads from blocks of its source and keeps the block before the current one, so that a
 * reader can step back. Read drains mCurrent and calls SwapAndFillBuffer until the request is met
 * or the source ends. Unread moves the offset back and, where needed, swaps the older block in;
 * reading on swaps the newer one back before the source is asked again. A roll-back point is a
 * count of bytes delivered since it was set, with -1 for no point.
 */
#include "GBufferedInStreamDecorator.h"

GBufferedInStreamDecorator::GBufferedInStreamDecorator(GInStream& source, int32_t blockSize)
    : mBlockSize(blockSize > 0 ? blockSize : 1), mSource(&source), mOwner(false)
{
}

GBufferedInStreamDecorator::GBufferedInStreamDecorator(GInStream* source, int32_t blockSize)
    : mBlockSize(blockSize > 0 ? blockSize : 1), mSource(source), mOwner(true)
{
}

GBufferedInStreamDecorator::~GBufferedInStreamDecorator()
{
    if (mOwner) delete mSource;
}

GInStream* GBufferedInStreamDecorator::CreateClone() const
{
    GInStream* source = mSource->CreateClone();
    if (!source) return nullptr;
    auto* clone = new GBufferedInStreamDecorator(source, mBlockSize);
    clone->mCurrent = mCurrent;
    clone->mPrevious = mPrevious;
    clone->mSpare = mSpare;
    clone->mSteppedBack = mSteppedBack;
    clone->mOffset = mOffset;
    clone->mRollBackCount = mRollBackCount;
    return clone;
}

void GBufferedInStreamDecorator::ReadFromCache(GBuffer& out, int32_t& wanted)
{
    const int32_t left = mCurrent.GetLength() - mOffset;
    const int32_t n = wanted < left ? wanted : left;
    if (n <= 0) return;
    out.AppendByteArray(mCurrent.GetRawData() + mOffset, n);
    mOffset += n;
    wanted -= n;
}

bool GBufferedInStreamDecorator::SwapAndFillBuffer()
{
    if (mSteppedBack) {
        mSteppedBack = false;
        mCurrent.Swap(mPrevious);
        mOffset = 0;
        return true;
    }
    // Reading into the spare block first leaves both kept blocks intact at the source's end, so
    // Unread still works there.
    if (mSource->Read(mSpare, mBlockSize) <= 0) return false;
    // After the two swaps the old current block is the previous one, and the oldest block's
    // storage becomes the spare.
    mPrevious.Swap(mCurrent);
    mCurrent.Swap(mSpare);
    mSpare.Clear();
    mOffset = 0;
    return true;
}

void GBufferedInStreamDecorator::RegisterRollbackChars(int32_t n)
{
    if (mRollBackCount >= 0) mRollBackCount += n;
}

int32_t GBufferedInStreamDecorator::Read(GBuffer& buffer, int32_t count)
{
    buffer.Clear();
    if (count <= 0) return -1;
    int32_t wanted = count;
    for (;;) {
        ReadFromCache(buffer, wanted);
        if (wanted == 0 || !SwapAndFillBuffer()) break;
    }
    const int32_t delivered = count - wanted;
    RegisterRollbackChars(delivered);
    return delivered > 0 ? delivered : -1;
}

void GBufferedInStreamDecorator::Reset()
{
    mSource->Reset();
    mCurrent.Clear();
    mPrevious.Clear();
    mSpare.Clear();
    mSteppedBack = false;
    mOffset = 0;
    mRollBackCount = -1;
}

int32_t GBufferedInStreamDecorator::Unread(int32_t count)
{
    if (count <= 0) return 0;
    int32_t moved = count < mOffset ? count : mOffset;
    mOffset -= moved;
    // Only one older block exists, so a second step across a boundary is refused. At offset 3, an
    // Unread of 10 moves 3 here and 7 from the end of the previous block.
    if (moved < count && !mSteppedBack && !mPrevious.IsEmpty()) {
        mCurrent.Swap(mPrevious);
        mSteppedBack = true;
        mOffset = mCurrent.GetLength();
        const int32_t more = count - moved < mOffset ? count - moved : mOffset;
        mOffset -= more;
        moved += more;
    }
    if (mRollBackCount >= 0) {
        // Bytes given back no longer count: after 100 read and 30 unread, RollBack moves 70.
        mRollBackCount -= moved;
        if (mRollBackCount < 0) mRollBackCount = -1;  // stepped back past the point
    }
    return moved;
}

void GBufferedInStreamDecorator::SetRollBackPoint()
{
    mRollBackCount = 0;
}

int32_t GBufferedInStreamDecorator::RollBack()
{
    if (mRollBackCount < 0) return -1;
    // Copied first because Unread lowers mRollBackCount itself. The result is below the count when
    // more was read than the two blocks can give back.
    const int32_t count = mRollBackCount;
    const int32_t moved = count > 0 ? Unread(count) : 0;
    mRollBackCount = -1;
    return moved;
}
