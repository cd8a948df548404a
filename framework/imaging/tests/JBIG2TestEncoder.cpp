// framework/imaging/tests/JBIG2TestEncoder.cpp
#include "JBIG2TestEncoder.h"

#include "JBIG2ArithmeticDecoder.h"
#include "JBIG2MMRDecoder.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Draws pseudo-random bitmaps and codes them as JBIG2 segments, so that decoded output can be
// compared with known pixels. A region function writes header bytes and appends the coded bitmap,
// and Segment wraps the result. The arithmetic path turns a pixel's neighbours into a context
// number and hands both to JBIG2TestMQEncoder; the MMR path compares a row with the one above and
// writes code words through BitWriter. Probability states and code words come from the decoder's
// tables and the context bit order has to match it, so both sides must change together.
uint32_t Next(uint32_t& state)
{
    state = state * 1664525u + 1013904223u;
    // The low bits of such a generator have short periods (bit 0 merely alternates), so eight are
    // dropped before callers take a remainder.
    return state >> 8;
}

// One template pixel: a fixed offset, or the AT pixel with that index.
struct TemplatePixel {
    int dx, dy;
    int at;  // -1: fixed
};

// The bit order of the contexts, lowest bit first: it must be the decoder's.
const std::vector<TemplatePixel> kGenericPixels[4] = {
    {{-1, 0, -1}, {-2, 0, -1}, {-3, 0, -1}, {-4, 0, -1}, {0, 0, 0}, {2, -1, -1}, {1, -1, -1}, {0, -1, -1},
     {-1, -1, -1}, {-2, -1, -1}, {0, 0, 1}, {0, 0, 2}, {1, -2, -1}, {0, -2, -1}, {-1, -2, -1}, {0, 0, 3}},
    {{-1, 0, -1}, {-2, 0, -1}, {-3, 0, -1}, {0, 0, 0}, {2, -1, -1}, {1, -1, -1}, {0, -1, -1}, {-1, -1, -1},
     {-2, -1, -1}, {2, -2, -1}, {1, -2, -1}, {0, -2, -1}, {-1, -2, -1}},
    {{-1, 0, -1}, {-2, 0, -1}, {0, 0, 0}, {1, -1, -1}, {0, -1, -1}, {-1, -1, -1}, {-2, -1, -1}, {1, -2, -1},
     {0, -2, -1}, {-1, -2, -1}},
    {{-1, 0, -1}, {-2, 0, -1}, {-3, 0, -1}, {-4, 0, -1}, {0, 0, 0}, {1, -1, -1}, {0, -1, -1}, {-1, -1, -1},
     {-2, -1, -1}, {-3, -1, -1}},
};
// Contexts for the bit that says whether row repetition changed, one per template. They index the
// same statistics as pixels, so a pixel with that neighbourhood adapts the same state byte.
const uint32_t kGenericSLTP[4] = {0x9B25, 0x0795, 0x00E5, 0x0195};
// Must equal the list lengths above: a statistics table has 1 << bits entries, 65536 for template
// 0 and 1024 for template 2.
const uint32_t kGenericBits[4] = {16, 13, 10, 10};

// Refinement pixels: of the bitmap being coded (ref false) or of the reference.
struct RefinementPixel {
    bool ref;
    int dx, dy;
    int at;
};
// Lowest context bit first again. Fixed pixels of the coded bitmap lie to the left or in the row
// above, which a decoder already has; reference pixels may lie on any side, since that bitmap is
// complete.
const std::vector<RefinementPixel> kRefinementPixels[2] = {
    {{false, -1, 0, -1}, {false, 1, -1, -1}, {false, 0, -1, -1}, {false, 0, 0, 0}, {true, 1, 1, -1},
     {true, 0, 1, -1}, {true, -1, 1, -1}, {true, 1, 0, -1}, {true, 0, 0, -1}, {true, -1, 0, -1},
     {true, 1, -1, -1}, {true, 0, -1, -1}, {true, 0, 0, 1}},
    {{false, -1, 0, -1}, {false, 1, -1, -1}, {false, 0, -1, -1}, {false, -1, -1, -1}, {true, 1, 1, -1},
     {true, 0, 1, -1}, {true, 1, 0, -1}, {true, 0, 0, -1}, {true, -1, 0, -1}, {true, 0, -1, -1}},
};
const uint32_t kRefinementSLTP[2] = {0x0100, 0x0040};
const uint32_t kRefinementBits[2] = {13, 10};

