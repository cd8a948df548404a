/*
 * Checks character codes, which are byte strings with a length, and the ranges built from a low
 * and a high code of one length. Most tests build a code by one route and compare its bytes, taken
 * through BytesOf, or its numeric value with literals. Length is part of a code's identity, so it
 * decides order, equality and dictionary lookup before the value does. Copies are checked after
 * their sources change, because long codes keep their bytes outside the object.
 */
#include "GBuffer.h"
#include "GCharCode.h"
#include "GDict.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Copies the bytes out, so a result stays comparable after the code changes; an empty code gives
// an empty vector.
std::vector<unsigned char> BytesOf(const GCharCode& c) { return std::vector<unsigned char>(c.Get(), c.Get() + c.GetLength()); }

TEST(GCharCodeTest, ConstructorsAndValues)
{
    const GCharCode byte(static_cast<unsigned char>(0x41));
    EXPECT_EQ(byte.GetLength(), 1);
    EXPECT_EQ(static_cast<uint32_t>(byte), 0x41u);

    const GCharCode unit(static_cast<unsigned short>(0x0041));
    EXPECT_EQ(BytesOf(unit), (std::vector<unsigned char>{0x00, 0x41}));
    EXPECT_GT(unit, GCharCode(static_cast<unsigned char>(0xFF)));  // longer sorts after shorter

    const unsigned char five[] = {1, 2, 3, 4, 5};
    // A numeric value holds at most four bytes, so a five-byte code reads as 0 while its first
    // four bytes read high byte first.
    EXPECT_EQ(static_cast<uint32_t>(GCharCode(five, 5)), 0u);
    EXPECT_EQ(static_cast<uint32_t>(GCharCode(five, 4)), 0x01020304u);
    EXPECT_EQ(static_cast<uint32_t>(GCharCode()), 0u);
    EXPECT_EQ(BytesOf(GCharCode(GBuffer("abc"))), (std::vector<unsigned char>{'a', 'b', 'c'}));
}

TEST(GCharCodeTest, SetByValueAndMinimalLength)
{
    GCharCode c;
    // Only the low three bytes are kept: 0x12 is dropped from 0x12345678.
    c.Set(0x12345678u, 3);
    EXPECT_EQ(BytesOf(c), (std::vector<unsigned char>{0x34, 0x56, 0x78}));
    c.Set(0x1234u, 5);  // out of range: unchanged
    EXPECT_EQ(BytesOf(c), (std::vector<unsigned char>{0x34, 0x56, 0x78}));
    c.Set(0x1234u, 0);
    EXPECT_EQ(c.GetLength(), 0);

    struct Row { uint32_t value; std::vector<unsigned char> bytes; };
    for (const Row& r : {Row{0, {0x00}}, Row{0xFF, {0xFF}}, Row{0x100, {0x01, 0x00}}, Row{0xFFFF, {0xFF, 0xFF}},
                         Row{0x10000, {0x01, 0x00, 0x00}}, Row{0x1000000, {0x01, 0x00, 0x00, 0x00}}}) {
        SCOPED_TRACE(r.value);
        // Zero still takes one byte, and each further byte starts at a power of 256: 0xFF fits in
        // one, 0x100 needs two.
        c.SetWithMinLength(r.value);
        EXPECT_EQ(BytesOf(c), r.bytes);
    }
}

TEST(GCharCodeTest, LongCodesAreIndependentCopies)
{
    unsigned char bytes[300];
    for (int32_t i = 0; i < 300; ++i) bytes[i] = static_cast<unsigned char>(i);
    GCharCode inline7(bytes, 7);
    GCharCode long8(bytes, 8);
    GCharCode longest(bytes, 255);
    EXPECT_EQ(static_cast<uint32_t>(long8), 0u);
    // Seven bytes live inside the object, eight and more outside it.
    EXPECT_TRUE(inline7.Get() >= reinterpret_cast<const unsigned char*>(&inline7) &&
                inline7.Get() < reinterpret_cast<const unsigned char*>(&inline7 + 1));
    EXPECT_FALSE(long8.Get() >= reinterpret_cast<const unsigned char*>(&long8) &&
                 long8.Get() < reinterpret_cast<const unsigned char*>(&long8 + 1));

    GCharCode copy(longest);
    GCharCode assigned;
    assigned = long8;
    // The sources change before the copies are read; a copy sharing their storage would show the
    // new content here.
    longest.Set(static_cast<unsigned char>(1));
    long8.Clear();
    EXPECT_EQ(copy.GetLength(), 255);
    EXPECT_EQ(copy.Get()[254], 254);
    EXPECT_EQ(BytesOf(assigned), std::vector<unsigned char>(bytes, bytes + 8));

    GCharCode& self = assigned;
    // Assignment to itself must not release the outside bytes before they have been read.
    assigned = self;
    EXPECT_EQ(BytesOf(assigned), std::vector<unsigned char>(bytes, bytes + 8));
    // The source lies in the storage being replaced, and the new length moves the bytes from
    // outside the object to inside.
    assigned.Set(assigned.Get(), 3);  // a prefix of its own bytes
    EXPECT_EQ(BytesOf(assigned), std::vector<unsigned char>(bytes, bytes + 3));

    GCharCode tooLong(bytes, 300);  // not a code length: stays empty
    EXPECT_EQ(tooLong.GetLength(), 0);
}

