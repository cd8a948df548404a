/*
 * Reads a few hundred KB through many filters with counts of INT32_MAX and one less, and compares
 * the bytes with those of 1000-byte reads. Each table row holds a Chain that builds a new filter
 * over a new memory stream for every reading, so no position or filter state carries over. The
 * first test makes the large reads under a memory limit; the second makes them without one, for a
 * shorter table.
 */
#include "GAESEnDeCrypt.h"
#include "GASCII85Decode.h"
#include "GASCII85Encode.h"
#include "GAddZeroes.h"
#include "GBitExpander.h"
#include "GBuffer.h"
#include "GFlateDecode.h"
#include "GFlateEncode.h"
#include "GHexDecode.h"
#include "GHexEncode.h"
#include "GInterleavedInStream.h"
#include "GLZWDecode.h"
#include "GLZWTestEncoder.h"
#include "GLinePadder.h"
#include "GMemoryInStream.h"
#include "GMemoryLimitTestSupport.h"
#include "GPNGPredictor.h"
#include "GPaddedInStream.h"
#include "GRC4EnDeCrypt.h"
#include "GRunLengthDecode.h"
#include "GRunLengthEncode.h"
#include "GTIFFPredictor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace {

/// Runs of repeated bytes between stretches of noise, so that every filter takes its several
/// paths; long enough for many of each filter's blocks.
GBuffer Sample()
{
    GBuffer data;
    uint32_t state = 12345;
    // The last run may carry the length past 300000, to 300298 at most.
    while (data.GetLength() < 300000) {
        // Unsigned arithmetic wraps by definition, so each call gives the same bytes and a failure
        // can be repeated.
        state = state * 1103515245u + 12345u;
        const unsigned char byte = static_cast<unsigned char>(state >> 24);
        // Two bits of the state choose a run about one time in four. Its length is 0 to 299, and a
        // run of 0 adds nothing, so such a round makes no progress.
        const int32_t run = (state >> 8) % 4 == 0 ? static_cast<int32_t>((state >> 12) % 300) : 1;
        for (int32_t i = 0; i < run; ++i) data += byte;
    }
    return data;
}

// Collects the pieces until a read gives 0 or less. They are appended by length, so zero bytes are
// kept.
std::string ReadAll(GInStream& stream, int32_t count)
{
    std::string out;
    GBuffer piece;
    while (stream.Read(piece, count) > 0)
        out.append(reinterpret_cast<const char*>(piece.GetRawData()), static_cast<size_t>(piece.GetLength()));
    return out;
}

using Chain = std::function<std::unique_ptr<GInStream>(const GBuffer&)>;

// Shared by the AES and RC4 rows. The 16 characters make an AES key of 128 bits, and being static
// it stays valid for every chain that refers to it.
const GBuffer& Key()
{
    static const GBuffer key("0123456789abcdef");
    return key;
}

// The bare pointer is for handing to a filter's constructor; nothing in these tests deletes it.
GInStream* Memory(const GBuffer& data)
{
    return new GMemoryInStream(data);
}

// CBC mixes each block with the encrypted block before it, so a block lost or taken out of turn
// changes the bytes that are compared.
GInStream* Encrypted(const GBuffer& data)
{
    return new GAESEnDeCrypt(Memory(data), Key(), GAESEnDeCrypt::cEncrypt, GAESEnDeCrypt::cCBC,
                             GBuffer("fedcba9876543210"));
}

