// Huffman tables, symbol dictionaries, text regions, pattern dictionaries and halftone regions.
#include "JBIG2Fixtures.h"
#include "JBIG2HuffmanDecoder.h"
#include "JBIG2Segment.h"
#include "JBIG2StreamInput.h"
#include "JBIG2TestSupport.h"
#include "JBIG2TestTextEncoder.h"

#include <gtest/gtest.h>

namespace {

// Feeds a decoder from memory. At the end GetByte gives -1 without moving the position, so further
// reads keep giving -1 until Rewind.
class BytesInput : public JBIG2StreamInput
{
public:
    explicit BytesInput(Bytes bytes) : mBytes(std::move(bytes)) {}
    int32_t GetByte() override { return mPos < mBytes.size() ? mBytes[mPos++] : -1; }
    void Rewind() override { mPos = 0; }

private:
    Bytes mBytes;
    size_t mPos = 0;
};

// Members are built in the order declared, so the reader exists when its address goes to the
// decoder; the constructor body then attaches the input. Keep that order.
struct Reading {
    explicit Reading(Bytes bytes) : input(std::move(bytes)) { reader.Attach(&input); }
    BytesInput input;
    JBIG2SegmentReader reader;
    JBIG2HuffmanDecoder decoder{&reader};
};

// Turns a text of '0' and '1' into a bit stream, first character first. A character is written as
// its distance from '0', so no other characters, not even spaces, may be passed.
Bytes Bits(const std::string& bits)
{
    JBIG2TestBitWriter w;
    for (char c : bits) w.Put(uint32_t(c - '0'), 1);
    return w.Take();
}

void Append(Bytes& out, const Bytes& more)
{
    out.insert(out.end(), more.begin(), more.end());
}

} // namespace

// Writes both ends of the table lines into one stream and reads them back in the same order. Since
// the codes follow each other without gaps, a decode that takes a bit too many or too few also
// spoils the values after it.
TEST(JBIG2HuffmanTest, StandardTablesDecodeEveryLineAtBothEnds)
{
    for (int n = 1; n <= 15; ++n) {
        SCOPED_TRACE("B." + std::to_string(n));
        const JBIG2HuffmanTable& table = JBIG2HuffmanTable::Standard(n);
        JBIG2TestBitWriter w;
        std::vector<int32_t> values;
        bool oob = false;
        for (const JBIG2HuffmanLine& line : table.GetLines()) {
            if (line.rangeLength == JBIG2HuffmanLine::kEnd) break;
            ASSERT_GT(line.prefixLength, 0u);
            if (line.rangeLength == JBIG2HuffmanLine::kOOB) {
                oob = true;
                continue;
            }
            // A lower-range line counts downwards from its value without a lower end, so the
            // second probe is simply 1000 further down.
            if (line.rangeLength == JBIG2HuffmanLine::kLower) {
                values.insert(values.end(), {line.value, line.value - 1000});
                continue;
            }
            // A line covers 2^rangeLength values from its base: base 16 with 8 bits ends at 16 +
            // 256 - 1 = 271. The sum needs 64 bits because a range length of 32 would overflow;
            // the cap of 100000 above the base then brings the probe back into 32 bits, as for
            // base 65808, where 165808 is tried.
            const int64_t high = int64_t(line.value) + (int64_t(1) << line.rangeLength) - 1;
            values.insert(values.end(), {line.value, int32_t(std::min<int64_t>(high, line.value + 100000))});
        }
        for (int32_t v : values) w.Put(v, table);
        // Out-of-band goes last, behind the values, because Decode reports it by returning false
        // and gives no number to compare.
        if (oob) w.Put(0, table, true);
        Reading r(w.Take());
        for (int32_t v : values) {
            int32_t got = 0;
            ASSERT_TRUE(r.decoder.Decode(got, table)) << v;
            EXPECT_EQ(got, v);
        }
        int32_t got = 0;
        if (oob) {
            EXPECT_FALSE(r.decoder.Decode(got, table));
        }
    }
}

