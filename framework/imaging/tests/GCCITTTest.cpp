// The fax filters against libtiff's tools and libtiff itself: tiffcp makes the data the decoder
// reads and decodes what the encoder makes, each in a process of its own.
#include "GCCITTDecode.h"
#include "GCCITTEncode.h"
#include "GCodecTestSupport.h"
#include "GExceptionTestSupport.h"
#include "GImageTestSupport.h"
#include "GMessageIDs.h"
#include "JBIG2MMRDecoder.h"

#include <tiffio.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <type_traits>

namespace {

/// A bilevel image in the codecs' form: 1 bits black, rows padded with zero bits.
struct Bilevel
{
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    std::vector<uint8_t> mBits;

    int32_t RowBytes() const { return (mWidth + 7) / 8; }
    std::vector<uint8_t> Row(int32_t y) const
    {
        return std::vector<uint8_t>(mBits.begin() + y * RowBytes(), mBits.begin() + (y + 1) * RowBytes());
    }
    /// The rows as the filters show them: 0 bits black unless blackIs1, padding zero either way.
    std::vector<uint8_t> AsRows(bool blackIs1) const
    {
        std::vector<uint8_t> rows = mBits;
        if (blackIs1) return rows;
        for (size_t i = 0; i < rows.size(); ++i) {
            rows[i] = static_cast<uint8_t>(~rows[i]);
            if (mWidth % 8 != 0 && (i + 1) % RowBytes() == 0) rows[i] &= static_cast<uint8_t>(0xFF << (8 - mWidth % 8));
        }
        return rows;
    }
};

/// Bars, a disc, a frame and speckles, so that rows differ and runs of every length occur.
Bilevel MakeImage(int32_t width, int32_t height)
{
    Bilevel image{width, height, {}};
    image.mBits.assign(static_cast<size_t>(image.RowBytes()) * height, 0);
    uint32_t noise = 12345;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            noise = noise * 1103515245u + 12345u;
            const int32_t dx = x - width / 2, dy = y - height / 2;
            const bool black = (x / 9 + y / 6) % 4 == 0 || dx * dx + dy * dy < height * height / 9 ||
                               x == 0 || y == height - 1 || (noise >> 16) % 97 == 0;
            const size_t at = static_cast<size_t>(y) * image.RowBytes() + x / 8;
            if (black) image.mBits[at] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
    }
    return image;
}

std::string TempPath(const std::string& name)
{
    const char* folder = std::getenv("TMPDIR");
    return std::string(folder ? folder : "/tmp") + "/" + name;
}

/// Writes a one-strip bilevel TIFF: uncompressed rows, or raw strip data of the given coding.
void WriteTIFF(const std::string& path, int32_t width, int32_t height, const std::vector<uint8_t>& strip,
               uint16_t compression, uint32_t options = 0, int faxMode = -1)
{
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(height));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(height));
    if (compression == COMPRESSION_CCITTFAX3) TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, options);
    if (faxMode >= 0) TIFFSetField(tif, TIFFTAG_FAXMODE, faxMode);
    if (compression == COMPRESSION_NONE) {
        const int32_t rowBytes = (width + 7) / 8;
        for (int32_t y = 0; y < height; ++y)
            TIFFWriteScanline(tif, const_cast<uint8_t*>(strip.data()) + y * rowBytes, static_cast<uint32_t>(y), 0);
    } else {
        TIFFWriteRawStrip(tif, 0, const_cast<uint8_t*>(strip.data()), static_cast<tmsize_t>(strip.size()));
    }
    TIFFClose(tif);
}

/// The first strip of a TIFF as stored.
std::vector<uint8_t> RawStrip(const std::string& path)
{
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif) return {};
    std::vector<uint8_t> data(static_cast<size_t>(TIFFRawStripSize(tif, 0)));
    TIFFReadRawStrip(tif, 0, data.data(), static_cast<tmsize_t>(data.size()));
    TIFFClose(tif);
    return data;
}

/// The rows libtiff decodes from a TIFF, its fax mode replaced when one is given.
std::vector<uint8_t> DecodedRows(const std::string& path, int faxMode = -1)
{
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif) return {};
    if (faxMode >= 0) TIFFSetField(tif, TIFFTAG_FAXMODE, faxMode);
    uint32_t height = 0;
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    const tmsize_t rowBytes = TIFFScanlineSize(tif);
    std::vector<uint8_t> rows(static_cast<size_t>(rowBytes) * height);
    for (uint32_t y = 0; y < height; ++y) {
        if (TIFFReadScanline(tif, rows.data() + y * rowBytes, y, 0) < 0) {
            rows.resize(static_cast<size_t>(rowBytes) * y);
            break;
        }
    }
    TIFFClose(tif);
    return rows;
}

/// Fax data of the image made by tiffcp with the given -c argument.
std::vector<uint8_t> TiffcpData(const Bilevel& image, const std::string& coding)
{
    const std::string in = TempPath("plain.tif"), out = TempPath("coded.tif");
    WriteTIFF(in, image.mWidth, image.mHeight, image.mBits, COMPRESSION_NONE);
    const std::string command = "tiffcp -c " + coding + " " + in + " " + out;
    if (std::system(command.c_str()) != 0) return {};
    return RawStrip(out);
}

/// The rows tiffcp gets out of fax data, by copying it into an uncompressed TIFF.
std::vector<uint8_t> TiffcpRows(const std::vector<uint8_t>& data, int32_t width, int32_t height,
                                uint16_t compression, uint32_t options)
{
    const std::string in = TempPath("ours.tif"), out = TempPath("plain-again.tif");
    WriteTIFF(in, width, height, data, compression, options);
    const std::string command = "tiffcp -c none " + in + " " + out;
    if (std::system(command.c_str()) != 0) return {};
    return DecodedRows(out);
}

bool HaveTiffcp()
{
    return HaveProgram("command -v tiffcp");
}

/// Serves its bytes at most a few at a time, as sources may before their end.
class GTrickleSource : public GCountingSource
{
public:
    GTrickleSource(std::vector<uint8_t> bytes, int32_t most) : GCountingSource(std::move(bytes)), mMost(most) {}
    int32_t Read(GBuffer& buffer, int32_t count) override
    {
        return GCountingSource::Read(buffer, count < mMost ? count : mMost);
    }

private:
    int32_t mMost;
};

