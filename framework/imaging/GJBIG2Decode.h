// framework/imaging/GJBIG2Decode.h - the JBIG2 decoding filter and its byte input over a stream.
#ifndef FRAMEWORK_IMAGING_GJBIG2DECODE_H
#define FRAMEWORK_IMAGING_GJBIG2DECODE_H

#include "GBuffer.h"
#include "GInStream.h"
#include "JBIG2StreamInput.h"

#include <cstdint>

class JBIG2Stream;

/// The decoder's bytes from a stream, read in pieces of 4096.
class GJBIG2StreamInput : public JBIG2StreamInput
{
public:
    /// With owns set, the destructor deletes the source.
    GJBIG2StreamInput(GInStream* source, bool owns) : mSource(source), mOwnsSource(owns) {}
    ~GJBIG2StreamInput() override;

    int32_t GetByte() override;
    /// Resets the source and drops what was read ahead.
    void Rewind() override;

private:
    GInStream* mSource;
    GBuffer mChunk;
    int32_t mCursor = 0;
    bool mOwnsSource;
};

/// Decodes embedded JBIG2 data (the page's segments, and optionally the global segments shared
/// by several pages) into the page as a 1-bit image: rows top to bottom, each padded with zero
/// bits to a byte, a JBIG2 black pixel coming out as bit 0. The whole page is decoded when the
/// filter is made; damaged data gives the page as far as it was drawn, and data without a
/// page (or a page beyond the size limits) gives nothing.
class GJBIG2Decode : public GInStream
{
public:
    /// Borrow the streams.
    GJBIG2Decode(GInStream& data, GInStream& globals);
    explicit GJBIG2Decode(GInStream& data);
    /// Adopts both; globals may be null.
    GJBIG2Decode(GInStream* data, GInStream* globals);
    ~GJBIG2Decode() override;
    GJBIG2Decode(const GJBIG2Decode&) = delete;
    GJBIG2Decode& operator=(const GJBIG2Decode&) = delete;

    /// Null: the decoder owns its inputs and cannot be duplicated.
    GInStream* CreateClone() const override;
    /// Up to count page bytes, or -1 when none is left.
    int32_t Read(GBuffer& buffer, int32_t count) override;
    /// Decodes the page again and hands it out from its first byte.
    void Reset() override;

private:
    void Start(JBIG2StreamInput* data, JBIG2StreamInput* globals);

    JBIG2Stream* mDecoder = nullptr;
};

#endif // FRAMEWORK_IMAGING_GJBIG2DECODE_H
