// framework/streams/GRunLengthEncode.h - an input filter that gives its source run-length coded.
#ifndef FRAMEWORK_STREAMS_GRUNLENGTHENCODE_H
#define FRAMEWORK_STREAMS_GRUNLENGTHENCODE_H

#include "GBuffer.h"
#include "GInStream.h"
#include "GSourceChunk.h"

#include <cstdint>

/// Literal runs of up to 128 bytes and repeat runs of 2 to 128 bytes, then the end byte 128. Two
/// equal bytes at the start of a run make a repeat run; inside a literal run three equal bytes do.
class GRunLengthEncode : public GInStream
{
public:
    /// Borrows the source.
    explicit GRunLengthEncode(GInStream& source);
    /// Adopts the source.
    explicit GRunLengthEncode(GInStream* source);
    ~GRunLengthEncode() override;
    GRunLengthEncode& operator=(const GRunLengthEncode&) = delete;

    /// Over a clone of the source, in the same state; null when the source cannot be cloned.
    GInStream* CreateClone() const override;
    /// Up to count bytes, or -1 when there is nothing more; a count below 1 delivers nothing and
    /// keeps what is pending.
    int32_t Read(GBuffer& buffer, int32_t count) override;
    void Reset() override;

private:
    enum State { cBetweenRuns, cLiteral, cRepeat, cEnded };

    GRunLengthEncode(const GRunLengthEncode& other, GInStream* source);

    bool GetNextByte(unsigned char& c) { return mInput.GetNextByte(*mSource, c); }
    void EncodeRun(GBuffer& out);

    GInStream* mSource;
    bool mOwner;
    GBuffer mPending;
    State mState = cBetweenRuns;
    GSourceChunk mInput{4096};
};

#endif // FRAMEWORK_STREAMS_GRUNLENGTHENCODE_H
