// framework/streams/GFlateEncode.h - an input filter that deflates its source into zlib data.
#ifndef FRAMEWORK_STREAMS_GFLATEENCODE_H
#define FRAMEWORK_STREAMS_GFLATEENCODE_H

#include "GBuffer.h"
#include "GInStream.h"

#include <cstdint>

struct z_stream_s;

/// Deflates its source, read 102400 bytes at a time, into one zlib stream (RFC 1950); zlib writes
/// straight into the caller's buffer. The first read of the source shorter than a chunk is its
/// last. An empty source gives no output at all. zlib failures throw GSimpleException 2455.
class GFlateEncode : public GInStream
{
public:
    /// Borrows the source and reads its first chunk at once; the level is clamped into 0..9.
    GFlateEncode(GInStream& source, int32_t level);
    /// Adopts the source and reads its first chunk at once.
    GFlateEncode(GInStream* source, int32_t level);
    ~GFlateEncode() override;
    GFlateEncode(const GFlateEncode&) = delete;
    GFlateEncode& operator=(const GFlateEncode&) = delete;

    /// An encoder at the same level over a reset clone of the source that has produced and dropped
    /// what this one delivered; null when the source cannot be cloned.
    GInStream* CreateClone() const override;
    /// Up to count bytes; 0 for a count of 0 or less, -1 once finished.
    int32_t Read(GBuffer& buffer, int32_t count) override;
    /// Starts over, reading the first chunk of the source again.
    void Reset() override;

private:
    enum State { cMoreInput, cLastInput, cFinished };

    void CommonConstructor(int32_t level);
    void FillInput();
    void Release();

    GInStream* mSource;
    bool mOwner;
    z_stream_s* mZ = nullptr;
    GBuffer mInput;
    State mState = cFinished;
    int32_t mLevel = 0;
    int32_t mPosition = 0;
};

#endif // FRAMEWORK_STREAMS_GFLATEENCODE_H
