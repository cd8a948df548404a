// framework/streams/GFileOutStream.h - a stream written into a file.
#ifndef FRAMEWORK_STREAMS_GFILEOUTSTREAM_H
#define FRAMEWORK_STREAMS_GFILEOUTSTREAM_H

#include "GAutoPtr.h"
#include "GFile.h"
#include "GOutStream.h"

#include <cstdint>

class GPathName;

/// Writes through a file object that it owns or borrows. Every Write reaches the system at once;
/// the write position is the file object's cached position. No lock: one thread writes a file at
/// a time.
class GFileOutStream : public GOutStream
{
public:
    /// Owns a new file object on the path: a missing file is created first (its folder too), then
    /// the file is opened for writing (mode 6), emptied when `erase` is set (mode 14). Without
    /// `erase` writing starts over the old content at its first byte. A relative path throws
    /// GSimpleException 40068.
    GFileOutStream(const GPathName& path, bool erase);
    /// Borrows an open file object, from position 0; it stays open after the stream.
    explicit GFileOutStream(GFile* file);
    /// Takes the file object from the holder, owned when the holder owned it; position 0.
    explicit GFileOutStream(GAutoPtr<GFile, GDeletePtr> file);
    /// Flushes a borrowed file; deletes (and so closes) an owned one.
    ~GFileOutStream() override;
    GFileOutStream(const GFileOutStream&) = delete;
    GFileOutStream& operator=(const GFileOutStream&) = delete;

    /// Writes all of the buffer at the position; returns its length.
    int32_t Write(const GBuffer& buffer) override;
    /// Moves the position forward by the count, past the end if so asked, and returns how far it
    /// moved: 0 for a count of 0 or less.
    __int64 Skip(__int64 count) override;
    /// Position 0.
    void Reset() override;
    /// Nothing is held back: every Write has reached the system already.
    void Flush() override;
    /// The file's length, asked once; writes past the end grow it.
    virtual __int64 GetLength() const;

private:
    GAutoPtr<GFile, GDeletePtr> mFile;
};

#endif // FRAMEWORK_STREAMS_GFILEOUTSTREAM_H
