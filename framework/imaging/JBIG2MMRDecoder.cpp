// framework/imaging/JBIG2MMRDecoder.cpp
#include "JBIG2MMRDecoder.h"

#include "JBIG2Segment.h"
#include "JBIG2StreamInput.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

using CodeText = JBIG2MMRCode;
using Mode = JBIG2MMRDecoder::Mode;

// The 2-D mode codes of T.6; the extension codes are not used by JBIG2 and stay undecodable.
const CodeText kModes[] = {
    {"0001", Mode::kPass}, {"001", Mode::kHorizontal}, {"1", Mode::kV0},    {"011", Mode::kVR1},
    {"000011", Mode::kVR2}, {"0000011", Mode::kVR3}, {"010", Mode::kVL1}, {"000010", Mode::kVL2},
    {"0000010", Mode::kVL3},
};

// The white and black run-length codes of T.4: terminating codes 0 to 63, make-up codes of 64
// and more, and the make-up codes 1792 to 2560 that both colours share.
const CodeText kWhiteRuns[] = {
    {"00110101", 0},    {"000111", 1},      {"0111", 2},        {"1000", 3},        {"1011", 4},
    {"1100", 5},        {"1110", 6},        {"1111", 7},        {"10011", 8},       {"10100", 9},
    {"00111", 10},      {"01000", 11},      {"001000", 12},     {"000011", 13},     {"110100", 14},
    {"110101", 15},     {"101010", 16},     {"101011", 17},     {"0100111", 18},    {"0001100", 19},
    {"0001000", 20},    {"0010111", 21},    {"0000011", 22},    {"0000100", 23},    {"0101000", 24},
    {"0101011", 25},    {"0010011", 26},    {"0100100", 27},    {"0011000", 28},    {"00000010", 29},
    {"00000011", 30},   {"00011010", 31},   {"00011011", 32},   {"00010010", 33},   {"00010011", 34},
    {"00010100", 35},   {"00010101", 36},   {"00010110", 37},   {"00010111", 38},   {"00101000", 39},
    {"00101001", 40},   {"00101010", 41},   {"00101011", 42},   {"00101100", 43},   {"00101101", 44},
    {"00000100", 45},   {"00000101", 46},   {"00001010", 47},   {"00001011", 48},   {"01010010", 49},
    {"01010011", 50},   {"01010100", 51},   {"01010101", 52},   {"00100100", 53},   {"00100101", 54},
    {"01011000", 55},   {"01011001", 56},   {"01011010", 57},   {"01011011", 58},   {"01001010", 59},
    {"01001011", 60},   {"00110010", 61},   {"00110011", 62},   {"00110100", 63},   {"11011", 64},
    {"10010", 128},     {"010111", 192},    {"0110111", 256},   {"00110110", 320},  {"00110111", 384},
    {"01100100", 448},  {"01100101", 512},  {"01101000", 576},  {"01100111", 640},  {"011001100", 704},
    {"011001101", 768}, {"011010010", 832}, {"011010011", 896}, {"011010100", 960}, {"011010101", 1024},
    {"011010110", 1088}, {"011010111", 1152}, {"011011000", 1216}, {"011011001", 1280},
    {"011011010", 1344}, {"011011011", 1408}, {"010011000", 1472}, {"010011001", 1536},
    {"010011010", 1600}, {"011000", 1664},  {"010011011", 1728},
};

