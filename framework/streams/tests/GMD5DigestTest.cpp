/*
 * Checks MD5 digests, as 16 raw bytes and as 32 hex digits, from buffers and from streams. The
 * published suite fixes the values. For other lengths the digest of a buffer serves as the
 * reference for the digest of a stream over the same bytes.
 */
#include "GMD5Digest.h"

#include "GCipherTestSupport.h"
#include "GMemoryInStream.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A message and its digest in lower-case hex, the form both HexOf and DigestToString are compared
// with.
struct DigestCase
{
    const char* message;
    const char* digest;
};

// RFC 1321, appendix A.5.
const DigestCase kRfc1321[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

std::string Text(const GBuffer& b)
{
    return std::string(reinterpret_cast<const char*>(b.GetPtr()), static_cast<size_t>(b.GetLength()));
}

TEST(GMD5DigestTest, Rfc1321SuiteFromBuffersAndStreams)
{
    for (const DigestCase& c : kRfc1321) {
        const GBuffer message(c.message);
        GBuffer digest("old content that is replaced"), text("old");
        GMD5Digest::DigestToBuffer(message, digest);
        EXPECT_EQ(HexOf(digest), c.digest) << c.message;
        GMD5Digest::DigestToString(message, text);
        EXPECT_EQ(text.GetLength(), 32);
        EXPECT_EQ(Text(text), c.digest) << c.message;

        GMemoryInStream source(message);
        // The text still holds the digest from the buffer call, so this call too must replace it
        // and not append.
        GMD5Digest::DigestToString(source, text);
        EXPECT_EQ(Text(text), c.digest) << c.message;
    }
}

// A stream that ends with a read of 0 is digested to that end, not read forever.
TEST(GMD5DigestTest, StreamsThatEndWithZeroAndLengthsAroundTheBlocks)
{
    // MD5 pads with one byte and an 8-byte length: 55 + 1 + 8 fills one 64-byte block exactly,
    // while 56 needs a second block. The longer lengths do the same around 1024 bytes and over
    // several reads.
    for (int32_t length : {0, 55, 56, 63, 64, 1023, 1024, 1025, 5000}) {
        GBuffer bytes;
        // The product is cut to a byte, so 20 * 13 = 260 gives 4.
        for (int32_t i = 0; i < length; ++i) bytes += static_cast<unsigned char>(i * 13);
        GBuffer fromBuffer, fromStream;
        GMD5Digest::DigestToBuffer(bytes, fromBuffer);
        // 300 is 4 * 64 + 44, so pieces of that size do not end on block boundaries.
        GTrickleInStream source(bytes, 300);
        GMD5Digest::DigestToBuffer(source, fromStream);
        EXPECT_EQ(HexOf(fromStream), HexOf(fromBuffer)) << length;
        EXPECT_EQ(fromStream.GetLength(), 16);
    }
}

} // namespace
