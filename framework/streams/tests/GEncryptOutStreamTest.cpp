/*
 * Writes bytes through GEncryptOutStream into a memory buffer and reads them back through
 * GDecryptInStream, to show that the two undo each other. The scrambled buffer is the link: an out
 * stream fills it through GMemoryOutStream, then a GMemoryInStream over the same buffer feeds the
 * reader. One test compares that chain with the scrambled text GStringSupport makes, and the last
 * checks who owns the inner stream when the wrappers are copied.
 */
#include "GEncryptOutStream.h"

#include "GDecryptInStream.h"
#include "GEncodingTestSupport.h"
#include "GHexEncode.h"
#include "GMemoryInStream.h"
#include "GMemoryOutStream.h"
#include "GStringSupport.h"

#include <gtest/gtest.h>

namespace {

GBuffer AllBytes()
{
    GBuffer b;
    for (int i = 0; i < 256; ++i) b += static_cast<unsigned char>(i);
    return b;
}

class GEncryptOutStreamTest : public GEncodingTestBase
{
};

} // namespace

TEST_F(GEncryptOutStreamTest, EveryByteValueComesBackAndEqualBytesScrambleAlike)
{
    const GBuffer plain = AllBytes();
    GBuffer scrambled;
    GMemoryOutStream target(scrambled);
    GEncryptOutStream out(target);
    EXPECT_EQ(out.Write(plain), 256);
    EXPECT_EQ(out.Write(GBuffer()), 0);
    EXPECT_EQ(ToBytes(plain), ToBytes(AllBytes()));  // the caller's buffer is untouched
    // One counter for each possible scrambled value: 256 counters at 1 mean that no two inputs
    // share an output, without which decrypting could not tell them apart.
    std::vector<int> seen(256, 0);
    for (int i = 0; i < 256; ++i) ++seen[scrambled[i]];
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), 256);  // a permutation of the bytes

    GMemoryInStream source(scrambled);
    GDecryptInStream in(source);
    EXPECT_EQ(in.CreateClone(), nullptr);
    GBuffer back, piece;
    while (in.Read(piece, 100) > 0) back += piece;
    EXPECT_EQ(ToBytes(back), ToBytes(plain));
    EXPECT_EQ(in.Read(piece, 1), -1);
}

// The string scrambler and the stream chain share the two constants: the same text either way.
TEST_F(GEncryptOutStreamTest, StringScrambleEqualsTheStreamChain)
{
    // The zero byte in the middle shows that the length decides what is scrambled, not a
    // terminator.
    const GBuffer utf8 = Bytes({0x61, 0xC3, 0xA9, 0x00, 0xFF});
    GBuffer scrambled;
    {
        GMemoryOutStream target(scrambled);
        GEncryptOutStream out(target);
        out.Write(utf8);
    }
    GMemoryInStream source(scrambled);
    GHexEncode hex(source, true);
    GBuffer text;
    // Two hex digits for each of 5 bytes make 10, so a count of 11 takes the whole text in one
    // read.
    hex.Read(text, 2 * scrambled.GetLength() + 1);
    const GString s(utf8, GUTF8Encoding::GetInstance(), true);
    EXPECT_EQ(Text(GStringSupport::Scramble(s).GetEncodedBuffer()), Text(text));
}

TEST_F(GEncryptOutStreamTest, CopiesShareTheStreamWithoutOwningIt)
{
    GBuffer bytes;
    auto* owner = new GEncryptOutStream(new GMemoryOutStream(bytes));
    GEncryptOutStream copy(*owner);
    GEncryptOutStream assigned(*owner);
    // Both sides already refer to the owner's stream here, so the assignment must neither delete
    // nor adopt it.
    assigned = copy;
    EXPECT_EQ(assigned.Write(GBuffer("ab")), 2);
    delete owner;  // deletes the memory stream once; the copies must not touch it again
    auto* in = new GDecryptInStream(new GMemoryInStream(bytes));
    GDecryptInStream inCopy(*in);
    inCopy = *in;
    GBuffer plain;
    EXPECT_EQ(inCopy.Read(plain, 10), 2);
    EXPECT_EQ(Text(plain), "ab");
    delete in;
}
