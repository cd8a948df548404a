// framework/streams/GFlateDecode.h - an input filter that inflates zlib data.
#ifndef FRAMEWORK_STREAMS_GFLATEDECODE_H
#define FRAMEWORK_STREAMS_GFLATEDECODE_H

#include "GBuffer.h"
#include "GInStream.h"

#include <cstdint>
#include <exception>

struct z_stream_s;

/// Inflates the zlib stream (RFC 1950) of its source, read 102400 bytes at a time; a source that
/// holds them in memory lends them in place, the rest at once after the first piece (that data
/// must not change while it is decoded). zlib writes straight into the caller's buffer for reads
/// of 16 KB and more, and shorter reads are served from 64 KB inflated ahead. Bytes after the end
/// of the zlib data are ignored. zlib inflates the deflate data alone, and the filter checks the
/// header and the Adler-32 trailer itself, as zlib would. Data that zlib rejects, a header that it
/// refuses (a preset dictionary among them) and a wrong check value throw GSimpleException 2455, and a stream that the source cuts short throws 2453, so
/// damaged data never passes for complete data; a short read may first hand out the bytes that
/// zlib made before the damage, and the next Read throws.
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
    /// Initialises zlib on the first chunk of the source; false for an empty source.
    bool Start();
    /// Inflates up to count bytes into `out`. A failure throws, or with `keepMade` (a piece
    /// inflated ahead) and bytes made is kept for the next Read while those bytes are returned;
    /// such a piece also ends where the source's piece does.
    int32_t Inflate(GBuffer& out, int32_t count, bool keepMade);
    /// Appends up to count bytes inflated ahead to `buffer`; the number appended.
    int32_t TakeAhead(GBuffer& buffer, int32_t count);
    void End();
    /// Throws message `id`, and again on every Read until Reset: the wrapper checks are not
    /// zlib's, whose failures stay.
    [[noreturn]] void Fail(int32_t id);
    /// The next count bytes of the zlib wrapper, big-endian; the source may be read for them.
    uint32_t TakeWrapper(int32_t count);
    /// Reads and checks the two header bytes.
    void TakeHeader();

    GInStream* mSource;
    bool mOwner;
    State mState = cNotStarted;
    z_stream_s* mZ;
    /// The source's last piece where it could not lend it in place.
    GBuffer mInput;
    /// The source lent its last piece.
    bool mLent = false;
    /// Inflated for short reads and not yet handed out from mAheadAt on.
    GBuffer mAhead;
    int32_t mAheadAt = 0;
    /// zlib used up the input at the end of the last piece ahead and wants the next.
    bool mRefill = false;
    /// The Adler-32 of the bytes inflated so far.
    uint32_t mCheck = 0;
    /// The message of a failed wrapper check, or 0.
    int32_t mFault = 0;
    /// A failure met after bytes that were handed out first, thrown by the next Read.
    std::exception_ptr mFailure;
    /// The bytes handed out.
    int32_t mPosition = 0;
};

#endif // FRAMEWORK_STREAMS_GFLATEDECODE_H