// Packs bits into bytes, highest first. Between calls acc holds n pending bits, 0 to 7, and out
// holds whole bytes, so Flush must run before out is taken.
struct BitWriter {
    Bytes out;
    uint32_t acc = 0;
    int n = 0;
    void Put(uint32_t code, int length)
    {
        for (int i = length - 1; i >= 0; --i) {
            acc = (acc << 1) | ((code >> i) & 1);
            if (++n == 8) {
                out.push_back(uint8_t(acc));
                acc = 0;
                n = 0;
            }
        }
    }
    // Takes a code word as '0' and '1' characters, the form FindCode returns. The pointer is read
    // at once and must not be null.
    void Put(const char* bits)
    {
        for (const char* p = bits; *p; ++p) Put(uint32_t(*p - '0'), 1);
    }
    void Flush()
    {
        // Pads with zero bits; on a byte boundary nothing is added.
        if (n) Put(0, 8 - n);
    }
};

// Null means the table has no code for the value. Results go straight to Put, so callers must ask
// for values that the table holds.
const char* FindCode(JBIG2MMRDecoder::Table table, int value)
{
    size_t n;
    const JBIG2MMRCode* codes = JBIG2MMRDecoder::GetCodes(table, n);
    for (size_t i = 0; i < n; ++i)
        if (codes[i].value == value) return codes[i].bits;
    return nullptr;
}

// A run is written as make-up codes for multiples of 64, then one terminating code below 64. A run
// of 5000 becomes 2560, 2432 and 8.
void PutRun(BitWriter& w, int32_t run, bool black)
{
    const auto table = black ? JBIG2MMRDecoder::kBlackCodes : JBIG2MMRDecoder::kWhiteCodes;
    while (run >= 2560) {
        w.Put(FindCode(JBIG2MMRDecoder::kSharedMakeUpCodes, 2560));
        run -= 2560;
    }
    if (run >= 64) {
        const int makeUp = run / 64 * 64;
        // Make-up codes from 1792 up are common to both colours; shorter ones depend on the
        // colour.
        w.Put(makeUp >= 1792 ? FindCode(JBIG2MMRDecoder::kSharedMakeUpCodes, makeUp) : FindCode(table, makeUp));
        run -= makeUp;
    }
    // Needed even for 0, because the terminating code is what ends a run: 64 is make-up 64
    // followed by 0.
    w.Put(FindCode(table, run));
}

// The first changing element after position a0 (-1: before the row) whose colour is colour.
int32_t NextChange(const TestBitmap& b, int64_t y, int32_t a0, int colour)
{
    const int32_t w = int32_t(b.width);
    for (int32_t p = a0 + 1; p < w; ++p) {
        // The pixel before the row counts as white, so a black first pixel is a change at 0.
        const int prev = p == 0 ? 0 : b.Get(p - 1, y);
        if (b.Get(p, y) != prev && b.Get(p, y) == colour) return p;
    }
    // The width stands for "no further change". Row -1 reads as all white and so gives this for
    // either colour.
    return w;
}

} // namespace

