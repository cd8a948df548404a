// framework/streams/GReadAheadStream.h - a source read ahead by a thread of its own.
#ifndef FRAMEWORK_STREAMS_GREADAHEADSTREAM_H
#define FRAMEWORK_STREAMS_GREADAHEADSTREAM_H

#include "GInStream.h"

#include <cstdint>

/// A reader thread fills a ring of blocks from the source while the caller takes bytes out of
/// the blocks filled before. Read waits for the count (or the source's end) and returns 0 at
/// the normal end. An exception of the source in the thread reaches the caller: Read and Skip
/// deliver the bytes filled before it and then throw it, until Reset starts over. Reset and
/// destruction wait for a read in progress in the thread, never for the consumer.
class GReadAheadStream : public GInStream
{
public:
    /// Borrows the source, which nobody else may use while the stream lives. A block size or
    /// count below 1 counts as 1.
    GReadAheadStream(GInStream& source, int32_t blockSize, int32_t blockCount);
    /// Adopts the source.
    GReadAheadStream(GInStream* source, int32_t blockSize, int32_t blockCount);
    /// Stops the thread, then deletes an adopted source.
    ~GReadAheadStream() override;
    GReadAheadStream(const GReadAheadStream&) = delete;
    GReadAheadStream& operator=(const GReadAheadStream&) = delete;

    /// Over a clone of the source brought to this stream's position (reset and skipped
    /// forward), with three blocks of 1 MB; null when the source cannot be cloned.
    GInStream* CreateClone() const override;
    int32_t Read(GBuffer& buffer, int32_t count) override;
    /// Takes the bytes from the filled blocks, then skips the rest in the source directly.
    __int64 Skip(__int64 count) override;
    /// Resets the source and drops every block filled before; after the source's end or an
    /// exception the thread starts anew.
    void Reset() override;

    class ReaderThread;

private:
    ReaderThread* mReader;
    GInStream* mSource;
    bool mOwner;
};

#endif // FRAMEWORK_STREAMS_GREADAHEADSTREAM_H