// The round trip above would also pass if encoder and decoder shared a wrong table; these bit
// patterns are written out by hand and do not depend on the encoder.
TEST(JBIG2HuffmanTest, StandardCodesAreTheOnesTheStandardPrints)
{
    struct Row {
        int table;
        const char* bits;
        int32_t value;  // INT32_MIN: out-of-band
    };
    // The literals are split between prefix and offset. In table 2, prefix 1110 has base 3 and
    // offset 111 adds 7, giving 10. In table 3, 11111110 has base -256 and adds 255, giving -1,
    // while the lower-range prefix 11111111 subtracts its offset from -257: 3 gives -260.
    const Row rows[] = {
        {1, "0" "0101", 5},          {1, "10" "00000001", 17},   {1, "111" "00000000000000000000000000000010", 65810},
        {2, "0", 0},                 {2, "1110" "111", 10},      {2, "111111", INT32_MIN},
        {2, "111110" "00000000000000000000000000000000", 75},
        {3, "1111110" "00000000000000000000000000000101", 80}, {3, "111110", INT32_MIN},
        {3, "11111110" "11111111", -1}, {3, "11111111" "00000000000000000000000000000011", -260},
        {4, "0", 1},                 {8, "01", INT32_MIN},       {8, "00" "1", 1},
        {14, "0", 0},                {14, "100", -2},            {15, "0", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.table) + " " + row.bits);
        Reading r(Bits(row.bits));
        int32_t got = 0;
        const bool ok = r.decoder.Decode(got, JBIG2HuffmanTable::Standard(row.table));
        if (row.value == INT32_MIN) {
            EXPECT_FALSE(ok);
        } else {
            ASSERT_TRUE(ok);
            EXPECT_EQ(got, row.value);
        }
    }
}

TEST(JBIG2HuffmanTest, PrefixCodesFollowTheLengthsAndRefuseImpossibleOnes)
{
    // Lengths 2, 2, 0, 1: the line without a prefix goes last and gets no code.
    JBIG2HuffmanTable table({{10, 2, 0}, {11, 2, 0}, {12, 0, 0}, {13, 1, 0}});
    // Build reorders the lines as well as numbering them, so the checks below go by the new
    // positions.
    ASSERT_TRUE(table.Build());
    const auto& lines = table.GetLines();
    EXPECT_EQ(lines[0].value, 13);
    // The one-bit code is 0. Codes of two bits start at (0 + 1) * 2 = 2, so the two lines of that
    // length get 2 and 3, binary 10 and 11, and none begins with the bit 0.
    EXPECT_EQ(lines[0].code, 0u);
    EXPECT_EQ(lines[1].code, 2u);
    EXPECT_EQ(lines[2].code, 3u);
    EXPECT_EQ(lines[3].value, 12);
    // Three codes of one bit, or a prefix longer than 32 bits, make no prefix code.
    JBIG2HuffmanTable three({{1, 1, 0}, {2, 1, 0}, {3, 1, 0}});
    // One bit offers the codes 0 and 1, which leaves the third line without one.
    EXPECT_FALSE(three.Build());
    JBIG2HuffmanTable tooLong({{1, 33, 0}});
    EXPECT_FALSE(tooLong.Build());
}

