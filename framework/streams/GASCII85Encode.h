// framework/streams/GASCII85Encode.h - an input filter that gives its source as ASCII base-85 text.
#ifndef FRAMEWORK_STREAMS_GASCII85ENCODE_H
#define FRAMEWORK_STREAMS_GASCII85ENCODE_H

#include "GBuffer.h"
#include "GInStream.h"

#include <cstdint>

/// Four bytes become five characters "!".."u", four zero bytes "z", a last group of one to three
/// bytes two to four characters, and "~>" follows, all on one line. The first short read of the
/// source ends the data. The source is asked only for as many bytes as the missing characters need.
class GASCII85Encode : public GInStream
{
public:
    /// Borrows the source.
    explicit GASCII85Encode(GInStream& source);
    /// Adopts the source.
    explicit GASCII85Encode(GInStream* source);
    ~GASCII85Encode() override;
    GASCII85Encode(const GASCII85Encode&) = delete;
    GASCII85Encode& operator=(const GASCII85Encode&) = delete;

    /// Over a clone of the source, in the same state; null when the source cannot be cloned.
    GInStream* CreateClone() const override;
    /// Up to count characters; 0 for a count of 0 or less, -1 once everything was delivered.
    int32_t Read(GBuffer& buffer, int32_t count) override;
    void Reset() override;

private:
    static void EncodeBytes(const unsigned char* bytes, GBuffer& out);
    static void EncodeBytesPartial(const unsigned char* bytes, int32_t n, GBuffer& out);
    void MovePending(GBuffer& out, int32_t count);

    GInStream* mSource;
    bool mOwner;
    GBuffer mPending;
    bool mEnded = false;
};

#endif // FRAMEWORK_STREAMS_GASCII85ENCODE_H
