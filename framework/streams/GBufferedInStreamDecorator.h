// framework/streams/GBufferedInStreamDecorator.h - stepping back over any input stream.
#ifndef FRAMEWORK_STREAMS_GBUFFEREDINSTREAMDECORATOR_H
#define FRAMEWORK_STREAMS_GBUFFEREDINSTREAMDECORATOR_H

#include "GBuffer.h"
#include "GInStream.h"

#include <cstdint>

/// Reads its source in blocks of a fixed size and keeps the last two, so that a reader can step
/// back over at most what it read of the current block plus the whole previous one. With blocks
/// of 1024 bytes a text reader can step back over a chunk of up to 512 bytes.
class GBufferedInStreamDecorator : public GBufferedInStream
{
public:
    /// Borrows the source.
    GBufferedInStreamDecorator(GInStream& source, int32_t blockSize);
    /// Adopts the source and deletes it with the decorator.
    GBufferedInStreamDecorator(GInStream* source, int32_t blockSize);
    ~GBufferedInStreamDecorator() override;
    GBufferedInStreamDecorator(const GBufferedInStreamDecorator&) = delete;
    GBufferedInStreamDecorator& operator=(const GBufferedInStreamDecorator&) = delete;

    /// Over a clone of the source, with copies of the blocks and the same position; null when
    /// the source cannot be cloned.
    GInStream* CreateClone() const override;
    int32_t Read(GBuffer& buffer, int32_t count) override;
    /// Resets the source and forgets the blocks and the roll-back point.
    void Reset() override;
    int32_t Unread(int32_t count) override;
    void SetRollBackPoint() override;
    /// Steps back by what was read since the point, as far as the two blocks reach.
    int32_t RollBack() override;

protected:
    /// Appends from the block being read and lowers the count still wanted.
    void ReadFromCache(GBuffer& out, int32_t& wanted);
    /// Moves on to the next block: back into the newer block after stepping back, otherwise a
    /// new block from the source. False at the source's end.
    bool SwapAndFillBuffer();
    void RegisterRollbackChars(int32_t n);

private:
    int32_t mBlockSize;
    GInStream* mSource;
    bool mOwner;
    GBuffer mCurrent;
    GBuffer mPrevious;
    GBuffer mSpare;
    /// Set while the older block is being read; the two blocks then trade places.
    bool mSteppedBack = false;
    /// Offset of the next byte in the block being read (mCurrent).
    int32_t mOffset = 0;
    int32_t mRollBackCount = -1;
};

#endif // FRAMEWORK_STREAMS_GBUFFEREDINSTREAMDECORATOR_H
