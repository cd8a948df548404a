// framework/streams/GBufferedOutStreamDecorator.h - small writes collected into large ones.
#ifndef FRAMEWORK_STREAMS_GBUFFEREDOUTSTREAMDECORATOR_H
#define FRAMEWORK_STREAMS_GBUFFEREDOUTSTREAMDECORATOR_H

#include "GBuffer.h"
#include "GOutStream.h"

#include <cstdint>

/// Holds fewer than its size in pending bytes between calls and passes them on in one write.
/// Callers that must know whether everything arrived call Flush: the destructor writes what is
/// left too, but cannot report a failure and drops it.
class GBufferedOutStreamDecorator : public GOutStream
{
public:
    /// The size to use where the caller has no reason for another.
    static const int32_t cDefaultBufferSize = 1048576;

    /// Borrows the target.
    GBufferedOutStreamDecorator(GOutStream& target, int32_t size);
    /// Adopts the target and deletes it with the decorator.
    GBufferedOutStreamDecorator(GOutStream* target, int32_t size);
    /// Writes the pending bytes and flushes the target, without throwing.
    ~GBufferedOutStreamDecorator() override;
    GBufferedOutStreamDecorator(const GBufferedOutStreamDecorator&) = delete;
    GBufferedOutStreamDecorator& operator=(const GBufferedOutStreamDecorator&) = delete;

    /// Collects the data while the pending bytes stay below the size, else writes them with it
    /// (the data alone when nothing is pending). Returns the data's length. A target that
    /// throws leaves the pending bytes in place.
    int32_t Write(const GBuffer& data) override;
    /// Writes the pending bytes, then flushes the target; failures are thrown.
    void Flush() override;

private:
    int32_t mSize;
    GOutStream* mTarget;
    bool mOwner;
    GBuffer mPending;
};

#endif // FRAMEWORK_STREAMS_GBUFFEREDOUTSTREAMDECORATOR_H
