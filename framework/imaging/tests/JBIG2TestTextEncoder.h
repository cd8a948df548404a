// framework/imaging/tests/JBIG2TestTextEncoder.h - the test encoder's symbol, text and halftone parts.
#ifndef FRAMEWORK_IMAGING_TESTS_JBIG2TESTTEXTENCODER_H
#define FRAMEWORK_IMAGING_TESTS_JBIG2TESTTEXTENCODER_H

#include "JBIG2TestEncoder.h"

class JBIG2HuffmanTable;

/// Writes bits most significant first and values with Huffman tables.
class JBIG2TestBitWriter
{
public:
    void Put(uint32_t value, uint32_t bits);
    /// The value's line of the table, its prefix and range bits; OOB with oob set.
    void Put(int32_t value, const JBIG2HuffmanTable& table, bool oob = false);
    /// Pads the last byte with zero bits.
    void Align();
    void Append(const Bytes& bytes);
    Bytes Take();

private:
    Bytes mOut;
    uint32_t mAcc = 0;
    uint32_t mCount = 0;
};

/// One symbol instance of a text region: the symbol's number and where its reference corner lies.
struct TextInstance {
    TextInstance(uint32_t i, int32_t ss, int32_t tt) : id(i), s(ss), t(tt) {}

    uint32_t id;
    int32_t s, t;
    bool refine = false;
    TestBitmap refined;  ///< with refine: what the symbol becomes (same size)
};
/// Symbols coded in a symbol dictionary in the order given (which the encoder keeps: symbols
/// are grouped by height in the order they come, so give them sorted by height, and within a
/// height by width for the Huffman form).
struct SymbolDictOptions {
    bool huffman = false;
    bool mmr = false;  ///< Huffman form: the collective bitmap MMR coded, else uncompressed
    int templ = 0;
    bool retainContexts = false;
    /// Huffman form: a custom table for the height deltas (the dictionary must then refer to
    /// the code table segment that holds it), else table B.4.
    const JBIG2HuffmanTable* deltaHeights = nullptr;
    /// The symbols of the dictionaries referred to (the input symbols).
    const std::vector<TestBitmap>* inputs = nullptr;
    /// Which of the input symbols and then the new ones are exported; empty: the new ones.
    std::vector<bool> exported;
    /// New symbol i is refined from symbol refinedFrom[i] of the input symbols followed by the
    /// new ones, at offsets (i % 3 - 1, i % 2) (refinement and aggregate coding, one instance
    /// each); empty: every one coded as a generic region or in a collective bitmap.
    std::vector<uint32_t> refinedFrom;
    /// Arithmetic form with refinedFrom: where aggregates[i] holds two or more instances (of
    /// the symbols before new symbol i, by t and then s, placed by their top-left corners),
    /// that symbol is coded as their text region instead, and must be what they make.
    std::vector<std::vector<TextInstance>> aggregates;
    int rTemplate = 0;
};
Bytes SymbolDictData(const std::vector<TestBitmap>& symbols, const SymbolDictOptions& options);
/// What the instances of an aggregate symbol make of the symbols, each OR-ed in by its top-left
/// corner (refined ones as refined), in a bitmap just wide and tall enough.
TestBitmap AggregateBitmap(const std::vector<TestBitmap>& symbols, const std::vector<TextInstance>& parts);

struct TextRegionOptions {
    bool huffman = false;
    uint32_t refCorner = 1;
    bool transposed = false;
    uint8_t op = 0;
    int defaultPixel = 0;
    int32_t dsOffset = 0;
    bool refine = false;
    int rTemplate = 0;
    uint32_t logStrips = 0;
};
/// Text region segment data; instances must come strip by strip (a strip holds the t from a
/// multiple of 2^logStrips up to the next), sorted by s within a strip.
Bytes TextRegionData(uint32_t width, uint32_t height, uint32_t x, uint32_t y, const std::vector<TestBitmap>& symbols,
                     const std::vector<TextInstance>& instances, const TextRegionOptions& options);
/// Code table segment data: lines of (prefix length, range length) from low in steps of the
/// ranges up to high, then the prefix lengths of the lower and upper range lines.
Bytes CodeTableData(int32_t low, int32_t high, const std::vector<std::pair<uint32_t, uint32_t>>& lines,
                    uint32_t lowerPrefix, uint32_t upperPrefix);

/// Pattern dictionary data of the patterns (all one size).
Bytes PatternDictData(const std::vector<TestBitmap>& patterns, bool mmr, int templ);
/// Halftone region data over a grid of gray values (gridWidth per row), cells placed from
/// (gx, gy) by the vector (rx, ry) in 1/256 pixel.
struct HalftoneOptions {
    bool mmr = false;
    int templ = 0;
    bool skip = false;
    uint8_t op = 0;
    int defaultPixel = 0;
    uint8_t regionOp = 0;  ///< how the region goes into the page
    int32_t gx = 0, gy = 0;
    uint16_t rx = 0, ry = 0;
};
Bytes HalftoneRegionData(uint32_t width, uint32_t height, uint32_t x, uint32_t y, uint32_t patterns,
                         uint32_t patternWidth, uint32_t patternHeight, const std::vector<uint32_t>& gray,
                         uint32_t gridWidth, const HalftoneOptions& options);

#endif // FRAMEWORK_IMAGING_TESTS_JBIG2TESTTEXTENCODER_H
