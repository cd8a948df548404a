/*
 * Checks GFlateEncode and GFlateDecode against zlib itself: what one side packs the other must
 * unpack. Data comes from a fixed generator, is packed by ZLibCompress or the encoder, and is read
 * back through ReadAll in steps of many sizes. Damaged input is expected to throw 2453 where the
 * data ends too soon and 2455 where it is wrong, and ThrownID catches those numbers. Sources are
 * either memory streams or GShortReads, which gives less than was asked for.
 */
#include "GFlateDecode.h"
#include "GFlateEncode.h"

#include "GEncodingTestSupport.h"
#include "GException.h"
#include "GMemoryInStream.h"
#include "GStreamTestSupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

namespace {

/// Text-like data that compresses but not to nothing.
GBuffer Sample(int32_t n)
{
    // Each byte is one of the 16 letters 'a' to 'p'. The same start value gives the same bytes, so
    // a shorter sample is the beginning of a longer one and a test can call this again to compare.
    GBuffer b;
    b.SetLength(n);
    uint32_t x = 12345;
    for (int32_t i = 0; i < n; ++i) {
        // The low bits of such a generator repeat after a short time, so the letter is taken from
        // bits 16 to 19.
        x = x * 1103515245u + 12345u;
        b[i] = static_cast<unsigned char>((x >> 16) % 16 + 'a');
    }
    return b;
}

// Exceptions from Read pass through, which ThrownID relies on.
GBuffer ReadAll(GInStream& in, int32_t step)
{
    GBuffer all, out;
    while (in.Read(out, step) > 0) all += out;
    return all;
}

GBuffer ZLibCompress(const GBuffer& data, int level)
{
    // compressBound gives the largest size the packed data can have. compress2 then puts the real
    // size into n, and the second SetLength cuts off the unused rest, which would otherwise follow
    // the data as extra bytes.
    uLongf n = compressBound(static_cast<uLong>(data.GetLength()));
    GBuffer out;
    out.SetLength(static_cast<int32_t>(n));
    EXPECT_EQ(compress2(out.GetWritePtr(), &n, data.GetPtr(), static_cast<uLong>(data.GetLength()), level), Z_OK);
    out.SetLength(static_cast<int32_t>(n));
    return out;
}

// Reads to the end and drops the bytes; 0 means that nothing was thrown.
int32_t ThrownID(GInStream& in)
{
    try {
        ReadAll(in, 4096);
    } catch (const GException& e) {
        return e.GetExceptionID();
    }
    return 0;
}

// One byte less and one more than 102400 as well as the value itself and its double, so that an
// error at such a boundary shows.
const int32_t cSizes[] = {1, 4096, 102399, 102400, 102401, 204800, 1 << 20};

} // namespace

TEST(GFlateTest, EncoderOutputIsZLibsToo)
{
    for (const int32_t size : cSizes) {
        SCOPED_TRACE(size);
        const GBuffer data = Sample(size);
        GMemoryInStream source(data);
        GFlateEncode encoder(source, 9);
        const GBuffer packed = ReadAll(encoder, 7000);
        ASSERT_GE(packed.GetLength(), 2);
        // 0x78 names deflate with a 32 KB window, and 0xDA marks the strongest compression.
        // Together 0x78DA is 30938, or 31 * 998, as the header check demands.
        EXPECT_EQ(packed[0], 0x78);
        EXPECT_EQ(packed[1], 0xDA);
        std::vector<unsigned char> back(static_cast<size_t>(size));
        // Goes in as the room in back and comes out as the bytes written. The room is exactly
        // size, so output that is too long fails instead of passing.
        uLongf n = static_cast<uLongf>(size);
        ASSERT_EQ(uncompress(back.data(), &n, packed.GetPtr(), static_cast<uLong>(packed.GetLength())), Z_OK);
        ASSERT_EQ(n, static_cast<uLongf>(size));
        EXPECT_EQ(back, ToBytes(data));
    }
}

