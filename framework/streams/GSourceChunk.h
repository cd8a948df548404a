// framework/streams/GSourceChunk.h - byte-by-byte reading of a source through a chunk held in place.
#ifndef FRAMEWORK_STREAMS_GSOURCECHUNK_H
#define FRAMEWORK_STREAMS_GSOURCECHUNK_H

#include "GBuffer.h"
#include "GInStream.h"

#include <cstdint>

/// The last piece read from a source and the position in it; the filters that take their input a
/// byte at a time hold one, and a copy goes with each clone.
class GSourceChunk
{
public:
    explicit GSourceChunk(int32_t chunkSize) : mChunkSize(chunkSize) {}

    /// The next byte, reading the next chunk from the source when this one is used up; false when
    /// the source yields nothing.
    bool GetNextByte(GInStream& source, unsigned char& c)
    {
        if (mAt < 0 || mAt >= mChunk.GetLength()) {
            if (source.Read(mChunk, mChunkSize) <= 0) {
                Clear();
                return false;
            }
            mAt = 0;
        }
        c = mChunk[mAt++];
        return true;
    }
    /// Gives back the byte just taken, which is always within the current chunk.
    void UnreadByte() { --mAt; }
    /// Forgets the chunk and the position.
    void Clear()
    {
        mChunk.Clear();
        mAt = -1;
    }

private:
    GBuffer mChunk;
    int32_t mAt = -1;
    int32_t mChunkSize;
};

#endif // FRAMEWORK_STREAMS_GSOURCECHUNK_H
