/*
 * Checks that generated identifiers have the version 1 layout, carry the time at which they were
 * made and do not repeat. Bytes 0 to 7 hold the timestamp and version, 8 and 9 the variant and
 * sequence, and 10 to 15 the node, which stays the same for one generator. Identifiers made within
 * one clock tick differ by their sequence alone, so the last test makes the ticks long enough to
 * use up its values.
 */
#include "GUniqueID.h"

#include "win32/PWin32CoreSupport.h"
#include "GEncodingTestSupport.h"
#include "GUniqueIDTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace {

/// 100-nanosecond intervals from 1582-10-15 to 1601-01-01.
const uint64_t cGregorianToFileTime = 0x00146BF33E42C000ULL;

// Passes the length along, because a binary identifier may contain zero bytes.
std::string Bytes(const GBuffer& b) { return std::string(static_cast<const char*>(b), static_cast<size_t>(b.GetLength())); }

} // namespace

TEST(GUniqueIDTest, LayoutOfVersionOneIdentifiers)
{
    GUniqueID generator;
    std::set<std::string> seen;
    std::string node, previous;
    int sameTick = 0;
    for (int i = 0; i < 2000; ++i) {
        // Readings taken just before and after the call enclose the timestamp. The offset moves
        // them from the 1601 epoch to that of the identifiers.
        const uint64_t before = PWin32CoreSupport::GetSystemTimeAsFileTime() + cGregorianToFileTime;
        GBuffer out;
        generator.GetBin(out);
        const uint64_t after = PWin32CoreSupport::GetSystemTimeAsFileTime() + cGregorianToFileTime;
        ASSERT_EQ(out.GetLength(), 16);
        const std::string id = Bytes(out);
        SCOPED_TRACE(i);

        EXPECT_EQ(static_cast<unsigned char>(id[6]) >> 4, 1);       // version
        EXPECT_EQ(static_cast<unsigned char>(id[8]) & 0xC0, 0x80);  // variant
        EXPECT_NE(static_cast<unsigned char>(id[10]) & 0x80, 0);
        // The clock's top four bits are replaced by the version; for dates before 5236 they are 0.
        const uint64_t timestamp = TimestampOf(id);
        EXPECT_LE(before, timestamp);
        EXPECT_LE(timestamp, after);

        EXPECT_NE(static_cast<unsigned char>(id[10]) & 0x01, 0);  // multicast: no adapter's address
        if (i == 0) node = id.substr(10);
        EXPECT_EQ(id.substr(10), node);
        if (i > 0 && TimestampOf(previous) == timestamp) {
            ++sameTick;
            EXPECT_EQ(id.substr(0, 8), previous.substr(0, 8));
            EXPECT_NE(id.substr(8, 2), previous.substr(8, 2));
        }
        EXPECT_TRUE(seen.insert(id).second) << "repeated identifier";
        previous = id;
    }
    // Recorded and not checked, as the number depends on the speed of the machine and its clock.
    RecordProperty("IdentifiersWithinOneTick", sameTick);
}

TEST(GUniqueIDTest, HexFormIsThirtyTwoLowerCaseDigits)
{
    GUniqueID generator;
    GBuffer first, second;
    generator.GetHex(first);
    generator.GetHex(second);
    for (const GBuffer* hex : {&first, &second}) {
        const std::string text = Bytes(*hex);
        ASSERT_EQ(text.size(), 32u);
        EXPECT_EQ(text.find_first_not_of("0123456789abcdef"), std::string::npos) << text;
        // Hex digit n belongs to byte n / 2, so digits 12, 16 and 20 are the upper halves of bytes
        // 6, 8 and 10.
        EXPECT_EQ(text[12], '1') << text;                                        // version nibble
        EXPECT_NE(std::string("89ab").find(text[16]), std::string::npos) << text;  // variant
        EXPECT_NE(std::string("89abcdef").find(text[20]), std::string::npos) << text;
    }
    EXPECT_NE(Bytes(first), Bytes(second));
    EXPECT_EQ(Bytes(first).substr(20), Bytes(second).substr(20));  // the same node
}

TEST(GUniqueIDTest, TwoGeneratorsHaveNodesOfTheirOwn)
{
    GUniqueID a, b;
    GBuffer first, second;
    a.GetBin(first);
    b.GetBin(second);
    EXPECT_NE(Bytes(first).substr(10), Bytes(second).substr(10));
}

#ifndef _WIN32
// Windows' own clock moves in steps of about 16 ms; the stand-in's does when told to.
TEST(GUniqueIDTest, ACoarseClockWaitsOnceATickHasUsedEverySequenceValue)
{
    setenv("W32_CLOCK_RESOLUTION", "2500000", 1);  // a quarter of a second
    GUniqueID generator;
    std::set<std::string> seen;
    std::map<uint64_t, int> perTick;
    uint64_t previous = 0;
    for (int i = 0; i < 40000; ++i) {
        GBuffer out;
        generator.GetBin(out);
        const std::string id = Bytes(out);
        const uint64_t timestamp = TimestampOf(id);
        ASSERT_LE(previous, timestamp) << i;
        previous = timestamp;
        ++perTick[timestamp];
        ASSERT_TRUE(seen.insert(id).second) << "repeated identifier " << i;
    }
    unsetenv("W32_CLOCK_RESOLUTION");
    // The variant leaves 14 bits for the sequence, which is 16384 values a tick. Two ticks give
    // 32768 identifiers, so 40000 need a third.
    EXPECT_GE(perTick.size(), 3u);
    for (const auto& tick : perTick) EXPECT_LE(tick.second, 16384);
}
#endif
