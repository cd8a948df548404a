// framework/imaging/tests/JBIG2TextFixtures.cpp - the streams of symbol, text and halftone pages.
#include "JBIG2Fixtures.h"
#include "JBIG2HuffmanDecoder.h"
#include "JBIG2TestTextEncoder.h"

#include <algorithm>

namespace {

void Append(Bytes& out, const Bytes& more)
{
    out.insert(out.end(), more.begin(), more.end());
}

// Advances the caller's state, which wraps at 32 bits, and returns its upper half, 0 to 65535.
// State 1 gives 16838. An added or removed call changes all the data drawn after it.
uint32_t Next(uint32_t& s)
{
    s = s * 1103515245u + 12345u;
    return s >> 16;
}

// Symbols of a few heights, sorted by height and then by width.
std::vector<TestBitmap> MakeSymbols(uint32_t count, uint32_t seed)
{
    std::vector<TestBitmap> symbols;
    uint32_t s = seed;
    // Sizes are 3 to 11 by one of 4, 7, 10 and 13.
    for (uint32_t i = 0; i < count; ++i) symbols.push_back(MakeTestPage(3 + Next(s) % 9, 4 + Next(s) % 4 * 3, Next(s)));
    // The order is needed by the Huffman form, whose standard tables for heights and widths have
    // no negative differences. Being stable, the sort keeps symbols of equal size in the order
    // made.
    std::stable_sort(symbols.begin(), symbols.end(), [](const TestBitmap& a, const TestBitmap& b) {
        return a.height != b.height ? a.height < b.height : a.width < b.width;
    });
    return symbols;
}

// Lines of text: rows t rising, positions s rising within a row.
std::vector<TextInstance> MakeText(uint32_t symbols, uint32_t rows, uint32_t perRow, uint32_t seed, bool refine,
                                   const std::vector<TestBitmap>* shapes = nullptr)
{
    std::vector<TextInstance> text;
    uint32_t s = seed;
    for (uint32_t r = 0; r < rows; ++r) {
        int32_t pos = int32_t(Next(s) % 5);
        for (uint32_t i = 0; i < perRow; ++i) {
            // Rows lie at t 2, 16, 30 and so on, 14 apart, one more than the tallest symbol of
            // MakeSymbols.
            TextInstance in{Next(s) % symbols, pos, int32_t(2 + r * 14)};
            // The number is drawn only when refining, so the same seed gives other text with and
            // without it. About one instance in three is refined.
            if (refine && shapes && Next(s) % 3 == 0) {
                in.refine = true;
                in.refined = Perturb((*shapes)[in.id], Next(s), 6);
            }
            text.push_back(in);
            // Steps of 4 to 12 can be smaller than a symbol's width, so neighbours may overlap and
            // the coded s difference may be negative: after a symbol 11 wide, a step of 4 gives 4
            // - 10 = -6.
            pos += 4 + int32_t(Next(s) % 9);
        }
    }
    return text;
}

// Builds a whole page: page information (type 48), symbol dictionary (0), text region (6)
// referring to segment 1, and end of page (49). The same symbols go to dictionary and region, so
// IDs agree when the dictionary exports just its new symbols.
Bytes TextPage(const std::vector<TestBitmap>& symbols, const SymbolDictOptions& dict, const TextRegionOptions& text,
               bool refine, uint32_t seed)
{
    Bytes s = Segment(0, 48, {}, PageInfo(110, 60));
    Append(s, Segment(1, 0, {}, SymbolDictData(symbols, dict)));
    Append(s, Segment(2, 6, {1}, TextRegionData(110, 60, 0, 0, symbols,
                                                MakeText(uint32_t(symbols.size()), 4, 9, seed, refine, &symbols),
                                                text)));
    Append(s, Segment(3, 49, {}, {}));
    return s;
}

std::vector<uint32_t> MakeGray(uint32_t cells, uint32_t levels, uint32_t seed)
{
    std::vector<uint32_t> gray(cells);
    uint32_t s = seed;
    // Stays below levels, so each cell has a pattern.
    for (uint32_t& v : gray) v = Next(s) % levels;
    return gray;
}

// Builds a page of a pattern dictionary (type 16) and a halftone region (22) that refers to it.
// mmrPatterns concerns the dictionary only; the region follows o.
Bytes HalftonePage(uint32_t levels, const HalftoneOptions& o, bool mmrPatterns, uint32_t seed, bool blackPage = false)
{
    std::vector<TestBitmap> patterns;
    // Patterns darker with each level, as a halftone's are.
    for (uint32_t i = 0; i < levels; ++i) {
        TestBitmap p(4, 4);
        // Visits the 16 pixels in a fixed order without repeating one, so each level keeps the
        // pixels of the level before. Of 8 levels the first is blank and the last has 7 * 16 / 8 =
        // 14 pixels.
        for (uint32_t k = 0; k < i * 16 / levels; ++k) p.Set((k * 5) % 4, (k * 5 / 4) % 4, 1);
        patterns.push_back(p);
    }
    // With cells of 4 by 4 this makes 84 by 44, the size of the region below, as long as the grid
    // is not turned.
    const uint32_t gw = 21, gh = 11;
    Bytes s = Segment(0, 48, {}, PageInfo(90, 50, uint8_t(blackPage ? 0x04 : 0)));
    Append(s, Segment(1, 16, {}, PatternDictData(patterns, mmrPatterns, 0)));
    Append(s, Segment(2, 22, {1}, HalftoneRegionData(84, 44, 3, 2, levels, 4, 4, MakeGray(gw * gh, levels, seed), gw, o)));
    Append(s, Segment(3, 49, {}, {}));
    return s;
}

} // namespace