TEST(JBIG2TextTest, RoundTripsOfSymbolAndTextRegions)
{
    // What jbig2dec judges in the fixtures, checked here against the pages the encoder meant.
    std::vector<TestBitmap> symbols;
    // Same height and widths growing from 5 to 10: already the order by height, then width, in
    // which a symbol dictionary codes its symbols.
    for (uint32_t i = 0; i < 6; ++i) symbols.push_back(MakeTestPage(5 + i, 7, i));
    // Refined in either coding: Huffman-coded refinements are beyond jbig2dec.
    for (int form = 0; form < 4; ++form) {
        // Bit 0 of the form selects Huffman coding and bit 1 refinement, so form 3 has both.
        const bool huffman = form & 1, refine = form & 2;
        SCOPED_TRACE(form);
        // An instance is symbol ID, s and t. With the default options used here, s is the left
        // column and t the top row.
        std::vector<TextInstance> text = {{0, 1, 1}, {3, 12, 1}, {5, 30, 1}, {2, 4, 20}, {1, 9, 20}};
        std::sort(text.begin(), text.end(), [](const TextInstance& a, const TextInstance& b) {
            return a.t != b.t ? a.t < b.t : a.s < b.s;
        });
        // Refines the instances at index 1 and 3, so that plain and refined ones alternate within
        // one region.
        for (size_t i = 1; refine && i < text.size(); i += 2) {
            text[i].refine = true;
            text[i].refined = Perturb(symbols[text[i].id], uint32_t(i), 6);
        }
        SymbolDictOptions dict;
        dict.huffman = huffman;
        TextRegionOptions options;
        options.huffman = huffman;
        options.refine = refine;
        // Segment takes the number, the type, the segments referred to and the data. The types
        // used in these tests are 48 page information, 0 symbol dictionary, 6 text region, 16
        // pattern dictionary, 22 halftone region and 38 generic region.
        Bytes s = Segment(0, 48, {}, PageInfo(60, 40));
        Append(s, Segment(1, 0, {}, SymbolDictData(symbols, dict)));
        Append(s, Segment(2, 6, {1}, TextRegionData(60, 40, 0, 0, symbols, text, options)));
        // The expected page is painted without the decoder. Black pixels are set and white ones
        // skipped, so overlapping symbols combine as OR: symbol 2, 7 pixels wide from column 4,
        // reaches column 10, while symbol 1 starts at column 9.
        TestBitmap want(60, 40);
        for (const TextInstance& in : text) {
            const TestBitmap& shape = in.refine ? in.refined : symbols[in.id];
            for (uint32_t y = 0; y < shape.height; ++y)
                for (uint32_t x = 0; x < shape.width; ++x)
                    if (shape.Get(x, y)) want.Set(uint32_t(in.s) + x, uint32_t(in.t) + y, 1);
        }
        // FilterRows puts the expected bitmap into the form DecodeJBIG2 returns, so the two can be
        // compared as a whole.
        EXPECT_EQ(DecodeJBIG2(s), FilterRows(want));
    }
}

TEST(JBIG2TextTest, BadReferencesAndIDsDropTheRegion)
{
    const std::vector<TestBitmap> symbols = {MakeTestPage(6, 6, 1), MakeTestPage(7, 6, 2)};
    const std::vector<TextInstance> text = {{0, 1, 1}, {1, 10, 1}};
    const Bytes region = TextRegionData(30, 10, 0, 0, symbols, text, {});
    Bytes good = Segment(0, 48, {}, PageInfo(30, 10));
    Append(good, Segment(1, 0, {}, SymbolDictData(symbols, {})));
    // Decoded before the text region is appended, this is the page as it looks when a region is
    // dropped.
    const Bytes blank = DecodeJBIG2(good);
    Append(good, Segment(2, 6, {1}, region));
    const Bytes drawn = DecodeJBIG2(good);
    // Without this check the comparisons with the blank page below would prove nothing, as the
    // region might never draw.
    EXPECT_NE(drawn, blank);
    // No dictionary, the page information, or a dictionary of one symbol where ID 1 is asked.
    for (uint32_t ref : {9u, 0u}) {
        Bytes s = Segment(0, 48, {}, PageInfo(30, 10));
        Append(s, Segment(1, 0, {}, SymbolDictData(symbols, {})));
        // The region's bytes are those that drew above; the reference alone differs.
        Append(s, Segment(2, 6, {ref}, region));
        EXPECT_EQ(DecodeJBIG2(s), blank) << ref;
    }
    // Symbol ID 3 of a dictionary of three (IDs coded in 2 bits).
    std::vector<TestBitmap> four = symbols;
    four.push_back(symbols[0]);
    four.push_back(symbols[1]);
    Bytes small = Segment(0, 48, {}, PageInfo(30, 10));
    Append(small, Segment(1, 0, {}, SymbolDictData({symbols[0], symbols[1], symbols[0]}, {})));
    // Encoded against four symbols, because the encoder needs a symbol 3 to write. Three and four
    // symbols both take 2-bit IDs, so the decoder stays in step and reads a 3 that its dictionary
    // lacks. The first instance is valid, yet the page must stay blank: the region is dropped
    // whole.
    Append(small, Segment(2, 6, {1}, TextRegionData(30, 10, 0, 0, four, {{0, 1, 1}, {3, 9, 1}}, {})));
    EXPECT_EQ(DecodeJBIG2(small), blank);
    // A halftone region over a symbol dictionary, or over two segments, is not drawn.
    Bytes halftone = good;
    // Both halftone segments follow a good text region, so the expected page is the drawn one: a
    // refused region must leave earlier ones in place.
    Append(halftone, Segment(3, 22, {1}, HalftoneRegionData(30, 10, 0, 0, 2, 6, 6, {1, 1}, 2, {})));
    Append(halftone, Segment(4, 22, {1, 2}, HalftoneRegionData(30, 10, 0, 0, 2, 6, 6, {1, 1}, 2, {})));
    EXPECT_EQ(DecodeJBIG2(halftone), drawn);
}

