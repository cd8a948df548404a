// framework/imaging/JBIG2HuffmanDecoder.cpp
#include "JBIG2HuffmanDecoder.h"

#include "JBIG2StreamInput.h"

#include <algorithm>
#include <iterator>

namespace {

using Line = JBIG2HuffmanLine;

constexpr int32_t kLower = Line::kLower;
constexpr int32_t kOOB = Line::kOOB;

// The standard tables of T.88 Annex B: value, prefix length, range length (or a mark), in the
// order the standard lists their lines.
const Line kB1[] = {{0, 1, 4}, {16, 2, 8}, {272, 3, 16}, {65808, 3, 32}};
const Line kB2[] = {{0, 1, 0}, {1, 2, 0}, {2, 3, 0}, {3, 4, 3}, {11, 5, 6}, {75, 6, 32}, {0, 6, kOOB}};
// Among equal lengths the listed order decides the code: -256 stands before -257 and so gets
// 11111110, leaving 11111111 to the lower-range line. Reordering lines of equal length changes
// their codes.
const Line kB3[] = {{-256, 8, 8}, {0, 1, 0},    {1, 2, 0},   {2, 3, 0},  {3, 4, 3},
                    {11, 5, 6},   {-257, 8, kLower}, {75, 7, 32}, {0, 6, kOOB}};
const Line kB4[] = {{1, 1, 0}, {2, 2, 0}, {3, 3, 0}, {4, 4, 3}, {12, 5, 6}, {76, 5, 32}};
const Line kB5[] = {{-255, 7, 8}, {1, 1, 0}, {2, 2, 0}, {3, 3, 0}, {4, 4, 3}, {12, 5, 6},
                    {-256, 7, kLower}, {76, 6, 32}};
const Line kB6[] = {{-2048, 5, 10}, {-1024, 4, 9}, {-512, 4, 8}, {-256, 4, 7}, {-128, 5, 6},
                    {-64, 5, 5},    {-32, 4, 5},   {0, 2, 7},    {128, 3, 7},  {256, 3, 8},
                    {512, 4, 9},    {1024, 4, 10}, {-2049, 6, kLower}, {2048, 6, 32}};
const Line kB7[] = {{-1024, 4, 9}, {-512, 3, 8}, {-256, 4, 7}, {-128, 5, 6}, {-64, 5, 5},
                    {-32, 4, 5},   {0, 4, 5},    {32, 5, 5},   {64, 5, 6},   {128, 4, 7},
                    {256, 3, 8},   {512, 3, 9},  {1024, 3, 10}, {-1025, 5, kLower}, {2048, 5, 32}};
const Line kB8[] = {{-15, 8, 3}, {-7, 9, 1},  {-5, 8, 1},  {-3, 9, 0},   {-2, 7, 0},   {-1, 4, 0},
                    {0, 2, 1},   {2, 5, 0},   {3, 6, 0},   {4, 3, 4},    {20, 6, 1},   {22, 4, 4},
                    {38, 4, 5},  {70, 5, 6},  {134, 5, 7}, {262, 6, 7},  {390, 7, 8},  {646, 6, 10},
                    {-16, 9, kLower}, {1670, 9, 32}, {0, 2, kOOB}};
const Line kB9[] = {{-31, 8, 4},  {-15, 9, 2},  {-11, 8, 2},  {-7, 9, 1},   {-5, 7, 1},    {-3, 4, 1},
                    {-1, 3, 1},   {1, 3, 1},    {3, 5, 1},    {5, 6, 1},    {7, 3, 5},     {39, 6, 2},
                    {43, 4, 5},   {75, 4, 6},   {139, 5, 7},  {267, 5, 8},  {523, 6, 8},   {779, 7, 9},
                    {1291, 6, 11}, {-32, 9, kLower}, {3339, 9, 32}, {0, 2, kOOB}};
const Line kB10[] = {{-21, 7, 4},  {-5, 8, 0},   {-4, 7, 0},    {-3, 5, 0},    {-2, 2, 2},    {2, 5, 0},
                     {3, 6, 0},    {4, 7, 0},    {5, 8, 0},     {6, 2, 6},     {70, 5, 5},    {102, 6, 5},
                     {134, 6, 6},  {198, 6, 7},  {326, 6, 8},   {582, 6, 9},   {1094, 6, 10}, {2118, 7, 11},
                     {-22, 8, kLower}, {4166, 8, 32}, {0, 2, kOOB}};
const Line kB11[] = {{1, 1, 0},  {2, 2, 1},  {4, 4, 0},  {5, 4, 1},  {7, 5, 1},  {9, 5, 2},  {13, 6, 2},
                     {17, 7, 2}, {21, 7, 3}, {29, 7, 4}, {45, 7, 5}, {77, 7, 6}, {141, 7, 32}};
const Line kB12[] = {{1, 1, 0},  {2, 2, 0},  {3, 3, 1},  {5, 5, 0},  {6, 5, 1},  {8, 6, 1},  {10, 7, 0},
                     {11, 7, 1}, {13, 7, 2}, {17, 7, 3}, {25, 7, 4}, {41, 8, 5}, {73, 8, 32}};
const Line kB13[] = {{1, 1, 0},  {2, 3, 0},  {3, 4, 0},  {4, 5, 0},  {5, 4, 1},  {7, 3, 3},  {15, 6, 1},
                     {17, 6, 2}, {21, 6, 3}, {29, 6, 4}, {45, 6, 5}, {77, 7, 6}, {141, 7, 32}};
const Line kB14[] = {{-2, 3, 0}, {-1, 3, 0}, {0, 1, 0}, {1, 3, 0}, {2, 3, 0}};
const Line kB15[] = {{-24, 7, 4}, {-8, 6, 2}, {-4, 5, 1}, {-2, 4, 0}, {-1, 3, 0}, {0, 1, 0},
                     {1, 3, 0},   {2, 4, 0},  {3, 5, 1},  {5, 6, 2},  {9, 7, 4},  {-25, 7, kLower}, {25, 7, 32}};

template <size_t N>
JBIG2HuffmanTable MakeStandard(const Line (&lines)[N])
{
    JBIG2HuffmanTable table(std::vector<Line>(std::begin(lines), std::end(lines)));
    table.Build();
    return table;
}

} // namespace

