// framework/imaging/tests/JBIG2TestTextEncoder.cpp
#include "JBIG2TestTextEncoder.h"

#include "JBIG2HuffmanDecoder.h"

#include <algorithm>

namespace {

// Counts up to the smallest n with 2^n at least count, so 12 symbols need 4 bits and 0 or 1 need
// none. The shift is done in 64 bits so that it stays defined for counts above 2^31.
uint32_t CodeLength(uint64_t count)
{
    uint32_t n = 0;
    while ((uint64_t(1) << n) < count) ++n;
    return n;
}

// Context bits of each generic region template, indexed by template number; 1 shifted by this
// gives the size of the statistics array.
const uint32_t kGenericBits[4] = {16, 13, 10, 10};

// Sets the bitmaps from up to but not including to side by side in one. The height comes from the
// first, so the range must not be empty and its bitmaps must share one height.
TestBitmap Collective(const std::vector<TestBitmap>& parts, size_t from, size_t to)
{
    uint32_t width = 0;
    for (size_t i = from; i < to; ++i) width += parts[i].width;
    TestBitmap all(width, parts[from].height);
    uint32_t x0 = 0;
    for (size_t i = from; i < to; ++i) {
        for (uint32_t y = 0; y < all.height; ++y)
            for (uint32_t x = 0; x < parts[i].width; ++x) all.Set(x0 + x, y, parts[i].Get(x, y));
        x0 += parts[i].width;
    }
    return all;
}

// The t where the strip of t starts.
int32_t StripOf(int32_t t, uint32_t logStrips)
{
    const int32_t strips = int32_t(1) << logStrips;
    // Rounds down for negative t too, where plain division would round towards zero: with strips
    // of 4, t 5 gives 4, while t -1 gives -((3 + 1) / 4) * 4 = -4.
    return (t >= 0 ? t / strips : -((strips - 1 - t) / strips)) * strips;
}

// How far an instance moves the current s beyond its start.
int32_t Advance(const TestBitmap& symbol, const TextRegionOptions& o)
{
    // The current s rests on the symbol's last column, or last row when transposed, hence the 1
    // taken off.
    return int32_t(o.transposed ? symbol.height : symbol.width) - 1;
}

// Passed both as the x and as the y offsets, which puts both adaptive pixels at (-1, -1). The
// segment headers must state the same bytes, 0xFF each.
const int8_t kRefinementAT[2] = {-1, -1};

// The statistics of the arithmetic text region procedure, which a symbol dictionary shares
// with the aggregate symbols inside it.
struct TextStats {
    // The ID statistics depend on the code length, 32 entries for 4 bits, so the length given here
    // must be the one later passed to EncodeIAID.
    explicit TextStats(uint32_t codeLength) : iaid(size_t(2) << codeLength, 0) {}
    // Members are initialised in order of declaration, so iadt has to stay first: the others start
    // as copies of its zeroed array and then adapt separately.
    std::vector<uint8_t> iadt = std::vector<uint8_t>(512), iafs = iadt, iads = iadt, iait = iadt, iari = iadt,
                         iardw = iadt, iardh = iadt, iardx = iadt, iardy = iadt;
    std::vector<uint8_t> iaid;
    std::vector<uint8_t> refinement = std::vector<uint8_t>(size_t(1) << 13);
};

// The instances in arithmetic text region coding; a refined one keeps its symbol's size and
// place.
void EncodeTextInto(JBIG2TestMQEncoder& enc, TextStats& st, const std::vector<TestBitmap>& symbols,
                    const std::vector<TextInstance>& instances, const TextRegionOptions& o, uint32_t codeLength)
{
    const int32_t strips = int32_t(1) << o.logStrips;
    // The initial strip position, coded as 0, which matches stripT starting at 0 below.
    enc.EncodeInt(0, st.iadt);
    int32_t stripT = 0, firstS = 0;
    for (size_t i = 0; i < instances.size();) {
        const int32_t strip = StripOf(instances[i].t, o.logStrips);
        // Both values are multiples of strips, so the division is exact: with strips of 4, going
        // from strip 0 to strip 16 codes 4.
        enc.EncodeInt((strip - stripT) / strips, st.iadt);
        stripT = strip;
        int32_t curS = 0;
        // Shares i with the outer loop and stops at the first instance of another strip. The
        // instances are never sorted here, so the caller's order decides the strips.
        for (bool first = true; i < instances.size() && StripOf(instances[i].t, o.logStrips) == stripT;
             ++i, first = false) {
            const TextInstance& in = instances[i];
            if (first) {
                // The first s of a strip is relative to the first s of the strip before, not to
                // where that strip ended.
                enc.EncodeInt(in.s - firstS, st.iafs);
                firstS = in.s;
            } else {
                // The reader adds dsOffset back. A symbol 5 wide at s 3 leaves curS at 7, so a
                // next s of 10 codes 3, or 5 when dsOffset is -2.
                enc.EncodeInt(in.s - curS - o.dsOffset, st.iads);
            }
            // With strips of one row the t of the strip is already exact, and the reader expects
            // no value here.
            if (strips > 1) enc.EncodeInt(in.t - stripT, st.iait);
            enc.EncodeIAID(in.id, codeLength, st.iaid);
            if (o.refine) {
                enc.EncodeInt(in.refine ? 1 : 0, st.iari);
                if (in.refine) {
                    // Zero differences in width, height, x and y, in that order; each has its own
                    // statistics.
                    for (std::vector<uint8_t>* stats : {&st.iardw, &st.iardh, &st.iardx, &st.iardy})
                        enc.EncodeInt(0, *stats);
                    EncodeRefinementInto(enc, st.refinement, in.refined, symbols[in.id], 0, 0, o.rTemplate, false,
                                         kRefinementAT, kRefinementAT);
                }
            }
            // Uses the unrefined symbol, which is right only because in.refined has the same size.
            curS = in.s + Advance(symbols[in.id], o);
        }
        // The out-of-band value takes the place of a further s difference and ends the strip.
        enc.EncodeInt(0, st.iads, true);
    }
}

} // namespace

