/*
 * Merges several streams by taking a fixed-length chunk from each in rotation. The current entry
 * and the bytes already taken in its turn persist between calls, so the size of a Read does not
 * affect the resulting sequence. A short read from one stream stops the rotation until Reset.
 */
#include "GInStreamAlternator.h"

#include "GBuffer.h"

#include <memory>

GInStreamAlternator::GInStreamAlternator(const GTable<tInStream>& entries)
    : mEntries(entries), mIndex(entries.IsEmpty() ? -1 : 0)
{
}

GInStreamAlternator::~GInStreamAlternator()
{
    for (int32_t i = 0; i < mEntries.GetCount(); ++i)
        if (mEntries[i].mOwner) delete mEntries[i].mStream;
}

GInStream* GInStreamAlternator::CreateClone() const
{
    GTable<tInStream> clones;
    bool complete = true;
    for (int32_t i = 0; i < mEntries.GetCount() && complete; ++i) {
        GInStream* stream = mEntries[i].mStream->CreateClone();
        complete = stream != nullptr;
        if (stream) clones.Append(tInStream{stream, true, mEntries[i].mChunkLength});
    }
    // Built even when a clone failed, so that its destructor deletes the clones made so far.
    std::unique_ptr<GInStreamAlternator> clone(new GInStreamAlternator(clones));
    if (!complete) return nullptr;
    clone->mIndex = mIndex;
    clone->mTaken = mTaken;
    return clone.release();
}

int32_t GInStreamAlternator::Read(GBuffer& buffer, int32_t count)
{
    buffer.Clear();
    GBuffer piece;
    while (mIndex >= 0 && buffer.GetLength() < count) {
        tInStream& entry = mEntries[mIndex];
        const int32_t turnLeft = entry.mChunkLength - mTaken;
        const int32_t left = count - buffer.GetLength();
        // A turn can span calls: with chunk lengths 2 and 3, a Read of 4 takes 2 and 2, and the
        // next Read starts with the third byte of the second stream's turn.
        const int32_t wanted = left < turnLeft ? left : turnLeft;
        const int32_t got = wanted > 0 ? entry.mStream->Read(piece, wanted) : 0;
        if (got > 0) {
            buffer += piece;
            mTaken += got;
        }
        // The second test stops a turn without room, which would otherwise loop forever.
        if (got < wanted || wanted <= 0) {
            mIndex = -1;
            break;
        }
        if (mTaken >= entry.mChunkLength) {
            mIndex = (mIndex + 1) % mEntries.GetCount();
            mTaken = 0;
        }
    }
    return buffer.GetLength() > 0 ? buffer.GetLength() : -1;
}

void GInStreamAlternator::Reset()
{
    for (int32_t i = 0; i < mEntries.GetCount(); ++i) mEntries[i].mStream->Reset();
    mIndex = mEntries.IsEmpty() ? -1 : 0;
    mTaken = 0;
}
