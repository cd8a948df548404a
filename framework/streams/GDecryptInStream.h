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
    GDecryptInStream(const GDecryptInStream&) = delete;
    GDecryptInStream& operator=(const GDecryptInStream&) = delete;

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