// Collects bits in mAcc and moves them to mOut at every eighth, so fewer than 8 are pending
// between calls. A bits of 0 writes nothing, and bits of value above the given number are dropped.
void JBIG2TestBitWriter::Put(uint32_t value, uint32_t bits)
{
    for (int i = int(bits) - 1; i >= 0; --i) {
        mAcc = (mAcc << 1) | ((value >> i) & 1);
        if (++mCount == 8) {
            mOut.push_back(uint8_t(mAcc));
            mAcc = mCount = 0;
        }
    }
}

// Goes through the table's lines in order and takes the first whose range holds the value, writing
// its prefix code and then the distance from the line's start.
void JBIG2TestBitWriter::Put(int32_t value, const JBIG2HuffmanTable& table, bool oob)
{
    for (const JBIG2HuffmanLine& line : table.GetLines()) {
        if (line.rangeLength == JBIG2HuffmanLine::kEnd || line.prefixLength == 0) break;
        if (oob) {
            if (line.rangeLength != JBIG2HuffmanLine::kOOB) continue;
            Put(line.code, line.prefixLength);
            return;
        }
        if (line.rangeLength == JBIG2HuffmanLine::kOOB) continue;
        if (line.rangeLength == JBIG2HuffmanLine::kLower) {
            if (value > line.value) continue;
            Put(line.code, line.prefixLength);
            // The lower range line counts downwards: with a line value of 0, a value of -3 is
            // written as 3 in 32 bits.
            Put(uint32_t(int64_t(line.value) - value), 32);
            return;
        }
        // Needs 64 bits because a range length may be 32. A line at 9 with range length 3 covers 9
        // to 16, so 12 is written as its prefix followed by 3 in 3 bits.
        const int64_t high = int64_t(line.value) + (int64_t(1) << line.rangeLength) - 1;
        if (value < line.value || value > high) continue;
        Put(line.code, line.prefixLength);
        Put(uint32_t(int64_t(value) - line.value), uint32_t(line.rangeLength));
        return;
    }
    // No line can express the value, for instance a height difference of 0 in a table starting at
    // 1; stopping here keeps a wrong stream from being written.
    std::abort();
}

void JBIG2TestBitWriter::Align()
{
    // Without the test a writer already on a byte boundary would get a whole extra zero byte.
    if (mCount) Put(0, 8 - mCount);
}

