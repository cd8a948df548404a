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
            if (Available(source) == 0) return false;
        }
        c = mChunk[mAt++];
        return true;
    }
    /// Appends up to n bytes to out, a chunk at a time, so that out grows only with what the source
    /// delivers; fewer only where the source ends.
    int32_t Append(GInStream& source, GBuffer& out, int32_t n)
    {
        int32_t taken = 0;
        while (taken < n) {
            if (Available(source) == 0) break;
            const int32_t left = mChunk.GetLength() - mAt;
            const int32_t k = left < n - taken ? left : n - taken;
            out.AppendByteArray(mChunk.GetRawData() + mAt, k);
            mAt += k;
            taken += k;
        }
        return taken;
    }
    /// The bytes left in the chunk, reading the next one when this one is used up; 0 when the
    /// source yields nothing. Peek shows them and Advance passes over them.
    int32_t Available(GInStream& source)
    {
        if (mAt < 0 || mAt >= mChunk.GetLength()) {
            if (source.Read(mChunk, mChunkSize) <= 0) {
                Clear();
                return 0;
            }
            mAt = 0;
        }
        return mChunk.GetLength() - mAt;
    }
    const unsigned char* Peek() const { return mChunk.GetRawData() + mAt; }
    void Advance(int32_t n) { mAt += n; }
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
