// framework/imaging/tests/JBIG2TestEncoder.h - a JBIG2 encoder for test streams only.
#ifndef FRAMEWORK_IMAGING_TESTS_JBIG2TESTENCODER_H
#define FRAMEWORK_IMAGING_TESTS_JBIG2TESTENCODER_H

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

/// A bitmap of one byte per pixel (1 is black), for building and comparing test pages.
struct TestBitmap {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;

    TestBitmap() = default;
    TestBitmap(uint32_t w, uint32_t h, uint8_t fill = 0) : width(w), height(h), pixels(size_t(w) * h, fill) {}
    int Get(int64_t x, int64_t y) const
    {
        return x < 0 || y < 0 || x >= width || y >= height ? 0 : pixels[size_t(y) * width + size_t(x)];
    }
    void Set(uint32_t x, uint32_t y, int v) { pixels[size_t(y) * width + x] = uint8_t(v ? 1 : 0); }
    bool operator==(const TestBitmap& o) const
    {
        return width == o.width && height == o.height && pixels == o.pixels;
    }
};

/// A page of pseudo-random shapes (text-like blobs and runs) that exercises every context.
TestBitmap MakeTestPage(uint32_t width, uint32_t height, uint32_t seed);
/// A copy with a few pixels flipped, as a refinement target.
TestBitmap Perturb(const TestBitmap& bitmap, uint32_t seed, uint32_t flips);

/// The MQ encoder of T.88 Annex E, written from its flow charts.
class JBIG2TestMQEncoder
{
public:
    JBIG2TestMQEncoder();
    /// One decision in context cx of the table (one state byte per context, as the decoder's).
    void Encode(int bit, uint32_t cx, std::vector<uint8_t>& stats);
    /// The IAx integer procedure; out-of-band when oob is set.
    void EncodeInt(int32_t value, std::vector<uint8_t>& stats, bool oob = false);
    void EncodeIAID(uint32_t value, uint32_t codeLength, std::vector<uint8_t>& stats);
    /// Ends the data with the 0xFF 0xAC marker and returns it.
    Bytes Finish();

private:
    void ByteOut();
    void Renormalise();

    uint32_t mA, mC;
    int mCT;
    int32_t mB;
    Bytes mOut;
    bool mStarted = false;
};

/// AT pixel offsets as a generic region segment lists them: x, y pairs.
struct ATPixels {
    int8_t x[4], y[4];
};
ATPixels DefaultGenericAT(int templ);

/// Arithmetic coded generic region data (the coded bytes only) with one encoder and fresh stats.
Bytes EncodeGeneric(const TestBitmap& bitmap, int templ, bool tpgdon, const ATPixels& at);
/// The same, continuing an encoder and statistics the caller holds.
/// Pixels set in skip are not coded (the bitmap must hold 0 there).
void EncodeGenericInto(JBIG2TestMQEncoder& enc, std::vector<uint8_t>& stats, const TestBitmap& bitmap, int templ,
                       bool tpgdon, const ATPixels& at, const TestBitmap* skip = nullptr);
/// T.6 coded rows, optionally ending with EOFB, padded to a byte.
Bytes EncodeMMR(const TestBitmap& bitmap, bool eofb);
/// Refinement of bitmap against reference (reference pixel (x, y) is reference (x - dx, y - dy)).
void EncodeRefinementInto(JBIG2TestMQEncoder& enc, std::vector<uint8_t>& stats, const TestBitmap& bitmap,
                          const TestBitmap& reference, int32_t dx, int32_t dy, int templ, bool tpgron,
                          const int8_t* atx, const int8_t* aty);

/// Segment building.
void PutU32(Bytes& out, uint32_t v);
void PutU16(Bytes& out, uint32_t v);
/// A whole segment: header (short or long referred-to form as the count needs) and data.
Bytes Segment(uint32_t number, uint8_t type, const std::vector<uint32_t>& refs, const Bytes& data,
              uint32_t page = 1, bool unknownLength = false);
Bytes PageInfo(uint32_t width, uint32_t height, uint8_t flags = 0, uint16_t striping = 0);
Bytes RegionInfo(uint32_t width, uint32_t height, uint32_t x, uint32_t y, uint8_t op);
/// Generic region segment data: region information, flags, AT pixels and coded bitmap.
Bytes GenericRegionData(const TestBitmap& bitmap, uint32_t x, uint32_t y, uint8_t op, int templ, bool tpgdon,
                        bool mmr, const ATPixels& at);
/// An immediate generic region segment written before its length was known: data length
/// 0xFFFFFFFF, height as claimed, and after the end marker the number of rows coded.
Bytes UnknownLengthGenericRegion(uint32_t number, const TestBitmap& bitmap, uint32_t x, uint32_t y, uint8_t op,
                                 int templ, bool tpgdon, bool mmr, uint32_t claimedHeight);
/// Refinement region segment data.
Bytes RefinementRegionData(const TestBitmap& bitmap, const TestBitmap& reference, uint32_t x, uint32_t y,
                           uint8_t op, int templ, bool tpgron, const int8_t* atx = nullptr,
                           const int8_t* aty = nullptr);

/// The page as the decoder's row format (JBIG2 sense, 1 black, rows padded with zero bits).
Bytes PackRows(const TestBitmap& bitmap);
/// A binary PBM (P4) file and back; false when the text is no P4 file.
Bytes WritePBM(const TestBitmap& bitmap);
bool ReadPBM(const Bytes& file, TestBitmap& bitmap);

#endif // FRAMEWORK_IMAGING_TESTS_JBIG2TESTENCODER_H
