// framework/streams/GEncryptOutStream.h - an output decorator that scrambles every byte.
#ifndef FRAMEWORK_STREAMS_GENCRYPTOUTSTREAM_H
#define FRAMEWORK_STREAMS_GENCRYPTOUTSTREAM_H

#include "GOutStream.h"

#include <cstdint>

/// Writes a scrambled copy of each buffer (GByteScrambler: a fixed byte transformation that only
/// keeps bytes from being read at a glance) to its target. Flush is not passed on.
class GEncryptOutStream : public GOutStream
{
public:
    /// Borrows the target.
    explicit GEncryptOutStream(GOutStream& target);
    /// Adopts the target.
    explicit GEncryptOutStream(GOutStream* target);
    ~GEncryptOutStream() override;
    /// Works on the other's stream without owning it.
    GEncryptOutStream(const GEncryptOutStream& other);
    /// Drops an owned stream and works on the other's, without owning it.
    GEncryptOutStream& operator=(const GEncryptOutStream& other);

    /// The caller's buffer is not changed; returns the target's result.
    int32_t Write(const GBuffer& buffer) override;

private:
    GOutStream* mTarget;
    bool mOwner;
};

#endif // FRAMEWORK_STREAMS_GENCRYPTOUTSTREAM_H