void JBIG2TestBitWriter::Append(const Bytes& bytes)
{
    // The bytes are copied whole, so pending bits must be flushed first or they would end up after
    // the data.
    Align();
    mOut.insert(mOut.end(), bytes.begin(), bytes.end());
}

Bytes JBIG2TestBitWriter::Take()
{
    Align();
    // Moves the buffer out, so take the result once, after the last Put.
    return std::move(mOut);
}

// Writes the header and counts, then the new symbols by height class, then the export runs. A
// refined symbol is added to the list of known symbols once coded, so that later ones can refer to
// it by number.
Bytes SymbolDictData(const std::vector<TestBitmap>& symbols, const SymbolDictOptions& o)
{
    const uint32_t n = uint32_t(symbols.size());
    std::vector<TestBitmap> all = o.inputs ? *o.inputs : std::vector<TestBitmap>();
    // Taken before new symbols are added to all: new symbol i has the number inputs + i.
    const uint32_t inputs = uint32_t(all.size());
    std::vector<bool> exported = o.exported;
    if (exported.empty()) {
        // By default the inputs are held back and the new symbols exported; resize fills just the
        // added places with true.
        exported.assign(inputs, false);
        exported.resize(inputs + n, true);
    }
    uint32_t exportedCount = 0;
    for (bool e : exported) exportedCount += e ? 1 : 0;
    // Alternating runs of symbols not exported and exported, the first maybe empty.
    std::vector<int32_t> runs;
    for (size_t i = 0; i < exported.size();) {
        // An even number of runs so far means a run of symbols not exported is next. With 3 inputs
        // and 5 new symbols the default gives 3, 5; without inputs it gives 0, 5.
        size_t j = i;
        while (j < exported.size() && exported[j] == (runs.size() % 2 == 1)) ++j;
        runs.push_back(int32_t(j - i));
        i = j;
    }
    // Only refinedFrom switches this coding on; aggregates without it has no effect.
    const bool refAgg = !o.refinedFrom.empty();
    Bytes d;
    // The value 3 in bits 2 and 3 selects a custom height table, which the reader takes from a
    // code table segment the dictionary refers to.
    const uint32_t flags = (o.huffman ? 1u : 0u) | (refAgg ? 2u : 0u) | uint32_t(o.templ) << 10 |
                           (o.retainContexts ? 1u << 9 : 0u) | (o.deltaHeights ? 3u << 2 : 0u) |
                           uint32_t(o.rTemplate) << 12;
    PutU16(d, flags);
    const ATPixels at = DefaultGenericAT(o.templ);
    // Template 0 has four adaptive pixels and the others one; the Huffman form has no generic
    // coding and leaves them out.
    if (!o.huffman)
        for (int i = 0; i < (o.templ == 0 ? 4 : 1); ++i) {
            d.push_back(uint8_t(at.x[i]));
            d.push_back(uint8_t(at.y[i]));
        }
    // The two refinement pixels of kRefinementAT; refinement template 1 has none.
    if (refAgg && o.rTemplate == 0) d.insert(d.end(), 4, uint8_t(0xFF));
    PutU32(d, exportedCount);
    PutU32(d, n);
    if (!o.huffman) {
        JBIG2TestMQEncoder enc;
        std::vector<uint8_t> generic(size_t(1) << kGenericBits[o.templ], 0), iadh(512, 0), iadw(512, 0), iaex(512, 0),
            iaai(512, 0);
        // Counts all new symbols, even those not coded yet, because the reader fixes the ID length
        // at the start: 12 inputs and 7 new symbols make 19, hence 5 bits.
        const uint32_t codeLength = CodeLength(uint64_t(inputs) + n);
        // One set of statistics for the whole dictionary, shared by single refinements and
        // aggregates, so each symbol's coding depends on those before it.
        TextStats text(codeLength);
        TextRegionOptions aggregate;
        aggregate.refine = true;
        aggregate.rTemplate = o.rTemplate;
        uint32_t height = 0;
        for (size_t i = 0; i < n;) {
            // The unsigned difference wraps when the height falls and the cast makes it negative,
            // which the arithmetic integer coding can express.
            enc.EncodeInt(int32_t(symbols[i].height - height), iadh);
            height = symbols[i].height;
            uint32_t width = 0;
            // A height class runs as long as the height stays the same, and widths are coded as
            // differences within it, starting from 0.
            for (; i < n && symbols[i].height == height; ++i) {
                enc.EncodeInt(int32_t(symbols[i].width) - int32_t(width), iadw);
                width = symbols[i].width;
                // Lists of no or one instance take the single refinement below, and aggregates may
                // be shorter than symbols.
                if (refAgg && i < o.aggregates.size() && o.aggregates[i].size() > 1) {
                    enc.EncodeInt(int32_t(o.aggregates[i].size()), iaai);
                    // Works on all, so the parts may be input symbols or new symbols before this
                    // one.
                    EncodeTextInto(enc, text, all, o.aggregates[i], aggregate, codeLength);
                } else if (refAgg) {
                    // Offsets vary with the symbol number: symbol 5 gets dx 1 and dy 1, symbol 0
                    // gets dx -1 and dy 0.
                    const int32_t dx = int32_t(i % 3) - 1, dy = int32_t(i % 2);
                    // A count of 1 selects the short form, just an ID and two offsets, without
                    // strips or size differences.
                    enc.EncodeInt(1, iaai);
                    // Must be below inputs + i, since all holds no later symbols yet.
                    enc.EncodeIAID(o.refinedFrom[i], codeLength, text.iaid);
                    enc.EncodeInt(dx, text.iardx);
                    enc.EncodeInt(dy, text.iardy);
                    EncodeRefinementInto(enc, text.refinement, symbols[i], all[o.refinedFrom[i]], dx, dy, o.rTemplate,
                                         false, kRefinementAT, kRefinementAT);
                } else {
                    EncodeGenericInto(enc, generic, symbols[i], o.templ, false, at);
                }
                all.push_back(symbols[i]);
            }
            // An out-of-band width closes the height class.
            enc.EncodeInt(0, iadw, true);
        }
        for (int32_t run : runs) enc.EncodeInt(run, iaex);
        const Bytes coded = enc.Finish();
        d.insert(d.end(), coded.begin(), coded.end());
        return d;
    }
    JBIG2TestBitWriter w;
    // Lives across symbols although each gets a new MQ encoder: the coder restarts, but the
    // statistics carry on.
    std::vector<uint8_t> refinement(size_t(1) << 13, 0);
    uint32_t height = 0;
    for (size_t i = 0; i < n;) {
        // Table B.4 starts at 1, so here heights must rise from class to class; a fall ends in the
        // abort of Put.
        w.Put(int32_t(symbols[i].height - height), o.deltaHeights ? *o.deltaHeights : JBIG2HuffmanTable::Standard(4));
        height = symbols[i].height;
        uint32_t width = 0;
        const size_t first = i;
        for (; i < n && symbols[i].height == height; ++i) {
            // Table B.2 has no negative values, so widths must not fall within a height class.
            w.Put(int32_t(symbols[i].width - width), JBIG2HuffmanTable::Standard(2));
            width = symbols[i].width;
            if (refAgg) {
                // One instance: the symbol ID in plain bits, the offsets, and the refinement's
                // own arithmetic data, byte aligned, BMSIZE bytes long.
                const int32_t dx = int32_t(i % 3) - 1, dy = int32_t(i % 2);
                w.Put(1, JBIG2HuffmanTable::Standard(1));
                w.Put(o.refinedFrom[i], CodeLength(uint64_t(inputs) + n));
                w.Put(dx, JBIG2HuffmanTable::Standard(15));
                w.Put(dy, JBIG2HuffmanTable::Standard(15));
                JBIG2TestMQEncoder enc;
                EncodeRefinementInto(enc, refinement, symbols[i], all[o.refinedFrom[i]], dx, dy, o.rTemplate, false,
                                     kRefinementAT, kRefinementAT);
                const Bytes coded = enc.Finish();
                // The size precedes the data, which is why the refinement is coded into a separate
                // encoder first.
                w.Put(int32_t(coded.size()), JBIG2HuffmanTable::Standard(1));
                w.Append(coded);
                all.push_back(symbols[i]);
            }
        }
        w.Put(0, JBIG2HuffmanTable::Standard(2), true);
        // Refined symbols carry their bitmaps inline, so no collective bitmap follows.
        if (refAgg) continue;
        const TestBitmap collective = Collective(symbols, first, i);
        const Bytes rows = o.mmr ? EncodeMMR(collective, false) : PackRows(collective);
        // A size of 0 tells the reader that the rows are uncompressed; their length then follows
        // from the width and height.
        w.Put(o.mmr ? int32_t(rows.size()) : 0, JBIG2HuffmanTable::Standard(1));
        w.Append(rows);
    }
    for (int32_t run : runs) w.Put(run, JBIG2HuffmanTable::Standard(1));
    const Bytes coded = w.Take();
    d.insert(d.end(), coded.begin(), coded.end());
    return d;
}

