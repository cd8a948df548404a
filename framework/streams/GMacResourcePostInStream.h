// framework/streams/GMacResourcePostInStream.h - the plain program of a PostScript Type 1 font
// kept in Mac form, joined from its "POST" resources.
#ifndef FRAMEWORK_STREAMS_GMACRESOURCEPOSTINSTREAM_H
#define FRAMEWORK_STREAMS_GMACRESOURCEPOSTINSTREAM_H

#include "GBuffer.h"
#include "GForkBase.h"
#include "GInStream.h"
#include "GMacResource.h"
#include "PWinForkImp.h"

#include <cstdint>

/// Reads the "POST" resources 501, 502, ... in order, each one record: a kind byte, a byte that
/// is not read, and the body. Text (1) and binary (2) bodies are delivered, comments (0) and
/// kind 3 passed over, kind 4 hands over to the data fork from its start, and kind 5 or above, a
/// missing or truncated record end the stream. A record without a body is passed over. A damaged
/// resource map throws from Read.
class GMacResourcePostInStream : public GInStream
{
public:
    GMacResourcePostInStream(const GForkBase<PWinForkImp>& dataFork, const GMacResource& resources);
    ~GMacResourcePostInStream() override;
    GMacResourcePostInStream& operator=(const GMacResourcePostInStream&) = delete;

    /// A clone of the data fork's stream with copies of the reader, the pending bytes, the next
    /// resource ID and the state; null when the data fork's stream cannot be cloned.
    GInStream* CreateClone() const override;
    int32_t Read(GBuffer& buffer, int32_t count) override;
    /// Back to resource 501 and the data fork's start.
    void Reset() override;

private:
    GMacResourcePostInStream(const GMacResourcePostInStream& other);

    enum State : int32_t
    {
        cEnded = 0,
        cReadingResources = 1,
        cReadingDataFork = 2
    };

    /// Appends the next record's body to the pending bytes, or changes the state.
    void ReadNextRecord();

    GInStream* mDataFork;
    GMacResource mResources;
    GBuffer mPending;
    int16_t mNextID = cFirstID;
    int32_t mState = cReadingResources;

    static constexpr int16_t cFirstID = 501;
};

#endif // FRAMEWORK_STREAMS_GMACRESOURCEPOSTINSTREAM_H
