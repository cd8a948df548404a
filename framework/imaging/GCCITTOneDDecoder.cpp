// framework/imaging/GCCITTOneDDecoder.cpp
#include "GCCITTOneDDecoder.h"

#include <algorithm>
#include <string>
#include <utility>

namespace {

// Codes are looked up by this many bits ahead: the longest white and black codes.
const int32_t cWhiteBits = 12;
const int32_t cBlackBits = 13;
// Eleven zero bits are an end-of-line code, whatever fill zeros and the one bit after them.
const int32_t cEOLZeros = 11;

enum class GCodeKind : uint8_t
{
    Invalid,
    Terminating,
    MakeUp,
    EndOfLine,
};

struct GRunCode
{
    GCodeKind mKind = GCodeKind::Invalid;
    uint8_t mWidth = 0;
    uint16_t mRun = 0;
};

// The T.4 code words, first bit first: terminating codes for runs 0 to 63, make-up codes for
// 64 to 1728 in steps of 64, and the extended make-up codes for 1792 to 2560 that both colours share.
const char* const cWhiteTerminating[64] = {
    "00110101", "000111",   "0111",     "1000",     "1011",     "1100",     "1110",     "1111",
    "10011",    "10100",    "00111",    "01000",    "001000",   "000011",   "110100",   "110101",
    "101010",   "101011",   "0100111",  "0001100",  "0001000",  "0010111",  "0000011",  "0000100",
    "0101000",  "0101011",  "0010011",  "0100100",  "0011000",  "00000010", "00000011", "00011010",
    "00011011", "00010010", "00010011", "00010100", "00010101", "00010110", "00010111", "00101000",
    "00101001", "00101010", "00101011", "00101100", "00101101", "00000100", "00000101", "00001010",
    "00001011", "01010010", "01010011", "01010100", "01010101", "00100100", "00100101", "01011000",
    "01011001", "01011010", "01011011", "01001010", "01001011", "00110010", "00110011", "00110100",
};
const char* const cWhiteMakeUp[27] = {
    "11011",     "10010",     "010111",    "0110111",   "00110110",  "00110111",  "01100100",
    "01100101",  "01101000",  "01100111",  "011001100", "011001101", "011010010", "011010011",
    "011010100", "011010101", "011010110", "011010111", "011011000", "011011001", "011011010",
    "011011011", "010011000", "010011001", "010011010", "011000",    "010011011",
};
const char* const cBlackTerminating[64] = {
    "0000110111",   "010",          "11",           "10",           "011",          "0011",
    "0010",         "00011",        "000101",       "000100",       "0000100",      "0000101",
    "0000111",      "00000100",     "00000111",     "000011000",    "0000010111",   "0000011000",
    "0000001000",   "00001100111",  "00001101000",  "00001101100",  "00000110111",  "00000101000",
    "00000010111",  "00000011000",  "000011001010", "000011001011", "000011001100", "000011001101",
    "000001101000", "000001101001", "000001101010", "000001101011", "000011010010", "000011010011",
    "000011010100", "000011010101", "000011010110", "000011010111", "000001101100", "000001101101",
    "000011011010", "000011011011", "000001010100", "000001010101", "000001010110", "000001010111",
    "000001100100", "000001100101", "000001010010", "000001010011", "000000100100", "000000110111",
    "000000111000", "000000100111", "000000101000", "000001011000", "000001011001", "000000101011",
    "000000101100", "000001011010", "000001100110", "000001100111",
};
const char* const cBlackMakeUp[27] = {
    "0000001111",    "000011001000",  "000011001001",  "000001011011",  "000000110011",
    "000000110100",  "000000110101",  "0000001101100", "0000001101101", "0000001001010",
    "0000001001011", "0000001001100", "0000001001101", "0000001110010", "0000001110011",
    "0000001110100", "0000001110101", "0000001110110", "0000001110111", "0000001010010",
    "0000001010011", "0000001010100", "0000001010101", "0000001011010", "0000001011011",
    "0000001100100", "0000001100101",
};
const char* const cExtendedMakeUp[13] = {
    "00000001000",  "00000001100",  "00000001101",  "000000010010", "000000010011",
    "000000010100", "000000010101", "000000010110", "000000010111", "000000011100",
    "000000011101", "000000011110", "000000011111",
};

/// A table indexed by the next bits bits of the data; bit patterns no code begins are Invalid.
class GCodeTable
{
public:
    GCodeTable(int32_t bits, const char* const* terminating, const char* const* makeUp) : mBits(bits)
    {
        mCodes.resize(static_cast<size_t>(1) << bits);
        for (int32_t run = 0; run < 64; ++run) Add(terminating[run], GCodeKind::Terminating, run);
        for (int32_t i = 0; i < 27; ++i) Add(makeUp[i], GCodeKind::MakeUp, 64 * (i + 1));
        for (int32_t i = 0; i < 13; ++i) Add(cExtendedMakeUp[i], GCodeKind::MakeUp, 1792 + 64 * i);
        Add(std::string(cEOLZeros, '0').c_str(), GCodeKind::EndOfLine, 0);
    }

    const GRunCode& operator[](uint32_t next) const { return mCodes[next]; }

private:
    void Add(const char* code, GCodeKind kind, int32_t run)
    {
        uint32_t prefix = 0;
        int32_t width = 0;
        for (; code[width]; ++width) prefix = prefix << 1 | static_cast<uint32_t>(code[width] == '1');
        const uint32_t first = prefix << (mBits - width), count = 1u << (mBits - width);
        const GRunCode entry{kind, static_cast<uint8_t>(width), static_cast<uint16_t>(run)};
        std::fill(mCodes.begin() + first, mCodes.begin() + first + count, entry);
    }