// Every filter sizes its output by what it makes, in bounded steps: a read of the largest count
// over a few hundred KB gives the bytes of small reads within a quarter of a gigabyte, where one
// buffer of the count alone would take two.
TEST(GFilterLargeCountTest, ACountNearTheLimitTakesMemoryByWhatItGives)
{
    const GBuffer data = Sample();
    // Takes over the encoder, reads it to its end in pieces of 4096 and returns the bytes. This
    // runs outside the memory limit, so the decoders' input is ready before a row is measured.
    const auto encoded = [](GInStream* encoder) {
        std::unique_ptr<GInStream> owned(encoder);
        const std::string bytes = ReadAll(*owned, 4096);
        GBuffer out;
        out.AppendByteArray(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int32_t>(bytes.size()));
        return out;
    };
    const GBuffer flate = encoded(new GFlateEncode(Memory(data), 6));
    const GBuffer runs = encoded(new GRunLengthEncode(Memory(data)));
    const GBuffer ascii85 = encoded(new GASCII85Encode(Memory(data)));
    const GBuffer hex = encoded(new GHexEncode(Memory(data), true));
    // The decoding row must pass the same 100, 3 and 8, since the predictor works on rows of that
    // shape.
    const GBuffer png = encoded(new GPNGPaethEncode(Memory(data), 100, 3, 8));
    const GBuffer lzw = LZWTestEncode(data, true);
    // The decoding rows ignore their argument and read the buffers prepared above, which they
    // capture by reference. The other rows take the sample itself as their source.
    const struct Row { const char* name; Chain chain; } rows[] = {
        {"flate decode", [&](const GBuffer&) { return std::make_unique<GFlateDecode>(Memory(flate)); }},
        {"run-length decode", [&](const GBuffer&) { return std::make_unique<GRunLengthDecode>(Memory(runs)); }},
        {"ascii85 decode", [&](const GBuffer&) { return std::make_unique<GASCII85Decode>(Memory(ascii85)); }},
        {"hex decode", [&](const GBuffer&) { return std::make_unique<GHexDecode>(Memory(hex)); }},
        {"hex encode", [&](const GBuffer& d) { return std::make_unique<GHexEncode>(Memory(d), true); }},
        {"lzw decode", [&](const GBuffer&) { return std::make_unique<GLZWDecode>(Memory(lzw), true); }},
        {"png decode", [&](const GBuffer&) { return std::make_unique<GPNGOptiDecode>(Memory(png), 100, 3, 8); }},
        {"png encode", [&](const GBuffer& d) { return std::make_unique<GPNGPaethEncode>(Memory(d), 100, 3, 8); }},
        {"tiff decode", [&](const GBuffer& d) { return std::make_unique<GTIFFPred2Decode>(Memory(d), 100, 3, 8); }},
        {"tiff encode", [&](const GBuffer& d) { return std::make_unique<GTIFFPred2Encode>(Memory(d), 100, 3, 8); }},
        {"bit compressor", [&](const GBuffer& d) { return std::make_unique<GBitCompressor>(Memory(d), 2); }},
        {"add zeroes", [&](const GBuffer& d) { return std::make_unique<GAddZeroes>(Memory(d), 1000, 0); }},
        {"padded", [&](const GBuffer& d) { return std::make_unique<GPaddedInStream>(Memory(d), 4096, 0); }},
        {"rc4", [&](const GBuffer& d) { return std::make_unique<GRC4EnDeCrypt>(Memory(d), Key()); }},
        {"flate encode", [&](const GBuffer& d) { return std::make_unique<GFlateEncode>(Memory(d), 6); }},
        {"run-length encode", [&](const GBuffer& d) { return std::make_unique<GRunLengthEncode>(Memory(d)); }},
        {"ascii85 encode", [&](const GBuffer& d) { return std::make_unique<GASCII85Encode>(Memory(d)); }},
        {"line padder", [&](const GBuffer& d) { return std::make_unique<GLinePadder>(Memory(d), 77, 3); }},
        {"bits 4", [&](const GBuffer& d) { return std::make_unique<GBitExpander>(Memory(d), 4); }},
        {"interleaved", [&](const GBuffer& d) { return std::make_unique<GInterleavedInStream>(Memory(d), 3, 1000, 2); }},
        {"aes encrypt", [&](const GBuffer& d) { return std::unique_ptr<GInStream>(Encrypted(d)); }},
        {"aes decrypt",
         [&](const GBuffer& d) {
             // Two AES streams are nested: the encrypting one is the source of the decrypting one,
             // so this row covers a filter that reads from another filter.
             return std::make_unique<GAESEnDeCrypt>(Encrypted(d), Key(), GAESEnDeCrypt::cDecrypt, GAESEnDeCrypt::cCBC,
                                                    GBuffer());
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The temporary that row.chain returns lives to the end of the full expression, which
        // keeps the stream alive while ReadAll uses it.
        const std::string expected = ReadAll(*row.chain(data), 1000);
        // Two chains that both gave nothing would compare as equal, so an empty result stops the
        // test first.
        ASSERT_FALSE(expected.empty());
        // 256 << 20 is 268435456 bytes, an eighth of what a buffer of INT32_MAX bytes would need.
        // The function returns 0 when both large counts match and 1 otherwise.
        EXPECT_EQ(RunWithMemoryLimit(uint64_t(256) << 20, [&] {
                      return ReadAll(*row.chain(data), INT32_MAX) == expected && ReadAll(*row.chain(data), INT32_MAX - 1) == expected ? 0 : 1;
                  }),
                  0);
    }
}

// A filter that adds to such a count leaves the range of int32_t: rounding 2147483647 up to blocks
// of 16 does not fit. Here the strings are compared directly, without the limit.
TEST(GFilterLargeCountTest, ACountNearTheLimitGivesTheBytesOfSmallReads)
{
    const auto memory = [](const GBuffer& data) { return Memory(data); };
    const auto encrypted = [](const GBuffer& data) { return Encrypted(data); };
    const struct Row { const char* name; Chain chain; } rows[] = {
        {"flate", [&](const GBuffer& d) { return std::make_unique<GFlateEncode>(memory(d), 6); }},
        {"run-length", [&](const GBuffer& d) { return std::make_unique<GRunLengthEncode>(memory(d)); }},
        {"ascii85", [&](const GBuffer& d) { return std::make_unique<GASCII85Encode>(memory(d)); }},
        {"line padder", [&](const GBuffer& d) { return std::make_unique<GLinePadder>(memory(d), 77, 3); }},
        {"bits 1", [&](const GBuffer& d) { return std::make_unique<GBitExpander>(memory(d), 1); }},
        {"bits 4", [&](const GBuffer& d) { return std::make_unique<GBitExpander>(memory(d), 4); }},
        {"interleaved",
         [&](const GBuffer& d) { return std::make_unique<GInterleavedInStream>(memory(d), 3, 1000, 2); }},
        {"aes encrypt", [&](const GBuffer& d) { return std::unique_ptr<GInStream>(encrypted(d)); }},
        {"aes decrypt",
         [&](const GBuffer& d) {
             return std::make_unique<GAESEnDeCrypt>(encrypted(d), Key(), GAESEnDeCrypt::cDecrypt, GAESEnDeCrypt::cCBC,
                                                    GBuffer());
         }},
    };
    // The chains get the data as an argument and capture none of it, so it can be made after the
    // table.
    const GBuffer data = Sample();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string expected = ReadAll(*row.chain(data), 1000);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(ReadAll(*row.chain(data), INT32_MAX), expected);
        EXPECT_EQ(ReadAll(*row.chain(data), INT32_MAX - 1), expected);
    }
}

} // namespace