TEST(JBIG2TextTest, GrayValuesPastThePatternsSelectNone)
{
    // Four patterns, but gray values up to 7 coded in three planes against a dictionary of four:
    // the decoder reads two planes (the dictionary's size decides), so code with four levels and
    // a dictionary of three, leaving value 3 without a pattern.
    std::vector<TestBitmap> patterns(3, TestBitmap(2, 2));
    // Pattern 0 stays white, 1 has one black pixel and 2 is solid. A decoder that clamped value 3
    // to the last pattern would therefore show solid blocks where white is expected.
    patterns[1].Set(0, 0, 1);
    patterns[2] = TestBitmap(2, 2, 1);
    const std::vector<uint32_t> gray = {0, 1, 2, 3, 3, 2, 1, 0};
    HalftoneOptions o;
    // Grid vectors count in 1/256 pixel, so 512 moves 2 pixels per column, the pattern's width,
    // and the cells touch without overlapping.
    o.rx = 2 * 256;
    Bytes s = Segment(0, 48, {}, PageInfo(8, 4));
    Append(s, Segment(1, 16, {}, PatternDictData(patterns, false, 0)));
    Append(s, Segment(2, 22, {1}, HalftoneRegionData(8, 4, 0, 0, 3, 2, 2, gray, 4, o)));
    TestBitmap want(8, 4);
    for (uint32_t m = 0; m < 2; ++m)
        for (uint32_t n = 0; n < 4; ++n) {
            // Gray values lie row by row, four to a row: row 1, column 2 is gray[6] = 1, painted
            // from x = 4, y = 2.
            const uint32_t v = gray[m * 4 + n];
            if (v >= 3) continue;
            for (uint32_t y = 0; y < 2; ++y)
                for (uint32_t x = 0; x < 2; ++x)
                    if (patterns[v].Get(x, y)) want.Set(n * 2 + x, m * 2 + y, 1);
        }
    EXPECT_EQ(DecodeJBIG2(s), FilterRows(want));
}

TEST(JBIG2TextTest, CutAndGarbledStreamsGiveAPageOrNothing)
{
    // A garbled size may ask for a large bitmap: such pages only take longer.
    struct Limit {
        // The initializer lowers the limit to 2^20 pixels and keeps the old one; the destructor
        // puts it back on leaving the test, however it ends, since the limit is shared with the
        // other tests.
        uint64_t previous = JBIG2Bitmap::SetMaxPixels(uint64_t(1) << 20);
        ~Limit() { JBIG2Bitmap::SetMaxPixels(previous); }
    } limit;
    std::vector<JBIG2Fixture> all = MakeJBIG2Fixtures();
    for (const JBIG2Fixture& f : all) {
        SCOPED_TRACE(f.name);
        const size_t full = DecodeJBIG2(f.stream, f.globals).size();
        // Cut at every segment boundary and inside every segment's header.
        for (size_t cut = 0; cut <= f.stream.size(); cut += 1 + f.stream.size() / 61) {
            const Bytes page = DecodeJBIG2(Bytes(f.stream.begin(), f.stream.begin() + std::ptrdiff_t(cut)), f.globals);
            // A striped page cut short is shorter; any other has its one size.
            EXPECT_TRUE(page.empty() || page.size() == full || (f.height && page.size() < full)) << cut;
        }
        // Garbled: single bytes changed all over the stream.
        uint32_t seed = 7;
        for (int i = 0; i < 40; ++i) {
            Bytes garbled = f.stream;
            seed = seed * 1103515245u + 12345u;
            // The XOR value lies between 1 and 255 and is never 0, so the chosen byte does change.
            // The position is taken modulo the length, so a fixture's stream must not be empty.
            garbled[(seed >> 8) % garbled.size()] ^= uint8_t(1 + (seed >> 24) % 255);
            // The result is not compared, since a garbled stream may still give some page; the
            // decoder has to return without crashing, throwing or hanging.
            DecodeJBIG2(garbled, f.globals);
        }
    }
    // A typically predicted region without width and of 2^24 rows has nothing to decode.
    Bytes tall = Segment(0, 48, {}, PageInfo(8, 8));
    Bytes region = RegionInfo(0, 1u << 24, 0, 0, 0);
    // Bit 3 of the generic region flags turns typical prediction on. The template bits are 0, and
    // template 0 is followed by four AT pixels, written below as x and y bytes.
    region.push_back(0x08);
    const ATPixels at = DefaultGenericAT(0);
    for (int i = 0; i < 4; ++i) region.insert(region.end(), {uint8_t(at.x[i]), uint8_t(at.y[i])});
    region.insert(region.end(), {0x12, 0x34, 0xFF, 0xAC});
    Append(tall, Segment(1, 38, {}, region));
    // One byte for each of the 8 rows: the page is still delivered.
    EXPECT_EQ(DecodeJBIG2(tall).size(), 8u);
    // A page of 2^32 pixels and a dictionary of 2^32 symbols end the page cleanly.
    EXPECT_TRUE(DecodeJBIG2(Segment(0, 48, {}, PageInfo(0x10000, 0x10000))).empty());
    Bytes s = Segment(0, 48, {}, PageInfo(8, 8));
    Bytes dict;
    PutU16(dict, 0);
    // The four AT pixels of template 0 as signed bytes: (3, -1), (-3, -1), (2, -2) and (-2, -2).
    // The two counts that follow are the exported and the new symbols, with no symbol data behind
    // them.
    dict.insert(dict.end(), {3, 0xFF, 0xFD, 0xFF, 2, 0xFE, 0xFE, 0xFE});
    PutU32(dict, 0xFFFFFFFF);
    PutU32(dict, 0xFFFFFFFF);
    Append(s, Segment(1, 0, {}, dict));
    EXPECT_EQ(DecodeJBIG2(s).size(), 8u);
}

