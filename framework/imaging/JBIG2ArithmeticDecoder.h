// framework/imaging/JBIG2ArithmeticDecoder.h - the MQ arithmetic decoder of JBIG2 and its contexts.
#ifndef FRAMEWORK_IMAGING_JBIG2ARITHMETICDECODER_H
#define FRAMEWORK_IMAGING_JBIG2ARITHMETICDECODER_H

#include <cstddef>
#include <cstdint>
#include <vector>

class JBIG2SegmentReader;

/// A row of T.88 Table E.1: Qe, the next state after an MPS and after an LPS, and whether an
/// LPS switches the MPS sense.
struct JBIG2QeEntry {
    uint32_t qe;
    uint8_t nmps, nlps, switchMps;
};

/// One byte per context: probability-state index times 2 plus the MPS bit; fresh tables are zero.
class JBIG2ArithmeticStats
{
public:
    explicit JBIG2ArithmeticStats(uint32_t contextBits = 1) : mStates(size_t(1) << contextBits, 0) {}

    /// Zeroes the table, making it 2^contextBits contexts when its size differs.
    void Reset(uint32_t contextBits);
    /// Takes a copy of saved statistics of the same size; otherwise as Reset.
    void ResetFrom(uint32_t contextBits, const JBIG2ArithmeticStats* saved);
    size_t GetSize() const { return mStates.size(); }
    uint8_t& operator[](uint32_t cx) { return mStates[cx]; }

private:
    std::vector<uint8_t> mStates;
};

/// The MQ decoder of T.88 Annex E, A held scaled by 2^16. A byte missing at the end of the data
/// reads as 0xFF, so decoding past the end yields decisions but never reads outside the data.
class JBIG2ArithmeticDecoder
{
public:
    /// The probability estimation table the decoder works from (index 0 to 46).
    static const JBIG2QeEntry& GetQe(uint32_t index);

    explicit JBIG2ArithmeticDecoder(JBIG2SegmentReader* input = nullptr) : mInput(input) {}
    void SetInput(JBIG2SegmentReader* input) { mInput = input; }

    /// INITDEC: the first two bytes of the coded data.
    void Start();
    /// One decision in context cx of the table.
    int DecodeBit(uint32_t cx, JBIG2ArithmeticStats& stats);
    /// The IAx integer procedure: false for out-of-band (sign 1 with value 0).
    bool DecodeInt(int32_t& value, JBIG2ArithmeticStats& stats);
    /// The IAID procedure for symbol codes of that many bits.
    uint32_t DecodeIAID(uint32_t codeLength, JBIG2ArithmeticStats& stats);
    /// True once the decoder has gone far past the end of its data (many bytes or decisions):
    /// from there on it only makes up decisions, and a loop that the data should end must end.
    bool IsExhausted() const { return mPastEnd > 1024 || mDecisionsPastEnd > (1u << 20); }

private:
    void ByteIn();
    uint32_t NextByte();
    int DecodeIntBit(JBIG2ArithmeticStats& stats);

    JBIG2SegmentReader* mInput;
    uint32_t mB = 0, mB1 = 0, mC = 0, mA = 0;
    int32_t mCT = 0;
    uint32_t mPrev = 0;
    uint32_t mPastEnd = 0;
    uint32_t mDecisionsPastEnd = 0;
};

#endif // FRAMEWORK_IMAGING_JBIG2ARITHMETICDECODER_H
