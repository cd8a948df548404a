// framework/imaging/JBIG2HuffmanDecoder.h - Huffman tables and the Huffman decoder of JBIG2.
#ifndef FRAMEWORK_IMAGING_JBIG2HUFFMANDECODER_H
#define FRAMEWORK_IMAGING_JBIG2HUFFMANDECODER_H

#include <cstddef>
#include <cstdint>
#include <vector>

class JBIG2SegmentReader;

/// One line of a table: the values value to value + 2^rangeLength - 1 (a lower-range line: value
/// and below), coded as the prefix followed by rangeLength bits.
struct JBIG2HuffmanLine {
    static constexpr int32_t kEnd = -1;
    static constexpr int32_t kOOB = -2;
    static constexpr int32_t kLower = -3;

    int32_t value = 0;
    uint32_t prefixLength = 0;
    int32_t rangeLength = 0;  ///< bits after the prefix, or one of the marks above
    uint32_t code = 0;
};

/// A table: its lines, the end line last. Build gives the prefix codes (T.88 B.3).
class JBIG2HuffmanTable
{
public:
    JBIG2HuffmanTable() = default;
    /// Lines as T.88 lists them; the end line is added.
    explicit JBIG2HuffmanTable(std::vector<JBIG2HuffmanLine> lines);

    /// Gives the codes: lines without a prefix go last, the others in order of prefix length
    /// (their order kept among equals), each code the previous one plus 1 shifted left by the
    /// growth of the length. False when the lengths cannot make a prefix code (too long, or more
    /// codes than a length holds).
    bool Build();
    const std::vector<JBIG2HuffmanLine>& GetLines() const { return mLines; }

    /// The standard table B.n, n from 1 to 15, with its codes.
    static const JBIG2HuffmanTable& Standard(int n);

private:
    std::vector<JBIG2HuffmanLine> mLines;
};

/// Reads bits most significant first; a byte missing at the end of the data reads as 0xFF.
class JBIG2HuffmanDecoder
{
public:
    explicit JBIG2HuffmanDecoder(JBIG2SegmentReader* input = nullptr) : mInput(input) {}
    void SetInput(JBIG2SegmentReader* input) { mInput = input; }

    /// Drops the bits left of the current byte.
    void Reset() { mBits = 0; }
    /// True once reading has gone far past the end of the data (as the arithmetic decoder's).
    bool IsExhausted() const { return mPastEnd > 64; }
    void ClearExhausted() { mPastEnd = 0; }
    uint32_t ReadBits(uint32_t n);
    uint32_t ReadBit() { return ReadBits(1); }
    /// Decodes a value: false for out-of-band or when no line matches.
    bool Decode(int32_t& value, const JBIG2HuffmanTable& table);

private:
    JBIG2SegmentReader* mInput;
    uint32_t mByte = 0;
    uint32_t mBits = 0;
    uint32_t mPastEnd = 0;
};

#endif // FRAMEWORK_IMAGING_JBIG2HUFFMANDECODER_H