// The longest codes here have 13 bits, which is why a run lookup needs kRunBits of 13.
const CodeText kBlackRuns[] = {
    {"0000110111", 0},    {"010", 1},           {"11", 2},            {"10", 3},
    {"011", 4},           {"0011", 5},          {"0010", 6},          {"00011", 7},
    {"000101", 8},        {"000100", 9},        {"0000100", 10},      {"0000101", 11},
    {"0000111", 12},      {"00000100", 13},     {"00000111", 14},     {"000011000", 15},
    {"0000010111", 16},   {"0000011000", 17},   {"0000001000", 18},   {"00001100111", 19},
    {"00001101000", 20},  {"00001101100", 21},  {"00000110111", 22},  {"00000101000", 23},
    {"00000010111", 24},  {"00000011000", 25},  {"000011001010", 26}, {"000011001011", 27},
    {"000011001100", 28}, {"000011001101", 29}, {"000001101000", 30}, {"000001101001", 31},
    {"000001101010", 32}, {"000001101011", 33}, {"000011010010", 34}, {"000011010011", 35},
    {"000011010100", 36}, {"000011010101", 37}, {"000011010110", 38}, {"000011010111", 39},
    {"000001101100", 40}, {"000001101101", 41}, {"000011011010", 42}, {"000011011011", 43},
    {"000001010100", 44}, {"000001010101", 45}, {"000001010110", 46}, {"000001010111", 47},
    {"000001100100", 48}, {"000001100101", 49}, {"000001010010", 50}, {"000001010011", 51},
    {"000000100100", 52}, {"000000110111", 53}, {"000000111000", 54}, {"000000100111", 55},
    {"000000101000", 56}, {"000001011000", 57}, {"000001011001", 58}, {"000000101011", 59},
    {"000000101100", 60}, {"000001011010", 61}, {"000001100110", 62}, {"000001100111", 63},
    {"0000001111", 64},   {"000011001000", 128}, {"000011001001", 192}, {"000001011011", 256},
    {"000000110011", 320}, {"000000110100", 384}, {"000000110101", 448}, {"0000001101100", 512},
    {"0000001101101", 576}, {"0000001001010", 640}, {"0000001001011", 704}, {"0000001001100", 768},
    {"0000001001101", 832}, {"0000001110010", 896}, {"0000001110011", 960}, {"0000001110100", 1024},
    {"0000001110101", 1088}, {"0000001110110", 1152}, {"0000001110111", 1216}, {"0000001010010", 1280},
    {"0000001010011", 1344}, {"0000001010100", 1408}, {"0000001010101", 1472}, {"0000001011010", 1536},
    {"0000001011011", 1600}, {"0000001100100", 1664}, {"0000001100101", 1728},
};

const CodeText kSharedMakeUps[] = {
    {"00000001000", 1792},  {"00000001100", 1856},  {"00000001101", 1920},  {"000000010010", 1984},
    {"000000010011", 2048}, {"000000010100", 2112}, {"000000010101", 2176}, {"000000010110", 2240},
    {"000000010111", 2304}, {"000000011100", 2368}, {"000000011101", 2432}, {"000000011110", 2496},
    {"000000011111", 2560},
};

constexpr int kModeBits = JBIG2MMRDecoder::kModeBits;
constexpr int kRunBits = JBIG2MMRDecoder::kRunBits;

// A direct lookup of every code by its first `bits` bits; entries of length 0 are no code.
struct Lookup {
    using Entry = JBIG2MMRDecoder::CodeEntry;
    std::vector<Entry> entries;

    Lookup(int bits, const CodeText* a, size_t na, const CodeText* b, size_t nb) : entries(size_t(1) << bits)
    {
        Add(bits, a, na);
        Add(bits, b, nb);
    }
    // A code shorter than the index fills every entry that begins with it, so one lookup finds it
    // whatever bits follow. The mode code 001 in a 7-bit table has first = 1 << 4 = 16 and fills
    // entries 16 to 31. No code may be longer than bits, or the shift would be negative.
    void Add(int bits, const CodeText* codes, size_t n)
    {
        for (size_t i = 0; i < n; ++i) {
            const int length = int(std::strlen(codes[i].bits));
            uint32_t code = 0;
            for (int k = 0; k < length; ++k) code = (code << 1) | uint32_t(codes[i].bits[k] - '0');
            const uint32_t first = code << (bits - length);
            for (uint32_t j = 0; j < (uint32_t(1) << (bits - length)); ++j)
                entries[first + j] = Entry{uint8_t(length), codes[i].value};
        }
    }
};

const Lookup& ModeLookup()
{
    static const Lookup lookup(kModeBits, kModes, std::size(kModes), nullptr, 0);
    return lookup;
}

