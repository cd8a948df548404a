/*
 * Checks MD4 digests against the published test suite and against each other. The same message is
 * fed at once, in pieces and from a stream, and the digest must not depend on the way it came in.
 * DigestOf closes a digester into hex text without using it up, which the last test needs when it
 * goes on feeding digesters it has already read.
 */
#include "GMD4Digester.h"

#include "GCipherTestSupport.h"
#include "GMemoryInStream.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Takes the digester as const: Finalize works out the padding and length without changing the
// running state, so the caller may go on with Update.
std::string DigestOf(const GMD4Digester& digester)
{
    unsigned char digest[16];
    digester.Finalize(digest);
    return HexOf(GBuffer(digest, 16));
}

struct DigestCase
{
    const char* message;
    const char* digest;
};

// RFC 1320, appendix A.5.
const DigestCase kRfc1320[] = {
    {"", "31d6cfe0d16ae931b73c59d7e0c089c0"},
    {"a", "bde52cb31de33e46245e05fbdbd6fb24"},
    {"abc", "a448017aaf21d8525fc10ae87aa6729d"},
    {"message digest", "d9130a8164549fe818874806e1c7014b"},
    {"abcdefghijklmnopqrstuvwxyz", "d79e1c308aa5bbcdeea8ed63df412da9"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "043f8582f241db351ce627e153e7f0e4"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "e33b4ddc9c38f2199c3e7b164fcc0536"},
};

TEST(GMD4DigesterTest, Rfc1320SuiteAtOnceInPiecesAndFromAStream)
{
    for (const DigestCase& c : kRfc1320) {
        const GBuffer message(c.message);
        GMD4Digester whole;
        whole.Update(message);
        EXPECT_EQ(DigestOf(whole), c.digest) << c.message;

        GMD4Digester pieces;
        for (int32_t i = 0; i < message.GetLength(); ++i) pieces.Update(message.GetPtr() + i, 1);
        EXPECT_EQ(DigestOf(pieces), c.digest) << c.message;

        GTrickleInStream source(message, 7);  // short reads and an end of 0
        GMD4Digester streamed;
        streamed.Update(source);
        EXPECT_EQ(DigestOf(streamed), c.digest) << c.message;
    }
}

TEST(GMD4DigesterTest, PiecesAroundTheBlockSizeAndAForkedPartialDigest)
{
    GBuffer text;
    // 251 shares no factor with the block size of 64, so neighbouring blocks differ, and a block
    // lost, repeated or swapped changes the digest.
    for (int i = 0; i < 1000; ++i) text += static_cast<unsigned char>(i % 251);
    GMD4Digester whole;
    whole.Update(text);
    const std::string expected = DigestOf(whole);
    // One byte, then just below, at and just above the 64-byte block, so pieces end at many
    // different places inside a block.
    for (int32_t piece : {1, 63, 64, 65}) {
        GMD4Digester d;
        for (int32_t at = 0; at < text.GetLength(); at += piece)
            d.Update(text.GetPtr() + at, static_cast<uint32_t>(std::min(piece, text.GetLength() - at)));
        EXPECT_EQ(DigestOf(d), expected) << piece;
    }

    // "abc" and "abd" share a partial digest of "ab"; Finalize leaves the context open.
    GMD4Digester ab;
    ab.Update(GBuffer("ab"));
    // One copy is made by construction and one by assignment, both while "ab" is still waiting in
    // a partly filled block.
    GMD4Digester fork(ab);
    GMD4Digester assigned;
    assigned = ab;
    EXPECT_EQ(DigestOf(ab), DigestOf(fork));
    ab.Update(GBuffer("c"));
    // This digester was finalized after "ab" and then fed "c". It gives the published digest of
    // "abc" only if that padding did not enter its state.
    EXPECT_EQ(DigestOf(ab), "a448017aaf21d8525fc10ae87aa6729d");
    fork.Update(GBuffer("d"));
    GMD4Digester abd;
    abd.Update(GBuffer("abd"));
    EXPECT_EQ(DigestOf(fork), DigestOf(abd));
    assigned.Update(GBuffer("c"));
    EXPECT_EQ(DigestOf(assigned), "a448017aaf21d8525fc10ae87aa6729d");
}

} // namespace