JBIG2HuffmanTable::JBIG2HuffmanTable(std::vector<JBIG2HuffmanLine> lines) : mLines(std::move(lines))
{
    // The end line keeps prefix length 0 and is known by its range length; Decode's walk over a
    // table made here stops at it at the latest.
    JBIG2HuffmanLine end;
    end.rangeLength = JBIG2HuffmanLine::kEnd;
    mLines.push_back(end);
}

// For B.1 the lengths 1, 2, 3, 3 give the codes 0, 10, 110 and 111. Lengths that leave codes
// unused are accepted. On false the lines are already reordered, and those before the failing one
// have their codes.
bool JBIG2HuffmanTable::Build()
{
    // The end line stays last; the others are ordered by prefix length, those without one last.
    std::stable_sort(mLines.begin(), mLines.end() - 1, [](const Line& a, const Line& b) {
        // A length of 0 means no code; taken as the largest number it sorts behind the rest, so
        // the loop below can stop at the first one.
        const uint32_t la = a.prefixLength ? a.prefixLength : 0xFFFFFFFFu;
        const uint32_t lb = b.prefixLength ? b.prefixLength : 0xFFFFFFFFu;
        return la < lb;
    });
    // 64 bits keep an overflow visible: code + 1 is at most 2^length, so after the shift it is at
    // most 2^32, which the check below still sees.
    uint64_t code = 0;
    uint32_t length = 0;
    bool first = true;
    for (size_t i = 0; i + 1 < mLines.size(); ++i) {
        Line& line = mLines[i];
        if (line.prefixLength == 0) break;
        if (line.prefixLength > 32) return false;
        // The first code is all zeros whatever its length; the step for later lines would start it
        // at 2^length, one past the last code of that length.
        if (first) {
            code = 0;
            first = false;
        } else {
            code = (code + 1) << (line.prefixLength - length);
        }
        length = line.prefixLength;
        // Bits above the length mean the codes have run out: with three lines of length 1 the
        // third would get binary 10, and 2 >> 1 is not 0.
        if (code >> length) return false;
        line.code = uint32_t(code);
    }
    return true;
}