TEST(GCharCodeTest, ArithmeticWrapsWithinTheLength)
{
    GCharCode c(static_cast<unsigned char>(0xFF));
    // 0xFF + 1 is 0x100, of which a one-byte code keeps 0x00; the length does not grow.
    c += 1;
    EXPECT_EQ(BytesOf(c), (std::vector<unsigned char>{0x00}));
    GCharCode w(0x81FFu, 2);
    w += 1;
    EXPECT_EQ(static_cast<uint32_t>(w), 0x8200u);
    // The difference is signed and taken on the whole values: 0x84BE - 0x8140 is 0x37E, or 894.
    EXPECT_EQ(GCharCode(0x84BEu, 2) - GCharCode(0x8140u, 2), 0x37E);
    EXPECT_EQ(GCharCode(0x10u, 1) - GCharCode(0x20u, 1), -0x10);
}

TEST(GCharCodeTest, OrderIsLengthThenUnsignedBytes)
{
    const GCharCode empty;
    const GCharCode a(0x41u, 1), high(0xFFu, 1), a2(0x0041u, 2), b2(0x8000u, 2);
    EXPECT_TRUE(empty == GCharCode());
    // One-byte 0xFF sorts before two-byte 0x0041 although its value is larger, and 0x80 counts as
    // above 0x00, not as negative.
    EXPECT_TRUE(empty < a && a < high && high < a2 && a2 < b2);
    EXPECT_TRUE(b2 > a2 && a2 >= a2 && a2 <= a2 && a != a2);
    EXPECT_FALSE(a2 < a2);
}

TEST(GCharCodeTest, UnicodeIsHeldHighByteFirst)
{
    GBuffer units;
    units += static_cast<unsigned short>(0x20AC);
    units += static_cast<unsigned short>(0x0041);
    GCharCode c;
    c.SetUnicode(units);
    // The bytes stand high byte first whatever the order of the units in memory, and GetUnicode
    // turns them back.
    EXPECT_EQ(BytesOf(c), (std::vector<unsigned char>{0x20, 0xAC, 0x00, 0x41}));
    GBuffer back;
    c.GetUnicode(back);
    EXPECT_EQ(back, units);
}

TEST(GCharCodeTest, DictionaryKeysHashByValue)
{
    GDict<GCharCode, int32_t> dict;
    for (uint32_t u = 0; u < 300; ++u) dict.Put(GCharCode(u, 2), static_cast<int32_t>(u));
    dict.Put(GCharCode(0x41u, 1), -1);  // same value, other length: another key
    EXPECT_EQ(dict.GetCount(), 301);
    EXPECT_EQ(dict.Get(GCharCode(0x41u, 2)), 0x41);
    EXPECT_EQ(dict.Get(GCharCode(0x41u, 1)), -1);
}

TEST(GCharCodeTest, RangeCounts)
{
    // Both ends belong to the range: 894 steps from 0x8140 to 0x84BE make 895 codes.
    EXPECT_EQ(GCharCodeRange(0x8140u, 0x84BEu, 2).GetCount(), 895);
    EXPECT_EQ(GCharCodeRange(0x00u, 0xFFu, 1).GetCount(), 256);
    const unsigned char five[] = {0, 0, 0, 0, 0};
    // Codes longer than four bytes have no numeric value to count with, so even equal ends give 0.
    EXPECT_EQ(GCharCodeRange(five, five, 5).GetCount(), 0);
    EXPECT_EQ(GCharCodeRange().GetCount(), 0);
}

TEST(GCharCodeTest, RangeFormsAgree)
{
    const GCharCodeRange byValues(0x8140u, 0x84BEu, 2);
    const GCharCodeRange byCodes(GCharCode(0x8140u, 2), GCharCode(0x84BEu, 2));
    const unsigned char low[] = {0x81, 0x40}, high[] = {0x84, 0xBE};
    const GCharCodeRange byBytes(low, high, 2);
    const GCharCodeRange byBuffers(GBuffer(low, 2), GBuffer(high, 2));
    EXPECT_EQ(byValues, byCodes);
    EXPECT_EQ(byValues, byBytes);
    EXPECT_EQ(byValues, byBuffers);
    EXPECT_NE(byValues, GCharCodeRange(0x8140u, 0x84BFu, 2));
    EXPECT_EQ(GCharCodeRange(), GCharCodeRange());
    GCharCode first, last;
    byValues.GetLow(first);
    byValues.GetHigh(last);
    EXPECT_EQ(first, GCharCode(0x8140u, 2));
    EXPECT_EQ(last, GCharCode(0x84BEu, 2));
    EXPECT_EQ(byValues.GetLength(), 2);

    GCharCodeRange unchanged(byValues);
    unchanged.Set(1u, 2u, 5);  // lengths 1 to 4 only
    EXPECT_EQ(unchanged, byValues);
}

TEST(GCharCodeTest, RangeSidesSetOneByOne)
{
    const unsigned char low[] = {1, 2, 3, 4, 5}, high[] = {1, 2, 3, 4, 9}, other[] = {7, 7};
    GCharCodeRange r;
    r.SetLow(low, 5);  // an empty range takes the length, held outside the object from 4 bytes on
    EXPECT_EQ(r.GetLength(), 5);
    r.SetHigh(GCharCode(high, 5));
    r.SetHigh(other, 2);  // another length: ignored
    EXPECT_EQ(r, GCharCodeRange(low, high, 5));

    GCharCodeRange copy(r);
    r.SetLow(GBuffer(high, 5));
    // The copy was taken before the low side changed, so it shows that the outside bytes are not
    // shared.
    EXPECT_EQ(copy, GCharCodeRange(low, high, 5));
    EXPECT_EQ(r, GCharCodeRange(high, high, 5));
    copy = copy;
    EXPECT_EQ(copy, GCharCodeRange(low, high, 5));
}

} // namespace
