// framework/streams/GFlateDecode.h - an input filter that inflates zlib data.
#ifndef FRAMEWORK_STREAMS_GFLATEDECODE_H
#define FRAMEWORK_STREAMS_GFLATEDECODE_H

#include "GBuffer.h"
#include "GInStream.h"

#include <cstdint>

struct z_stream_s;

/// Inflates the zlib stream (RFC 1950) of its source, read 102400 bytes at a time; zlib writes
/// straight into the caller's buffer. Bytes after the end of the zlib data are not read. Data that
/// zlib rejects throws GSimpleException 2455, and a stream that the source cuts short throws 2453,
/// so damaged data never passes for complete data.
class GFlateDecode : public GInStream
{
public:
    /// Borrows the source; nothing is read yet.
    explicit GFlateDecode(GInStream& source);
    /// Adopts the source; nothing is read yet.
    explicit GFlateDecode(GInStream* source);
    ~GFlateDecode() override;
    GFlateDecode(const GFlateDecode&) = delete;
    GFlateDecode& operator=(const GFlateDecode&) = delete;

    /// A decoder over a reset clone of the source that has decoded and dropped what this one
    /// delivered; null when the source cannot be cloned.
    GInStream* CreateClone() const override;
    /// Up to count bytes, or -1 at the end and for a count of 0 or less.
    int32_t Read(GBuffer& buffer, int32_t count) override;
    /// Starts over with the first chunk of the source.
    void Reset() override;

private:
    enum State { cNotStarted, cInflating, cEnded };

    bool FillInput();
    void End();

    GInStream* mSource;
    bool mOwner;
    State mState = cNotStarted;
    z_stream_s* mZ;
    GBuffer mInput;
    int32_t mPosition = 0;
};

#endif // FRAMEWORK_STREAMS_GFLATEDECODE_H
