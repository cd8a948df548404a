// framework/streams/GLinePadder.h - an input filter that puts a run of zero bytes after every line.
#ifndef FRAMEWORK_STREAMS_GLINEPADDER_H
#define FRAMEWORK_STREAMS_GLINEPADDER_H

#include "GBuffer.h"
#include "GInStream.h"

#include <cstdint>

/// Reads its source a line of a fixed length at a time and follows every line with the pad; a
/// shorter line is the last one and gets its pad too.
class GLinePadder : public GInStream
{
public:
    /// Borrows the source.
    GLinePadder(GInStream& source, int32_t lineLength, int32_t padLength);
    /// Adopts the source.
    GLinePadder(GInStream* source, int32_t lineLength, int32_t padLength);
    ~GLinePadder() override;
    GLinePadder& operator=(const GLinePadder&) = delete;

    /// Over a clone of the source, in the same state; null when the source cannot be cloned.
    GInStream* CreateClone() const override;
    /// Up to count bytes, or -1 when there is nothing more; a count below 1 delivers nothing and
    /// keeps what is pending.
    int32_t Read(GBuffer& buffer, int32_t count) override;
    void Reset() override;

protected:
    GLinePadder(const GLinePadder& other, GInStream* source);

private:
    GInStream* mSource;
    bool mOwner;
    int32_t mLineLength;
    GBuffer mPad;
    GBuffer mPending;
    bool mEnded = false;
};

#endif // FRAMEWORK_STREAMS_GLINEPADDER_H