    int32_t mBits;
    std::vector<GRunCode> mCodes;
};

const GCodeTable& WhiteCodes()
{
    static const GCodeTable table(cWhiteBits, cWhiteTerminating, cWhiteMakeUp);
    return table;
}

const GCodeTable& BlackCodes()
{
    static const GCodeTable table(cBlackBits, cBlackTerminating, cBlackMakeUp);
    return table;
}

/// Sets the bits from..to (exclusive) of a row, most significant bit first.
void SetBits(uint8_t* row, int64_t from, int64_t to)
{
    for (; from < to && from % 8 != 0; ++from) row[from / 8] |= static_cast<uint8_t>(0x80 >> (from % 8));
    if (to - from >= 8) {
        std::fill(row + from / 8, row + to / 8, 0xFF);
        from = to / 8 * 8;
    }
    for (; from < to; ++from) row[from / 8] |= static_cast<uint8_t>(0x80 >> (from % 8));
}

} // namespace

GCCITTOneDDecoder::GCCITTOneDDecoder(std::vector<uint8_t> data, int32_t columns, bool endOfLine, bool byteAligned)
    : mData(std::move(data)),
      mColumns(columns),
      mEndOfLine(endOfLine),
      mByteAligned(byteAligned),
      mEnd(static_cast<uint64_t>(mData.size()) * 8)
{
}

// A look ahead that reaches past the data's end sees zero bits there, which are then read like
// data; the data ends only where no bit is left to look at. This is how libtiff's codec reads
// the last bits of a strip, and it decides how cut data ends.
bool GCCITTOneDDecoder::Need(int32_t count)
{
    if (mEnd - mPosition >= static_cast<uint64_t>(count)) return true;
    if (mEnd == mPosition) return false;
    mEnd = mPosition + static_cast<uint64_t>(count);
    return true;
}

uint32_t GCCITTOneDDecoder::Peek(int32_t count) const
{
    const uint64_t at = mPosition / 8;
    uint32_t window = 0;
    for (uint64_t i = at; i < at + 3; ++i) window = window << 8 | (i < mData.size() ? mData[i] : 0u);
    return window >> (24 - mPosition % 8 - static_cast<uint64_t>(count)) & ((1u << count) - 1);
}

bool GCCITTOneDDecoder::SkipEndOfLine()
{
    // Whatever comes before eleven zero bits is passed over: fill bits, or the rest of a damaged row.
    if (!mInEndOfLine) {
        for (;;) {
            if (!Need(cEOLZeros)) return false;
            if (Peek(cEOLZeros) == 0) break;
            Skip(1);
        }
    }
    for (;;) {
        if (!Need(8)) return false;
        if (Peek(8) != 0) break;
        Skip(8);
    }
    while (Peek(1) == 0) Skip(1);
    Skip(1);
    mInEndOfLine = false;
    return true;
}

GCCITTRowResult GCCITTOneDDecoder::DecodeRow(uint8_t* row)
{
    if (mEndOfLine && !SkipEndOfLine()) return GCCITTRowResult::DataEnded;
    const GCCITTRowResult result = DecodeRuns(row);
    // The next row starts on the data's next byte boundary. (libtiff's codec counts from the end
    // of the zeros it has looked at past the data, and so loses the last rows of some images.)
    if (!mEndOfLine && mByteAligned && result != GCCITTRowResult::DataEnded &&
        result != GCCITTRowResult::DataEndedInRow) {
        mPosition = (mPosition + 7) / 8 * 8;
        mEnd = std::max(mEnd, mPosition);
    }
    return result;
}

GCCITTRowResult GCCITTOneDDecoder::DecodeRuns(uint8_t* row)
{
    std::fill(row, row + (static_cast<int64_t>(mColumns) + 7) / 8, 0);
    // Make-up codes count at once, though only a terminating code can end the row.
    int64_t a0 = 0;
    bool white = true;
    for (;;) {
        const int32_t bits = white ? cWhiteBits : cBlackBits;
        if (!Need(bits)) return a0 > 0 ? GCCITTRowResult::DataEndedInRow : GCCITTRowResult::DataEnded;
        const GRunCode& code = (white ? WhiteCodes() : BlackCodes())[Peek(bits)];
        Skip(code.mWidth);
        switch (code.mKind) {
        case GCodeKind::EndOfLine:
            mInEndOfLine = true;
            if (a0 == 0) return GCCITTRowResult::Empty;
            return a0 == mColumns ? GCCITTRowResult::Good : GCCITTRowResult::Damaged;
        case GCodeKind::Invalid:
            return a0 == 0 ? GCCITTRowResult::Empty : GCCITTRowResult::Damaged;
        case GCodeKind::MakeUp:
        case GCodeKind::Terminating:
            if (!white) SetBits(row, std::min<int64_t>(a0, mColumns), std::min<int64_t>(a0 + code.mRun, mColumns));
            a0 += code.mRun;
            if (code.mKind == GCodeKind::MakeUp) break;
            if (a0 >= mColumns) return a0 == mColumns ? GCCITTRowResult::Good : GCCITTRowResult::Damaged;
            white = !white;
            break;
        }
    }
}