const Lookup& RunLookup(bool black)
{
    // The shared make-up codes go into both colours' tables, so DecodeRun needs just one lookup
    // per code and no second table for long runs.
    static const Lookup white(kRunBits, kWhiteRuns, std::size(kWhiteRuns), kSharedMakeUps, std::size(kSharedMakeUps));
    static const Lookup blackRuns(kRunBits, kBlackRuns, std::size(kBlackRuns), kSharedMakeUps,
                                  std::size(kSharedMakeUps));
    return black ? blackRuns : white;
}

// 24 bits: 000000000001 twice. Its first seven bits are all zero, which is no mode code, so Decode
// has to look for it before it hands the bits to DecodeRow.
constexpr uint32_t kEOFB = 0x001001;

} // namespace

const JBIG2MMRCode* JBIG2MMRDecoder::GetCodes(Table table, size_t& count)
{
    switch (table) {
    case kModeCodes: count = std::size(kModes); return kModes;
    case kWhiteCodes: count = std::size(kWhiteRuns); return kWhiteRuns;
    case kBlackCodes: count = std::size(kBlackRuns); return kBlackRuns;
    default: count = std::size(kSharedMakeUps); return kSharedMakeUps;
    }
}

void JBIG2MMRDecoder::Reset()
{
    mBuffer = 0;
    mBits = 0;
    mTaken = 0;
    mLimit = -1;
}

// Gives the next n bits without using them up; Consume does that. With 3 bits left and n = 13 it
// takes two bytes, has 19 bits and returns the upper 13 of them. The 32-bit buffer suffices for
// the widest request here, 24 bits: at most 23 + 8 = 31 bits are held.
uint32_t JBIG2MMRDecoder::Peek(int n)
{
    while (mBits < n) {
        int32_t c = -1;
        // With a known length the bitmap's last byte acts as the end of the data, even if the
        // input goes on. Made-up zero bytes are not counted in mTaken, so it stays the number of
        // bytes really taken.
        if (mLimit < 0 || mTaken < mLimit) c = mInput ? mInput->GetByte() : -1;
        if (c >= 0) ++mTaken;
        // Past the end the data reads as zero bits, which no code begins with for long.
        mBuffer = (mBuffer << 8) | uint32_t(c < 0 ? 0 : c);
        mBits += 8;
    }
    // Bits already consumed still lie above the unread ones in the buffer; the mask removes them.
    return (mBuffer >> (mBits - n)) & ((uint32_t(1) << n) - 1);
}

// Defined here rather than in the header, where JBIG2Bitmap is only declared and its kMaxSide
// cannot be named.
const int32_t JBIG2MMRDecoder::kMaxRun = int32_t(JBIG2Bitmap::kMaxSide);

// next indexes the table directly, so it must be below 2^kModeBits, as the result of
// Peek(kModeBits) is. RunEntry needs the same with kRunBits.
const JBIG2MMRDecoder::CodeEntry& JBIG2MMRDecoder::ModeEntry(uint32_t next)
{
    return ModeLookup().entries[next];
}

const JBIG2MMRDecoder::CodeEntry& JBIG2MMRDecoder::RunEntry(bool black, uint32_t next)
{
    return RunLookup(black).entries[next];
}

// Paints single bits up to a byte boundary, then whole bytes, then the rest. From 5 to 20 it sets
// the low three bits of byte 0, all of byte 1 and the high four bits of byte 2. An empty or
// reversed range paints nothing; a negative start, as a0 has before the first pixel, counts as 0.
// The caller keeps to within the row.
void JBIG2MMRDecoder::SetBits(uint8_t* row, int32_t from, int32_t to)
{
    if (from < 0) from = 0;
    for (; from < to && (from & 7) != 0; ++from) row[from >> 3] |= uint8_t(0x80 >> (from & 7));
    if (to - from >= 8) {
        // With 8 or more bits left, the loop above can only have stopped on a byte boundary, so no
        // pixel left of the range is touched.
        std::memset(row + (from >> 3), 0xFF, size_t((to >> 3) - (from >> 3)));
        from = to & ~7;
    }
    for (; from < to; ++from) row[from >> 3] |= uint8_t(0x80 >> (from & 7));
}

