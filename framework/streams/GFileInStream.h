// framework/streams/GFileInStream.h - the bytes of a file read as a stream.
#ifndef FRAMEWORK_STREAMS_GFILEINSTREAM_H
#define FRAMEWORK_STREAMS_GFILEINSTREAM_H

#include "GFile.h"
#include "GInStream.h"
#include "GSmartPtr.h"

#include <cstdint>

class GPathName;

/// Reads a file through a file object that the stream shares with its clones and any other
/// holder; each stream keeps its own position. A Read holds the file's lock while it moves the
/// file's position to the stream's and reads, so streams on one file may read from different
/// threads; Skip, Reset and CreateClone touch only the stream itself and the shared count.
/// The file closes with its last holder.
class GFileInStream : public GInStream
{
public:
    /// Opens the file for reading (mode 1) unless the new file object is open already; an error
    /// of the file layer is thrown with the path as context, and nothing stays open.
    explicit GFileInStream(const GPathName& path);
    /// Shares an open file, from position 0.
    explicit GFileInStream(const GSmartPtr<GFile>& file);
    ~GFileInStream() override;
    GFileInStream(const GFileInStream&) = delete;
    GFileInStream& operator=(const GFileInStream&) = delete;

    /// Shares the file, at this stream's position.
    GInStream* CreateClone() const override;
    /// Up to count bytes from the position; -1, with the buffer empty, at the end of the file
    /// and for a count below 1. The position advances only after a successful read.
    int32_t Read(GBuffer& buffer, int32_t count) override;
    /// Forward by the count, stopping at the end of the file; 0 for a count of 0 or less.
    __int64 Skip(__int64 count) override;
    /// Position 0; the file is not touched.
    void Reset() override;
    /// The file's length, asked from the system once.
    virtual __int64 GetLength() const;

    const GSmartPtr<GFile>& GetFile() const { return mFile; }

protected:
    __int64 GetPos() const { return mPosition; }
    void SetPos(__int64 position) { mPosition = position; }

private:
    GSmartPtr<GFile> mFile;
    __int64 mPosition = 0;
};

#endif // FRAMEWORK_STREAMS_GFILEINSTREAM_H