TestBitmap MakeTestPage(uint32_t width, uint32_t height, uint32_t seed)
{
    TestBitmap b(width, height);
    uint32_t s = seed * 2654435761u + 1;
    // Blobs of a few sizes, some solid, some hollow, and a sprinkle of noise.
    const uint32_t blobs = width * height / 300 + 3;
    for (uint32_t i = 0; i < blobs; ++i) {
        const uint32_t bw = 2 + Next(s) % 12, bh = 2 + Next(s) % 14;
        // The + 1 lets a blob start just outside the page and keeps the remainder defined when a
        // side is 0.
        const uint32_t x0 = Next(s) % (width + 1), y0 = Next(s) % (height + 1);
        const bool hollow = Next(s) % 3 == 0;
        for (uint32_t y = y0; y < y0 + bh && y < height; ++y)
            for (uint32_t x = x0; x < x0 + bw && x < width; ++x)
                if (!hollow || y == y0 || x == x0 || y + 1 == y0 + bh || x + 1 == x0 + bw) b.Set(x, y, 1);
    }
    // A page with a zero side gets no rounds, so the remainders below never divide by 0.
    for (uint32_t i = 0; i < width * height / 97; ++i) {
        const uint32_t x = Next(s) % width, y = Next(s) % height;
        b.Set(x, y, !b.Get(x, y));
    }
    // A band of empty rows and a band of repeated rows, for typical prediction.
    if (height > 12) {
        // Over 12 rows, both bands fit: height 13 clears rows 4 to 7, then copies row 6 to rows 7
        // to 10.
        for (uint32_t y = height / 3; y < height / 3 + 4; ++y)
            for (uint32_t x = 0; x < width; ++x) b.Set(x, y, 0);
        for (uint32_t y = height / 2 + 1; y < height / 2 + 5; ++y)
            for (uint32_t x = 0; x < width; ++x) b.Set(x, y, b.Get(x, height / 2));
    }
    return b;
}

TestBitmap Perturb(const TestBitmap& bitmap, uint32_t seed, uint32_t flips)
{
    TestBitmap b = bitmap;
    uint32_t s = seed * 40503u + 7;
    // A pixel drawn twice flips back, so flips is the upper limit of the difference, not its exact
    // size.
    for (uint32_t i = 0; i < flips && b.width && b.height; ++i) {
        const uint32_t x = Next(s) % b.width, y = Next(s) % b.height;
        b.Set(x, y, !b.Get(x, y));
    }
    return b;
}

// mA is the interval size, at least 0x8000 between decisions, mC the code register with the
// interval's base, and mCT the number of shifts until a byte is due.
JBIG2TestMQEncoder::JBIG2TestMQEncoder() : mA(0x8000), mC(0), mCT(12), mB(0)
{
    // The byte before the data: a carry could reach it, and it is dropped at the end.
    mOut.push_back(0);
}

// Moves the top bits of mC to the output and settles a carry into the previous byte. After 0xFF a
// byte takes just seven new bits, its top bit being room for a later carry, so that a carry never
// has to pass through the 0xFF.
void JBIG2TestMQEncoder::ByteOut()
{
    // push_back may move the storage, so this reference is used only before the push in each
    // branch.
    uint8_t& b = mOut.back();
    if (b == 0xFF) {
        mOut.push_back(uint8_t(mC >> 20));
        mC &= 0xFFFFF;
        mCT = 7;
    } else if (mC < 0x8000000) {
        mOut.push_back(uint8_t(mC >> 19));
        mC &= 0x7FFFF;
        mCT = 8;
    } else {
        // Bit 27 of mC is a carry. The byte is not 0xFF here, so adding one cannot overflow it.
        ++b;
        if (b == 0xFF) {
            // The carry is now in b and must not be written again. In the branch below the cast to
            // a byte drops it instead.
            mC &= 0x7FFFFFF;
            mOut.push_back(uint8_t(mC >> 20));
            mC &= 0xFFFFF;
            mCT = 7;
        } else {
            mOut.push_back(uint8_t(mC >> 19));
            mC &= 0x7FFFF;
            mCT = 8;
        }
    }
}