TEST(GFlateTest, DecoderReadsZLibsOutputAndRoundTrips)
{
    for (const int32_t size : cSizes) {
        SCOPED_TRACE(size);
        const GBuffer data = Sample(size);
        const GBuffer packed = ZLibCompress(data, 6);
        GMemoryInStream source(packed);
        GFlateDecode decoder(source);
        EXPECT_EQ(ReadAll(decoder, 65536), data);
        GBuffer out;
        EXPECT_EQ(decoder.Read(out, 1), -1);
        // Reads that change size on the way; a long one grows the buffer while zlib fills it.
        decoder.Reset();
        GBuffer mixed;
        // The counts begin 1, 998, 150000: every third read is long and the others ask for 1 to
        // 5000 bytes.
        for (int32_t i = 0; decoder.Read(out, i % 3 == 2 ? 150000 : 1 + i * 997 % 5000) > 0; ++i) mixed += out;
        EXPECT_EQ(mixed, data);
        // -3 and 12 lie outside zlib's levels 0 to 9, yet the encoder must still produce data that
        // unpacks to the source.
        for (const int32_t level : {-3, 0, 1, 12}) {
            GMemoryInStream plain(data);
            GFlateDecode back(new GFlateEncode(plain, level));
            EXPECT_EQ(ReadAll(back, 100000), data);
        }
    }
}

TEST(GFlateTest, EmptySourcesAndCountsBelowOne)
{
    const GBuffer empty;
    GMemoryInStream s1(empty), s2(empty);
    GFlateDecode decoder(s1);
    GFlateEncode encoder(s2, 6);
    GBuffer out("x");
    // A source without a single byte is a plain end for the decoder, not data cut short, so it
    // gives -1 and throws nothing.
    EXPECT_EQ(decoder.Read(out, 10), -1);
    EXPECT_EQ(encoder.Read(out, 10), -1);
    const GBuffer data = Sample(100);
    GMemoryInStream s3(data);
    GFlateEncode live(s3, 6);
    out = "x";
    // With data waiting, a count of 0 gives 0 from the encoder but -1 from the decoder below. That
    // -1 does not end the stream: the decoder still delivers everything afterwards.
    EXPECT_EQ(live.Read(out, 0), 0);
    EXPECT_TRUE(out.IsEmpty());
    const GBuffer packed = ZLibCompress(data, 6);
    GMemoryInStream s4(packed);
    GFlateDecode inflating(s4);
    EXPECT_EQ(inflating.Read(out, 0), -1);
    EXPECT_EQ(ReadAll(inflating, 10), data);

    // A count far beyond the data takes memory after the data, not after the count.
    const GBuffer big = Sample(300000);
    const GBuffer bigPacked = ZLibCompress(big, 6);
    GMemoryInStream s5(bigPacked);
    GFlateDecode whole(s5);
    EXPECT_EQ(whole.Read(out, INT32_MAX), big.GetLength());
    EXPECT_EQ(out, big);
    // 300000 bytes were delivered, so the buffer may have grown to just under 600000, far from the
    // INT32_MAX asked for.
    EXPECT_LT(out.GetAllocatedLength(), 2 * big.GetLength());
}

TEST(GFlateTest, BytesAfterTheZLibDataAreIgnored)
{
    const GBuffer data = Sample(5000);
    for (const char* tail : {"\n", " ", "endstream garbage"}) {
        GBuffer packed = ZLibCompress(data, 6);
        // The zlib data marks its own end, so the decoder must stop there and not take the tail
        // for damage.
        packed += tail;
        GMemoryInStream source(packed);
        GFlateDecode decoder(source);
        EXPECT_EQ(ReadAll(decoder, 1000), data);
    }
}

TEST(GFlateTest, DamagedDataThrowsInsteadOfPassingForComplete)
{
    const GBuffer data = Sample(300000);
    const GBuffer packed = ZLibCompress(data, 6);
    struct Case
    {
        const char* name;
        GBuffer bytes;
        int32_t id;
    };
    GBuffer cut(packed.GetPtr(), packed.GetLength() / 2);
    // The check value is the last 4 bytes. With 2 of them gone all the data can still be unpacked,
    // yet the stream counts as cut short.
    GBuffer noTrailer(packed.GetPtr(), packed.GetLength() - 2);
    GBuffer flipped = packed;
    flipped.GetWritePtr()[packed.GetLength() / 2] ^= 0x55;
    GBuffer badCheck = packed;
    // The data itself is whole and only the checksum is wrong. The line feed added next shows that
    // a tail, ignored after good data, does not hide the error.
    badCheck.GetWritePtr()[packed.GetLength() - 1] ^= 0x01;
    badCheck += "\n";
    // The first letter comes out as 'm', 0x6D. Its low four bits name method 13 where deflate is
    // 8, so the header is refused.
    GBuffer notZLib = Sample(1000);
    const Case cases[] = {
        {"cut in the middle", cut, 2453},
        {"cut inside the check value", noTrailer, 2453},
        {"a damaged byte", flipped, 2455},
        {"a wrong check value before a line feed", badCheck, 2455},
        {"not zlib data at all", notZLib, 2455},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Input lent in place by memory, and input copied from a source that reads short.
        GMemoryInStream memory(c.bytes);
        GFlateDecode fromMemory(memory);
        EXPECT_EQ(ThrownID(fromMemory), c.id);
        GShortReads pieces(c.bytes);
        GFlateDecode fromPieces(pieces);
        EXPECT_EQ(ThrownID(fromPieces), c.id);
    }
}

