// framework/imaging/tests/JBIG2Fixtures.cpp
#include "JBIG2Fixtures.h"

namespace {

void Append(Bytes& out, const Bytes& more)
{
    out.insert(out.end(), more.begin(), more.end());
}

// A page of that size with one generic region covering it.
Bytes GenericPage(uint32_t w, uint32_t h, int templ, bool tpgdon, bool mmr, const ATPixels& at, uint32_t seed)
{
    Bytes s = Segment(0, 48, {}, PageInfo(w, h));
    Append(s, Segment(1, 38, {}, GenericRegionData(MakeTestPage(w, h, seed), 0, 0, 0, templ, tpgdon, mmr, at)));
    Append(s, Segment(2, 49, {}, {}));
    return s;
}

} // namespace

Bytes RefinedPage(int templ, bool tpgron, bool intermediate, uint32_t x, uint32_t y, uint32_t seed)
{
    const uint32_t w = 61, h = 47;
    const TestBitmap base = MakeTestPage(w, h, seed);
    const TestBitmap target = Perturb(base, seed, 40);
    // Against the page itself, the page is the region's rectangle: what lies beyond it is 0 to
    // the refinement here and the page's pixels to jbig2dec.
    Bytes s = Segment(0, 48, {}, intermediate || x || y ? PageInfo(w + 10, h + 6) : PageInfo(w, h));
    Append(s, Segment(1, intermediate ? 36 : 38, {},
                      GenericRegionData(base, x, y, 0, 0, false, false, DefaultGenericAT(0))));
    Append(s, Segment(2, 42, intermediate ? std::vector<uint32_t>{1} : std::vector<uint32_t>{},
                      RefinementRegionData(target, base, x, y, intermediate ? 0 : 4, templ, tpgron)));
    Append(s, Segment(3, 49, {}, {}));
    return s;
}

std::vector<JBIG2Fixture> MakeJBIG2Fixtures()
{
    std::vector<JBIG2Fixture> f;
    for (int templ = 0; templ < 4; ++templ)
        for (int tp = 0; tp < 2; ++tp)
            f.push_back({"generic-t" + std::to_string(templ) + (tp ? "-tpgdon" : ""),
                         GenericPage(83, 71, templ, tp != 0, false, DefaultGenericAT(templ),
                                     uint32_t(templ * 2 + tp))});
    f.push_back({"generic-t0-at", GenericPage(64, 50, 0, false, false, ATPixels{{-1, -4, 4, -3}, {-2, 0, -1, -1}}, 9)});
    f.push_back({"generic-t1-at", GenericPage(40, 30, 1, true, false, ATPixels{{-5, 0, 0, 0}, {-1, 0, 0, 0}}, 10)});
    f.push_back({"mmr", GenericPage(97, 64, 0, false, true, DefaultGenericAT(0), 11)});
    f.push_back({"mmr-wide", GenericPage(3000, 9, 0, false, true, DefaultGenericAT(0), 12)});
    for (int templ = 0; templ < 2; ++templ)
        for (int tp = 0; tp < 2; ++tp)
            f.push_back({"refine-t" + std::to_string(templ) + (tp ? "-tpgron" : ""),
                         RefinedPage(templ, tp != 0, false, 0, 0, uint32_t(20 + templ * 2 + tp))});

    // Every combination operator over a page whose default pixel is 1 (flags bit 2).
    {
        Bytes s = Segment(0, 48, {}, PageInfo(90, 60, 0x04));
        uint32_t n = 1;
        for (uint8_t op = 0; op < 5; ++op)
            Append(s, Segment(n++, 38, {},
                              GenericRegionData(MakeTestPage(30, 25, 40 + op), op * 13, op * 7, op, 0, false, false,
                                                DefaultGenericAT(0))));
        Append(s, Segment(n, 49, {}, {}));
        f.push_back({"operators", s});
    }
    // A striped page (height unknown, stripes of 16 rows) whose last stripe draws nothing.
    {
        Bytes s = Segment(0, 48, {}, PageInfo(50, 0xFFFFFFFFu, 0, 0x8010));
        Append(s, Segment(1, 38, {}, GenericRegionData(MakeTestPage(50, 16, 50), 0, 0, 0, 1, false, false,
                                                       DefaultGenericAT(1))));
        Bytes end;
        PutU32(end, 15);
        Append(s, Segment(2, 50, {}, end));
        Append(s, Segment(3, 38, {}, GenericRegionData(MakeTestPage(40, 10, 51), 4, 18, 0, 0, false, true,
                                                       DefaultGenericAT(0))));
        end.clear();
        PutU32(end, 31);
        Append(s, Segment(4, 50, {}, end));
        end.clear();
        PutU32(end, 47);
        Append(s, Segment(5, 50, {}, end));
        Append(s, Segment(6, 49, {}, {}));
        f.push_back({"striped", s, 48});
    }
    // Regions written before their length was known, arithmetic and MMR, each with fewer rows
    // than its height says.
    {
        Bytes s = Segment(0, 48, {}, PageInfo(70, 50));
        Append(s, UnknownLengthGenericRegion(1, MakeTestPage(70, 20, 60), 0, 0, 0, 2, true, false, 30));
        Append(s, UnknownLengthGenericRegion(2, MakeTestPage(60, 17, 61), 5, 25, 2, 0, false, true, 0xFFFFFFFFu));
        Append(s, Segment(3, 49, {}, {}));
        f.push_back({"generic-unknown-length", s});
    }
    AddJBIG2TextFixtures(f);
    return f;
}