// Doubles the interval until it is at least 0x8000 again; 0x2000 takes two shifts. Callers arrive
// with mA below 0x8000, so the first shift is always due.
void JBIG2TestMQEncoder::Renormalise()
{
    do {
        mA <<= 1;
        mC <<= 1;
        if (--mCT == 0) ByteOut();
    } while (!(mA & 0x8000));
}

void JBIG2TestMQEncoder::Encode(int bit, uint32_t cx, std::vector<uint8_t>& stats)
{
    uint8_t& state = stats[cx];
    // A state byte is the table index times two plus the more probable bit: 7 means index 3 with
    // bit 1.
    const uint32_t index = state >> 1;
    const int mps = state & 1;
    const JBIG2QeEntry& q = JBIG2ArithmeticDecoder::GetQe(index);
    if (bit == mps) {
        mA -= q.qe;
        if (!(mA & 0x8000)) {
            // The more probable bit normally takes the part above q.qe. When that part has become
            // the smaller one, the two parts are exchanged.
            if (mA < q.qe) mA = q.qe;
            else mC += q.qe;
            state = uint8_t((q.nmps << 1) | mps);
            Renormalise();
        } else {
            // Without renormalisation the state stays as it is; the decoder adapts at the same
            // moments.
            mC += q.qe;
        }
    } else {
        mA -= q.qe;
        // The same exchange from the other side: the less probable bit gets the part that the
        // branch above would leave.
        if (mA < q.qe) mC += q.qe;
        else mA = q.qe;
        state = uint8_t((q.nlps << 1) | (q.switchMps ? 1 - mps : mps));
        Renormalise();
    }
}

void JBIG2TestMQEncoder::EncodeInt(int32_t value, std::vector<uint8_t>& stats, bool oob)
{
    uint32_t prev = 1;
    auto put = [&](int bit) {
        Encode(bit, prev, stats);
        // The context is the bits so far behind a leading 1. After eight bits just the last eight
        // are kept, with bit 8 set, so stats needs 512 entries.
        prev = prev < 256 ? (prev << 1) | uint32_t(bit) : ((((prev << 1) | uint32_t(bit)) & 511) | 256);
    };
    // Negated in 64 bits, because the lowest int32_t has no positive counterpart in 32.
    const uint32_t v = oob ? 0 : uint32_t(value < 0 ? -int64_t(value) : value);
    // Out-of-band is coded as minus zero, which no real value produces.
    put(oob || value < 0 ? 1 : 0);
    struct Range { uint32_t low; int prefix, bits; };
    // Each range has a lowest value, a count of leading 1 bits and a count of value bits. 25 falls
    // in the range from 20: sign 0, prefix 110, then 5 in six bits.
    static const Range kRanges[] = {{0, 0, 2}, {4, 1, 4}, {20, 2, 6}, {84, 3, 8}, {340, 4, 12}, {4436, 5, 32}};
    int r = 5;
    while (r > 0 && v < kRanges[r].low) --r;
    for (int i = 0; i < kRanges[r].prefix; ++i) put(1);
    // Five ones already name the last range, so it has no closing 0.
    if (r < 5) put(0);
    const uint32_t rest = v - kRanges[r].low;
    for (int i = kRanges[r].bits - 1; i >= 0; --i) put(int((rest >> i) & 1));
}

// Codes the value highest bit first, with the path so far as context: 5 in three bits uses
// contexts 1, 3 and 6. The table needs 1 << codeLength entries.
void JBIG2TestMQEncoder::EncodeIAID(uint32_t value, uint32_t codeLength, std::vector<uint8_t>& stats)
{
    uint32_t prev = 1;
    for (int i = int(codeLength) - 1; i >= 0; --i) {
        const int bit = int((value >> i) & 1);
        Encode(bit, prev, stats);
        prev = (prev << 1) | uint32_t(bit);
    }
}