/// What zlib itself inflates from damaged data before it reports the damage.
GBuffer ZLibPrefix(const GBuffer& packed)
{
    z_stream z = {};
    EXPECT_EQ(inflateInit(&z), Z_OK);
    // 4 MB is far more than the 600000 bytes packed, so inflate stops at the damage and not for
    // want of room. total_out then tells how much came out before it.
    std::vector<unsigned char> out(4 << 20);
    z.next_in = const_cast<unsigned char*>(packed.GetPtr());
    z.avail_in = static_cast<uInt>(packed.GetLength());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_NE(inflate(&z, Z_FINISH), Z_STREAM_END);
    const GBuffer prefix(out.data(), static_cast<int32_t>(z.total_out));
    inflateEnd(&z);
    return prefix;
}

TEST(GFlateTest, DamageFailsTheReadThatReachesItAndEveryReadAfter)
{
    const GBuffer data = Sample(600000);
    const GBuffer packed = ZLibCompress(data, 6);
    GBuffer flipped = packed;
    flipped.GetWritePtr()[packed.GetLength() * 3 / 4] ^= 0x55;
    GBuffer badCheck = packed;
    badCheck.GetWritePtr()[packed.GetLength() - 1] ^= 0x01;
    const GBuffer cut(packed.GetPtr(), packed.GetLength() * 2 / 3);
    const struct
    {
        GBuffer damaged;
        int32_t id;
    } cases[] = {{flipped, 2455}, {badCheck, 2455}, {cut, 2453}};
    for (const auto& [damaged, expectedID] : cases) {
        const GBuffer prefix = ZLibPrefix(damaged);
        // Reads of one size, and reads that change between short and long ones.
        for (const int32_t step : {1000, 4096, 65535, 65536, 1 << 20, 0}) {
            SCOPED_TRACE(step);
            GMemoryInStream source(damaged);
            GFlateDecode decoder(source);
            GBuffer delivered, out;
            int32_t id = 0, asked = 0;
            // An exception is the one regular way out: a read that gives 0 or -1 fails the
            // assertion, so damage cannot pass for the end of the data.
            for (int32_t i = 0; id == 0; ++i) {
                // A step of 0 stands for reads that alternate between 3000 and 70000 bytes.
                asked = step > 0 ? step : (i % 2 ? 70000 : 3000);
                try {
                    ASSERT_GT(decoder.Read(out, asked), 0);
                    delivered += out;
                } catch (const GException& e) {
                    id = e.GetExceptionID();
                    // A failing read hands over nothing, not even the good bytes it met before the
                    // damage.
                    EXPECT_TRUE(out.IsEmpty());
                }
            }
            EXPECT_EQ(id, expectedID);
            EXPECT_EQ(delivered, GBuffer(prefix.GetPtr(), delivered.GetLength()));
            EXPECT_LE(delivered.GetLength(), prefix.GetLength());
            // The failure must not come early. With a wrong check value the prefix is all 600000
            // bytes, so reads of 1000 must have delivered at least 599000 before one throws.
            EXPECT_GE(delivered.GetLength() + asked, prefix.GetLength());
            // The error stays: reading on throws the same number again. After Reset the decoder
            // starts over and meets the same damage.
            EXPECT_EQ(ThrownID(decoder), id);
            decoder.Reset();
            EXPECT_EQ(ThrownID(decoder), id);
        }
    }
}

TEST(GFlateTest, PresetDictionaryIsRefused)
{
    z_stream z = {};
    ASSERT_EQ(deflateInit(&z, 6), Z_OK);
    const unsigned char dictionary[] = "dictionary";
    // The dictionary must be set after deflateInit and before the first deflate. It sets a flag in
    // the header that asks the reader for the same dictionary, which the decoder has no way to get
    // here.
    ASSERT_EQ(deflateSetDictionary(&z, dictionary, sizeof dictionary), Z_OK);
    unsigned char input[] = "dictionary dictionary";
    unsigned char output[200];
    z.next_in = input;
    z.avail_in = sizeof input;
    z.next_out = output;
    z.avail_out = sizeof output;
    ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    const GBuffer packed(output, static_cast<int32_t>(z.total_out));
    deflateEnd(&z);
    GMemoryInStream source(packed);
    GFlateDecode decoder(source);
    EXPECT_EQ(ThrownID(decoder), 2455);
}

