// framework/streams/GRunLengthDecode.h - an input filter that expands run-length coded data.
#ifndef FRAMEWORK_STREAMS_GRUNLENGTHDECODE_H
#define FRAMEWORK_STREAMS_GRUNLENGTHDECODE_H

#include "GBuffer.h"
#include "GInStream.h"
#include "GSourceChunk.h"

#include <cstdint>

/// Runs opened by a length byte: 0..127 copies the next length + 1 bytes, 129..255 repeats the
/// next byte 257 - length times, 128 ends the data. Runs cut short by the source's end give what
/// is there; there are no errors of its own.
class GRunLengthDecode : public GInStream
{
public:
    /// Borrows the source.
    explicit GRunLengthDecode(GInStream& source);
    /// Adopts the source.
    explicit GRunLengthDecode(GInStream* source);
    ~GRunLengthDecode() override;
    GRunLengthDecode& operator=(const GRunLengthDecode&) = delete;

    /// Over a clone of the source, in the same state; null when the source cannot be cloned.
    GInStream* CreateClone() const override;
    /// Up to count bytes, or -1 when there is nothing more; a count below 1 delivers nothing and
    /// keeps what is pending.
    int32_t Read(GBuffer& buffer, int32_t count) override;
    void Reset() override;

private:
    GRunLengthDecode(const GRunLengthDecode& other, GInStream* source);

    bool GetNextByte(unsigned char& c) { return mInput.GetNextByte(*mSource, c); }

    GInStream* mSource;
    bool mOwner;
    GBuffer mPending;
    bool mEnded = false;
    GSourceChunk mInput{4096};
};

#endif // FRAMEWORK_STREAMS_GRUNLENGTHDECODE_H