// An element is a pixel unlike its left neighbour, with white assumed before the row. The byte
// 0x3C at width 8 gives 2 and 6, then 8 to the end of ref. Even indexes therefore turn black and
// odd ones white, and DecodeRow finds b1 by that parity.
int32_t JBIG2MMRDecoder::ChangingElements(const uint8_t* row, int32_t width, std::vector<int32_t>& ref)
{
    // Whole bytes of the current colour are passed over at once.
    int32_t count = 0;
    int previous = 0;
    int32_t x = 0;
    while (x < width) {
        // Only full bytes inside the width qualify; a partial last byte goes pixel by pixel, so
        // its padding bits cannot produce elements.
        if ((x & 7) == 0 && x + 8 <= width && row[x >> 3] == (previous ? 0xFF : 0x00)) {
            x += 8;
            continue;
        }
        const int pixel = (row[x >> 3] >> (7 - (x & 7))) & 1;
        if (pixel != previous) ref[size_t(count++)] = x;
        previous = pixel;
        ++x;
    }
    // DecodeRow may read up to two entries past the count for b1 and b2 and must find the row's
    // end there.
    std::fill(ref.begin() + count, ref.end(), width);
    return count;
}

// Each row is painted straight into the bitmap and then read back as the reference for the next.
// After the rows, also after a bad one, the input is brought to where the given kind of length
// says the next data starts.
bool JBIG2MMRDecoder::Decode(JBIG2Bitmap& bitmap, int64_t length)
{
    // Peek reads ahead, so bytes of this bitmap may already have left the input while the previous
    // one was decoded. A Reset would lose them; only the rest of a begun byte is dropped.
    if (length == kEndsWithEOFB) {
        // Whole bytes already buffered belong to this bitmap.
        mBits -= mBits % 8;
        mTaken = -(mBits / 8);
    } else {
        Reset();
    }
    mLimit = length >= 0 ? length : -1;
    mIrregular = false;
    const int32_t width = int32_t(bitmap.GetWidth());
    // The line above the first row counts as white: no changing elements, every entry at the row's
    // end.
    std::vector<int32_t> ref(size_t(width) + 4, width);
    int32_t refCount = 0;
    bool ok = true;
    for (uint32_t y = 0; y < bitmap.GetHeight(); ++y) {
        // An early end code is no error: the rows below stay as they were and the result can still
        // be true. The code is left in the buffer for the step after the loop.
        if (Peek(24) == kEOFB) break;
        uint8_t* row = bitmap.GetRow(y);
        JBIG2MMRRowFaults faults;
        const bool rowOk = DecodeRow(*this, ref, refCount, row, width, faults);
        // Such a row is kept and decoding goes on; the fault only turns the final result to false.
        if (faults.overrun || faults.backward) mIrregular = true;
        // What the failing row painted before its bad code stays in the bitmap.
        if (!rowOk) {
            ok = false;
            break;
        }
        // The next reference line: the changing elements of the pixels as painted.
        refCount = ChangingElements(row, width, ref);
    }
    if (length == kEndsWithEOFB) {
        // Takes the end code both when it stopped the loop early and when it follows the last row.
        if (Peek(24) == kEOFB) Consume(24);
        // Drops the fill bits up to the byte boundary but keeps whole bytes: 19 bits become 16,
        // two bytes that the next call starts with.
        mBits -= mBits % 8;
    } else if (length >= 0) {
        // Bytes held in the buffer are already counted in mTaken, so skipping the difference
        // leaves the input right after the bitmap's data, or at its end if it is shorter. With
        // kUnknownLength neither branch runs, and the input may stand a few bytes beyond the last
        // code.
        mBits = 0;
        while (mTaken < length && mInput && mInput->GetByte() >= 0) ++mTaken;
    }
    return ok && !mIrregular;
}
