// framework/imaging/JBIG2ArithmeticDecoder.cpp
#include "JBIG2ArithmeticDecoder.h"

#include "JBIG2StreamInput.h"

#include <algorithm>

namespace {

using QeRow = JBIG2QeEntry;

// T.88 Table E.1; the decoder scales Qe by 2^16 as it does A.
const QeRow kQe[47] = {
    {0x5601, 1, 1, 1},   {0x3401, 2, 6, 0},   {0x1801, 3, 9, 0},   {0x0AC1, 4, 12, 0},
    {0x0521, 5, 29, 0},  {0x0221, 38, 33, 0}, {0x5601, 7, 6, 1},   {0x5401, 8, 14, 0},
    {0x4801, 9, 14, 0},  {0x3801, 10, 14, 0}, {0x3001, 11, 17, 0}, {0x2401, 12, 18, 0},
    {0x1C01, 13, 20, 0}, {0x1601, 29, 21, 0}, {0x5601, 15, 14, 1}, {0x5401, 16, 14, 0},
    {0x5101, 17, 15, 0}, {0x4801, 18, 16, 0}, {0x3801, 19, 17, 0}, {0x3401, 20, 18, 0},
    {0x3001, 21, 19, 0}, {0x2801, 22, 19, 0}, {0x2401, 23, 20, 0}, {0x2201, 24, 21, 0},
    {0x1C01, 25, 22, 0}, {0x1801, 26, 23, 0}, {0x1601, 27, 24, 0}, {0x1401, 28, 25, 0},
    {0x1201, 29, 26, 0}, {0x1101, 30, 27, 0}, {0x0AC1, 31, 28, 0}, {0x09C1, 32, 29, 0},
    {0x08A1, 33, 30, 0}, {0x0521, 34, 31, 0}, {0x0441, 35, 32, 0}, {0x02A1, 36, 33, 0},
    {0x0221, 37, 34, 0}, {0x0141, 38, 35, 0}, {0x0111, 39, 36, 0}, {0x0085, 40, 37, 0},
    {0x0049, 41, 38, 0}, {0x0025, 42, 39, 0}, {0x0015, 43, 40, 0}, {0x0009, 44, 41, 0},
    {0x0005, 45, 42, 0}, {0x0001, 45, 43, 0}, {0x5601, 46, 46, 0},
};

} // namespace

const JBIG2QeEntry& JBIG2ArithmeticDecoder::GetQe(uint32_t index)
{
    // An index past the table gives the last row, whose successors are both itself.
    return kQe[index < 47 ? index : 46];
}

void JBIG2ArithmeticStats::Reset(uint32_t contextBits)
{
    // 10 context bits give 1024 states. State 0 means table row 0 with 0 as the more probable bit.
    const size_t size = size_t(1) << contextBits;
    if (mStates.size() != size) mStates.assign(size, 0);
    else std::fill(mStates.begin(), mStates.end(), 0);
}

void JBIG2ArithmeticStats::ResetFrom(uint32_t contextBits, const JBIG2ArithmeticStats* saved)
{
    // Saved states are taken over only if their number fits the context size; otherwise the
    // contexts start afresh.
    if (saved && saved->mStates.size() == (size_t(1) << contextBits)) mStates = saved->mStates;
    else Reset(contextBits);
}

uint32_t JBIG2ArithmeticDecoder::NextByte()
{
    const int32_t c = mInput ? mInput->GetByte() : -1;
    // Past the end 0xFF is supplied; two of these in a row look like a marker to ByteIn, which
    // ends the data there too.
    if (c < 0) ++mPastEnd;
    return c < 0 ? 0xFF : uint32_t(c);
}

void JBIG2ArithmeticDecoder::Start()
{
    mPastEnd = 0;
    mDecisionsPastEnd = 0;
    mB = NextByte();
    // One byte is held in advance because ByteIn must see what follows an 0xFF.
    mB1 = NextByte();
    // The register holds the complement of the coded bytes, so feeding 1-bits after the end means
    // adding nothing.
    mC = (mB ^ 0xFF) << 16;
    ByteIn();
    mC <<= 7;
    mCT -= 7;
    mA = 0x80000000u;
}