// Appends the fixtures in a fixed order, all from constant seeds, so each run gives the same
// streams. The 12 symbols made first are reused by most of the text pages.
void AddJBIG2TextFixtures(std::vector<JBIG2Fixture>& f)
{
    const std::vector<TestBitmap> symbols = MakeSymbols(12, 1);
    f.push_back({"text-arith", TextPage(symbols, {}, {}, false, 2)});
    {
        SymbolDictOptions dict;
        dict.templ = 1;
        TextRegionOptions text;
        text.refine = true;
        text.op = 2;
        f.push_back({"text-arith-refine", TextPage(MakeSymbols(9, 3), dict, text, true, 4)});
    }
    {
        SymbolDictOptions dict;
        dict.huffman = true;
        TextRegionOptions text;
        text.huffman = true;
        f.push_back({"text-huffman", TextPage(symbols, dict, text, false, 5)});
        dict.mmr = true;
        // Each s difference after the first in a strip is coded 2 larger, and the reader takes the
        // 2 off again.
        text.dsOffset = -2;
        f.push_back({"text-huffman-mmr", TextPage(MakeSymbols(20, 6), dict, text, false, 7)});
    }
    // A custom table of height deltas: 1 to 8 and 9 to 16 in two lines of range 3.
    {
        // Each line is first value, prefix length and range length. Prefix lengths 1, 2, 3 and 3
        // use up the code space exactly: 1/2 + 1/4 + 1/8 + 1/8 = 1.
        JBIG2HuffmanTable deltas({{1, 1, 3}, {9, 2, 3}, {0, 3, JBIG2HuffmanLine::kLower}, {17, 3, 32}});
        deltas.Build();
        SymbolDictOptions dict;
        dict.huffman = true;
        // Only a pointer is kept, so the table must outlive the SymbolDictData call.
        dict.deltaHeights = &deltas;
        TextRegionOptions text;
        text.huffman = true;
        Bytes s = Segment(0, 48, {}, PageInfo(110, 60));
        // Must describe the same table as deltas above: the encoder writes with deltas, while the
        // reader builds its table from this segment.
        Append(s, Segment(1, 53, {}, CodeTableData(1, 17, {{1, 3}, {2, 3}}, 3, 3)));
        // Refers to segment 1 for the height table; the text region needs only the dictionary.
        Append(s, Segment(2, 0, {1}, SymbolDictData(symbols, dict)));
        Append(s, Segment(3, 6, {2}, TextRegionData(110, 60, 0, 0, symbols, MakeText(12, 4, 9, 9, false), text)));
        Append(s, Segment(4, 49, {}, {}));
        f.push_back({"text-huffman-custom", s});
    }
    // Every reference corner, plain and transposed.
    {
        Bytes s = Segment(0, 48, {}, PageInfo(160, 120));
        Append(s, Segment(1, 0, {}, SymbolDictData(symbols, {})));
        // Serves as the segment number and, through 10 + n, as the seed, so the eight regions hold
        // different text.
        uint32_t n = 2;
        for (uint32_t corner = 0; corner < 4; ++corner)
            for (int transposed = 0; transposed < 2; ++transposed) {
                TextRegionOptions text;
                text.refCorner = corner;
                text.transposed = transposed != 0;
                // Regions of 40 by 60 in four columns and two rows, the transposed ones below,
                // exactly fill the page of 160 by 120.
                const uint32_t x = corner * 40, y = uint32_t(transposed) * 60;
                Append(s, Segment(n, 6, {1},
                                  TextRegionData(40, 60, x, y, symbols, MakeText(12, 3, 3, 10 + n, false), text)));
                ++n;
            }
        Append(s, Segment(n, 49, {}, {}));
        f.push_back({"text-corners", s});
    }
    // A second dictionary refining and aggregating symbols of the first and exporting some of
    // each; the text refined in strips of 4 rows, then Huffman coded in strips of 2.
    {
        // Five refinements, by height as the dictionary codes them: each keeps the size of the
        // symbol it refines.
        SymbolDictOptions second;
        second.inputs = &symbols;
        std::vector<TestBitmap> made;
        for (uint32_t i = 0; i < 5; ++i) {
            // Gives 3, 10, 5, 0 and 7, all input symbols, so the numbers stay valid however the
            // new symbols are ordered.
            const uint32_t from = (i * 7 + 3) % uint32_t(symbols.size());
            // Finds the place after the last symbol that is not taller. refinedFrom and made are
            // inserted at the same place, since they are matched by index.
            size_t at = made.size();
            while (at > 0 && made[at - 1].height > symbols[from].height) --at;
            second.refinedFrom.insert(second.refinedFrom.begin() + std::ptrdiff_t(at), from);
            made.insert(made.begin() + std::ptrdiff_t(at), Perturb(symbols[from], 70 + i, 5));
        }
        // Two aggregates of three input symbols side by side, one with a refined part, in the
        // refinement template without AT pixels: jbig2dec gives aggregates none.
        second.rTemplate = 1;
        // Gives the five refinements empty lists, which leaves them single, and lets the
        // insertions below keep the lists in step with made.
        second.aggregates.resize(made.size());
        for (uint32_t a = 0; a < 2; ++a) {
            std::vector<TextInstance> parts;
            int32_t s = 0;
            for (uint32_t k = 0; k < 3; ++k) {
                // Takes symbols 0, 4 and 8 for the first aggregate and 5, 9 and 1 for the second,
                // where 9 is the refined one.
                TextInstance part((a * 5 + k * 4) % uint32_t(symbols.size()), s, 0);
                part.refine = a == 1 && k == 1;
                part.refined = Perturb(symbols[part.id], 90, 4);
                // Leaves one empty column between the parts.
                s += int32_t(symbols[part.id].width) + 1;
                parts.push_back(part);
            }
            const TestBitmap bitmap = AggregateBitmap(symbols, parts);
            size_t at = made.size();
            while (at > 0 && made[at - 1].height > bitmap.height) --at;
            made.insert(made.begin() + std::ptrdiff_t(at), bitmap);
            // The 0 is not read for this symbol, as its three instances select aggregate coding,
            // but the entry keeps later indexes right.
            second.refinedFrom.insert(second.refinedFrom.begin() + std::ptrdiff_t(at), 0);
            second.aggregates.insert(second.aggregates.begin() + std::ptrdiff_t(at), parts);
        }
        // The symbols in the order in which the text region numbers them: all 12 of the first
        // dictionary, then those exported by the second. Inputs exported again thus appear twice.
        std::vector<TestBitmap> visible = symbols;
        for (size_t i = 0; i < symbols.size() + made.size(); ++i) {
            // Holds back 1, 5, 9, 13 and 17 of the 19 symbols. As symbol 0 is exported, the runs
            // begin 0, 1, 1, 3.
            second.exported.push_back(i % 4 != 1);
            if (i % 4 != 1) visible.push_back(i < symbols.size() ? symbols[i] : made[i - symbols.size()]);
        }
        for (int huffman = 0; huffman < 2; ++huffman) {
            TextRegionOptions text;
            text.huffman = huffman != 0;
            text.refine = !text.huffman;
            // The rows at t 2, 16, 30 and 44 fall into strips 0, 16, 28 and 44 when strips have 4
            // rows, so some instances lie 2 rows into theirs.
            text.logStrips = huffman ? 1 : 2;
            Bytes s = Segment(0, 48, {}, PageInfo(110, 60));
            Append(s, Segment(1, 0, {}, SymbolDictData(symbols, {})));
            Append(s, Segment(2, 0, {1}, SymbolDictData(made, second)));
            Append(s, Segment(3, 6, {1, 2},
                              TextRegionData(110, 60, 0, 0, visible,
                                             MakeText(uint32_t(visible.size()), 4, 9, 30 + uint32_t(huffman),
                                                      text.refine, &visible),
                                             text)));
            Append(s, Segment(4, 49, {}, {}));
            f.push_back({huffman ? "text-huffman-strips" : "text-refined-dict-strips", s});
        }
    }
    // The dictionary among the global segments.
    {
        // Numbering runs on across both parts: the dictionary is segment 1 of the globals, and the
        // text region in the stream refers to it by that number.
        JBIG2Fixture g("text-globals", {});
        g.globals = Segment(1, 0, {}, SymbolDictData(symbols, {}));
        g.stream = Segment(2, 48, {}, PageInfo(110, 60));
        Append(g.stream, Segment(3, 6, {1}, TextRegionData(110, 60, 0, 0, symbols, MakeText(12, 4, 9, 8, false), {})));
        Append(g.stream, Segment(4, 49, {}, {}));
        f.push_back(g);
    }
    {
        HalftoneOptions o;
        // The grid vector is in 1/256 pixel, so this is one pattern width per cell, with no turn
        // as ry stays 0.
        o.rx = 4 * 256;
        f.push_back({"halftone", HalftonePage(8, o, false, 20)});
        o.mmr = true;
        f.push_back({"halftone-mmr", HalftonePage(16, o, true, 21)});
        // A turned grid partly off the region, with skipping.
        HalftoneOptions turned;
        turned.skip = true;
        // Starts the grid 6 pixels left of the region, so the first cell, 4 wide, lies wholly
        // outside and is skipped.
        turned.gx = -6 * 256;
        turned.gy = 3 * 256;
        turned.rx = 3 * 256 + 128;
        turned.ry = 2 * 256;
        turned.templ = 2;
        // Five patterns need 3 bit planes, though only the values 0 to 4 occur.
        f.push_back({"halftone-skip", HalftonePage(5, turned, false, 22)});
        f.push_back({"halftone-xor", HalftoneXorPage(0)});
    }
}

// Combines by XOR twice, the patterns into the region and the region into a black page, so a pixel
// set in the region turns the page white there. Four patterns need 2 bit planes.
Bytes HalftoneXorPage(int defaultPixel)
{
    HalftoneOptions o;
    o.rx = 4 * 256;
    o.templ = 1;
    o.op = 2;
    o.regionOp = 2;
    o.defaultPixel = defaultPixel;
    return HalftonePage(4, o, false, 23, true);
}