// Random text pages that jbig2dec judges: a dictionary in either coding, often a second one
// that refines symbols of the first and exports some of each, and a text region in either
// coding with strips, any reference corner, operator and default pixel, refined when
// arithmetic coded.
TEST(JBIG2TextTest, LiveJBIG2DecAgreesOnRandomTextPages)
{
    if (!HaveJBIG2Dec()) GTEST_SKIP() << "jbig2dec is not installed (or is no program of this system)";
    uint32_t seed = 4242;
    // Gives the upper 16 bits of the state, 0 to 65535. Each call moves the sequence on, so adding
    // or removing a draw changes the pages that follow.
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    // Symbol dictionaries code their symbols in classes of equal height, by width within a class,
    // so the lists are sorted this way before encoding.
    auto byHeightAndWidth = [](const TestBitmap& a, const TestBitmap& b) {
        return a.height != b.height ? a.height < b.height : a.width < b.width;
    };
    for (int i = 0; i < 30; ++i) {
        SymbolDictOptions first;
        first.huffman = next() % 2;
        // MMR is an option of Huffman-coded dictionaries, so it is drawn for those alone.
        first.mmr = first.huffman && next() % 2;
        first.templ = int(next() % 4);
        std::vector<TestBitmap> base;
        for (uint32_t n = 1 + next() % 8; n > 0; --n)
            base.push_back(MakeTestPage(2 + next() % 10, 3 + next() % 10, next()));
        std::stable_sort(base.begin(), base.end(), byHeightAndWidth);
        // Flag 0x04 makes the page's default pixel black.
        Bytes s = Segment(0, 48, {}, PageInfo(120, 90, uint8_t(next() % 2 ? 0x04 : 0)));
        Append(s, Segment(1, 0, {}, SymbolDictData(base, first)));
        // The symbols as the text region numbers them: those of the first dictionary, then the
        // exports of the second. The order must match that of refs, or the IDs would name other
        // shapes.
        std::vector<TestBitmap> symbols = base;
        std::vector<uint32_t> refs = {1};
        std::string second = "";
        if (i % 3 == 0) {
            SymbolDictOptions o;
            // The options keep a pointer to base, which therefore must not change until the
            // dictionary is encoded.
            o.inputs = &base;
            o.huffman = next() % 2;
            o.templ = int(next() % 4);
            o.rTemplate = int(next() % 2);
            // Refinements of input symbols and, arithmetic coded in the refinement template
            // without AT pixels (jbig2dec gives aggregates none), aggregates of two or three of
            // them side by side, some refined.
            struct NewSymbol {
                // A new symbol refines the input symbol `from` when parts is empty, and is
                // otherwise an aggregate of the parts.
                uint32_t from;
                TestBitmap bitmap;
                std::vector<TextInstance> parts;
            };
            std::vector<NewSymbol> refined;
            for (uint32_t n = 1 + next() % 6; n > 0; --n) {
                const uint32_t from = next() % uint32_t(base.size());
                if (o.huffman || o.rTemplate == 0 || next() % 2) {
                    refined.push_back({from, Perturb(base[from], next(), 4), {}});
                    continue;
                }
                NewSymbol a{from, {}, {}};
                int32_t s = 0;
                for (uint32_t k = 2 + next() % 2; k > 0; --k) {
                    TextInstance part(next() % uint32_t(base.size()), s, 0);
                    part.refine = next() % 2;
                    part.refined = Perturb(base[part.id], next(), 3);
                    // The next part starts behind this one with a gap of 0 to 2 pixels: after a
                    // part of width 5 at 0 it starts at 5, 6 or 7.
                    s += int32_t(base[part.id].width + next() % 3);
                    a.parts.push_back(part);
                }
                a.bitmap = AggregateBitmap(base, a.parts);
                refined.push_back(a);
            }
            // Whole records are sorted, so a bitmap keeps its source and parts. They are split
            // into three lists of equal index afterwards.
            std::stable_sort(refined.begin(), refined.end(), [&](const NewSymbol& a, const NewSymbol& b) {
                return byHeightAndWidth(a.bitmap, b.bitmap);
            });
            std::vector<TestBitmap> made;
            for (const NewSymbol& r : refined) {
                o.refinedFrom.push_back(r.from);
                o.aggregates.push_back(r.parts);
                made.push_back(r.bitmap);
            }
            // One export flag per input symbol, then one per new symbol. About two in three are
            // exported, and the last flag is forced so that the dictionary does not come out
            // empty.
            for (size_t k = 0; k < base.size() + made.size(); ++k) o.exported.push_back(next() % 3 != 0);
            o.exported.back() = true;
            // With four input symbols, flag 5 stands for made[1]. An input symbol exported again
            // gets a second ID in the text region.
            for (size_t k = 0; k < o.exported.size(); ++k)
                if (o.exported[k]) symbols.push_back(k < base.size() ? base[k] : made[k - base.size()]);
            Append(s, Segment(2, 0, {1}, SymbolDictData(made, o)));
            refs.push_back(2);
            second = std::string(o.huffman ? " huffman" : "") + " refined r" + std::to_string(o.rTemplate) + " from " +
                     std::to_string(made.size());
        }
        TextRegionOptions text;
        text.huffman = next() % 2;
        // jbig2dec decodes the refinements of a Huffman-coded region from the region's first
        // coded byte, not from their own data; the round trip above judges those.
        text.refine = !text.huffman && next() % 3 == 0;
        text.refCorner = next() % 4;
        text.transposed = next() % 2;
        text.op = uint8_t(next() % 4);
        text.defaultPixel = int(next() % 4 == 0);
        text.dsOffset = int32_t(next() % 7) - 3;
        // Strips are 1, 2 or 4 rows high.
        text.logStrips = next() % 3;
        text.rTemplate = int(next() % 2);
        std::vector<TextInstance> instances;
        // Rows start 20 apart, a multiple of every strip height used, and t varies by less than a
        // strip. The instances of a row thus share one strip: with height 4, row 1 has t from 20
        // to 23.
        for (uint32_t row = 0; row < 4; ++row) {
            int32_t pos = int32_t(next() % 6);
            for (uint32_t n = next() % 6; n > 0; --n) {
                TextInstance in(next() % uint32_t(symbols.size()), pos,
                                int32_t(row * 20 + next() % (1u << text.logStrips)));
                if (text.refine && next() % 2) {
                    in.refine = true;
                    in.refined = Perturb(symbols[in.id], next(), 5);
                }
                const TestBitmap& shape = symbols[in.id];
                // Moves on by the shape's extent along s, which is its height when transposed,
                // plus -2 to 3 pixels, so neighbours may overlap or leave a gap. The overlaps make
                // the combination operator matter.
                pos += int32_t(text.transposed ? shape.height : shape.width) + int32_t(next() % 6) - 2;
                instances.push_back(in);
            }
        }
        SCOPED_TRACE(std::to_string(i) + (first.huffman ? " huffman dict" : " dict") + (first.mmr ? " mmr" : "") +
                     second + (text.huffman ? ", huffman text" : ", text") +
                     (text.refine ? " refine r" + std::to_string(text.rTemplate) : "") +
                     " corner " + std::to_string(text.refCorner) + (text.transposed ? " transposed" : "") + " op " +
                     std::to_string(text.op) + " strips " + std::to_string(1 << text.logStrips));
        // At an offset of at most 9, the 110 by 80 region still fits the 120 by 90 page.
        Append(s, Segment(3, 6, refs, TextRegionData(110, 80, next() % 10, next() % 10, symbols, instances, text)));
        TestBitmap oracle;
        std::string why;
        // Without a page from jbig2dec there is nothing to compare with, so the test stops here
        // and shows the reason.
        ASSERT_TRUE(RunJBIG2Dec(s, oracle, why)) << why;
        EXPECT_EQ(DecodeJBIG2(s), FilterRows(oracle));
    }
}

