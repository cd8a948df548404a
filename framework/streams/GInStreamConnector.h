// framework/streams/GInStreamConnector.h - several streams read one after the other.
#ifndef FRAMEWORK_STREAMS_GINSTREAMCONNECTOR_H
#define FRAMEWORK_STREAMS_GINSTREAMCONNECTOR_H

#include "GInStream.h"
#include "GTable.h"

#include <cstdint>

/// Reads the streams of a table as one. A stream that gives fewer bytes than asked for counts
/// as ended, and reading goes on with the next.
class GInStreamConnector : public GInStream
{
public:
    /// Copies the table; with owns set every stream of it is deleted with the connector.
    GInStreamConnector(const GTable<GInStream*>& streams, bool owns);
    /// Deletes owned streams, from the last to the first.
    ~GInStreamConnector() override;
    GInStreamConnector(const GInStreamConnector&) = delete;
    GInStreamConnector& operator=(const GInStreamConnector&) = delete;

    /// Owns clones of all streams, each at its stream's position; null when one cannot be cloned.
    GInStream* CreateClone() const override;
    int32_t Read(GBuffer& buffer, int32_t count) override;
    /// Resets every stream; reading starts with the first again.
    void Reset() override;

protected:
    /// An empty table, for derived classes that fill it.
    explicit GInStreamConnector(bool owns);

    GTable<GInStream*> mStreams;
    bool mOwner;
    int32_t mIndex = 0;
};

#endif // FRAMEWORK_STREAMS_GINSTREAMCONNECTOR_H
