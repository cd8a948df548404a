// framework/streams/GText2BinStream.h - text written into a byte stream in one encoding.
#ifndef FRAMEWORK_STREAMS_GTEXT2BINSTREAM_H
#define FRAMEWORK_STREAMS_GTEXT2BINSTREAM_H

#include "GBuffer.h"
#include "GEncoding.h"
#include "GOutStream.h"
#include "GSharedObject.h"

#include <cstdint>

class GString;

/// Writes strings, the platform line end (CR LF) and quoted strings as bytes of one encoding;
/// no separators are added. Only the 16-bit Unicode encoding gets a byte-order mark, in the
/// machine's order. Flush is not passed on to the target.
class GText2BinStream : public GOutStream
{
public:
    /// Borrows the target. The encoding must not be null; a 16-bit Unicode one writes its mark.
    GText2BinStream(GOutStream& target, const GEncoding* encoding);
    /// Adopts the target and deletes it, unflushed, with the text stream.
    GText2BinStream(GOutStream* target, const GEncoding* encoding);
    ~GText2BinStream() override;
    GText2BinStream(const GText2BinStream&) = delete;
    GText2BinStream& operator=(const GText2BinStream&) = delete;

    /// Makes the encoding current; with mark set a 16-bit Unicode encoding writes its
    /// byte-order mark at once.
    void SetEncoding(const GEncoding* encoding, bool mark);

    /// The bytes unchanged; the target's result.
    int32_t Write(const GBuffer& bytes) override;
    /// The text converted into the stream's encoding.
    int32_t Write(const GString& text);
    /// A zero-terminated ASCII text.
    int32_t Write(const char* ascii);
    /// CR, then LF, as the platform line end has them.
    void WriteEOL();
    /// The text escaped and between double quotes (GStringSupport::QuoteString).
    void WriteQuotedString(const GString& text);

private:
    GBuffer Convert(const char* ascii) const;

    GSharedObject<const GEncoding> mEncoding;
    GOutStream* mTarget;
    bool mOwner;
    bool mNeedsCR;
    bool mNeedsLF;
    GBuffer mCR;
    GBuffer mLF;
};

#endif // FRAMEWORK_STREAMS_GTEXT2BINSTREAM_H
