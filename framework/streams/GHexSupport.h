// framework/streams/GHexSupport.h - conversions between byte buffers and hex text.
#ifndef FRAMEWORK_STREAMS_GHEXSUPPORT_H
#define FRAMEWORK_STREAMS_GHEXSUPPORT_H

class GBuffer;

class GHexSupport
{
public:
    GHexSupport() = delete;

    /// Appends the bytes of data to out as two lower-case hex digits each, high digit first,
    /// without separators or end marker; out is not emptied first.
    static void SetToHexBuffer(const GBuffer& data, GBuffer& out);
};

#endif // FRAMEWORK_STREAMS_GHEXSUPPORT_H
