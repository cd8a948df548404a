/*
 * Runs the run-length encoder and decoder as filters that pull from an in-memory source. Filtered
 * builds one filter over the given bytes and drains it in reads of a chosen size, so each table
 * case is checked in both directions and must not depend on how the reads are cut. The last test
 * chains a decoder onto an encoder and also covers cloning in mid-stream and Reset.
 */
#include "GRunLengthDecode.h"
#include "GRunLengthEncode.h"

#include "GStreamTestSupport.h"
#include "GMemoryInStream.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

template <class Filter>
ByteList Filtered(const ByteList& bytes, int32_t step)
{
    const GBuffer data(bytes.data(), static_cast<int32_t>(bytes.size()));
    GMemoryInStream source(data);
    Filter filter(source);
    return Drain(filter, step);
}

ByteList Repeat(unsigned char c, int n) { return ByteList(static_cast<size_t>(n), c); }

ByteList Concat(std::initializer_list<ByteList> parts)
{
    ByteList all;
    for (const ByteList& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

ByteList Distinct(int n, int from = 0)
{
    ByteList b;
    for (int i = 0; i < n; ++i) b.push_back(static_cast<unsigned char>(from + i));
    return b;
}

} // namespace

TEST(GRunLengthTest, EncoderTable)
{
    struct Case
    {
        const char* name;
        ByteList plain;
        ByteList coded;
    };
    // A length byte below 0x80 announces that many plus one literal bytes; above 0x80 it repeats
    // the next byte 257 minus its value times; 0x80 ends the data. So 300 equal bytes become 128 +
    // 128 + 44 (0xD5 is 213), and 200 distinct ones 128 + 72.
    const Case cases[] = {
        {"empty", {}, {0x80}},
        {"one byte", {'A'}, {0x00, 'A', 0x80}},
        {"a pair starts a repeat", {'A', 'A', 'A', 'B'}, {0xFE, 'A', 0x00, 'B', 0x80}},
        {"three equal end a literal", {'A', 'B', 'C', 'C', 'C'}, {0x01, 'A', 'B', 0xFE, 'C', 0x80}},
        {"two distinct", {'A', 'B'}, {0x01, 'A', 'B', 0x80}},
        {"300 equal", Repeat('x', 300), {0x81, 'x', 0x81, 'x', 0xD5, 'x', 0x80}},
        {"200 distinct", Distinct(200),
         Concat({{0x7F}, Distinct(128), {0x47}, Distinct(72, 128), {0x80}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const int32_t step : {1, 2, 4096}) {
            EXPECT_EQ(Filtered<GRunLengthEncode>(c.plain, step), c.coded) << step;
            EXPECT_EQ(Filtered<GRunLengthDecode>(c.coded, step), c.plain) << step;
        }
    }
}

TEST(GRunLengthTest, DecoderEndsAtTheMarkOrTheSource)
{
    EXPECT_EQ(Filtered<GRunLengthDecode>({0x02, 'A', 'B', 'C', 0xFE, 'D', 0x80, 0x00, 'Z'}, 100),
              ByteList({'A', 'B', 'C', 'D', 'D', 'D'}));
    EXPECT_EQ(Filtered<GRunLengthDecode>({}, 100), ByteList());
    // The literal announces three bytes but the source holds one, and that one is still delivered.
    EXPECT_EQ(Filtered<GRunLengthDecode>({0x02, 'A'}, 100), ByteList({'A'}));
    EXPECT_EQ(Filtered<GRunLengthDecode>({0xFE}, 100), ByteList());
}

TEST(GRunLengthTest, RoundTripsAroundTheChunkSizeAndClones)
{
    for (const int size : {4095, 4096, 4097, 8193, 50000}) {
        ByteList plain;
        // Five equal bytes alternate with ten changing ones, so repeats and literals both cross
        // the chunk borders.
        for (int i = 0; i < size; ++i) plain.push_back(static_cast<unsigned char>((i / 5) % 3 == 0 ? 7 : i * 13));
        const GBuffer data(plain.data(), size);
        GMemoryInStream source(data);
        GRunLengthDecode decoder(new GRunLengthEncode(source));
        GBuffer head;
        ASSERT_EQ(decoder.Read(head, 3000), 3000);
        // The clone must go on at byte 3000, because head and rest together have to give the whole
        // input.
        GInStream* clone = decoder.CreateClone();
        ByteList rest = Drain(*clone, 777);
        delete clone;
        ByteList all = ToBytes(head);
        all.insert(all.end(), rest.begin(), rest.end());
        EXPECT_EQ(all, plain) << size;
        decoder.Reset();
        EXPECT_EQ(Drain(decoder, 4096), plain) << size;
    }
}
