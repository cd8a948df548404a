#include "GAESEnDeCrypt.h"
#include "GASCII85Encode.h"
#include "GBitExpander.h"
#include "GBuffer.h"
#include "GFlateEncode.h"
#include "GInterleavedInStream.h"
#include "GLinePadder.h"
#include "GMemoryInStream.h"
#include "GRunLengthEncode.h"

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
    while (data.GetLength() < 300000) {
        state = state * 1103515245u + 12345u;
        const unsigned char byte = static_cast<unsigned char>(state >> 24);
        const int32_t run = (state >> 8) % 4 == 0 ? static_cast<int32_t>((state >> 12) % 300) : 1;
        for (int32_t i = 0; i < run; ++i) data += byte;
    }
    return data;
}

std::string ReadAll(GInStream& stream, int32_t count)
{
    std::string out;
    GBuffer piece;
    while (stream.Read(piece, count) > 0)
        out.append(reinterpret_cast<const char*>(piece.GetRawData()), static_cast<size_t>(piece.GetLength()));
    return out;
}

using Chain = std::function<std::unique_ptr<GInStream>(const GBuffer&)>;

const GBuffer& Key()
{
    static const GBuffer key("0123456789abcdef");
    return key;
}

TEST(GFilterLargeCountTest, ACountNearTheLimitGivesTheBytesOfSmallReads)
{
    const auto memory = [](const GBuffer& data) { return new GMemoryInStream(data); };
    const auto encrypted = [memory](const GBuffer& data) {
        return new GAESEnDeCrypt(memory(data), Key(), GAESEnDeCrypt::cEncrypt, GAESEnDeCrypt::cCBC,
                                 GBuffer("fedcba9876543210"));
    };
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
