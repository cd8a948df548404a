// framework/streams/GStreamSupport.h - measuring, copying and comparing streams, and what kind of
// data a stream holds, from its first bytes.
#ifndef FRAMEWORK_STREAMS_GSTREAMSUPPORT_H
#define FRAMEWORK_STREAMS_GSTREAMSUPPORT_H

#include "GBasicTypes.h"
#include "GTypeEnums.h"

#include <cstdint>

class GBuffer;
class GInStream;
class GOutStream;
class GString;

/// Stream sniffing looks at the first 4096 bytes of a clone, so the stream itself never moves;
/// a stream that cannot be cloned is of no known type. Lengths are taken in 32 bits, so streams
/// of 4 GB and more lie beyond the tests.
class GStreamSupport
{
public:
    GStreamSupport() = delete;

    /// Bytes from the position to the end, found by skipping; the stream then stands at its start.
    static unsigned __int64 GetStreamLength(GInStream& stream);
    /// Copies from the position until a read gives nothing, one progress step per 100 KB chunk
    /// (an abort ends the copy with its exception); the sum of what the writes returned.
    static __int64 CopyStream(GInStream& in, GOutStream& out);
    /// Whether both deliver the same bytes from their positions to their ends.
    static bool StreamsAreEqual(GInStream& a, GInStream& b);
    /// Appends the stream's whole content to the buffer; the stream is reset before and after.
    /// Returns the number of bytes appended.
    static int32_t GetContent(GInStream& stream, GBuffer& content);

    /// The string pool's text of a type (IDs 7201 to 7222); other values give the text of 7100.
    static const GString& StreamTypeToGString(GTypeEnums::Types type);
    /// The first type whose signature the data matches; cEmpty for no data, cNotImplemented
    /// when none matches.
    static GTypeEnums::Types GetStreamType(GInStream& stream);
    /// Whether the data passes the one test of the type; cNotImplemented, cEmpty and unknown
    /// values give false.
    static bool StreamIsOfType(GInStream& stream, GTypeEnums::Types type);
    /// Whether the data is a TrueType or CFF font with the tables that embedding needs; length
    /// receives the bytes from the position to the end.
    static bool StreamIsOpenTypeEmbeddable(GInStream& stream, int32_t& length);

private:
    /// Up to 4096 bytes from the stream's start.
    static void ReadHeader(GInStream& stream, GBuffer& header);
    /// The stream's own test of one type; the OpenType test gives its flavour or 0.
    static GTypeEnums::Types RunTest(GTypeEnums::Types type, GInStream& stream, const GBuffer& header, uint32_t length);
};

#endif // FRAMEWORK_STREAMS_GSTREAMSUPPORT_H