const JBIG2HuffmanTable& JBIG2HuffmanTable::Standard(int n)
{
    // Built once, on the first call, and kept until the program ends, so the returned references
    // stay valid.
    static const JBIG2HuffmanTable kTables[15] = {
        MakeStandard(kB1),  MakeStandard(kB2),  MakeStandard(kB3),  MakeStandard(kB4),  MakeStandard(kB5),
        MakeStandard(kB6),  MakeStandard(kB7),  MakeStandard(kB8),  MakeStandard(kB9),  MakeStandard(kB10),
        MakeStandard(kB11), MakeStandard(kB12), MakeStandard(kB13), MakeStandard(kB14), MakeStandard(kB15),
    };
    // A number outside 1 to 15 gives B.1, which keeps the index inside the array.
    return kTables[n >= 1 && n <= 15 ? n - 1 : 0];
}

// mByte stays between calls and mBits counts its unread low bits, so a read may begin and end
// inside a byte: from a fresh 0xB4 (10110100) three bits give 5 and leave mBits at 5. Of more than
// 32 bits only the last 32 remain.
uint32_t JBIG2HuffmanDecoder::ReadBits(uint32_t n)
{
    uint32_t v = 0;
    for (uint32_t i = 0; i < n; ++i) {
        if (mBits == 0) {
            const int32_t c = mInput ? mInput->GetByte() : -1;
            // Counted per missing byte, not per bit, and reading goes on; callers learn of it from
            // IsExhausted, which turns true at the 65th.
            if (c < 0) ++mPastEnd;
            mByte = c < 0 ? 0xFF : uint32_t(c);
            mBits = 8;
        }
        --mBits;
        v = (v << 1) | ((mByte >> mBits) & 1);
    }
    return v;
}

// Walks the lines once in Build's order. With B.1 the bits 10 00000101 fail against code 0, match
// code 10 and give 16 + 5 = 21. On false, value is unchanged and the bits read stay consumed; the
// result does not tell out-of-band from damage.
bool JBIG2HuffmanDecoder::Decode(int32_t& value, const JBIG2HuffmanTable& table)
{
    uint32_t prefix = 0, length = 0;
    for (const Line& line : table.GetLines()) {
        if (line.rangeLength == Line::kEnd || line.prefixLength == 0) return false;
        // Lengths do not fall from one coded line to the next, so bits are only added and none has
        // to be given back.
        while (length < line.prefixLength) {
            prefix = (prefix << 1) | ReadBit();
            ++length;
        }
        if (prefix != line.code) continue;
        if (line.rangeLength == Line::kOOB) return false;
        // Wide enough for a 32-bit value and a 32-bit offset: the last line of B.1 with all offset
        // bits set gives 65808 + 4294967295, which the range check refuses instead of wrapping.
        int64_t v;
        // Lower ranges count downwards: in B.3 an offset of 3 gives -257 - 3 = -260.
        if (line.rangeLength == Line::kLower) v = int64_t(line.value) - int64_t(ReadBits(32));
        else if (line.rangeLength == 0) v = line.value;
        else v = int64_t(line.value) + int64_t(ReadBits(uint32_t(std::min(line.rangeLength, 32))));
        // A value outside 32 bits is damage, as no line can mean it.
        if (v < INT32_MIN || v > INT32_MAX) return false;
        value = int32_t(v);
        return true;
    }
    // Reached only for a table with no lines at all, such as a default-constructed one.
    return false;
}