std::vector<uint8_t> Decode(const std::vector<uint8_t>& data, const GCCITTParams& p, int32_t piece = 1000)
{
    GCountingSource source(data);
    GCCITTDecode decoder(source, p.mK, p.mEndOfLine, p.mEncodedByteAlign, p.mColumns, p.mRows, p.mEndOfBlock,
                         p.mBlackIs1, p.mDamagedRowsBeforeError);
    return ReadAll(decoder, piece);
}

std::vector<uint8_t> Encode(const std::vector<uint8_t>& rows, const GCCITTParams& p)
{
    GCountingSource source(rows);
    GCCITTEncode encoder(source, p.mK, p.mEndOfLine, p.mEncodedByteAlign, p.mColumns, p.mRows, p.mEndOfBlock,
                         p.mBlackIs1, p.mDamagedRowsBeforeError);
    return ReadAll(encoder);
}

GCCITTParams Params(int32_t K, bool endOfLine, bool aligned, int32_t columns, int32_t rows, bool endOfBlock,
                    bool blackIs1)
{
    return GCCITTParams{K, endOfLine, aligned, columns, rows, endOfBlock, blackIs1, 0};
}

/// Bit offsets just past each end-of-line code (eleven or more zero bits and a one bit).
std::vector<size_t> EndsOfEOLs(const std::vector<uint8_t>& data)
{
    std::vector<size_t> ends;
    size_t zeros = 0;
    for (size_t bit = 0; bit < data.size() * 8; ++bit) {
        if (data[bit / 8] & (0x80 >> (bit % 8))) {
            if (zeros >= 11) ends.push_back(bit + 1);
            zeros = 0;
        } else {
            ++zeros;
        }
    }
    return ends;
}

const int32_t cWidth = 203;
const int32_t cHeight = 61;


/// A test-only packer of two-dimensional fax rows, after the coding rules of T.4 and T.6: Group 4
/// (K below 0) or Group 3 with a one-dimensional row every K rows, with or without end-of-line
/// codes and byte-aligned rows. It makes the layouts libtiff cannot write from the same rows.
class FaxPacker
{
public:
    FaxPacker(int32_t K, bool endOfLine, bool aligned) : mK(K), mEndOfLine(endOfLine), mAligned(aligned) {}

    /// The rows, then with endOfBlock the end-of-block code (Group 4) or the return to control.
    std::vector<uint8_t> Pack(const Bilevel& image, bool endOfBlock = false)
    {
        std::vector<int> ref(static_cast<size_t>(image.mWidth), 0), cur(ref.size());
        for (int32_t y = 0; y < image.mHeight; ++y) {
            for (int32_t x = 0; x < image.mWidth; ++x)
                cur[static_cast<size_t>(x)] = (image.mBits[static_cast<size_t>(y * image.RowBytes() + x / 8)] >> (7 - x % 8)) & 1;
            // With end-of-line codes, fill bits make each of them end on a byte boundary.
            if (mAligned && mEndOfLine) {
                while ((mBit + 12) % 8 != 0) Put("0");
            } else if (mAligned) {
                Align();
            }
            if (mEndOfLine) Put("000000000001");
            const bool oneD = mK > 0 && y % mK == 0;
            if (mK > 0) Put(oneD ? "1" : "0");
            if (oneD) OneD(cur);
            else TwoD(ref, cur);
            ref = cur;
        }
        for (int i = 0; endOfBlock && i < (mK < 0 ? 2 : 6); ++i) Put(mK > 0 ? "0000000000011" : "000000000001");
        Align();
        return mOut;
    }

private:
    static int32_t Next(const std::vector<int>& line, int32_t after, int color)
    {
        // The first changing element right of after whose colour is color.
        const int32_t width = static_cast<int32_t>(line.size());
        for (int32_t x = after + 1; x < width; ++x) {
            const int previous = x == 0 ? 0 : line[static_cast<size_t>(x - 1)];
            if (line[static_cast<size_t>(x)] != previous && line[static_cast<size_t>(x)] == color) return x;
        }
        return width;
    }
    void TwoD(const std::vector<int>& ref, const std::vector<int>& cur)
    {
        const int32_t width = static_cast<int32_t>(cur.size());
        int32_t a0 = -1;
        int color = 0;
        while (a0 < width) {
            const int32_t a1 = Next(cur, a0, !color);
            const int32_t b1 = Next(ref, a0, !color);
            const int32_t b2 = Next(ref, b1, color);
            if (b2 < a1) {
                Mode(JBIG2MMRDecoder::kPass);
                a0 = b2;
            } else if (a1 - b1 >= -3 && a1 - b1 <= 3) {
                static const JBIG2MMRDecoder::Mode modes[] = {JBIG2MMRDecoder::kVL3, JBIG2MMRDecoder::kVL2,
                                                              JBIG2MMRDecoder::kVL1, JBIG2MMRDecoder::kV0,
                                                              JBIG2MMRDecoder::kVR1, JBIG2MMRDecoder::kVR2,
                                                              JBIG2MMRDecoder::kVR3};
                Mode(modes[a1 - b1 + 3]);
                a0 = a1;
                color = !color;
            } else {
                const int32_t a2 = Next(cur, a1, color);
                Mode(JBIG2MMRDecoder::kHorizontal);
                Run(color != 0, a1 - std::max(a0, 0));
                Run(color == 0, a2 - a1);
                a0 = a2;
            }
        }
    }
    void OneD(const std::vector<int>& cur)
    {
        const int32_t width = static_cast<int32_t>(cur.size());
        int32_t a0 = 0;
        int color = 0;
        while (a0 < width) {
            int32_t a1 = a0;
            while (a1 < width && cur[static_cast<size_t>(a1)] == color) ++a1;
            Run(color != 0, a1 - a0);
            a0 = a1;
            color = !color;
        }
    }
    void Mode(int mode) { Put(Find(JBIG2MMRDecoder::kModeCodes, mode)); }
    void Run(bool black, int32_t run)
    {
        const JBIG2MMRDecoder::Table table = black ? JBIG2MMRDecoder::kBlackCodes : JBIG2MMRDecoder::kWhiteCodes;
        for (; run >= 2560; run -= 2560) Put(Find(JBIG2MMRDecoder::kSharedMakeUpCodes, 2560));
        if (run >= 1792) Put(Find(JBIG2MMRDecoder::kSharedMakeUpCodes, run / 64 * 64));
        else if (run >= 64) Put(Find(table, run / 64 * 64));
        Put(Find(table, run % 64));
    }
    static const char* Find(JBIG2MMRDecoder::Table table, int value)
    {
        size_t count = 0;
        const JBIG2MMRCode* codes = JBIG2MMRDecoder::GetCodes(table, count);
        for (size_t i = 0; i < count; ++i)
            if (codes[i].value == value) return codes[i].bits;
        ADD_FAILURE() << "no code for " << value;
        return "";
    }
    void Put(const char* bits)
    {
        for (; *bits; ++bits, ++mBit) {
            if (mBit % 8 == 0) mOut.push_back(0);
            if (*bits == '1') mOut.back() |= static_cast<uint8_t>(0x80 >> (mBit % 8));
        }
    }
    void Align() { mBit = (mBit + 7) / 8 * 8; }