void JBIG2ArithmeticDecoder::ByteIn()
{
    if (mB == 0xFF) {
        if (mB1 > 0x8F) {
            // A marker: the coded data has ended; from here on 1-bits are fed.
            ++mPastEnd;
            // mB stays 0xFF, so later calls end up here again.
            mCT = 8;
            return;
        }
        mB = mB1;
        mB1 = NextByte();
        // The byte after an 0xFF brings 7 new bits, hence the shift by 9 instead of 8 and the
        // count of 7.
        mC += 0xFE00 - (mB << 9);
        mCT = 7;
    } else {
        mB = mB1;
        mB1 = NextByte();
        // Adds the complement of the byte: 0x12 gives 0xED00.
        mC += 0xFF00 - (mB << 8);
        mCT = 8;
    }
}

int JBIG2ArithmeticDecoder::DecodeBit(uint32_t cx, JBIG2ArithmeticStats& stats)
{
    if (mPastEnd) ++mDecisionsPastEnd;
    uint8_t& state = stats[cx];
    // The low bit is the more probable value, the rest the table row: state 11 is row 5 with value
    // 1.
    const uint32_t index = state >> 1;
    const int mps = state & 1;
    const QeRow& row = kQe[index < 47 ? index : 46];
    const uint32_t qe = row.qe << 16;
    int d;
    mA -= qe;
    if (mC < mA) {
        // The interval is still large enough, so neither the state nor the registers need
        // changing.
        if (mA & 0x80000000u) return mps;
        // MPS exchange
        if (mA < qe) {
            // The more probable value was left with the smaller part of the interval, so the two
            // meanings swap.
            d = 1 - mps;
            state = uint8_t((row.nlps << 1) | (row.switchMps ? 1 - mps : mps));
        } else {
            d = mps;
            state = uint8_t((row.nmps << 1) | mps);
        }
    } else {
        mC -= mA;
        // LPS exchange
        if (mA < qe) {
            d = mps;
            state = uint8_t((row.nmps << 1) | mps);
        } else {
            d = 1 - mps;
            state = uint8_t((row.nlps << 1) | (row.switchMps ? 1 - mps : mps));
        }
        mA = qe;
    }
    // At least one doubling is due here, as mA is below 0x80000000 on every path to this point.
    do {
        if (mCT == 0) ByteIn();
        mA <<= 1;
        mC <<= 1;
        --mCT;
    } while (!(mA & 0x80000000u));
    return d;
}

int JBIG2ArithmeticDecoder::DecodeIntBit(JBIG2ArithmeticStats& stats)
{
    const int d = DecodeBit(mPrev, stats);
    // The context is a leading 1 followed by the bits so far; from 256 on it keeps the last 8 bits
    // under that 1. It stays below 512, so stats needs 512 states.
    mPrev = mPrev < 256 ? (mPrev << 1) | uint32_t(d) : ((((mPrev << 1) | uint32_t(d)) & 511) | 256);
    return d;
}

bool JBIG2ArithmeticDecoder::DecodeInt(int32_t& value, JBIG2ArithmeticStats& stats)
{
    mPrev = 1;
    const int sign = DecodeIntBit(stats);
    int bits;
    uint32_t offset;
    // Up to five prefix bits choose the range, and each offset starts where the previous range
    // ends: 4 + 16 = 20, 20 + 64 = 84. Prefix 1 0 and bits 0101 give 4 + 5 = 9.
    if (!DecodeIntBit(stats)) {
        bits = 2, offset = 0;
    } else if (!DecodeIntBit(stats)) {
        bits = 4, offset = 4;
    } else if (!DecodeIntBit(stats)) {
        bits = 6, offset = 20;
    } else if (!DecodeIntBit(stats)) {
        bits = 8, offset = 84;
    } else if (!DecodeIntBit(stats)) {
        bits = 12, offset = 340;
    } else {
        bits = 32, offset = 4436;
    }
    uint32_t v = 0;
    for (int i = 0; i < bits; ++i) v = (v << 1) | uint32_t(DecodeIntBit(stats));
    // Values past the 32-bit range wrap; a caller bounds whatever it uses.
    v += offset;
    // A negative zero is the out-of-band signal; value is left untouched.
    if (sign && v == 0) return false;
    value = sign ? int32_t(0u - v) : int32_t(v);
    return true;
}

uint32_t JBIG2ArithmeticDecoder::DecodeIAID(uint32_t codeLength, JBIG2ArithmeticStats& stats)
{
    uint32_t prev = 1;
    // The leading 1 keeps prefixes of different lengths in separate contexts. Bits 1 0 1 take prev
    // through 3, 6 and 13, and 13 - 8 = 5 is returned. codeLength must be below 32.
    for (uint32_t i = 0; i < codeLength; ++i) prev = (prev << 1) | uint32_t(DecodeBit(prev, stats));
    return prev - (uint32_t(1) << codeLength);
}
