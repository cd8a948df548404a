// framework/streams/GHexEncode.h - an input filter that gives its source as hex text.
#ifndef FRAMEWORK_STREAMS_GHEXENCODE_H
#define FRAMEWORK_STREAMS_GHEXENCODE_H

#include "GBuffer.h"
#include "GInStream.h"

#include <cstdint>

/// Two lower-case hex digits per source byte, high half first. An odd count keeps the second
/// digit of the last byte for the next Read. The first short read of the source ends the filter;
/// with the end marker one ">" follows the last digit.
class GHexEncode : public GInStream
{
public:
    /// Borrows the source.
    GHexEncode(GInStream& source, bool endMarker);
    /// Adopts the source.
    GHexEncode(GInStream* source, bool endMarker);
    ~GHexEncode() override;
    GHexEncode(const GHexEncode&) = delete;
    GHexEncode& operator=(const GHexEncode&) = delete;

    /// Over a clone of the source, in the same state; null when the source cannot be cloned.
    GInStream* CreateClone() const override;
    /// At most count characters; 0 for a count of 0 or less while not ended, -1 once ended.
    int32_t Read(GBuffer& buffer, int32_t count) override;
    void Reset() override;

private:
    GInStream* mSource;
    bool mOwner;
    char mHeldDigit = 0;
    bool mEnded = false;
    bool mEndMarker;
    /// The source's bytes of the last Read, kept for its storage.
    GBuffer mBytes;
};

#endif // FRAMEWORK_STREAMS_GHEXENCODE_H