    int32_t mK;
    bool mEndOfLine;
    bool mAligned;
    std::vector<uint8_t> mOut;
    size_t mBit = 0;
};

/// Pages of every kind the packer and the decoders meet: text-like, dense, random, all white,
/// all black, a single column.
std::vector<std::pair<std::string, Bilevel>> Pages()
{
    std::vector<std::pair<std::string, Bilevel>> pages;
    pages.emplace_back("text-like", MakeImage(cWidth, cHeight));
    pages.emplace_back("wide text-like", MakeImage(2600, 40));
    Bilevel dense{97, 33, {}}, random{130, 40, {}};
    dense.mBits.assign(static_cast<size_t>(dense.RowBytes()) * dense.mHeight, 0);
    for (int32_t y = 0; y < dense.mHeight; ++y)
        for (int32_t x = 0; x < dense.mWidth; ++x)
            if ((x + y / 2) % 2 == 0) dense.mBits[static_cast<size_t>(y * dense.RowBytes() + x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
    pages.emplace_back("dense", dense);
    std::mt19937 noise(7);
    random.mBits.resize(static_cast<size_t>(random.RowBytes()) * random.mHeight);
    for (uint8_t& b : random.mBits) b = static_cast<uint8_t>(noise());
    for (int32_t y = 0; y < random.mHeight; ++y) random.mBits[static_cast<size_t>(y * random.RowBytes() + random.RowBytes() - 1)] &= 0xC0;
    pages.emplace_back("random", random);
    Bilevel white{77, 9, std::vector<uint8_t>(10 * 9, 0)}, black{77, 9, std::vector<uint8_t>(10 * 9, 0xFF)};
    for (int32_t y = 0; y < black.mHeight; ++y) black.mBits[static_cast<size_t>(y * 10 + 9)] = 0xF8;
    pages.emplace_back("all white", white);
    pages.emplace_back("all black", black);
    Bilevel column{1, 12, {}};
    for (int32_t y = 0; y < 12; ++y) column.mBits.push_back(y % 3 == 0 ? 0x80 : 0);
    pages.emplace_back("single column", column);
    return pages;
}

} // namespace

struct TiffcpCase
{
    const char* name;
    const char* coding;  // tiffcp's -c argument
    int32_t K;
    bool endOfLine;
    bool aligned;
};

class GCCITTDecodeTiffcpTest : public ::testing::TestWithParam<TiffcpCase>
{
};

// Every row of tiffcp's data, with BlackIs1 both ways, Rows given and Rows 0, and the data read
// in pieces of every size from a byte to many rows.
TEST_P(GCCITTDecodeTiffcpTest, DecodesToTheImageRows)
{
    if (!HaveTiffcp()) GTEST_SKIP() << "tiffcp (libtiff-tools) is a program of the build machine";
    const TiffcpCase& c = GetParam();
    const Bilevel image = MakeImage(cWidth, cHeight);
    const std::vector<uint8_t> data = TiffcpData(image, c.coding);
    ASSERT_FALSE(data.empty());
    for (const bool blackIs1 : {true, false}) {
        for (const int32_t rows : {cHeight, 0}) {
            for (const int32_t piece : {1, 7, 26, 100000}) {
                SCOPED_TRACE(std::string("BlackIs1 ") + (blackIs1 ? "true" : "false") +
                             ", Rows " + std::to_string(rows) +
                             ", pieces of " + std::to_string(piece));
                const GCCITTParams p = Params(c.K, c.endOfLine, c.aligned, cWidth, rows, c.K < 0, blackIs1);
                EXPECT_EQ(Decode(data, p, piece), image.AsRows(blackIs1));
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Codings, GCCITTDecodeTiffcpTest,
                         ::testing::Values(TiffcpCase{"G3OneD", "g3:1d", 0, true, false},
                                           TiffcpCase{"G3OneDFill", "g3:1d:fill", 0, true, true},
                                           TiffcpCase{"G3OneDEOLNotDeclared", "g3:1d", 0, false, false},
                                           TiffcpCase{"G3TwoD", "g3:2d", 1, true, false},
                                           TiffcpCase{"G3TwoDFill", "g3:2d:fill", 4, true, true},
                                           TiffcpCase{"G4", "g4", -1, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Decoding ends at the end-of-block code (return to control for Group 3) that libtiff writes in
// its classic mode; nothing after it becomes a row.
TEST(GCCITTDecodeTest, EndOfBlockEndsTheRows)
{
    const Bilevel image = MakeImage(cWidth, cHeight);
    struct Case
    {
        const char* name;
        int32_t K;
        uint16_t compression;
        uint32_t options;
    };
    const Case cases[] = {{"G3 1-D", 0, COMPRESSION_CCITTFAX3, 0},
                          {"G3 2-D", 2, COMPRESSION_CCITTFAX3, GROUP3OPT_2DENCODING},
                          {"G4", -1, COMPRESSION_CCITTFAX4, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string plain = TempPath("rtc-plain.tif"), coded = TempPath("rtc.tif");
        WriteTIFF(plain, image.mWidth, image.mHeight, image.mBits, COMPRESSION_NONE);
        // libtiff's own encoder, told to end the data with its end code.
        TIFF* in = TIFFOpen(plain.c_str(), "r");
        TIFF* out = TIFFOpen(coded.c_str(), "w");
        ASSERT_TRUE(in && out);
        TIFFSetField(out, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(cWidth));
        TIFFSetField(out, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(cHeight));
        TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(out, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(out, TIFFTAG_COMPRESSION, c.compression);
        TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(cHeight));
        if (c.compression == COMPRESSION_CCITTFAX3) {
            TIFFSetField(out, TIFFTAG_GROUP3OPTIONS, c.options);
            TIFFSetField(out, TIFFTAG_FAXMODE, FAXMODE_CLASSIC);
        }
        std::vector<uint8_t> row(static_cast<size_t>(image.RowBytes()));
        for (uint32_t y = 0; y < static_cast<uint32_t>(cHeight); ++y) {
            TIFFReadScanline(in, row.data(), y, 0);
            TIFFWriteScanline(out, row.data(), y, 0);
        }
        TIFFClose(out);
        TIFFClose(in);
        std::vector<uint8_t> data = RawStrip(coded);
        const std::vector<size_t> eols = EndsOfEOLs(data);
        // The end code is two end-of-line codes for Group 4, six for Group 3.
        ASSERT_GE(eols.size(), c.K < 0 ? 2u : 6u);
        // Bytes after the end are no rows, whatever they hold.
        for (const uint8_t junk : {0x00, 0x5A, 0xFF, 0x01}) data.push_back(junk);
        // Rows beyond what the data holds change nothing: the end code is no row either.
        for (const int32_t rows : {0, cHeight + 20}) {
            for (const bool blackIs1 : {true, false}) {
                EXPECT_EQ(Decode(data, Params(c.K, c.K >= 0, false, cWidth, rows, true, blackIs1)),
                          image.AsRows(blackIs1))
                    << rows;
            }
        }
    }
}

TEST(GCCITTDecodeTest, RowsGivenStopDecodingWithDataLeft)
{
    const Bilevel image = MakeImage(cWidth, cHeight);
    const GCCITTParams p = Params(-1, false, false, cWidth, 0, true, true);
    const std::vector<uint8_t> data = Encode(image.mBits, p);
    for (const int32_t rows : {1, 10, cHeight - 1}) {
        GCCITTParams few = p;
        few.mRows = rows;
        const std::vector<uint8_t> all = image.AsRows(true);
        EXPECT_EQ(Decode(data, few), std::vector<uint8_t>(all.begin(), all.begin() + rows * image.RowBytes())) << rows;
    }
    // More rows asked for than the data holds: the rows it holds.
    for (const int32_t rows : {cHeight + 40, 0x7FFFFFFF}) {
        GCCITTParams many = p;
        many.mRows = rows;
        EXPECT_EQ(Decode(data, many), image.AsRows(true)) << rows;
    }
}

TEST(GCCITTDecodeTest, WhiteG4RowsAreAllOnesWithBlackIs1False)
{
    const std::vector<uint8_t> white(216 * 5, 0xFF);
    const GCCITTParams p = Params(-1, false, false, 1728, 5, true, false);
    const std::vector<uint8_t> data = Encode(white, p);
    EXPECT_LT(data.size(), 20u);
    EXPECT_EQ(Decode(data, p), white);
}

// Rows of a width that is no multiple of 8 are padded with zero bits, also where the inverted
// codec row would have ones.
TEST(GCCITTDecodeTest, PaddingBitsAreZero)
{
    const std::vector<uint8_t> rows = {0x00, 0x00, 0xFF, 0xC0, 0x55, 0x40};  // 10 columns, padding clear
    for (const int32_t K : {-1, 0, 3}) {
        for (const bool blackIs1 : {true, false}) {
            const GCCITTParams p = Params(K, true, false, 10, 3, true, blackIs1);
            const std::vector<uint8_t> got = Decode(Encode(rows, p), p);
            EXPECT_EQ(got, rows) << K << blackIs1;
        }
    }
}

// A row whose codes are damaged repeats the good row above it; the rows after it, behind their
// own end-of-line codes, decode as they are.
TEST(GCCITTDecodeTest, DamagedRowRepeatsTheRowAbove)
{
    if (!HaveTiffcp()) GTEST_SKIP() << "tiffcp (libtiff-tools) is a program of the build machine";
    const Bilevel image = MakeImage(cWidth, cHeight);
    std::vector<uint8_t> data = TiffcpData(image, "g3:1d");
    const std::vector<size_t> eols = EndsOfEOLs(data);
    ASSERT_EQ(eols.size(), static_cast<size_t>(cHeight));
    const int32_t damaged = cHeight / 2;
    ASSERT_NE(image.Row(damaged), image.Row(damaged - 1));
    // The row now opens with a white run of 1728 (a make-up code and a terminating code for 0),
    // far beyond its width; its other codes stay, and none of them is an end-of-line code.
    const char* codes = "01001101100110101";
    for (size_t i = 0; codes[i]; ++i) {
        const size_t bit = eols[damaged] + i;
        const uint8_t mask = static_cast<uint8_t>(0x80 >> (bit % 8));
        data[bit / 8] = static_cast<uint8_t>(codes[i] == '1' ? data[bit / 8] | mask : data[bit / 8] & ~mask);
    }
    Bilevel expected = image;
    const std::vector<uint8_t> above = image.Row(damaged - 1);
    std::copy(above.begin(), above.end(), expected.mBits.begin() + damaged * image.RowBytes());
    EXPECT_EQ(Decode(data, Params(0, true, false, cWidth, cHeight, false, true)), expected.AsRows(true));
    EXPECT_EQ(Decode(data, Params(0, true, false, cWidth, 0, false, true)), expected.AsRows(true));
}

// A row whose codes are gone leaves two end-of-line codes side by side. With Rows given it
// repeats the row above and the rows after it follow; with Rows 0 it is taken for the end.
TEST(GCCITTDecodeTest, LostRowBetweenEndOfLineCodes)
{
    if (!HaveTiffcp()) GTEST_SKIP() << "tiffcp (libtiff-tools) is a program of the build machine";
    const Bilevel image = MakeImage(cWidth, cHeight);
    const std::vector<uint8_t> data = TiffcpData(image, "g3:1d");
    const std::vector<size_t> eols = EndsOfEOLs(data);
    ASSERT_EQ(eols.size(), static_cast<size_t>(cHeight));
    const int32_t lost = cHeight / 3;
    // The bits of the data without those from the row's start to the next end-of-line code.
    std::vector<uint8_t> cut((data.size() * 8 + 7) / 8, 0);
    size_t to = 0;
    for (size_t bit = 0; bit < data.size() * 8; ++bit) {
        if (bit >= eols[lost] && bit < eols[lost + 1] - 12) continue;
        if (data[bit / 8] & (0x80 >> (bit % 8))) cut[to / 8] |= static_cast<uint8_t>(0x80 >> (to % 8));
        ++to;
    }
    cut.resize((to + 7) / 8);
    Bilevel expected = image;
    const std::vector<uint8_t> above = image.Row(lost - 1);
    std::copy(above.begin(), above.end(), expected.mBits.begin() + lost * image.RowBytes());
    EXPECT_EQ(Decode(cut, Params(0, true, false, cWidth, cHeight, false, true)), expected.AsRows(true));
    EXPECT_EQ(Decode(cut, Params(0, true, false, cWidth, 0, false, true)),
              std::vector<uint8_t>(image.mBits.begin(), image.mBits.begin() + lost * image.RowBytes()));
}

// Data that ends inside a row gives the rows before it and, for the cut row, the row above.
TEST(GCCITTDecodeTest, CutDataEndsAfterTheCutRow)
{
    const Bilevel image = MakeImage(cWidth, cHeight);
    for (const int32_t K : {-1, 0, 2}) {
        const GCCITTParams p = Params(K, true, false, cWidth, cHeight, false, true);
        std::vector<uint8_t> data = Encode(image.mBits, p);
        data.resize(data.size() / 2);
        const std::vector<uint8_t> got = Decode(data, p);
        ASSERT_EQ(got.size() % image.RowBytes(), 0u) << K;
        const size_t rows = got.size() / image.RowBytes();
        EXPECT_GT(rows, 5u) << K;
        EXPECT_LT(rows, static_cast<size_t>(cHeight)) << K;
        // All but the last rows are the image's; the last repeats the one above or is the image's.
        EXPECT_TRUE(std::equal(got.begin(), got.end() - image.RowBytes(), image.mBits.begin())) << K;
        const std::vector<uint8_t> last(got.end() - image.RowBytes(), got.end());
        const int32_t n = static_cast<int32_t>(rows);
        EXPECT_TRUE(last == image.Row(n - 2) || last == image.Row(n - 1))
            << K;
    }
}

TEST(GCCITTDecodeTest, ReadsEverySourceToItsEnd)
{
    const Bilevel image = MakeImage(cWidth, cHeight);
    const GCCITTParams p = Params(0, false, false, cWidth, 0, false, false);
    const std::vector<uint8_t> data = Encode(image.AsRows(false), p);
    GTrickleSource source(data, 3);
    GCCITTDecode decoder(source, p.mK, p.mEndOfLine, p.mEncodedByteAlign, p.mColumns, p.mRows, p.mEndOfBlock,
                         p.mBlackIs1, p.mDamagedRowsBeforeError);
    EXPECT_EQ(ReadAll(decoder, 50), image.AsRows(false));
}

TEST(GCCITTDecodeTest, ResetStartsOverFromTheSource)
{
    const Bilevel image = MakeImage(cWidth, cHeight);
    const GCCITTParams p = Params(-1, false, false, cWidth, 0, true, false);
    GCountingSource source(Encode(image.AsRows(false), p));
    GCCITTDecode decoder(source, -1, false, false, cWidth, 0, true, false, 0);
    GBuffer first;
    ASSERT_GT(decoder.Read(first, 100), 0);
    decoder.Reset();
    EXPECT_EQ(ReadAll(decoder, 333), image.AsRows(false));
    GBuffer after;
    EXPECT_EQ(decoder.Read(after, 10), -1);
    decoder.Reset();
    EXPECT_EQ(ReadAll(decoder), image.AsRows(false));
}

TEST(GCCITTDecodeTest, EmptySourceGivesNoRows)
{
    GCountingSource source({});
    GCCITTDecode decoder(source, -1, false, false, 100, 0, true, false, 0);
    GBuffer out;
    EXPECT_EQ(decoder.Read(out, 100), -1);
}

TEST(GCCITTDecodeTest, WhatLibtiffCannotDecodeThrows)
{
    const Bilevel image = MakeImage(cWidth, cHeight);
    const std::vector<uint8_t> g4 = Encode(image.mBits, Params(-1, false, false, cWidth, 0, true, true));
    struct Case
    {
        const char* name;
        GCCITTParams params;
    };
    const Case cases[] = {
        {"no columns", Params(-1, false, false, 0, 0, true, true)},
        {"negative columns", Params(-1, false, false, -8, 0, true, true)},
        {"columns beyond the library's memory limit", Params(-1, false, false, 40000000, 0, true, true)},
        // One-dimensional rows are refused where libtiff's own codec refuses them.
        {"1-D without columns", Params(0, true, false, 0, 0, true, true)},
        {"1-D columns beyond the limit", Params(0, false, false, 33554433, 0, true, true)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExceptionIDOf([&] { Decode(g4, c.params); }), GMessageID::cTIFFLibraryFailure) << c.name;
    // The widest one-dimensional rows it takes still decode (a white run of 3 and an end-of-line
    // code: a damaged row, white); a failed start leaves no rows.
    EXPECT_EQ(Decode({0x80, 0x01}, Params(0, false, false, 33554432, 1, true, true), 1 << 23),
              std::vector<uint8_t>(33554432 / 8, 0));
    GCountingSource source(g4);
    GCCITTDecode decoder(source, 0, false, false, 33554433, 0, true, true, 0);
    GBuffer out;
    EXPECT_EQ(ExceptionIDOf([&] { decoder.Read(out, 100); }), GMessageID::cTIFFLibraryFailure);
    EXPECT_EQ(decoder.Read(out, 100), -1);
}

struct OneDCoding
{
    const char* name;
    bool endOfLine;
    bool aligned;
    bool endOfBlock;
    // How libtiff itself is told to decode the data.
    uint16_t compression;
    uint32_t options;
    int faxMode;
};

const OneDCoding cOneDCodings[] = {
    {"EOL", true, false, true, COMPRESSION_CCITTFAX3, 0, -1},
    {"EOL and fill", true, true, false, COMPRESSION_CCITTFAX3, GROUP3OPT_FILLBITS, -1},
    {"no EOL", false, false, false, COMPRESSION_CCITTRLE, 0, FAXMODE_NORTC | FAXMODE_NOEOL},
    {"no EOL, aligned", false, true, true, COMPRESSION_CCITTRLE, 0, -1},
};

// A row of alternating pixels that starts black has a run for every pixel and one more, the
// white run of 0 before it. Every such row decodes, at widths that are multiples of 32 too,
// where libtiff's one-dimensional codec has room for one run too few.
TEST(GCCITTDecodeTest, OneDimensionalRowsWithARunForEveryPixel)
{
    for (const int32_t width : {8, 31, 32, 224, 256, 2048}) {
        // Alternating from black, from white, from black again, then all black.
        Bilevel image{width, 4, {}};
        image.mBits.assign(static_cast<size_t>(image.RowBytes()) * 4, 0);
        for (int32_t y = 0; y < 4; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                if (y == 3 || (x % 2 == 0) == (y % 2 == 0))
                    image.mBits[static_cast<size_t>(y) * image.RowBytes() + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
            }
        }
        for (const OneDCoding& c : cOneDCodings) {
            for (const bool blackIs1 : {true, false}) {
                for (const int32_t rows : {4, 0}) {
                    SCOPED_TRACE(std::string(c.name) + ", width " + std::to_string(width) + ", BlackIs1 " +
                                 (blackIs1 ? "true" : "false") + ", Rows " + std::to_string(rows));
                    const GCCITTParams p = Params(0, c.endOfLine, c.aligned, width, rows, c.endOfBlock, blackIs1);
                    EXPECT_EQ(Decode(Encode(image.AsRows(blackIs1), p), p), image.AsRows(blackIs1));
                }
            }
        }
    }
}

// Byte-aligned rows without end-of-line codes start on the data's byte boundaries to its last
// byte, also after a row whose codes end within the last 13 bits (libtiff's codec loses the
// next row there).
TEST(GCCITTDecodeTest, AlignedRowsToTheDatasEnd)
{
    const std::vector<uint8_t> rows = {0x10, 0x00, 0x08, 0x00};
    for (const bool blackIs1 : {true, false}) {
        const GCCITTParams p = Params(0, false, true, 5, 0, false, blackIs1);
        const Bilevel image{5, 4, rows};
        const std::vector<uint8_t> data = Encode(image.AsRows(blackIs1), p);
        EXPECT_EQ(data, (std::vector<uint8_t>{0x84, 0x38, 0xC0, 0xB4, 0xC0}));
        EXPECT_EQ(Decode(data, p), image.AsRows(blackIs1)) << blackIs1;
    }
}

// One-dimensional data of widths that libtiff's codec has room for decodes to the rows libtiff
// itself gives: random images with runs of every length, runs beyond the make-up codes included.
TEST(GCCITTDecodeTest, OneDimensionalRowsAreLibtiffs)
{
    std::mt19937 random(1729);
    const int32_t height = 24;
    for (const int32_t width : {1, 7, 33, 203, 1729, 2600, 6001}) {
        Bilevel image{width, height, {}};
        image.mBits.assign(static_cast<size_t>(image.RowBytes()) * height, 0);
        for (int32_t y = 0; y < height; ++y) {
            bool black = random() % 2 == 0;
            for (int32_t x = 0; x < width; black = !black) {
                const uint32_t kind = random() % 10;
                const int32_t most = kind < 4 ? 3 : kind < 7 ? 100 : kind < 9 ? 3000 : 2 * width;
                const int32_t end = std::min<int32_t>(width, x + 1 + static_cast<int32_t>(random() % most));
                for (; x < end; ++x) {
                    if (black) image.mBits[static_cast<size_t>(y) * image.RowBytes() + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
                }
            }
        }
        for (const OneDCoding& c : cOneDCodings) {
            SCOPED_TRACE(std::string(c.name) + ", width " + std::to_string(width));
            const GCCITTParams p = Params(0, c.endOfLine, c.aligned, width, 0, c.endOfBlock, true);
            const std::vector<uint8_t> data = Encode(image.mBits, p);
            const std::string path = TempPath("one-d.tif");
            WriteTIFF(path, width, height, data, c.compression, c.options);
            const std::vector<uint8_t> libtiffs = DecodedRows(path, c.faxMode);
            EXPECT_EQ(libtiffs, image.mBits);
            EXPECT_EQ(Decode(data, p), libtiffs);
        }
    }
}

TEST(GCCITTDecodeTest, NeitherFilterCopiesOrClones)
{
    static_assert(!std::is_copy_constructible<GCCITTDecode>::value && !std::is_copy_assignable<GCCITTDecode>::value,
                  "a decoder holds a library handle");
    static_assert(!std::is_copy_constructible<GCCITTEncode>::value && !std::is_copy_assignable<GCCITTEncode>::value,
                  "an encoder holds its encoded data");
    GCountingSource source({1, 2, 3});
    GCCITTDecode decoder(source, -1, false, false, 8, 0, true, false, 7);
    GCCITTEncode encoder(source, 0, false, false, 8, 0, true, false, 7);
    EXPECT_EQ(decoder.CreateClone(), nullptr);
    EXPECT_EQ(encoder.CreateClone(), nullptr);
    EXPECT_EQ(decoder.GetParams().mDamagedRowsBeforeError, 7);
    // An adopted source goes with its filter.
    GCCITTDecode owner(new GCountingSource({1, 2, 3}), -1, false, false, 8, 0, true, false, 0);
    GCCITTEncode owner2(new GCountingSource({1, 2, 3}), -1, false, false, 8, 0, true, false, 0);
}

// Each decoder owns its handle and its message handlers: eight at once agree with one alone.
TEST(GCCITTDecodeTest, DecodersOnEightThreadsAtOnce)
{
    const Bilevel image = MakeImage(cWidth, cHeight);
    std::vector<uint8_t> damaged = Encode(image.mBits, Params(0, true, false, cWidth, 0, false, true));
    for (size_t i = damaged.size() / 3; i < damaged.size() / 2; ++i) damaged[i] ^= 0x5A;
    const GCCITTParams p = Params(0, true, false, cWidth, 0, false, true);
    const std::vector<uint8_t> alone = Decode(damaged, p);
    std::atomic<int> agreed{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            bool same = true;
            for (int round = 0; round < 10; ++round) same = same && Decode(damaged, p, 97) == alone;
            if (same) ++agreed;
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(agreed.load(), 8);
}

struct EncodeCase
{
    const char* name;
    int32_t K;
    bool endOfLine;
    bool aligned;
    bool endOfBlock;
};

class GCCITTEncodeTiffcpTest : public ::testing::TestWithParam<EncodeCase>
{
};

// libtiff, through tiffcp in a process of its own, decodes our data to the rows we encoded.
TEST_P(GCCITTEncodeTiffcpTest, TiffcpDecodesTheInputRows)
{
    if (!HaveTiffcp()) GTEST_SKIP() << "tiffcp (libtiff-tools) is a program of the build machine";
    const EncodeCase& c = GetParam();
    const Bilevel image = MakeImage(cWidth, cHeight);
    for (const bool blackIs1 : {true, false}) {
        for (const int32_t rows : {cHeight, 0}) {
            SCOPED_TRACE(std::string("BlackIs1 ") + (blackIs1 ? "true" : "false") + ", Rows " + std::to_string(rows));
            const GCCITTParams p = Params(c.K, c.endOfLine, c.aligned, cWidth, rows, c.endOfBlock, blackIs1);
            const std::vector<uint8_t> data = Encode(image.AsRows(blackIs1), p);
            ASSERT_FALSE(data.empty());
            if (c.K < 0) {
                EXPECT_EQ(TiffcpRows(data, cWidth, cHeight, COMPRESSION_CCITTFAX4, 0), image.mBits);
            } else if (c.endOfLine || c.K > 0) {
                const uint32_t options = (c.K > 0 ? GROUP3OPT_2DENCODING : 0) | (c.aligned ? GROUP3OPT_FILLBITS : 0);
                EXPECT_EQ(TiffcpRows(data, cWidth, cHeight, COMPRESSION_CCITTFAX3, options), image.mBits);
            } else if (c.aligned) {
                // Byte-aligned rows without end-of-line codes are TIFF's modified Huffman coding.
                EXPECT_EQ(TiffcpRows(data, cWidth, cHeight, COMPRESSION_CCITTRLE, 0), image.mBits);
            } else {
                // tiffcp cannot be told that rows are not aligned; libtiff itself can.
                const std::string path = TempPath("unaligned.tif");
                WriteTIFF(path, cWidth, cHeight, data, COMPRESSION_CCITTRLE);
                EXPECT_EQ(DecodedRows(path, FAXMODE_NORTC | FAXMODE_NOEOL), image.mBits);
            }
            EXPECT_EQ(Decode(data, p), image.AsRows(blackIs1));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Codings, GCCITTEncodeTiffcpTest,
                         ::testing::Values(EncodeCase{"G3OneD", 0, true, false, true},
                                           EncodeCase{"G3OneDFill", 0, true, true, false},
                                           EncodeCase{"G3OneDNoEOL", 0, false, false, false},
                                           EncodeCase{"G3OneDNoEOLAligned", 0, false, true, false},
                                           EncodeCase{"G3K1", 1, true, false, true},
                                           EncodeCase{"G3K2", 2, true, false, true},
                                           EncodeCase{"G3K3Fill", 3, true, true, false},
                                           EncodeCase{"G3K4", 4, true, false, true},
                                           EncodeCase{"G3K4NoEOLAsked", 4, false, false, true},
                                           EncodeCase{"G3K9", 9, true, false, false},
                                           EncodeCase{"G4", -1, false, false, true},
                                           EncodeCase{"G4NoEndOfBlock", -1, false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The bit after each end-of-line code says whether a row is one-dimensional (1) or not (0):
// at most K - 1 two-dimensional rows follow each one-dimensional row, as many as libtiff runs.
TEST(GCCITTEncodeTest, TwoDimensionalRowsFollowK)
{
    const Bilevel image = MakeImage(cWidth, 12);
    struct Case
    {
        int32_t K;
        const char* tags;
    };
    const Case cases[] = {{1, "111111111111"}, {2, "101010101010"}, {3, "100100100100"}, {4, "100010001000"},
                          {7, "100010001000"}};
    for (const Case& c : cases) {
        const std::vector<uint8_t> data = Encode(image.mBits, Params(c.K, true, false, cWidth, 12, false, true));
        std::string tags;
        for (const size_t end : EndsOfEOLs(data)) tags += (data[end / 8] & (0x80 >> (end % 8))) ? '1' : '0';
        EXPECT_EQ(tags, c.tags) << c.K;
    }
}

// With Rows 0 the rows end at the first short one: 3.5 rows are 3.
TEST(GCCITTEncodeTest, RowsZeroDropsAShortLastRow)
{
    const Bilevel image = MakeImage(cWidth, 4);
    const std::vector<uint8_t> rows(image.mBits.begin(), image.mBits.begin() + image.RowBytes() * 7 / 2);
    for (const int32_t K : {-1, 0, 2}) {
        const GCCITTParams p = Params(K, true, false, cWidth, 0, true, true);
        const std::vector<uint8_t> data = Encode(rows, p);
        const std::vector<uint8_t> three(image.mBits.begin(), image.mBits.begin() + 3 * image.RowBytes());
        EXPECT_EQ(Decode(data, p), three)
            << K;
    }
}

TEST(GCCITTEncodeTest, RowsGivenAndShortSourceThrow2453)
{
    const Bilevel image = MakeImage(cWidth, 4);
    for (const size_t bytes : {size_t(0), size_t(1), image.mBits.size() - 1}) {
        const std::vector<uint8_t> rows(image.mBits.begin(), image.mBits.begin() + bytes);
        EXPECT_EQ(ExceptionIDOf([&] { Encode(rows, Params(-1, false, false, cWidth, 4, true, true)); }),
                  GMessageID::cUnexpectedEndOfData)
            << bytes;
    }
}

TEST(GCCITTEncodeTest, CountZeroEncodesNothing)
{
    const Bilevel image = MakeImage(cWidth, 4);
    GCountingSource source(image.mBits);
    GCCITTEncode encoder(source, -1, false, false, cWidth, 4, true, true, 0);
    GBuffer out;
    EXPECT_EQ(encoder.Read(out, 0), 0);
    EXPECT_EQ(encoder.Read(out, -5), 0);
    EXPECT_EQ(source.GetConsumed(), 0u);
    EXPECT_GT(encoder.Read(out, 1), 0);
    EXPECT_EQ(source.GetConsumed(), image.mBits.size());
}

TEST(GCCITTEncodeTest, ShortReadsOfTheSourceAndResetGiveTheSameData)
{
    const Bilevel image = MakeImage(cWidth, cHeight);
    const GCCITTParams p = Params(2, true, false, cWidth, cHeight, true, false);
    const std::vector<uint8_t> whole = Encode(image.mBits, p);
    GTrickleSource source(image.mBits, 5);
    GCCITTEncode encoder(source, p.mK, p.mEndOfLine, p.mEncodedByteAlign, p.mColumns, p.mRows, p.mEndOfBlock,
                         p.mBlackIs1, 0);
    EXPECT_EQ(ReadAll(encoder, 13), whole);
    GBuffer out;
    EXPECT_EQ(encoder.Read(out, 10), -1);
    encoder.Reset();
    EXPECT_EQ(ReadAll(encoder, 4096), whole);
}

TEST(GCCITTEncodeTest, WhatLibtiffCannotEncodeThrows)
{
    const Bilevel image = MakeImage(cWidth, 4);
    const GCCITTParams refused[] = {Params(-1, false, true, cWidth, 4, true, true),
                                    Params(0, true, false, 0, 4, true, true)};
    for (const GCCITTParams& p : refused)
        EXPECT_EQ(ExceptionIDOf([&] { Encode(image.mBits, p); }), GMessageID::cTIFFLibraryFailure);
}

TEST(GCCITTEncodeTest, EmptySourceWithRowsZeroGivesNoData)
{
    EXPECT_TRUE(Encode({}, Params(-1, false, false, cWidth, 0, true, true)).empty());
}

// libtiff's encodings of every page in every mode it writes decode as libtiff decodes them; the
// packer's rows decode through libtiff the same, so its byte-aligned and EOL-less layouts of the
// same rows, which only our decoder reads, must decode to the same bits too.
TEST(GCCITTDecodeTest, TwoDimensionalLayoutsDecodeToTheSameBits)
{
    struct Layout
    {
        const char* name;
        int32_t K;
        bool endOfLine;
        bool aligned;
    };
    const Layout libtiffs[] = {{"G4", -1, false, false}, {"G3 2-D", 2, true, false}, {"G3 2-D fill", 4, true, true}};
    const Layout packed[] = {{"G4", -1, false, false},           {"G4 aligned", -1, false, true},
                             {"G3 2-D EOL", 3, true, false},       {"G3 2-D no EOL", 3, false, false},
                             {"G3 2-D no EOL aligned", 2, false, true}, {"G3 2-D K 1 no EOL", 1, false, false},
                             {"G4 EOL", -1, true, false},          {"G4 EOL aligned", -1, true, true}};
    for (const auto& page : Pages()) {
        const Bilevel& image = page.second;
        for (const bool blackIs1 : {true, false}) {
            for (const Layout& l : libtiffs) {
                SCOPED_TRACE(page.first + ", libtiff's " + l.name);
                const std::vector<uint8_t> data =
                    Encode(image.mBits, Params(l.K, l.endOfLine, l.aligned, image.mWidth, 0, false, true));
                EXPECT_EQ(Decode(data, Params(l.K, l.endOfLine, l.aligned, image.mWidth, 0, false, blackIs1)),
                          image.AsRows(blackIs1));
            }
            for (const Layout& l : packed) {
                SCOPED_TRACE(page.first + ", packed " + l.name + (blackIs1 ? ", BlackIs1" : ""));
                const std::vector<uint8_t> data = FaxPacker(l.K, l.endOfLine, l.aligned).Pack(image);
                for (const int32_t rows : {image.mHeight, 0})
                    EXPECT_EQ(Decode(data, Params(l.K, l.endOfLine, l.aligned, image.mWidth, rows, false, blackIs1), 5),
                              image.AsRows(blackIs1));
            }
        }
        // The packer writes Group 4 as libtiff does, bit for bit (libtiff ends it with the
        // end-of-block code).
        EXPECT_EQ(FaxPacker(-1, false, false).Pack(image, true),
                  Encode(image.mBits, Params(-1, false, false, image.mWidth, 0, false, true)))
            << page.first;
    }
}

// The end-of-block code ends byte-aligned Group 4 rows and the return to control ends Group 3
// rows without end-of-line codes; Rows given stops before either.
TEST(GCCITTDecodeTest, EndOfBlockEndsTwoDimensionalRowsOfOurDecoder)
{
    const Bilevel image = MakeImage(cWidth, cHeight);
    std::vector<uint8_t> g4 = FaxPacker(-1, false, true).Pack(image);
    for (const uint8_t b : {0x00, 0x10, 0x01, 0xFF, 0x12}) g4.push_back(b);  // EOFB, then garbage
    std::vector<uint8_t> g3 = FaxPacker(2, false, false).Pack(image);
    // Six end-of-line codes, each with its tag bit 1, then garbage.
    for (const uint8_t b : {0x00, 0x18, 0x00, 0xC0, 0x06, 0x00, 0x30, 0x01, 0x80, 0x0C, 0xFF}) g3.push_back(b);
    EXPECT_EQ(Decode(g4, Params(-1, false, true, cWidth, 0, true, true)), image.AsRows(true));
    EXPECT_EQ(Decode(g3, Params(2, false, false, cWidth, 0, true, true)), image.AsRows(true));
    const std::vector<uint8_t> all = image.AsRows(true);
    EXPECT_EQ(Decode(g4, Params(-1, false, true, cWidth, 5, true, true)),
              std::vector<uint8_t>(all.begin(), all.begin() + 5 * image.RowBytes()));
}

// A bad code (here the uncompressed extension's) damages its row, which repeats the last good
// row; with no end-of-line code to start the next row nothing more decodes. A run past the
// row's end is a data error, whatever comes before it.
TEST(GCCITTDecodeTest, DamagedTwoDimensionalRows)
{
    const Bilevel image = MakeImage(cWidth, 3);
    std::vector<uint8_t> data = FaxPacker(-1, false, true).Pack(image);
    const std::vector<uint8_t> good = data;
    for (const uint8_t b : {0x03, 0xC0, 0x80, 0x80}) data.push_back(b);  // 0000001111: uncompressed mode
    std::vector<uint8_t> expected = image.AsRows(true);
    expected.insert(expected.end(), expected.end() - image.RowBytes(), expected.end());
    EXPECT_EQ(Decode(data, Params(-1, false, true, cWidth, 0, true, true)), expected);
    // Cut inside the last row: the rows before it and the last good row again.
    std::vector<uint8_t> cut(good.begin(), good.end() - 3);
    std::vector<uint8_t> rows = Decode(cut, Params(-1, false, true, cWidth, 0, true, true));
    ASSERT_EQ(rows.size(), static_cast<size_t>(3 * image.RowBytes()));
    EXPECT_TRUE(std::equal(rows.begin() + 2 * image.RowBytes(), rows.end(), expected.begin() + image.RowBytes()));
    // Horizontal mode, a white run of 200 and a black run of 0 in rows of 100 pixels.
    const std::vector<uint8_t> overrun = {0x32, 0x98, 0x6E};  // 001 10010 10011 0000110111
    for (const int32_t K : {-1, 1}) {
        std::vector<uint8_t> d = overrun;
        if (K > 0) d = {0x19, 0x4C, 0x37};  // the tag bit 0 first
        EXPECT_EQ(ExceptionIDOf([&] { Decode(d, Params(K, false, K < 0, 100, 0, true, true)); }),
                  GMessageID::cInvalidDataToDecode)
            << K;
    }
    // One-dimensional rows of Group 3 past the row's end too: tag 1, white 200.
    EXPECT_EQ(ExceptionIDOf([&] { Decode({0xCA, 0x60}, Params(2, false, false, 100, 0, true, true)); }),
              GMessageID::cInvalidDataToDecode);
}
