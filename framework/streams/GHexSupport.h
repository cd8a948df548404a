// framework/streams/GHexSupport.h - conversions between byte buffers and hex text.
#ifndef FRAMEWORK_STREAMS_GHEXSUPPORT_H
#define FRAMEWORK_STREAMS_GHEXSUPPORT_H

#include <cstdint>

class GBuffer;

class GHexSupport
{
public:
    GHexSupport() = delete;

    /// Appends the bytes of data to out as two lower-case hex digits each, high digit first,
    /// without separators or end marker; out is not emptied first.
    static void SetToHexBuffer(const GBuffer& data, GBuffer& out);
    /// Appends the bytes that the hex text decodes to (white space skipped, ">" ends it); an
    /// invalid character throws GSimpleException 2452.
    static void SetFromHexBuffer(const GBuffer& hex, GBuffer& out);
    /// Replaces out with the bytes of n hex digits, unchecked (a non-digit counts as all bits
    /// set), a backslash before "n" or "t" becoming the platform line end or a tab. An odd last
    /// digit is dropped.
    static void SetFromHexArray(const unsigned char* digits, int32_t n, GBuffer& out);
};

#endif // FRAMEWORK_STREAMS_GHEXSUPPORT_H
