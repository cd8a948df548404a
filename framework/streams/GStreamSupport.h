// framework/streams/GStreamSupport.h - what kind of data a stream holds, from its first bytes.
#ifndef FRAMEWORK_STREAMS_GSTREAMSUPPORT_H
#define FRAMEWORK_STREAMS_GSTREAMSUPPORT_H

#include "GTypeEnums.h"

#include <cstdint>

class GBuffer;
class GInStream;
class GString;

/// Stream sniffing looks at the first 4096 bytes of a clone, so the stream itself never moves;
/// a stream that cannot be cloned is of no known type. Lengths are taken in 32 bits. Mac
/// resource forks (cMacResourceFork) are not recognised.
class GStreamSupport
{
public:
    GStreamSupport() = delete;

    /// The string pool's text of a type (IDs 7201 to 7222); other values give the text of 7100.
    static const GString& StreamTypeToGString(GTypeEnums::Types type);
    /// The first type whose signature the data matches; cEmpty for no data, cNotImplemented
    /// when none matches.
    static GTypeEnums::Types GetStreamType(GInStream& stream);
    /// Whether the data passes the one test of the type; cNotImplemented, cEmpty and unknown
    /// values give false.
    static bool StreamIsOfType(GInStream& stream, GTypeEnums::Types type);

private:
    /// Bytes from the position to the end; the stream then stands at its start.
    static uint32_t GetStreamLength(GInStream& stream);
    /// Up to 4096 bytes from the stream's start.
    static void ReadHeader(GInStream& stream, GBuffer& header);
    /// The stream's own test of one type; the OpenType test gives its flavour or 0.
    static GTypeEnums::Types RunTest(GTypeEnums::Types type, GInStream& stream, const GBuffer& header, uint32_t length);
};

#endif // FRAMEWORK_STREAMS_GSTREAMSUPPORT_H