// Sizes the bitmap first, then draws. The s and t are converted to unsigned, so they must not be
// negative. Widths 5 at s 0 and 7 at s 6 give 13 columns.
TestBitmap AggregateBitmap(const std::vector<TestBitmap>& symbols, const std::vector<TextInstance>& parts)
{
    uint32_t width = 0, height = 0;
    for (const TextInstance& part : parts) {
        width = std::max(width, uint32_t(part.s) + symbols[part.id].width);
        height = std::max(height, uint32_t(part.t) + symbols[part.id].height);
    }
    TestBitmap all(width, height);
    for (const TextInstance& part : parts) {
        const TestBitmap& shape = part.refine ? part.refined : symbols[part.id];
        for (uint32_t y = 0; y < shape.height; ++y)
            for (uint32_t x = 0; x < shape.width; ++x)
                if (shape.Get(x, y)) all.Set(uint32_t(part.s) + x, uint32_t(part.t) + y, 1);
    }
    return all;
}

// Writes the region header, the flags and the instance count, then the instances in either coding.
// IDs index symbols, which must therefore list the symbols of the dictionaries referred to in the
// reader's order.
Bytes TextRegionData(uint32_t width, uint32_t height, uint32_t x, uint32_t y, const std::vector<TestBitmap>& symbols,
                     const std::vector<TextInstance>& instances, const TextRegionOptions& o)
{
    Bytes d = RegionInfo(width, height, x, y, 0);
    // The offset is stored in 5 bits as two's complement, so -2 becomes 0x1E and the range is -16
    // to 15.
    const uint32_t flags = (o.huffman ? 1u : 0u) | (o.refine ? 2u : 0u) | o.logStrips << 2 | o.refCorner << 4 |
                           (o.transposed ? 1u : 0u) << 6 | uint32_t(o.op & 3) << 7 | uint32_t(o.defaultPixel) << 9 |
                           (uint32_t(o.dsOffset) & 0x1F) << 10 | uint32_t(o.rTemplate) << 15;
    PutU16(d, flags);
    // Zero selects the first standard table for each field, which fixes the tables used below:
    // B.6, B.8, B.11, B.14 and B.1. Changing one side alone breaks the stream.
    if (o.huffman) PutU16(d, 0);
    if (o.refine && o.rTemplate == 0) d.insert(d.end(), 4, uint8_t(kRefinementAT[0]));
    PutU32(d, uint32_t(instances.size()));
    const uint32_t codeLength = CodeLength(symbols.size());
    if (!o.huffman) {
        JBIG2TestMQEncoder enc;
        TextStats stats(codeLength);
        EncodeTextInto(enc, stats, symbols, instances, o, codeLength);
        const Bytes coded = enc.Finish();
        d.insert(d.end(), coded.begin(), coded.end());
        return d;
    }
    const int32_t strips = int32_t(1) << o.logStrips;
    std::vector<uint8_t> refinement(size_t(1) << 13, 0);
    // The symbol ID table: every symbol coded in codeLength bits.
    JBIG2TestBitWriter w;
    // Gives a 1-bit prefix to the run codes 0 and codeLength and none to the rest. For 4-bit IDs
    // these are entries 0 and 4, whose codes become 0 and 1.
    for (uint32_t i = 0; i < 35; ++i) w.Put(i == 0 || i == codeLength ? 1 : 0, 4);
    const uint32_t lengthCode = codeLength == 0 ? 0 : 1;
    for (size_t i = 0; i < symbols.size(); ++i) w.Put(lengthCode, 1);
    w.Align();
    // Table B.11 has no 0: the first strip starts one strip above its t.
    w.Put(1, JBIG2HuffmanTable::Standard(11));
    // The reader negates the initial value, so its 1 means -strips. A first t of 2 in strips of 2
    // then codes (2 + 2) / 2 = 2.
    int32_t stripT = -strips, firstS = 0;
    for (size_t i = 0; i < instances.size();) {
        const int32_t strip = StripOf(instances[i].t, o.logStrips);
        // Must be at least 1, so strips have to rise strictly and the first t must not be
        // negative.
        w.Put((strip - stripT) / strips, JBIG2HuffmanTable::Standard(11));
        stripT = strip;
        int32_t curS = 0;
        for (bool first = true; i < instances.size() && StripOf(instances[i].t, o.logStrips) == stripT;
             ++i, first = false) {
            const TextInstance& in = instances[i];
            if (first) {
                w.Put(in.s - firstS, JBIG2HuffmanTable::Standard(6));
                firstS = in.s;
            } else {
                w.Put(in.s - curS - o.dsOffset, JBIG2HuffmanTable::Standard(8));
            }
            if (strips > 1) w.Put(uint32_t(in.t - stripT), o.logStrips);
            // With all codes of equal length, the assigned prefix code of a symbol is its own
            // number, so the ID goes out in plain bits.
            w.Put(in.id, codeLength);
            if (o.refine) {
                w.Put(in.refine ? 1 : 0, 1);
                if (in.refine) {
                    for (int k = 0; k < 4; ++k) w.Put(0, JBIG2HuffmanTable::Standard(14));
                    // Each refinement's arithmetic data, byte aligned, BMSIZE bytes long.
                    JBIG2TestMQEncoder enc;
                    EncodeRefinementInto(enc, refinement, in.refined, symbols[in.id], 0, 0, o.rTemplate, false,
                                         kRefinementAT, kRefinementAT);
                    const Bytes coded = enc.Finish();
                    w.Put(int32_t(coded.size()), JBIG2HuffmanTable::Standard(1));
                    // Aligns before the data, and as whole bytes are added, the next field starts
                    // on a byte boundary too.
                    w.Append(coded);
                }
            }
            curS = in.s + Advance(symbols[in.id], o);
        }
        w.Put(0, JBIG2HuffmanTable::Standard(8), true);
    }
    const Bytes coded = w.Take();
    d.insert(d.end(), coded.begin(), coded.end());
    return d;
}

