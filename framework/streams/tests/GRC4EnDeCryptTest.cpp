#include "GRC4EnDeCrypt.h"

#include "GCipherTestSupport.h"
#include "GExceptionTestSupport.h"
#include "GMemoryInStream.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

GBuffer Zeros(int32_t n)
{
    GBuffer zeros;
    for (int32_t i = 0; i < n; ++i) zeros += static_cast<unsigned char>(0);
    return zeros;
}

// RFC 6229, key 0x0102030405: the keystream is the encryption of zero bytes.
TEST(GRC4EnDeCryptTest, KeystreamOfRfc6229AtOffsets0And16And4096)
{
    const GBuffer zeros = Zeros(4112);
    GMemoryInStream source(zeros);
    GRC4EnDeCrypt filter(source, Hex("0102030405"));
    GBuffer out;
    filter.Read(out, 32);
    EXPECT_EQ(HexOf(out), "b2396305f03dc027ccc3524a0a1118a86982944f18fc82d589c403a47a0d0919");
    EXPECT_EQ(filter.Skip(4096 - 32), 4096 - 32);  // skipped bytes advance the keystream
    filter.Read(out, 16);
    EXPECT_EQ(HexOf(out), "ff25b58995996707e51fbdf08b34d875");
}

// Keys shorter than the library takes give the keystream of their definition (computed here from
// the cipher's description, RC4 with the key bytes repeated over the schedule).
TEST(GRC4EnDeCryptTest, ShortKeysKeepTheirOwnKeystream)
{
    const struct {
        const char* key;
        const char* keystream;
    } cases[] = {
        {"01", "06080e0e18202929"},
        {"0102", "441d98dc21685656"},
        {"010203", "97368f684295c4b4"},
        {"01020304", "1cea9161eebc6f4d"},
        {"0102030405", "b2396305f03dc027"},
    };
    for (const auto& c : cases) {
        const GBuffer zeros = Zeros(8);
        GMemoryInStream source(zeros);
        GRC4EnDeCrypt filter(source, Hex(c.key));
        EXPECT_EQ(HexOf(ReadAll(filter)), c.keystream) << c.key;
    }
}

TEST(GRC4EnDeCryptTest, ChunksResetAndCloneGiveTheSameStream)
{
    GBuffer text;
    for (int i = 0; i < 1000; ++i) text += static_cast<unsigned char>(i * 7);
    const GBuffer key = Hex("0123456789abcdef");
    GMemoryInStream source(text);
    GRC4EnDeCrypt filter(source, key);
    const GBuffer whole = ReadAll(filter, 100000);

    filter.Reset();
    EXPECT_EQ(HexOf(ReadAllInRandomSizes(filter, 3)), HexOf(whole));

    filter.Reset();
    GBuffer head;
    filter.Read(head, 100);
    std::unique_ptr<GInStream> clone(filter.CreateClone());
    ASSERT_NE(clone, nullptr);
    const GBuffer rest = ReadAll(filter, 33);
    EXPECT_EQ(HexOf(ReadAll(*clone, 77)), HexOf(rest));
    EXPECT_EQ(HexOf(head) + HexOf(rest), HexOf(whole));

    // Its own inverse.
    GMemoryInStream cipher(whole);
    GRC4EnDeCrypt back(cipher, key);
    EXPECT_EQ(HexOf(ReadAll(back)), HexOf(text));
}

TEST(GRC4EnDeCryptTest, ReturnsTheSourcesResultAlsoAZeroEnd)
{
    GTrickleInStream source(GBuffer("abc"), 2);
    GRC4EnDeCrypt filter(source, GBuffer("Key"));
    GBuffer out;
    EXPECT_EQ(filter.Read(out, 10), 2);
    EXPECT_EQ(filter.Read(out, 10), 1);
    EXPECT_EQ(filter.Read(out, 10), 0);
    EXPECT_TRUE(out.IsEmpty());
}

TEST(GRC4EnDeCryptTest, AnEmptyKeyIsRefused)
{
    const GBuffer data("data");
    GMemoryInStream source(data);
    EXPECT_EQ(ExceptionIDOf([&] { GRC4EnDeCrypt filter(source, GBuffer()); }), 2462);
    // The adopting form deletes its source all the same (the sanitizer build finds a leak).
    EXPECT_EQ(ExceptionIDOf([&] { GRC4EnDeCrypt filter(new GMemoryInStream(new GBuffer("data")), GBuffer()); }), 2462);
}

} // namespace