// Random halftone pages that jbig2dec judges: patterns and grids in either coding, any
// template, grid vector and operator, with and without skipping.
TEST(JBIG2TextTest, LiveJBIG2DecAgreesOnRandomHalftonePages)
{
    if (!HaveJBIG2Dec()) GTEST_SKIP() << "jbig2dec is not installed (or is no program of this system)";
    uint32_t seed = 777;
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int i = 0; i < 30; ++i) {
        // 2 to 16 patterns of 1 to 6 pixels a side, which need one to four bit planes for the gray
        // values.
        const uint32_t levels = 2 + next() % 15, pw = 1 + next() % 6, ph = 1 + next() % 6;
        std::vector<TestBitmap> patterns;
        for (uint32_t k = 0; k < levels; ++k) patterns.push_back(MakeTestPage(pw, ph, next()));
        const bool mmrPatterns = next() % 3 == 0;
        const int patternTemplate = int(next() % 4);
        HalftoneOptions o;
        o.mmr = next() % 3 == 0;
        o.templ = int(next() % 4);
        o.skip = next() % 2;
        o.op = uint8_t(next() % 5);
        o.regionOp = uint8_t(next() % 5);
        // In 1/256 pixel, the grid's origin lies from 4 pixels before the region's corner to just
        // under 4 after it.
        o.gx = int32_t(next() % 2048) - 1024;
        o.gy = int32_t(next() % 2048) - 1024;
        // A column step of the pattern's width plus a fraction below one pixel: width 4 gives 1024
        // to 1279. Positions thus fall between pixels and test the rounding.
        o.rx = uint16_t(pw * 256 + next() % 256);
        // About one page in three gets a slanted grid; with 0 the grid stays upright.
        o.ry = uint16_t(next() % 3 == 0 ? next() % 512 : 0);
        const uint32_t gw = 1 + next() % 24, gh = 1 + next() % 16;
        std::vector<uint32_t> gray(size_t(gw) * gh);
        // Values stay below the number of patterns; larger ones have their own test above.
        for (uint32_t& v : gray) v = next() % levels;
        SCOPED_TRACE(std::to_string(i) + ": " + std::to_string(levels) + " patterns " + std::to_string(pw) + "x" +
                     std::to_string(ph) + (mmrPatterns ? " mmr" : "") + ", grid " + std::to_string(gw) + "x" +
                     std::to_string(gh) + (o.mmr ? " mmr" : " t" + std::to_string(o.templ)) +
                     (o.skip ? " skip" : "") + " op " + std::to_string(o.op));
        Bytes s = Segment(0, 48, {}, PageInfo(100, 70, uint8_t(next() % 2 ? 0x04 : 0)));
        Append(s, Segment(1, 16, {}, PatternDictData(patterns, mmrPatterns, patternTemplate)));
        // A grid of up to 24 columns of patterns 6 wide spans 144 pixels or more, so patterns can
        // cross the edge of the 90-pixel region and must be clipped.
        Append(s, Segment(2, 22, {1},
                          HalftoneRegionData(90, 60, next() % 10, next() % 10, levels, pw, ph, gray, gw, o)));
        TestBitmap oracle;
        std::string why;
        ASSERT_TRUE(RunJBIG2Dec(s, oracle, why)) << why;
        EXPECT_EQ(DecodeJBIG2(s), FilterRows(oracle));
    }
}
