// framework/streams/GMD5Digest.h - the MD5 message digest of a buffer or a stream.
#ifndef FRAMEWORK_STREAMS_GMD5DIGEST_H
#define FRAMEWORK_STREAMS_GMD5DIGEST_H

class GBuffer;
class GInStream;

/// MD5 (RFC 1321) as 16 bytes or as 32 lowercase hexadecimal digits, for checksums and formats
/// that prescribe it: it is broken for any use that needs collision resistance.
class GMD5Digest
{
public:
    GMD5Digest() = delete;

    /// Replaces `digest` with the 16 digest bytes.
    static void DigestToBuffer(const GBuffer& data, GBuffer& digest);
    /// Replaces `text` with the 32 lowercase hexadecimal digits, no terminating zero.
    static void DigestToString(const GBuffer& data, GBuffer& text);
    /// The digest of the stream from where it stands to its end (a Read of 0 or less), read in
    /// requests of 1024 bytes.
    static void DigestToBuffer(GInStream& source, GBuffer& digest);
    static void DigestToString(GInStream& source, GBuffer& text);
};

#endif // FRAMEWORK_STREAMS_GMD5DIGEST_H
