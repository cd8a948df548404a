// framework/streams/GSharedObjectTrackerData.h - a record of shared objects acquired and not released.
#ifndef FRAMEWORK_STREAMS_GSHAREDOBJECTTRACKERDATA_H
#define FRAMEWORK_STREAMS_GSHAREDOBJECTTRACKERDATA_H

#include "GBasicTypes.h"

class GBuffer;
class GRefCount;
class GString;
class GText2BinStream;

/// Process-wide records, each a description and the stack at the acquisition, for finding leaks.
/// Not locked: acquisitions are marked and released on one thread at a time.
class GSharedObjectTrackerData
{
public:
    /// Stores a record under a new key and returns it: the object's address (its low 32 bits)
    /// in the high word, 100 x k in the low word for the smallest k whose key is free.
    static unsigned __int64 MarkAcquire(const GRefCount& object, const GString& description);
    /// Removes the key's record when there is one; the key becomes 0, which stands for none.
    static void MarkRelease(unsigned __int64& key);
    /// Writes every record in the dictionary's slot order; nothing between records.
    static void DumpOpenParsedStreams(GText2BinStream& stream);
    /// Replaces `out` with the records in UTF-8.
    static void DumpOpenParsedStreams(GBuffer& out);
    /// Writes the records in UTF-8 into the file at the portable path, replacing its content.
    static void DumpOpenParsedStreams(const char* path);
};

#endif // FRAMEWORK_STREAMS_GSHAREDOBJECTTRACKERDATA_H
