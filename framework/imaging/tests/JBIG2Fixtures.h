// framework/imaging/tests/JBIG2Fixtures.h - the committed JBIG2 test streams and how they are made.
#ifndef FRAMEWORK_IMAGING_TESTS_JBIG2FIXTURES_H
#define FRAMEWORK_IMAGING_TESTS_JBIG2FIXTURES_H

#include "JBIG2TestEncoder.h"

#include <string>
#include <vector>

/// A page stream (embedded form, no globals) by name, as tests/data/jbig2/<name>.jb2 holds it;
/// <name>.pbm beside it is what jbig2dec made of it. A striped page whose last stripes draw
/// nothing comes out of jbig2dec short; height is then the page's true height (the rows below
/// jbig2dec's being all white), else 0.
struct JBIG2Fixture {
    JBIG2Fixture(std::string n, Bytes s, uint32_t h = 0) : name(std::move(n)), stream(std::move(s)), height(h) {}

    std::string name;
    Bytes stream;
    uint32_t height = 0;
    /// Global segments, as <name>.glb beside the stream; empty for none.
    Bytes globals;
};

std::vector<JBIG2Fixture> MakeJBIG2Fixtures();
/// The pages of symbol dictionaries, text regions, pattern dictionaries and halftone regions.
void AddJBIG2TextFixtures(std::vector<JBIG2Fixture>& fixtures);
/// A generic region at (x, y) refined into the page: against the page itself, or (intermediate)
/// against a kept region that the refinement refers to. jbig2dec judges only the first form at
/// (0, 0), where the page is the region's size: it keeps no intermediate regions, and it
/// refines against the whole page, not the page's rectangle under the region.
Bytes RefinedPage(int templ, bool tpgron, bool intermediate, uint32_t x, uint32_t y, uint32_t seed);
/// A black page with a halftone region of 84 x 44 at (3, 2), its patterns XORed into the region
/// and the region XORed into the page; the region starts at defaultPixel.
Bytes HalftoneXorPage(int defaultPixel);

#endif // FRAMEWORK_IMAGING_TESTS_JBIG2FIXTURES_H
