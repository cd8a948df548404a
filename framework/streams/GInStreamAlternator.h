// framework/streams/GInStreamAlternator.h - several streams read in turns.
#ifndef FRAMEWORK_STREAMS_GINSTREAMALTERNATOR_H
#define FRAMEWORK_STREAMS_GINSTREAMALTERNATOR_H

#include "GInStream.h"
#include "GTable.h"

#include <cstdint>

/// Takes a fixed number of bytes from each stream in turn, the first again after the last. The
/// first stream that gives fewer bytes than asked for ends the whole alternation.
class GInStreamAlternator : public GInStream
{
public:
    struct tInStream
    {
        GInStream* mStream;
        /// The alternator deletes the stream.
        bool mOwner;
        /// Bytes taken in one turn, at least 1.
        int32_t mChunkLength;
    };

    /// Copies the entries.
    explicit GInStreamAlternator(const GTable<tInStream>& entries);
    ~GInStreamAlternator() override;
    GInStreamAlternator(const GInStreamAlternator&) = delete;
    GInStreamAlternator& operator=(const GInStreamAlternator&) = delete;

    /// Over owned clones of all streams, at the same turn; null when one cannot be cloned.
    GInStream* CreateClone() const override;
    int32_t Read(GBuffer& buffer, int32_t count) override;
    /// Resets every stream and starts with the first entry's turn.
    void Reset() override;

private:
    GTable<tInStream> mEntries;
    /// The entry whose turn it is; -1 for an empty table or after the end.
    int32_t mIndex;
    /// Bytes taken from the current entry in this turn.
    int32_t mTaken = 0;
};

#endif // FRAMEWORK_STREAMS_GINSTREAMALTERNATOR_H