// The line count is not stored: the reader adds up the ranges from low until it reaches high.
// Lines of range length 3 from 1 cover 1 to 8 and 9 to 16, so high must be 17.
Bytes CodeTableData(int32_t low, int32_t high, const std::vector<std::pair<uint32_t, uint32_t>>& lines,
                    uint32_t lowerPrefix, uint32_t upperPrefix)
{
    // Fields of 3 bits for the prefix lengths and 4 for the range lengths; no out-of-band line.
    Bytes d;
    // The flags store each field size less one, here 2 and 3, so prefix lengths must stay below 8
    // and range lengths below 16.
    d.push_back(uint8_t((3 - 1) << 1 | (4 - 1) << 4));
    PutU32(d, uint32_t(low));
    PutU32(d, uint32_t(high));
    JBIG2TestBitWriter w;
    for (const auto& line : lines) {
        w.Put(line.first, 3);
        w.Put(line.second, 4);
    }
    w.Put(lowerPrefix, 3);
    w.Put(upperPrefix, 3);
    const Bytes bits = w.Take();
    d.insert(d.end(), bits.begin(), bits.end());
    return d;
}

// Codes all patterns as one wide bitmap. The size comes from the first, so the list must not be
// empty, and width and height have to fit in a byte.
Bytes PatternDictData(const std::vector<TestBitmap>& patterns, bool mmr, int templ)
{
    Bytes d;
    d.push_back(uint8_t((mmr ? 1 : 0) | templ << 1));
    d.push_back(uint8_t(patterns[0].width));
    d.push_back(uint8_t(patterns[0].height));
    // The header holds the largest gray value rather than the count: 8 patterns write 7.
    PutU32(d, uint32_t(patterns.size() - 1));
    const TestBitmap all = Collective(patterns, 0, patterns.size());
    Bytes coded;
    if (mmr) {
        coded = EncodeMMR(all, false);
    } else {
        // The first adaptive pixel lies one pattern width to the left, at the same place in the
        // previous pattern, which is (-4, 0) for patterns 4 wide.
        const ATPixels at{{int8_t(-int32_t(patterns[0].width)), -3, 2, -2}, {0, -1, -2, -2}};
        coded = EncodeGeneric(all, templ, false, at);
    }
    d.insert(d.end(), coded.begin(), coded.end());
    return d;
}

