#include "GCodecTestSupport.h"
#include "GExceptionTestSupport.h"
#include "GImageTestSupport.h"
#include "GJPXDecode.h"
#include "GJPXParser.h"
#include "GJPXTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class GJPXDecodeTest : public GJPXFilterTest
{
public:
    using GJPXFilterTest::CountTemporaryFiles;
};

GBytes Decode(const GBytes& file, int32_t piece = 1 << 20)
{
    GCountingSource source(file);
    GJPXDecode decode(source);
    return ReadAll(decode, piece);
}

// Lossless files that opj_compress made from PNM pictures (tests/data/jpx/make-fixtures.sh)
// decode to the pictures' raster bytes: RGB triples, grey bytes, 16-bit samples big-endian and
// 1-bit rows packed and padded to a byte, as a PBM holds them.
TEST_F(GJPXDecodeTest, LosslessOpjCompressFilesDecodeToTheirSource)
{
    struct Row { const char* jp2; const char* pnm; uint16_t components; uint8_t bits; };
    for (const Row& row : {Row{"jpx/rgb8.jp2", "jpx/rgb8.ppm", 3, 8}, Row{"jpx/grey8.jp2", "jpx/grey8.pgm", 1, 8},
                           Row{"jpx/grey16.jp2", "jpx/grey16.pgm", 1, 16}, Row{"jpx/grey1.jp2", "jpx/grey1.pbm", 1, 1}}) {
        SCOPED_TRACE(row.jp2);
        GPNMImage source;
        ASSERT_TRUE(ParsePNM(ReadFixture(row.pnm), source));
        GCountingSource file(ReadFixture(row.jp2));
        GJPXDecode decode(file);
        const GSmartPtr<GJPXImageInfo> info = decode.GetImageInfo();
        EXPECT_EQ(info->mComponents, row.components);
        EXPECT_EQ(info->mBitsPerComponent, row.bits);
        EXPECT_EQ(Hex(ReadAll(decode, 100)), Hex(source.samples));
        // The image is handed out of memory: no temporary file.
        EXPECT_EQ(CountTemporaryFiles(), mTemporaryFiles);
    }
}

// A code stream whose tile-part count (TNsot) is one too small, so that its last tile-part's
// index equals the count, decodes in the first and only attempt.
TEST_F(GJPXDecodeTest, TilePartCountOneTooSmallStillDecodes)
{
    GBytes file = ReadFixture("jpx/rgb8-tileparts.jp2");
    int32_t tileParts = 0;
    for (size_t i = 0; i + 12 <= file.size(); ++i)
        if (file[i] == 0xFF && file[i + 1] == 0x90 && file[i + 2] == 0 && file[i + 3] == 10) {
            ASSERT_EQ(file[i + 11], 4);
            file[i + 11] = 3;
            ++tileParts;
        }
    ASSERT_EQ(tileParts, 4);
    GPNMImage source;
    ASSERT_TRUE(ParsePNM(ReadFixture("jpx/rgb8.ppm"), source));
    EXPECT_EQ(Hex(Decode(file)), Hex(source.samples));
}

TEST_F(GJPXDecodeTest, ResetStartsOverWithoutDecodingAgain)
{
    const GBytes file = ReadFixture("jpx/grey8.jp2");
    const GBytes whole = Decode(file);
    GCountingSource source(file);
    GJPXDecode decode(source);
    GBuffer out;
    decode.Reset();  // nothing parsed yet: nothing happens
    ASSERT_EQ(decode.Read(out, 100), 100);
    const size_t consumed = source.GetConsumed();
    decode.Reset();
    EXPECT_EQ(ReadAll(decode, 33), whole);
    EXPECT_EQ(source.GetConsumed(), consumed);  // the file was not read again
    EXPECT_EQ(decode.Read(out, 10), -1);
    EXPECT_EQ(decode.CreateClone(), nullptr);
}

// Refused files throw 2452 (2453 for boxes cut short) and leave no temporary file behind.
TEST_F(GJPXDecodeTest, RefusedFilesThrowAndLeaveNoFile)
{
    const GBytes good = ReadFixture("jpx/rgb8.jp2");
    GSmartPtr<GInStream> codestream;
    GCountingSource forCodestream(good);
    const GJPXParser parser(forCodestream, codestream);
    const GBytes raw = ReadAll(*codestream);

    GBytes wider = good;  // the image header's width (its last byte at 55) no longer fits the code stream
    ASSERT_EQ(wider[55], 37);
    wider[55] = 38;
    GBytes damaged = good;
    for (size_t i = good.size() - raw.size() + 100; i < good.size(); i += 7) damaged[i] ^= 0x5A;
    GBytes noCodestream(good.begin(), good.end() - static_cast<std::ptrdiff_t>(raw.size() + 8));
    GBytes cut(good.begin(), good.end() - 300);
    struct Row { const char* name; GBytes file; int32_t id; };
    for (const Row& row : {Row{"raw code stream", raw, 2452}, Row{"header size", wider, 2452},
                           Row{"no code stream", noCodestream, 2452}, Row{"cut box", cut, 2453},
                           Row{"empty", GBytes(), 2452}}) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ExceptionIDOf([&] { Decode(row.file); }), row.id);
        EXPECT_EQ(CountTemporaryFiles(), mTemporaryFiles);
    }
    // Damaged code data is refused or decoded, never read out of bounds (the sanitizers watch).
    const int32_t id = ExceptionIDOf([&] { Decode(damaged); });
    EXPECT_TRUE(id == 0 || id == 2452) << id;
}

