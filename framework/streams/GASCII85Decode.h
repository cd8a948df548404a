// framework/streams/GASCII85Decode.h - an input filter that reads ASCII base-85 text back into bytes.
#ifndef FRAMEWORK_STREAMS_GASCII85DECODE_H
#define FRAMEWORK_STREAMS_GASCII85DECODE_H

#include "GBuffer.h"
#include "GInStream.h"
#include "GSourceChunk.h"

#include <cstdint>

/// Five characters "!".."u" give four bytes, "z" gives four zero bytes, a short last group of two
/// to four characters gives one to three bytes, and "~>" (or the source's end) ends the data. White
/// space is skipped everywhere; no leading "<~" is expected. Bad text throws GSimpleException 2452,
/// a last group of one character 2453.
class GASCII85Decode : public GInStream
{
public:
    /// Borrows the source.
    explicit GASCII85Decode(GInStream& source);
    /// Adopts the source.
    explicit GASCII85Decode(GInStream* source);
    ~GASCII85Decode() override;
    GASCII85Decode& operator=(const GASCII85Decode&) = delete;

    /// Over a clone of the source, in the same state; null when the source cannot be cloned.
    GInStream* CreateClone() const override;
    /// Up to count bytes, or -1 when there is nothing more; a count below 1 delivers nothing and
    /// keeps what is pending.
    int32_t Read(GBuffer& buffer, int32_t count) override;
    void Reset() override;

private:
    /// The clone's: shares nothing but copies of the state; the source is the clone's own.
    GASCII85Decode(const GASCII85Decode& other, GInStream* source);

    bool GetNextByte(unsigned char& c) { return mInput.GetNextByte(*mSource, c); }
    int32_t PrepareDataForDecode(unsigned char group[5]);
    /// Writes the group's bytes to out and returns their number.
    int32_t DecodeBytes(const unsigned char group[5], int32_t n, unsigned char* out);

    GInStream* mSource;
    bool mOwner;
    GBuffer mPending;
    bool mEnded = false;
    GSourceChunk mInput{4096};
};

#endif // FRAMEWORK_STREAMS_GASCII85DECODE_H