Bytes HalftoneRegionData(uint32_t width, uint32_t height, uint32_t x, uint32_t y, uint32_t patterns,
                         uint32_t patternWidth, uint32_t patternHeight, const std::vector<uint32_t>& gray,
                         uint32_t gridWidth, const HalftoneOptions& o)
{
    // The gray values are stored row by row, so their number must be a multiple of gridWidth,
    // which must not be 0.
    const uint32_t gridHeight = uint32_t(gray.size() / gridWidth);
    Bytes d = RegionInfo(width, height, x, y, o.regionOp);
    d.push_back(uint8_t((o.mmr ? 1 : 0) | o.templ << 1 | (o.skip ? 8 : 0) | (o.op & 7) << 4 | o.defaultPixel << 7));
    PutU32(d, gridWidth);
    PutU32(d, gridHeight);
    PutU32(d, uint32_t(o.gx));
    PutU32(d, uint32_t(o.gy));
    PutU16(d, o.rx);
    PutU16(d, o.ry);
    // Stays all zero unless skipping is on, so the plane loop can test it either way.
    TestBitmap skip(gridWidth, gridHeight);
    if (o.skip)
        for (uint32_t m = 0; m < gridHeight; ++m)
            for (uint32_t n = 0; n < gridWidth; ++n) {
                // Column steps add (rx, -ry) and row steps (ry, rx). The shift rounds down: gx
                // -1536 with rx 896 puts cell 1 at -640 / 256, so at -3.
                const int64_t cx = (int64_t(o.gx) + int64_t(m) * o.ry + int64_t(n) * o.rx) >> 8;
                const int64_t cy = (int64_t(o.gy) + int64_t(m) * o.rx - int64_t(n) * o.ry) >> 8;
                // Only cells wholly outside are skipped. With patterns 4 wide, cx -6 is out since
                // -6 + 4 is not above 0, but cx -3 still shows one column.
                if (cx + patternWidth <= 0 || cx >= width || cy + patternHeight <= 0 || cy >= height) skip.Set(n, m, 1);
            }
    const uint32_t bpp = CodeLength(patterns);
    const ATPixels at{{int8_t(o.templ <= 1 ? 3 : 2), -3, 2, -2}, {-1, -1, -2, -2}};
    JBIG2TestMQEncoder enc;
    std::vector<uint8_t> stats(size_t(1) << kGenericBits[o.templ], 0);
    Bytes coded;
    // Planes go from the highest bit down, as the reader undoes the Gray coding of each with the
    // plane above it. The encoder and statistics carry on through all planes.
    for (int j = int(bpp) - 1; j >= 0; --j) {
        TestBitmap plane(gridWidth, gridHeight);
        for (uint32_t m = 0; m < gridHeight; ++m)
            for (uint32_t n = 0; n < gridWidth; ++n) {
                const uint32_t v = gray[size_t(m) * gridWidth + n];
                // Bit j of the Gray code, so 5 (101) is sent as 101 ^ 010 = 111. Skipped cells
                // stay 0.
                if (!skip.Get(n, m)) plane.Set(n, m, ((v ^ (v >> 1)) >> j) & 1);
            }
        if (o.mmr) {
            const Bytes p = EncodeMMR(plane, true);
            coded.insert(coded.end(), p.begin(), p.end());
        } else {
            EncodeGenericInto(enc, stats, plane, o.templ, false, at, o.skip ? &skip : nullptr);
        }
    }
    // The arithmetic planes form one stream, so it is finished once after the last; MMR planes
    // were appended one by one.
    if (!o.mmr) coded = enc.Finish();
    d.insert(d.end(), coded.begin(), coded.end());
    return d;
}
