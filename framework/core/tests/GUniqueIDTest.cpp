#include "GUniqueID.h"

#include "win32/PWin32CoreSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

namespace {

/// 100-nanosecond intervals from 1582-10-15 to 1601-01-01.
const uint64_t cGregorianToFileTime = 0x00146BF33E42C000ULL;

std::string Bytes(const GBuffer& b) { return std::string(static_cast<const char*>(b), static_cast<size_t>(b.GetLength())); }

/// The timestamp fields in RFC 4122 order (low, mid, high with the version nibble cleared).
uint64_t TimestampOf(const std::string& id)
{
    auto byte = [&](int i) { return static_cast<uint64_t>(static_cast<unsigned char>(id[static_cast<size_t>(i)])); };
    const uint64_t low = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
    const uint64_t mid = byte(4) << 8 | byte(5);
    const uint64_t high = (byte(6) & 0x0F) << 8 | byte(7);
    return high << 48 | mid << 32 | low;
}

} // namespace

TEST(GUniqueIDTest, LayoutOfVersionOneIdentifiers)
{
    GUniqueID generator;
    std::set<std::string> seen;
    std::string node, previous;
    int sameTick = 0;
    for (int i = 0; i < 2000; ++i) {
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
        EXPECT_EQ(text[12], '1') << text;                                        // version nibble
        EXPECT_NE(std::string("89ab").find(text[16]), std::string::npos) << text;  // variant
        EXPECT_NE(std::string("89abcdef").find(text[20]), std::string::npos) << text;
    }
    EXPECT_NE(Bytes(first), Bytes(second));
    EXPECT_EQ(Bytes(first).substr(20), Bytes(second).substr(20));  // the same node
}
