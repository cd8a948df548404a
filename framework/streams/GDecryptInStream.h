// framework/streams/GDecryptInStream.h - an input decorator that undoes GEncryptOutStream.
#ifndef FRAMEWORK_STREAMS_GDECRYPTINSTREAM_H
#define FRAMEWORK_STREAMS_GDECRYPTINSTREAM_H

#include "GInStream.h"

#include <cstdint>

/// Unscrambles every byte read from its source (GByteScrambler).
class GDecryptInStream : public GInStream
{
public:
    /// Borrows the source.
    explicit GDecryptInStream(GInStream& source);
    /// Adopts the source.
    explicit GDecryptInStream(GInStream* source);
    ~GDecryptInStream() override;
    /// Works on the other's stream without owning it.
    GDecryptInStream(const GDecryptInStream& other);
    /// Drops an owned stream and works on the other's, without owning it.
    GDecryptInStream& operator=(const GDecryptInStream& other);

    /// Null: build a new decorator over a clone of the source instead.
    GInStream* CreateClone() const override;
    /// Returns the source's result unchanged.
    int32_t Read(GBuffer& buffer, int32_t count) override;
    /// Resets the source, as every filter does.
    void Reset() override;

private:
    GInStream* mSource;
    bool mOwner;
};

#endif // FRAMEWORK_STREAMS_GDECRYPTINSTREAM_H