Bytes JBIG2TestMQEncoder::Finish()
{
    // Picks a value inside the final interval with its low bits set: fill the low 16, and step
    // back by 0x8000 if that reaches the interval's end.
    const uint32_t temp = mC + mA;
    mC |= 0xFFFF;
    if (mC >= temp) mC -= 0x8000;
    // Two bytes bring out what the register still holds. The registers are spent afterwards, so
    // call this once, after the last decision.
    mC <<= mCT;
    ByteOut();
    mC <<= mCT;
    ByteOut();
    // A last data byte of 0xFF also serves as the first byte of the marker.
    if (mOut.back() != 0xFF) mOut.push_back(0xFF);
    mOut.push_back(0xAC);
    return Bytes(mOut.begin() + 1, mOut.end());
}

ATPixels DefaultGenericAT(int templ)
{
    // These offsets extend the fixed pixels: (3, -1) and (-3, -1) continue the run from 2 to -2 in
    // the row above.
    if (templ == 0) return ATPixels{{3, -3, 2, -2}, {-1, -1, -2, -2}};
    if (templ == 1) return ATPixels{{3, 0, 0, 0}, {-1, 0, 0, 0}};
    return ATPixels{{2, 0, 0, 0}, {-1, 0, 0, 0}};
}

void EncodeGenericInto(JBIG2TestMQEncoder& enc, std::vector<uint8_t>& stats, const TestBitmap& b, int templ,
                       bool tpgdon, const ATPixels& at, const TestBitmap* skip)
{
    const auto& pixels = kGenericPixels[templ];
    bool ltp = false;
    for (uint32_t y = 0; y < b.height; ++y) {
        if (tpgdon) {
            bool same = true;
            // Above row 0 pixels read as 0, so a blank first row counts as a repeat.
            for (uint32_t x = 0; x < b.width && same; ++x) same = b.Get(x, y) == b.Get(x, int64_t(y) - 1);
            // Codes a change of the flag, not the flag: rows new, same, same, new give 0, 1, 0, 1.
            enc.Encode(same != ltp ? 1 : 0, kGenericSLTP[templ], stats);
            ltp = same;
            if (ltp) continue;
        }
        for (uint32_t x = 0; x < b.width; ++x) {
            // Nothing is coded here, but later contexts still read the pixel, hence the need for a
            // 0 in the bitmap.
            if (skip && skip->Get(x, y)) continue;
            uint32_t cx = 0;
            for (size_t i = 0; i < pixels.size(); ++i) {
                const TemplatePixel& p = pixels[i];
                const int dx = p.at < 0 ? p.dx : at.x[p.at], dy = p.at < 0 ? p.dy : at.y[p.at];
                cx |= uint32_t(b.Get(int64_t(x) + dx, int64_t(y) + dy)) << i;
            }
            enc.Encode(b.Get(x, y), cx, stats);
        }
    }
}

Bytes EncodeGeneric(const TestBitmap& bitmap, int templ, bool tpgdon, const ATPixels& at)
{
    JBIG2TestMQEncoder enc;
    // State 0 is table index 0 with 0 as the more probable bit.
    std::vector<uint8_t> stats(size_t(1) << kGenericBits[templ], 0);
    EncodeGenericInto(enc, stats, bitmap, templ, tpgdon, at);
    return enc.Finish();
}

