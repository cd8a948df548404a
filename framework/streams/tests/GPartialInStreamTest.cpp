/*
 * Reads a fixed window of another stream through a stream of its own. The window is given by a
 * start in the source and a length, and reads and skips stop at its end.
 */
#include "GPartialInStream.h"

#include "GEncodingTestSupport.h"
#include "GMemoryInStream.h"

#include <gtest/gtest.h>

namespace {
GBuffer Range(int n)
{
    GBuffer b;
    for (int i = 0; i < n; ++i) b += static_cast<unsigned char>(i);
    return b;
}
} // namespace

TEST(GPartialInStreamTest, AWindowOfTheSource)
{
    const GBuffer data = Range(100);
    GMemoryInStream source(data);
    source.Skip(33);
    // The start counts from the beginning of the source, not from its cursor at 33: the window
    // covers bytes 10 to 29.
    GPartialInStream window(source, 10, 20);
    GBuffer out;
    EXPECT_EQ(window.Read(out, 15), 15);
    EXPECT_EQ(out[0], 10);
    EXPECT_EQ(window.Read(out, 15), 5);
    EXPECT_EQ(out[4], 29);
    EXPECT_EQ(window.Read(out, 1), -1);
    window.Reset();
    EXPECT_EQ(window.Skip(50), 20);
    EXPECT_EQ(source.Read(out, 1), 1);  // the caller's stream did not move
    EXPECT_EQ(out[0], 33);
}

TEST(GPartialInStreamTest, OpenLengthAndNewLength)
{
    // A length of -1 leaves the window open to the end of the source: 100 - 90 = 10 bytes.
    GPartialInStream open(new GMemoryInStream(new GBuffer(Range(100))), 90, -1);
    GBuffer out;
    EXPECT_EQ(open.Read(out, 50), 10);

    GPartialInStream window(new GMemoryInStream(new GBuffer(Range(100))), 0, 20);
    window.Read(out, 8);
    GInStream* clone = window.CreateClone();
    // The new length lies before the current position 8, so the window is at its end at once. The
    // clone keeps the length 20 and has 12 bytes left.
    window.SetPartialLength(5);
    EXPECT_EQ(window.Read(out, 1), -1);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->Read(out, 100), 12);
    EXPECT_EQ(out[0], 8);
    delete clone;
}
