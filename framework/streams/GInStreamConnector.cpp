/*
 * Joins streams end to end by reading the current one and moving to the next when it delivers less
 * than asked. One Read can therefore span several streams. The index of the current stream is the
 * only reading position kept here; each stream keeps its own.
 */
#include "GInStreamConnector.h"

#include "GBuffer.h"

#include <memory>

GInStreamConnector::GInStreamConnector(const GTable<GInStream*>& streams, bool owns) : mStreams(streams), mOwner(owns) {}

GInStreamConnector::GInStreamConnector(bool owns) : mOwner(owns) {}

GInStreamConnector::~GInStreamConnector()
{
    if (!mOwner) return;
    for (int32_t i = mStreams.GetCount() - 1; i >= 0; --i) delete mStreams[i];
}

GInStream* GInStreamConnector::CreateClone() const
{
    // Created as owner up front, so an early return deletes the streams cloned so far.
    std::unique_ptr<GInStreamConnector> clone(new GInStreamConnector(true));
    for (int32_t i = 0; i < mStreams.GetCount(); ++i) {
        GInStream* stream = mStreams[i]->CreateClone();
        if (!stream) return nullptr;
        clone->mStreams.Append(stream);
    }
    clone->mIndex = mIndex;
    return clone.release();
}

int32_t GInStreamConnector::Read(GBuffer& buffer, int32_t count)
{
    buffer.Clear();
    GBuffer piece;
    while (mIndex < mStreams.GetCount() && buffer.GetLength() < count) {
        const int32_t wanted = count - buffer.GetLength();
        const int32_t got = mStreams[mIndex]->Read(piece, wanted);
        if (got > 0) buffer += piece;
        if (got < wanted) {
            // The index stays on the last stream, so a later Read asks that stream again.
            if (mIndex + 1 >= mStreams.GetCount()) break;
            ++mIndex;
        }
    }
    return buffer.GetLength() > 0 ? buffer.GetLength() : -1;
}

void GInStreamConnector::Reset()
{
    for (int32_t i = 0; i < mStreams.GetCount(); ++i) mStreams[i]->Reset();
    mIndex = 0;
}