Bytes EncodeMMR(const TestBitmap& b, bool eofb)
{
    BitWriter w;
    const int32_t width = int32_t(b.width);
    for (uint32_t y = 0; y < b.height; ++y) {
        const int64_t ry = int64_t(y) - 1;
        int32_t a0 = -1;
        int colour = 0;
        // Each mode moves a0 to the right, and the row is done when it reaches the width. a1 and
        // a2 are the next changes in this row, b1 and b2 those in the row above.
        while (a0 < width) {
            const int32_t a1 = NextChange(b, y, a0, 1 - colour);
            const int32_t a2 = a1 < width ? NextChange(b, y, a1, colour) : width;
            const int32_t b1 = NextChange(b, ry, a0, 1 - colour);
            const int32_t b2 = b1 < width ? NextChange(b, ry, b1, colour) : width;
            // The run above ends before this row changes, so a0 moves under its end and the colour
            // stays.
            if (b2 < a1) {
                w.Put(FindCode(JBIG2MMRDecoder::kModeCodes, JBIG2MMRDecoder::kPass));
                a0 = b2;
            } else if (std::abs(a1 - b1) <= 3) {
                static const int16_t kModes[] = {JBIG2MMRDecoder::kVL3, JBIG2MMRDecoder::kVL2, JBIG2MMRDecoder::kVL1,
                                                 JBIG2MMRDecoder::kV0,  JBIG2MMRDecoder::kVR1, JBIG2MMRDecoder::kVR2,
                                                 JBIG2MMRDecoder::kVR3};
                // Indexed by distance: a1 = 10 with b1 = 12 gives index 1, VL2.
                w.Put(FindCode(JBIG2MMRDecoder::kModeCodes, kModes[a1 - b1 + 3]));
                a0 = a1;
                colour = 1 - colour;
            } else {
                w.Put(FindCode(JBIG2MMRDecoder::kModeCodes, JBIG2MMRDecoder::kHorizontal));
                // The start position -1 counts as column 0 when a run is measured.
                PutRun(w, a1 - (a0 < 0 ? 0 : a0), colour != 0);
                PutRun(w, a2 - a1, colour == 0);
                // Two runs were written, so the colour is back where it was.
                a0 = a2;
            }
        }
    }
    if (eofb) w.Put("000000000001000000000001");
    w.Flush();
    return w.out;
}

void EncodeRefinementInto(JBIG2TestMQEncoder& enc, std::vector<uint8_t>& stats, const TestBitmap& b,
                          const TestBitmap& r, int32_t dx, int32_t dy, int templ, bool tpgron, const int8_t* atx,
                          const int8_t* aty)
{
    static const int8_t kZero[2] = {0, 0};
    if (!atx) atx = aty = kZero;
    const auto& pixels = kRefinementPixels[templ];
    // True when the 3x3 reference block around the pixel has one value, which is left in value.
    // Outside the reference the pixels read as 0.
    auto uniform = [&](uint32_t x, uint32_t y, int& value) {
        const int64_t rx = int64_t(x) - dx, ry = int64_t(y) - dy;
        value = r.Get(rx, ry);
        for (int j = -1; j <= 1; ++j)
            for (int i = -1; i <= 1; ++i)
                if (r.Get(rx + i, ry + j) != value) return false;
        return true;
    };
    bool ltp = false;
    for (uint32_t y = 0; y < b.height; ++y) {
        if (tpgron) {
            bool typical = true;
            for (uint32_t x = 0; x < b.width && typical; ++x) {
                int v;
                // Only pixels with a uniform block must match for a typical row; the others are
                // coded one by one even then.
                if (uniform(x, y, v) && b.Get(x, y) != v) typical = false;
            }
            enc.Encode(typical != ltp ? 1 : 0, kRefinementSLTP[templ], stats);
            ltp = typical;
        }
        for (uint32_t x = 0; x < b.width; ++x) {
            int v;
            // Such a pixel follows from the reference, so a decoder fills it in without a bit.
            if (ltp && uniform(x, y, v)) continue;
            uint32_t cx = 0;
            for (size_t i = 0; i < pixels.size(); ++i) {
                const RefinementPixel& p = pixels[i];
                const int px = p.at < 0 ? p.dx : atx[p.at], py = p.at < 0 ? p.dy : aty[p.at];
                const int bit = p.ref ? r.Get(int64_t(x) - dx + px, int64_t(y) - dy + py)
                                      : b.Get(int64_t(x) + px, int64_t(y) + py);
                cx |= uint32_t(bit) << i;
            }
            enc.Encode(b.Get(x, y), cx, stats);
        }
    }
}

