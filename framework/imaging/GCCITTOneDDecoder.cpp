// framework/imaging/GCCITTOneDDecoder.cpp
#include "GCCITTOneDDecoder.h"

#include "JBIG2MMRDecoder.h"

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

/// A table indexed by the next bits bits of the data; bit patterns no code begins are Invalid.
class GCodeTable
{
public:
    /// The T.4 run codes of one colour (the MMR decoder's tables), the make-up codes both
    /// colours share, and the end-of-line code.
    GCodeTable(int32_t bits, JBIG2MMRDecoder::Table runs) : mBits(bits)
    {
        mCodes.resize(static_cast<size_t>(1) << bits);
        for (const JBIG2MMRDecoder::Table table : {runs, JBIG2MMRDecoder::kSharedMakeUpCodes}) {
            size_t count = 0;
            const JBIG2MMRCode* codes = JBIG2MMRDecoder::GetCodes(table, count);
            for (size_t i = 0; i < count; ++i)
                Add(codes[i].bits, codes[i].value < 64 ? GCodeKind::Terminating : GCodeKind::MakeUp, codes[i].value);
        }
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
    static const GCodeTable table(cWhiteBits, JBIG2MMRDecoder::kWhiteCodes);
    return table;
}

const GCodeTable& BlackCodes()
{
    static const GCodeTable table(cBlackBits, JBIG2MMRDecoder::kBlackCodes);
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