TEST(GFlateTest, ClonesContinueAndResetStartsOver)
{
    const GBuffer data = Sample(400000);
    const GBuffer packed = ZLibCompress(data, 6);
    GMemoryInStream source(packed);
    GFlateDecode decoder(source);
    GBuffer out;
    ASSERT_EQ(decoder.Read(out, 250000), 250000);
    GInStream* clone = decoder.CreateClone();
    ASSERT_NE(clone, nullptr);
    // The clone is read to its end and deleted first. The original must still stand at 250000 of
    // 400000 and give the same 150000 bytes.
    EXPECT_EQ(ReadAll(*clone, 50000), GBuffer(data.GetPtr() + 250000, 150000));
    delete clone;
    EXPECT_EQ(ReadAll(decoder, 50000), GBuffer(data.GetPtr() + 250000, 150000));
    decoder.Reset();
    EXPECT_EQ(ReadAll(decoder, 50000), data);

    GMemoryInStream plain(data);
    GFlateEncode encoder(plain, 9);
    const GBuffer whole = ReadAll(encoder, 8192);
    encoder.Reset();
    GBuffer first;
    // The clone is made in the middle of the packed data and has to carry the compressor's state:
    // its bytes, joined to the first 10000, must equal those of an undivided run. The three
    // different read sizes must not change the output either.
    ASSERT_EQ(encoder.Read(first, 10000), 10000);
    GInStream* encoderClone = encoder.CreateClone();
    ASSERT_NE(encoderClone, nullptr);
    GBuffer rest = ReadAll(*encoderClone, 3000);
    delete encoderClone;
    first += rest;
    EXPECT_EQ(first, whole);
}

TEST(GFlateTest, TheEncoderStopsAtTheFirstShortRead)
{
    const GBuffer data = Sample(5000);
    // The source gives 1000 bytes at a time, and the encoder takes the first short read for the
    // end: 1000 of the 5000 bytes are packed, as a complete stream and without an error. A source
    // for the encoder must therefore fill each read until its data ends.
    GShortReads source(data);
    GFlateDecode back(new GFlateEncode(source, 6));
    EXPECT_EQ(ReadAll(back, 4096), GBuffer(data.GetPtr(), 1000));
    // The decoder takes short reads as they come.
    const GBuffer packed = ZLibCompress(Sample(300000), 6);
    GShortReads pieces(packed);
    GFlateDecode decoder(pieces);
    EXPECT_EQ(ReadAll(decoder, 70000), Sample(300000));
    // Its own reads stay whole, short ones served ahead included, until the data ends.
    decoder.Reset();
    GBuffer all, out;
    for (int32_t i = 0; all.GetLength() < 300000; ++i) {
        const int32_t step = i % 3 == 2 ? 20000 : 4096;
        const int32_t got = decoder.Read(out, step);
        // Three reads take 4096, 4096 and 20000 bytes, 28192 together. Ten such rounds and two
        // reads more leave 9888, so the last read asks for 20000 and is the one that comes back
        // short.
        ASSERT_EQ(got, std::min(step, 300000 - all.GetLength()));
        all += out;
    }
    EXPECT_EQ(all, Sample(300000));
    EXPECT_EQ(decoder.Read(out, 4096), -1);
}

