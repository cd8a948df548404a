/*
 * Checks two filters that add zero bytes to a source: one after each line, the other at the end of
 * the data. Results are gathered with different step sizes, so that a read can end within a line,
 * within the padding or at the border between them. Clones and resets show that the position in
 * the padding belongs to the stream's state.
 */
#include "GAddZeroes.h"
#include "GLinePadder.h"

#include "GEncodingTestSupport.h"
#include "GMemoryInStream.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Drain(GInStream& in, int32_t step)
{
    GBuffer all, out;
    while (in.Read(out, step) > 0) all += out;
    // Asks once more after the end: the stream must go on answering -1.
    EXPECT_EQ(in.Read(out, step), -1);
    return std::string(reinterpret_cast<const char*>(all.GetPtr()), static_cast<size_t>(all.GetLength()));
}

} // namespace

TEST(GPaddingTest, LinePadderTable)
{
    struct Case
    {
        const char* name;
        std::string source;
        int32_t line, pad;
        std::string padded;
    };
    // The explicit length is needed, because a string built from the literal alone would stop at
    // its first zero byte.
    const std::string z2("\0\0", 2);
    // Padding follows a line and does not fill it up: the short line IJ gets two zeros, not four.
    // Without data there is no line and so no padding.
    const Case cases[] = {
        {"short last line", "ABCDEFGHIJ", 4, 2, "ABCD" + z2 + "EFGH" + z2 + "IJ" + z2},
        {"two whole lines", "ABCDEFGH", 4, 2, "ABCD" + z2 + "EFGH" + z2},
        {"no pad", "ABCDEFGHIJ", 4, 0, "ABCDEFGHIJ"},
        {"empty", "", 4, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GBuffer data(reinterpret_cast<const unsigned char*>(c.source.data()), static_cast<int32_t>(c.source.size()));
        for (const int32_t step : {1, 5, 4096}) {
            GMemoryInStream source(data);
            GLinePadder padder(source, c.line, c.pad);
            EXPECT_EQ(Drain(padder, step), c.padded) << step;
        }
        GMemoryInStream source(data);
        GLinePadder padder(source, c.line, c.pad);
        GBuffer head;
        // Stops inside the first line, so the clone has to take over the place within the line for
        // its padding to fall right.
        padder.Read(head, 3);
        GInStream* clone = padder.CreateClone();
        std::string all(reinterpret_cast<const char*>(head.GetPtr()), static_cast<size_t>(head.GetLength()));
        EXPECT_EQ(all + Drain(*clone, 2), c.padded);
        delete clone;
    }
}

TEST(GPaddingTest, AddZeroesAfterTheSource)
{
    const GBuffer ab("AB"), empty;
    for (const int32_t step : {1, 2, 100}) {
        GMemoryInStream source(ab);
        GAddZeroes zeros(source, 3, 0);
        EXPECT_EQ(Drain(zeros, step), "AB000") << step;
    }
    GMemoryInStream none(empty);
    GAddZeroes only(none, 4, 0);
    EXPECT_EQ(Drain(only, 100), "0000");
    GMemoryInStream source(ab);
    // Two of the five zeros count as delivered already, so three follow AB; after Reset all five
    // do.
    GAddZeroes partly(source, 5, 2);
    EXPECT_EQ(Drain(partly, 100), "AB000");
    partly.Reset();
    EXPECT_EQ(Drain(partly, 100), "AB00000");
}
