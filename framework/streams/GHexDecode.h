// framework/streams/GHexDecode.h - an input filter that reads hex text back into bytes.
#ifndef FRAMEWORK_STREAMS_GHEXDECODE_H
#define FRAMEWORK_STREAMS_GHEXDECODE_H

#include "GInStream.h"

#include <cstdint>

/// Pairs of hex digits in either case give one byte; white space (8, 9, 10, 11, 13, 32) is
/// skipped; ">" ends the data (a single pending digit then gives a byte with low half 0), and so
/// does the source's end (a pending digit is then dropped). Any other byte throws
/// GSimpleException 2452.
class GHexDecode : public GInStream
{
public:
    /// Borrows the source.
    explicit GHexDecode(GInStream& source);
    /// Adopts the source.
    explicit GHexDecode(GInStream* source);
    ~GHexDecode() override;
    GHexDecode(const GHexDecode&) = delete;
    GHexDecode& operator=(const GHexDecode&) = delete;

    /// Over a clone of the source, in the same state; null when the source cannot be cloned.
    GInStream* CreateClone() const override;
    /// Up to count bytes; 0 for a count of 0 or less while not ended, -1 once ended.
    int32_t Read(GBuffer& buffer, int32_t count) override;
    void Reset() override;

private:
    GInStream* mSource;
    bool mOwner;
    bool mEnded = false;
};

#endif // FRAMEWORK_STREAMS_GHEXDECODE_H