TEST(GFlateTest, HeadersThatZLibRefusesAreRefused)
{
    const GBuffer packed = ZLibCompress(Sample(3000), 6);
    // The two header bytes with the check bits set so that they make a multiple of 31.
    const auto withHeader = [&](unsigned cmf, unsigned flags) {
        GBuffer b = packed;
        // Clears the five check bits before they are worked out anew. For 0x78 and 0x80 the pair
        // is 30848, which leaves 3 by 31, so 28 is added and the second byte becomes 0x9C. The
        // outer % 31 keeps a remainder of 0 from adding 31.
        flags &= 0xE0;
        flags += (31 - (cmf << 8 | flags) % 31) % 31;
        b.GetWritePtr()[0] = static_cast<unsigned char>(cmf);
        b.GetWritePtr()[1] = static_cast<unsigned char>(flags);
        return b;
    };
    // The low four bits of the first byte are the method, and the high four are the window's
    // exponent less 8: 0x88 asks for 2^16 bytes, where zlib stops at 2^15. In the second byte,
    // 0x20 is the dictionary flag, which 0xA0 sets and 0x80 does not.
    const struct
    {
        const char* name;
        GBuffer bytes;
    } cases[] = {
        {"method 7", withHeader(0x77, 0x80)},
        {"method 15", withHeader(0x7F, 0x80)},
        {"a 64 KB window", withHeader(0x88, 0x80)},
        {"a 2 MB window", withHeader(0xF8, 0x80)},
        {"a header check off by one", [&] {
             GBuffer b = withHeader(0x78, 0x80);
             // 0x9C becomes 0x9D, so the pair leaves 1 when divided by 31.
             b.GetWritePtr()[1] += 1;
             return b;
         }()},
        {"a preset dictionary", withHeader(0x78, 0xA0)},
        {"one byte of header", GBuffer(packed.GetPtr(), 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        z_stream z = {};
        ASSERT_EQ(inflateInit(&z), Z_OK);
        z.next_in = const_cast<unsigned char*>(c.bytes.GetPtr());
        z.avail_in = static_cast<uInt>(c.bytes.GetLength());
        unsigned char sink[4096];
        z.next_out = sink;
        z.avail_out = sizeof sink;
        const int zlibs = inflate(&z, Z_SYNC_FLUSH);
        inflateEnd(&z);
        // zlib decides what each case must give: Z_OK or Z_BUF_ERROR means that it would go on
        // with more input, so the data counts as cut short; other results count as damage. The
        // 4096 bytes of sink exceed the 3000 packed, so a full output cannot be the cause.
        const int32_t expected = zlibs == Z_OK || zlibs == Z_BUF_ERROR ? 2453 : 2455;
        GMemoryInStream memory(c.bytes);
        GFlateDecode whole(memory);
        EXPECT_EQ(ThrownID(whole), expected);
        EXPECT_EQ(ThrownID(whole), expected);
        whole.Reset();
        EXPECT_EQ(ThrownID(whole), expected);
        // Pieces of one byte bring the two header bytes in separate reads.
        GShortReads bytes(c.bytes, 1);
        GFlateDecode byByte(bytes);
        EXPECT_EQ(ThrownID(byByte), expected);
    }
    // Every window that zlib allows is taken.
    for (const unsigned info : {0u, 3u, 7u}) {
        // The first bytes are 0x08, 0x38 and 0x78, for windows of 256 bytes, 2 KB and 32 KB. The
        // packed data behind them stays the same, so a smaller declared window must not keep it
        // from being unpacked.
        const GBuffer bytes = withHeader(info << 4 | 8, 0x80);
        GMemoryInStream source(bytes);
        GFlateDecode decoder(source);
        EXPECT_EQ(ReadAll(decoder, 4096), Sample(3000));
    }
}

TEST(GFlateTest, RandomDataRoundTripsThroughZLibAtEveryLevel)
{
    GBuffer noise;
    noise.SetLength(300000);
    // The start value must not be 0, from which these shifts and XORs could make nothing but 0.
    uint32_t x = 88172645u;
    for (int32_t i = 0; i < noise.GetLength(); ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        noise[i] = static_cast<unsigned char>(x);
    }
    for (int level = 0; level <= 9; ++level) {
        SCOPED_TRACE(level);
        for (const int32_t size : {0, 1, 70001, 300000}) {
            // A size of 0 still packs to a header, an empty block and a check value. The decoder
            // must read these through and report the end without throwing.
            const GBuffer data(noise.GetPtr(), size);
            const GBuffer packed = ZLibCompress(data, level);
            GMemoryInStream memory(packed);
            GFlateDecode decoder(memory);
            EXPECT_EQ(ReadAll(decoder, level % 2 ? 4096 : 65536), data);
            // Pieces of 1 and 3 bytes split the header and the check value.
            for (const int32_t piece : {1, 3}) {
                // Noise hardly shrinks, so the largest size would take some 300000 source reads in
                // pieces of one byte; it is left to the memory source above.
                if (size > 70001) continue;
                GShortReads pieces(packed, piece);
                GFlateDecode fromPieces(pieces);
                EXPECT_EQ(ReadAll(fromPieces, 20000), data);
            }
        }
    }
}