void PutBigEndian(GBytes& bytes, size_t at, uint32_t value, int32_t count)
{
    for (int32_t i = count - 1; i >= 0; --i, value >>= 8) bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value);
}

/// The fixture with fields of its image header and of its code stream's SIZ marker changed.
struct GForgedJP2
{
    GBytes file;
    size_t header = 0;     // the image header box's content
    size_t codestream = 0; // SOC

    explicit GForgedJP2(const char* fixture) : file(ReadFixture(fixture))
    {
        for (size_t i = 0; i + 4 < file.size() && !header; ++i)
            if (std::memcmp(&file[i], "ihdr", 4) == 0) header = i + 4;
        for (size_t i = header; i + 4 < file.size() && !codestream; ++i)
            if (file[i] == 0xFF && file[i + 1] == 0x4F && file[i + 2] == 0xFF && file[i + 3] == 0x51) codestream = i;
    }
    /// Both the header and the code stream say width x height, in one tile.
    GForgedJP2& Size(uint32_t width, uint32_t height)
    {
        PutBigEndian(file, header, height, 4);
        PutBigEndian(file, header + 4, width, 4);
        PutBigEndian(file, codestream + 8, width, 4);
        PutBigEndian(file, codestream + 12, height, 4);
        return Tiles(width, height);
    }
    GForgedJP2& Tiles(uint32_t width, uint32_t height)
    {
        PutBigEndian(file, codestream + 24, width, 4);
        PutBigEndian(file, codestream + 28, height, 4);
        return *this;
    }
    /// The code stream's Ssiz byte of a component.
    GForgedJP2& Depth(int32_t component, uint8_t ssiz)
    {
        file[codestream + 42 + 3 * static_cast<size_t>(component)] = ssiz;
        return *this;
    }
};

/// 0 when decoding fails with 2452 and leaves no temporary file.
int RefusedAsInvalid(const GBytes& file)
{
    const int32_t before = GJPXDecodeTest::CountTemporaryFiles();
    const int32_t id = ExceptionIDOf([&] { Decode(file); });
    return id == 2452 && GJPXDecodeTest::CountTemporaryFiles() == before ? 0 : 1;
}

// Code streams that claim more than the sample limit, in the image or in the tile grid, and
// components whose depth or sign is not the header's, are refused before anything the size of
// the image is made, within a quarter of a gigabyte.
TEST_F(GJPXDecodeTest, ForgedSizesDepthsAndSignsAreRefusedWithinBoundedMemory)
{
    ASSERT_EQ(GForgedJP2("jpx/rgb8.jp2").file[GForgedJP2("jpx/rgb8.jp2").codestream + 42], 7);
    struct Row { const char* name; GBytes file; };
    const Row rows[] = {
        {"60000 x 60000, one tile", GForgedJP2("jpx/rgb8.jp2").Size(60000, 60000).file},
        {"one-pixel tiles", GForgedJP2("jpx/rgb8.jp2").Size(20000, 20000).Tiles(1, 1).file},
        {"7-bit component", GForgedJP2("jpx/rgb8.jp2").Depth(1, 6).file},
        {"signed component", GForgedJP2("jpx/rgb8.jp2").Depth(2, 0x87).file},
        {"16-bit component", GForgedJP2("jpx/rgb8.jp2").Depth(0, 15).file},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(RunWithMemoryLimit(uint64_t(256) << 20, [&] { return RefusedAsInvalid(row.file); }), 0);
    }
}

// The sample limit is the framework's setting: below the image's samples the file is refused,
// at them it decodes.
TEST_F(GJPXDecodeTest, TheSampleLimitMoves)
{
    const GBytes file = ReadFixture("jpx/rgb8.jp2");
    const GBytes whole = Decode(file);
    {
        GSampleLimitScope limit(whole.size() - 1);
        EXPECT_EQ(RefusedAsInvalid(file), 0);
    }
    GSampleLimitScope limit(whole.size());
    EXPECT_EQ(Decode(file), whole);
}

} // namespace