void PutU32(Bytes& out, uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}

void PutU16(Bytes& out, uint32_t v)
{
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

Bytes Segment(uint32_t number, uint8_t type, const std::vector<uint32_t>& refs, const Bytes& data, uint32_t page,
              bool unknownLength)
{
    Bytes out;
    PutU32(out, number);
    // 0x40 announces a four-byte page number, so this test must agree with the one that writes the
    // page below.
    out.push_back(uint8_t(type | (page > 255 ? 0x40 : 0)));
    if (refs.size() <= 4) {
        out.push_back(uint8_t(refs.size() << 5));
    } else {
        PutU32(out, 0xE0000000u | uint32_t(refs.size()));
        // One retention bit per reference plus one for this segment, rounded up to bytes: 5
        // references take 1 byte, 8 take 2.
        out.insert(out.end(), (refs.size() + 8) / 8, 0);
    }
    for (uint32_t ref : refs) {
        // The size of a reference follows from this segment's own number, since it can refer only
        // to lower ones.
        if (number <= 256) out.push_back(uint8_t(ref));
        else if (number <= 65536) PutU16(out, ref);
        else PutU32(out, ref);
    }
    if (page > 255) PutU32(out, page);
    else out.push_back(uint8_t(page));
    PutU32(out, unknownLength ? 0xFFFFFFFFu : uint32_t(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

Bytes PageInfo(uint32_t width, uint32_t height, uint8_t flags, uint16_t striping)
{
    Bytes d;
    PutU32(d, width);
    PutU32(d, height);
    // Horizontal and vertical resolution, 0 for unknown.
    PutU32(d, 0);
    PutU32(d, 0);
    d.push_back(flags);
    PutU16(d, striping);
    return d;
}

// Always 17 bytes; UnknownLengthGenericRegion relies on that size.
Bytes RegionInfo(uint32_t width, uint32_t height, uint32_t x, uint32_t y, uint8_t op)
{
    Bytes d;
    PutU32(d, width);
    PutU32(d, height);
    PutU32(d, x);
    PutU32(d, y);
    d.push_back(op);
    return d;
}

Bytes GenericRegionData(const TestBitmap& bitmap, uint32_t x, uint32_t y, uint8_t op, int templ, bool tpgdon,
                        bool mmr, const ATPixels& at)
{
    Bytes d = RegionInfo(bitmap.width, bitmap.height, x, y, op);
    // Bit 0 is MMR, bits 1 and 2 the template, bit 3 typical prediction.
    d.push_back(uint8_t((mmr ? 1 : 0) | (templ << 1) | (tpgdon ? 8 : 0)));
    Bytes coded;
    if (mmr) {
        coded = EncodeMMR(bitmap, false);
    } else {
        // AT pixels are listed just for arithmetic coding: four pairs for template 0, one for the
        // others.
        for (int i = 0; i < (templ == 0 ? 4 : 1); ++i) {
            d.push_back(uint8_t(at.x[i]));
            d.push_back(uint8_t(at.y[i]));
        }
        coded = EncodeGeneric(bitmap, templ, tpgdon, at);
    }
    d.insert(d.end(), coded.begin(), coded.end());
    return d;
}

Bytes UnknownLengthGenericRegion(uint32_t number, const TestBitmap& bitmap, uint32_t x, uint32_t y, uint8_t op,
                                 int templ, bool tpgdon, bool mmr, uint32_t claimedHeight)
{
    Bytes d = RegionInfo(bitmap.width, claimedHeight, x, y, op);
    if (mmr) {
        // MMR data ends with EOFB, then the marker 0x00 0x00.
        d.push_back(1);
        const Bytes coded = EncodeMMR(bitmap, true);
        d.insert(d.end(), coded.begin(), coded.end());
        d.insert(d.end(), {0, 0});
    } else {
        // The arithmetic data ends with its own 0xFF 0xAC marker.
        const Bytes region = GenericRegionData(bitmap, x, y, op, templ, tpgdon, false, DefaultGenericAT(templ));
        // Skips the region information, already written with the claimed height, and keeps flags,
        // AT pixels and coded data.
        d.insert(d.end(), region.begin() + 17, region.end());
    }
    PutU32(d, bitmap.height);
    return Segment(number, 38, {}, d, 1, true);
}

Bytes RefinementRegionData(const TestBitmap& bitmap, const TestBitmap& reference, uint32_t x, uint32_t y,
                           uint8_t op, int templ, bool tpgron, const int8_t* atx, const int8_t* aty)
{
    static const int8_t kDefaultX[2] = {-1, -1}, kDefaultY[2] = {-1, -1};
    // A null atx replaces both arrays. The coder below must get the same offsets as the header
    // lists.
    if (!atx) atx = kDefaultX, aty = kDefaultY;
    Bytes d = RegionInfo(bitmap.width, bitmap.height, x, y, op);
    d.push_back(uint8_t(templ | (tpgron ? 2 : 0)));
    if (templ == 0)
        for (int i = 0; i < 2; ++i) {
            d.push_back(uint8_t(atx[i]));
            d.push_back(uint8_t(aty[i]));
        }
    JBIG2TestMQEncoder enc;
    std::vector<uint8_t> stats(size_t(1) << kRefinementBits[templ], 0);
    EncodeRefinementInto(enc, stats, bitmap, reference, 0, 0, templ, tpgron, atx, aty);
    const Bytes coded = enc.Finish();
    d.insert(d.end(), coded.begin(), coded.end());
    return d;
}

Bytes PackRows(const TestBitmap& b)
{
    const uint32_t line = (b.width + 7) / 8;
    // Starting from zero leaves the padding bits 0; a width of 10 takes two bytes a row with six
    // padding bits.
    Bytes out(size_t(line) * b.height, 0);
    for (uint32_t y = 0; y < b.height; ++y)
        for (uint32_t x = 0; x < b.width; ++x)
            if (b.Get(x, y)) out[size_t(y) * line + x / 8] |= uint8_t(0x80 >> (x % 8));
    return out;
}

Bytes WritePBM(const TestBitmap& b)
{
    const std::string head = "P4\n" + std::to_string(b.width) + " " + std::to_string(b.height) + "\n";
    Bytes out(head.begin(), head.end());
    const Bytes rows = PackRows(b);
    out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

// The bitmap is replaced only after the header and size checks pass, so a false result leaves it
// unchanged.
bool ReadPBM(const Bytes& file, TestBitmap& b)
{
    size_t p = 0;
    auto skipSpace = [&] {
        while (p < file.size() && (std::isspace(file[p]) || file[p] == '#')) {
            if (file[p] == '#')
                while (p < file.size() && file[p] != '\n') ++p;
            else ++p;
        }
    };
    auto number = [&](uint32_t& v) {
        skipSpace();
        if (p >= file.size() || !std::isdigit(file[p])) return false;
        v = 0;
        while (p < file.size() && std::isdigit(file[p])) v = v * 10 + uint32_t(file[p++] - '0');
        return true;
    };
    if (file.size() < 2 || file[0] != 'P' || file[1] != '4') return false;
    p = 2;
    uint32_t w, h;
    if (!number(w) || !number(h) || p >= file.size()) return false;
    // Exactly one byte separates the height from the raster. Skipping more could swallow pixel
    // bytes that look like white space.
    ++p;
    const uint32_t line = (w + 7) / 8;
    // p is at most the file size here, so the subtraction cannot wrap. Bytes after the raster are
    // accepted.
    if (file.size() - p < size_t(line) * h) return false;
    b = TestBitmap(w, h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) b.Set(x, y, (file[p + size_t(y) * line + x / 8] >> (7 - x % 8)) & 1);
    return true;
}
