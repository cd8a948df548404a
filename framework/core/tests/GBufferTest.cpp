/*
 * Pins down how GBuffer stores, grows, edits, searches, compares and converts bytes. A buffer has
 * no storage, borrows bytes through SetFromStatic, or owns bytes with two spare ones behind them;
 * tests compare GetRawData with a literal's address to tell these apart. GetRawData just reports
 * the state, while GetPtr and GetWritePtr may replace borrowed bytes with a copy, so the order of
 * the calls matters. GetAllocatedLength of owned storage is its capacity less the two spare bytes,
 * which makes the growth expectations exact. Hash and search are also compared with plain
 * reference code on random input.
 */
#include "GBuffer.h"

#include "GCharCode.h"
#include "GException.h"
#include "GTable.h"

#include "GLocaleTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

// Reads through GetRawData because GetPtr could swap borrowed bytes for an owned copy and so
// change the very state a test is looking at.
std::string Text(const GBuffer& b)
{
    return b.IsEmpty() ? std::string() : std::string(reinterpret_cast<const char*>(b.GetRawData()), b.GetLength());
}

GBuffer Bytes(const char* p, int32_t n)
{
    return GBuffer(reinterpret_cast<const unsigned char*>(p), n);
}

// The buffer and its copies keep the pointer, not the bytes, so the argument has to outlive them.
// String literals do.
GBuffer Borrowed(const char* literal)
{
    GBuffer b;
    b.SetFromStatic(literal);
    return b;
}

} // namespace

// ---- hashing and searching against plain forms

TEST(GBufferTest, EqualitySeesADifferenceInEveryByte)
{
    // Lengths up to 24 cover several machine words plus each size of remainder, and changing one
    // bit at each position in turn shows that no byte is left out of the comparison.
    for (int32_t length = 0; length <= 24; ++length) {
        std::string text(static_cast<size_t>(length), 'k');
        for (int32_t i = 0; i < length; ++i) text[static_cast<size_t>(i)] = static_cast<char>('a' + i);
        const GBuffer same = Bytes(text.data(), length);
        EXPECT_TRUE(Bytes(text.data(), length) == same) << length;
        for (int32_t i = 0; i < length; ++i) {
            std::string other = text;
            other[static_cast<size_t>(i)] ^= 0x40;
            EXPECT_FALSE(Bytes(other.data(), length) == same) << length << " at " << i;
        }
        if (length > 0) {
            EXPECT_FALSE(Bytes(text.data(), length - 1) == same) << length;
        }
    }
}

TEST(GBufferTest, HashIsTheFourBitRotationOfEveryByte)
{
    // The fixed seed makes a failure repeat on the next run.
    std::mt19937 random(5);
    for (int32_t length = 0; length <= 40; ++length) {
        std::string bytes(static_cast<size_t>(length), '\0');
        for (char& c : bytes) c = static_cast<char>(random());
        uint32_t expected = static_cast<uint32_t>(length);
        // The cast matters: a char from 0x80 up may be negative and would set the upper bits of
        // the hash when widened directly.
        for (char c : bytes) expected = (expected >> 28) ^ (expected << 4) ^ static_cast<unsigned char>(c);
        EXPECT_EQ(Bytes(bytes.data(), length).GetHash(), expected) << length;
    }
    EXPECT_EQ(GBuffer("ab").GetHash(), 0x472u);  // 2, then 0x20 ^ 'a', then 0x410 ^ 'b'
}

TEST(GBufferTest, FindSubBufferAgreesWithStdStringFind)
{
    // Few letters, so that partial matches and repeated ends are common; long texts on one or
    // two letters make the byte filter give way to the linear search, periodic patterns too.
    // Sixteen letters leave most byte pairs out of a pattern, so that long runs of skips end
    // anywhere in a text.
    struct Row { int letters; size_t text; size_t pattern; int rounds; };
    const Row rows[] = {{3, 40, 6, 3000}, {2, 3000, 40, 300}, {1, 2000, 30, 60}, {4, 600, 300, 100}, {16, 3000, 60, 1500}};
    std::mt19937 random(11);
    for (const Row& row : rows) {
        auto word = [&](size_t n) {
            std::string w(n, 'a');
            for (char& c : w) c = static_cast<char>('a' + random() % row.letters);
            return w;
        };
        for (int round = 0; round < row.rounds; ++round) {
            std::string text = word(random() % (row.text + 1));
            // Patterns have at least one byte, because an empty one is found at 0 from whatever
            // start, while std::string reports the start position itself.
            std::string pattern = word(1 + random() % row.pattern);
            if (round % 3 == 0 && row.letters == 1) pattern.back() = 'b';  // "aaa...ab" in "aaa..."
            // A long random pattern would hardly ever occur by chance, so some rounds plant it in
            // the text to make sure that matches are tested too.
            if (round % 4 == 1 && !text.empty()) text.insert(random() % text.size(), pattern);
            // Starts run from -2 to two past the end. A negative start has to act like 0, which
            // the reference gets from the clamp below, and one past the end has to find nothing.
            const int32_t start = static_cast<int32_t>(random() % (text.size() + 5)) - 2;
            const size_t peer = text.find(pattern, static_cast<size_t>(std::max(start, 0)));
            const int32_t expected = peer == std::string::npos ? -1 : static_cast<int32_t>(peer);
            ASSERT_EQ(Bytes(text.data(), static_cast<int32_t>(text.size())).FindSubBuffer(Bytes(pattern.data(), static_cast<int32_t>(pattern.size())), start, false), expected)
                << text << " / " << pattern << " from " << start;
        }
    }
}

// ---- storage states

TEST(GBufferTest, DefaultBufferHasNoStorageButReadsAsZeroBytes)
{
    GBuffer b;
    // Without storage GetPtr still points to readable zeros, so the buffer can be used as an empty
    // text of bytes or of 16-bit units. The raw and the write pointer are null in this state.
    const unsigned char* p = b.GetPtr();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(0, std::memcmp(p, "\0\0\0\0", 4));
    EXPECT_EQ(b.GetRawData(), nullptr);
    EXPECT_EQ(b.GetWritePtr(), nullptr);
    EXPECT_EQ(b.GetAllocatedLength(), 0);
    EXPECT_TRUE(GBuffer::cEmptyBuffer.IsEmpty());
    EXPECT_EQ(GBuffer::cEmptyBuffer.GetRawData(), nullptr);
}

TEST(GBufferTest, CopiesOfBorrowedBytesBorrowUntilChanged)
{
    static const char cLiteral[] = "abc";
    GBuffer a;
    a.SetFromStatic(cLiteral);
    GBuffer b(a);
    GBuffer c("owned before");
    c = a;   // frees its own storage and borrows
    EXPECT_EQ(a.GetPtr(), reinterpret_cast<const unsigned char*>(cLiteral));
    EXPECT_EQ(b.GetPtr(), reinterpret_cast<const unsigned char*>(cLiteral));
    EXPECT_EQ(c.GetRawData(), reinterpret_cast<const unsigned char*>(cLiteral));

    // Appending must not write behind the literal, so b first takes its three bytes into storage
    // of its own. The buffer it was copied from goes on borrowing.
    b += static_cast<unsigned char>('d');
    EXPECT_EQ(Text(b), "abcd");
    EXPECT_NE(b.GetRawData(), reinterpret_cast<const unsigned char*>(cLiteral));
    EXPECT_EQ(Text(a), "abc");
    EXPECT_EQ(a.GetRawData(), reinterpret_cast<const unsigned char*>(cLiteral));
    EXPECT_STREQ(cLiteral, "abc");
}

TEST(GBufferTest, GetPtrCopiesBorrowedBytesThatAreNotFollowedByZero)
{
    char bytes[] = {'a', 'b', 'c', 'X', 0};
    struct Row { const char* name; int32_t capacity; char after; bool borrowed; } rows[] = {
        {"capacity covers only the data", 3, 0, false},   // the zero behind may not be read
        {"next byte readable but not zero", 4, 'X', false},
        {"next byte readable and zero", 4, 0, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        bytes[3] = r.after;
        GBuffer b;
        b.SetFromStatic(bytes, 3, r.capacity);
        const unsigned char* p = b.GetPtr();
        EXPECT_EQ(p == reinterpret_cast<unsigned char*>(bytes), r.borrowed);
        // Four bytes are compared: the three of the text and the zero that GetPtr has to deliver
        // after them.
        EXPECT_EQ(0, std::memcmp(p, "abc", 4));
        EXPECT_EQ(bytes[3], r.after);
        if (!r.borrowed) {
            EXPECT_EQ(p[4], 0);   // owned copies carry two zero bytes
            EXPECT_EQ(b.GetAllocatedLength(), 3);
        }
    }
}

TEST(GBufferTest, WritePtrMakesBorrowedBytesOwnedEvenWhenEmpty)
{
    static const char cLiteral[] = "xyz";
    GBuffer b = Borrowed(cLiteral);
    // Clear sets the length to 0 but goes on pointing at the literal. A write pointer into the
    // literal would be wrong even for an empty buffer, so GetWritePtr moves to fresh storage
    // holding just the two zero bytes.
    b.Clear();
    EXPECT_EQ(b.GetRawData(), reinterpret_cast<const unsigned char*>(cLiteral));
    unsigned char* p = b.GetWritePtr();
    ASSERT_NE(p, nullptr);
    EXPECT_NE(p, reinterpret_cast<const unsigned char*>(cLiteral));
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[1], 0);
    EXPECT_EQ(b.GetAllocatedLength(), 0);
}

TEST(GBufferTest, SetFromStaticWithEmptyInputOnlyClearsTheLength)
{
    GBuffer b("hello");
    const unsigned char* storage = b.GetRawData();
    // Empty or null input does not switch the buffer to borrowing. Its length becomes 0 and the
    // owned storage stays ready for reuse.
    b.SetFromStatic("");
    EXPECT_TRUE(b.IsEmpty());
    EXPECT_EQ(b.GetRawData(), storage);
    b.SetFromStatic(nullptr, 3, -1);
    EXPECT_EQ(b.GetRawData(), storage);
    // With a capacity of length + 1 the byte behind the text may be read. It is the literal's own
    // zero, so GetPtr can hand out the literal without a copy.
    static const char cTwo[] = "ab";
    b.SetFromStatic(cTwo, 2, -1);   // -1: length + 1
    EXPECT_EQ(b.GetPtr(), reinterpret_cast<const unsigned char*>(cTwo));
}

// ---- capacities

TEST(GBufferTest, AppendGrowsByAThirdPlusTheSpareBytes)
{
    GBuffer b;
    b.AppendByteArray(reinterpret_cast<const unsigned char*>("abc"), 3);
    EXPECT_EQ(b.GetLength(), 3);
    EXPECT_EQ(b.GetAllocatedLength(), 6);   // capacity 8, the minimum

    // AppendByteArray counts the two spare bytes first and then adds a third: 10 + 2 = 12 gives 12
    // + 4 = 16, and 40 + 2 = 42 gives 42 + 14 = 56. The 3 bytes above need 5 + 1 = 6 and are
    // raised to the minimum of 8.
    GBuffer ten;
    ten.AppendByteArray(reinterpret_cast<const unsigned char*>("0123456789"), 10);
    EXPECT_EQ(ten.GetAllocatedLength(), 14);   // capacity 16
    const std::string thirty(30, 'x');
    ten.AppendByteArray(reinterpret_cast<const unsigned char*>(thirty.data()), 30);
    EXPECT_EQ(ten.GetAllocatedLength(), 54);   // capacity 56
    EXPECT_EQ(Text(ten), "0123456789" + thirty);

    // Appending a single byte or unit adds its third to the length alone, with a minimum of 8, and
    // puts the spare bytes on top. The smallest capacity is therefore 10 here but 8 for
    // AppendByteArray.
    GBuffer byte;
    byte += static_cast<unsigned char>('a');
    EXPECT_EQ(byte.GetAllocatedLength(), 8);   // r = 8, capacity r + 2
    GBuffer unit;
    unit += static_cast<unsigned short>(0x1234);
    EXPECT_EQ(unit.GetLength(), 2);
    EXPECT_EQ(unit.GetWordAt(0), 0x1234);
    EXPECT_EQ(unit.GetAllocatedLength(), 8);
}

TEST(GBufferTest, AppendingAByteToAFullBufferMovesToAThirdMore)
{
    GBuffer b;
    for (int i = 0; i < 8; ++i) b += static_cast<unsigned char>('a' + i);   // capacity 10 is full at 8
    EXPECT_EQ(b.GetAllocatedLength(), 8);
    b += static_cast<unsigned char>('i');
    EXPECT_EQ(b.GetAllocatedLength(), 12);   // r = 9 + 3, capacity 14
    EXPECT_EQ(Text(b), "abcdefghi");
}

TEST(GBufferTest, SetReusesStorageAndOtherwiseAllocatesExactly)
{
    GBuffer b;
    // Set takes just the length plus the two spare bytes, with no extra third. A shorter text goes
    // into the same storage, and a longer one gets a new exact size.
    b.Set(reinterpret_cast<const unsigned char*>("12345"), 5);
    EXPECT_EQ(b.GetAllocatedLength(), 5);   // capacity 7
    const unsigned char* storage = b.GetRawData();
    b.Set(reinterpret_cast<const unsigned char*>("abc"), 3);
    EXPECT_EQ(b.GetRawData(), storage);
    EXPECT_EQ(b.GetAllocatedLength(), 5);
    b.Set(reinterpret_cast<const unsigned char*>("abcdef"), 6);
    EXPECT_EQ(b.GetAllocatedLength(), 6);   // capacity 8
    EXPECT_EQ(Text(b), "abcdef");
    // A null pointer counts as no bytes whatever the length says. The text goes, the storage
    // stays.
    b.Set(nullptr, 4);
    EXPECT_TRUE(b.IsEmpty());
    EXPECT_EQ(b.GetAllocatedLength(), 6);
}

TEST(GBufferTest, CopiesOfOwnedBytesTakeExactlyTheirLength)
{
    GBuffer a;
    a.Allocate(100);
    a += "hello";
    // The copy is sized by the 5 bytes in use, not by the room for 100 in its source.
    const GBuffer b(a);
    EXPECT_EQ(Text(b), "hello");
    EXPECT_EQ(b.GetAllocatedLength(), 5);

    GBuffer big;
    big.Allocate(50);
    const unsigned char* storage = big.GetRawData();
    big = a;   // enough room: copied in place
    EXPECT_EQ(big.GetRawData(), storage);
    EXPECT_EQ(Text(big), "hello");

    // The inner parentheses are needed: without them the line would declare a function instead of
    // a buffer.
    const GBuffer none((GBuffer()));
    EXPECT_EQ(none.GetRawData(), nullptr);
    GBuffer cleared("abc");
    cleared.Clear();
    EXPECT_EQ(GBuffer(cleared).GetRawData(), nullptr);   // a source of length 0 gives no storage
}

TEST(GBufferTest, AllocateKeepsBorrowedBytesWhileTheyHaveRoom)
{
    static const char cLiteral[] = "abcdefgh";   // capacity 9 when borrowed
    GBuffer b = Borrowed(cLiteral);
    // Allocate(n) needs n + 2 bytes. 7 + 2 = 9 fits the borrowed capacity, so nothing moves; 8 + 2
    // = 10 does not, and the text is copied into owned storage.
    b.Allocate(7);
    EXPECT_EQ(b.GetRawData(), reinterpret_cast<const unsigned char*>(cLiteral));
    b.Allocate(8);
    EXPECT_NE(b.GetRawData(), reinterpret_cast<const unsigned char*>(cLiteral));
    EXPECT_EQ(b.GetAllocatedLength(), 8);
    EXPECT_EQ(Text(b), "abcdefgh");
    // A negative or smaller request leaves the storage as it is.
    b.Allocate(-1);
    b.Allocate(3);
    EXPECT_EQ(b.GetAllocatedLength(), 8);

    // A borrowed run as long as its capacity still gets its two spare bytes when it moves.
    GBuffer tight;
    // A request for 2 needs 4 bytes and the capacity is 3, so the text must move. The new storage
    // has to be sized by the 3 bytes already there; going by the request would leave no room for
    // both the text and its spare bytes.
    tight.SetFromStatic(cLiteral, 3, 3);
    tight.Allocate(2);
    EXPECT_EQ(Text(tight), "abc");
    EXPECT_EQ(tight.GetPtr()[3], 0);
    EXPECT_GE(tight.GetAllocatedLength(), 3);

    GBuffer grown;
    grown.SetLength(4);
    EXPECT_EQ(grown.GetLength(), 4);
    EXPECT_EQ(grown.GetAllocatedLength(), 4);
}

TEST(GBufferTest, SizesBeyondWhatABufferCanHoldThrowOutOfMemoryAndChangeNothing)
{
    // Adding the two spare bytes to either value goes past INT32_MAX. The check must come before
    // the sum and before any change, so that the text is still there after the exception.
    for (const int32_t n : {INT32_MAX, INT32_MAX - 1}) {
        SCOPED_TRACE(n);
        GBuffer b("abc");
        b.GetWritePtr();
        EXPECT_THROW(b.Allocate(n), GMemoryException);
        EXPECT_THROW(b.SetLength(n), GMemoryException);
        EXPECT_EQ(Text(b), "abc");
    }

    // A borrowed run that claims nearly all a length can say: growing it cannot be done, and
    // fails before its bytes are touched.
    static const char cLiteral[] = "abcdefgh";
    GBuffer huge;
    // A capacity of length + 1 is INT32_MAX here, the largest that the type can hold. The claimed
    // bytes do not exist, so any attempt to copy them before throwing would read far outside the
    // literal.
    huge.SetFromStatic(cLiteral, INT32_MAX - 1, -1);
    const unsigned char more[10] = {};
    EXPECT_THROW(huge.AppendByteArray(more, 10), GMemoryException);
    EXPECT_THROW(huge += static_cast<unsigned char>(1), GMemoryException);
    EXPECT_THROW(huge += static_cast<unsigned short>(1), GMemoryException);
    EXPECT_THROW(huge.ReplaceByteArray(0, 0, more, 10), GMemoryException);
    EXPECT_EQ(huge.GetLength(), INT32_MAX - 1);
    EXPECT_EQ(huge.GetRawData(), reinterpret_cast<const unsigned char*>(cLiteral));
    huge.Clear();
}

TEST(GBufferTest, SwapExchangesStorageStates)
{
    GBuffer owned("owned");
    GBuffer none;
    // Having no storage is a state that is exchanged like the others: the owned bytes change hands
    // without a copy being needed.
    owned.Swap(none);
    EXPECT_EQ(owned.GetRawData(), nullptr);
    EXPECT_EQ(Text(none), "owned");
}

TEST(GBufferTest, SurvivesByteMovesInsideATable)
{
    static const char cLiteral[] = "borrowed";
    GTable<GBuffer> table;
    // Even entries own their number as text and odd ones borrow the literal, so both kinds are
    // shifted. Inserting at 0 moves each entry up by one and removing index 50 brings the later
    // ones back, so index 2 holds the first borrowed entry, while 98 and 99 hold the entries they
    // started with.
    for (int32_t i = 0; i < 100; ++i) table.Append(i % 2 ? Borrowed(cLiteral) : GBuffer(i));
    table.Insert(0, GBuffer("first"));
    table.Remove(50);
    EXPECT_EQ(Text(table[0]), "first");
    EXPECT_EQ(Text(table[1]), "0");
    EXPECT_EQ(table[2].GetPtr(), reinterpret_cast<const unsigned char*>(cLiteral));
    EXPECT_EQ(Text(table[99]), "borrowed");
    EXPECT_EQ(Text(table[98]), "98");
}

// ---- editing

TEST(GBufferTest, AppendsEveryKindOfPiece)
{
    GBuffer b;
    b += "ab";
    b += GBuffer("cd");
    // A zero byte is content like any other and counts towards the length. The null pointer and
    // the zero count further down add nothing.
    b += static_cast<unsigned char>(0);
    b += GCharCode(reinterpret_cast<const unsigned char*>("\xE3\x81\x82"), 3);
    b.AppendByteArray(nullptr, 5);
    b.AppendByteArray(reinterpret_cast<const unsigned char*>("zz"), 0);
    EXPECT_EQ(Text(b), std::string("abcd\0\xE3\x81\x82", 8));
    // Source and target are the same buffer. Growing may move the storage, so the bytes to append
    // must not be read through a pointer to the old place.
    b += b;   // its own bytes, while it grows
    // The literal is split because the hex escape before it would take in the letters a to d as
    // further digits.
    EXPECT_EQ(Text(b), std::string("abcd\0\xE3\x81\x82" "abcd\0\xE3\x81\x82", 16));
    const GBuffer sum = GBuffer("x") + Borrowed("yz");
    EXPECT_EQ(Text(sum), "xyz");
}

TEST(GBufferTest, LongAppendsKeepEveryByteAndTheGrowthRule)
{
    // Past the allocator's lists the storage is resized on the heap; the text and the growth
    // rule (a third more than needed) stay as for short buffers, and the buffer's own bytes
    // may still be appended while it grows.
    GBuffer b;
    std::string expected;
    for (int i = 0; i < 3000; ++i) {
        const std::string piece = std::to_string(i * 7919) + ",";
        b.AppendByteArray(reinterpret_cast<const unsigned char*>(piece.data()), static_cast<int32_t>(piece.size()));
        expected += piece;
        // The required capacity includes the two spare bytes. A capacity chosen in an earlier
        // round was based on a shorter text, so it lies below the upper limit worked out for the
        // present one, and the check holds whether or not this append grew the storage.
        const int32_t needed = static_cast<int32_t>(expected.size()) + 2;
        ASSERT_GE(b.GetAllocatedLength() + 2, needed);
        ASSERT_LE(b.GetAllocatedLength() + 2, std::max(needed + needed / 3, 8));
    }
    b += static_cast<unsigned char>('!');
    expected += '!';
    EXPECT_EQ(Text(b), expected);
    b += b;
    EXPECT_EQ(Text(b), expected + expected);
}

TEST(GBufferTest, ReplacesRemovesAndInsertsRanges)
{
    // One call covers four kinds of edit: a count of 0 inserts, position 5 with count 0 appends,
    // an empty replacement removes, and the rest overwrite while moving the tail when the lengths
    // differ.
    struct Row { const char* name; int32_t pos, count; const char* with; const char* expected; } rows[] = {
        {"same length", 1, 2, "XY", "aXYde"},
        {"shorter", 1, 3, "X", "aXe"},
        {"longer", 1, 1, "WXYZ", "aWXYZcde"},
        {"insert at start", 0, 0, "__", "__abcde"},
        {"append at end", 5, 0, "!", "abcde!"},
        {"remove all", 0, 5, "", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        GBuffer owned("abcde");
        owned.Replace(r.pos, r.count, GBuffer(r.with));
        EXPECT_EQ(Text(owned), r.expected);
        // The same rows run on a borrowed text, which must be copied before it can be edited since
        // a literal is not writable.
        GBuffer borrowed = Borrowed("abcde");
        borrowed.ReplaceByteArray(r.pos, r.count, reinterpret_cast<const unsigned char*>(r.with),
                                  static_cast<int32_t>(std::strlen(r.with)));
        EXPECT_EQ(Text(borrowed), r.expected);
    }
    GBuffer b("hello world");
    b.Remove(5, 6);
    EXPECT_EQ(Text(b), "hello");
    GBuffer grown("ab");
    // Ten bytes go between a and b. 14 + 14 / 3 is 18, and without the two spare bytes 16 are left
    // for text.
    grown.Replace(1, 0, GBuffer("0123456789"));   // L = 12: capacity 14 + 14/3
    EXPECT_EQ(Text(grown), "a0123456789b");
    EXPECT_EQ(grown.GetAllocatedLength(), 16);
}

TEST(GBufferTest, FindAndReplaceSkipsTheInsertedBytes)
{
    GBuffer b("aXa");
    // The search goes on behind the bytes just put in. Otherwise each new a would be found again
    // and the loop would have no end.
    EXPECT_TRUE(b.FindAndReplace(0, GBuffer("a"), GBuffer("aa")));
    EXPECT_EQ(Text(b), "aaXaa");

    GBuffer from("abcabc");
    // Starting at 1 skips the match at 0, so the one at 3 is removed. An empty pattern is refused
    // with false, since it would match everywhere without moving on.
    EXPECT_TRUE(from.FindAndReplace(1, GBuffer("abc"), GBuffer()));
    EXPECT_EQ(Text(from), "abc");
    EXPECT_FALSE(from.FindAndReplace(0, GBuffer(), GBuffer("x")));
    EXPECT_FALSE(from.FindAndReplace(0, GBuffer("zz"), GBuffer("x")));

    static const char cLiteral[] = "aXa";
    GBuffer same = Borrowed(cLiteral);
    // The result tells whether the byte was found, not whether the text changed, so replacing a
    // with itself is still true.
    EXPECT_TRUE(same.FindAndReplace(0, static_cast<unsigned char>('a'), static_cast<unsigned char>('a')));
    EXPECT_EQ(Text(same), "aXa");
    // The start at 1 protects the first a. The change goes into an owned copy, and the literal is
    // compared afterwards to prove it.
    EXPECT_TRUE(same.FindAndReplace(1, static_cast<unsigned char>('a'), static_cast<unsigned char>('b')));
    EXPECT_EQ(Text(same), "aXb");
    EXPECT_STREQ(cLiteral, "aXa");
    EXPECT_FALSE(same.FindAndReplace(0, static_cast<unsigned char>('q'), static_cast<unsigned char>('b')));
}

TEST(GBufferTest, SubBuffersFollowTheCutRules)
{
    const GBuffer hello("hello");
    // A length of -1 means up to the end; other negative lengths and 0 give nothing. Longer
    // requests are cut to what is left. With position 3 and INT32_MAX the sum of the two would
    // overflow, so the cut has to compare the length with the remaining 2 bytes instead.
    struct Row { int32_t pos, n; const char* expected; } rows[] = {
        {2, -1, "llo"}, {1, 3, "ell"}, {3, 10, "lo"}, {0, 5, "hello"},
        {5, 1, ""}, {6, 1, ""}, {1, -2, ""}, {1, 0, ""}, {3, INT32_MAX, "lo"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.pos) + "," + std::to_string(r.n));
        // The old content must be gone even when the result is empty, which a helper that returned
        // early without clearing would get wrong.
        GBuffer out("stale");
        hello.GetSubBuffer(out, r.pos, r.n);
        EXPECT_EQ(Text(out), r.expected);
        EXPECT_EQ(Text(hello.GetSubBuffer(r.pos, r.n)), r.expected);
    }
    GBuffer self("abcdef");
    // The output is the source itself, so the wanted bytes must be moved to the front before the
    // length is cut.
    self.GetSubBuffer(self, 2, 3);
    EXPECT_EQ(Text(self), "cde");
}

TEST(GBufferTest, WordsAreMachineOrderUnits)
{
    GBuffer b;
    b += static_cast<unsigned short>(0x0102);
    b += static_cast<unsigned short>(0xFFFE);
    unsigned short first;
    // Copying the first two bytes into a variable shows the stored order without assuming anything
    // about the alignment of the storage.
    std::memcpy(&first, b.GetRawData(), 2);
    EXPECT_EQ(first, 0x0102);
    b.SetWordAt(1, 0x4142);
    EXPECT_EQ(b.GetWordAt(1), 0x4142);
    const unsigned short* units = b;
    EXPECT_EQ(units[2], 0);   // the spare bytes end 16-bit text too
}

// ---- searching

TEST(GBufferTest, FindsBytes)
{
    const GBuffer hello("hello");
    const unsigned char lo[] = {'l', 'o'};
    const unsigned char he[] = {'h', 'e'};
    EXPECT_EQ(hello.FindFirstOccurrence(static_cast<unsigned char>('l'), 0), 2);
    EXPECT_EQ(hello.FindFirstOccurrence(static_cast<unsigned char>('l'), 3), 3);
    EXPECT_EQ(hello.FindFirstOccurrence(static_cast<unsigned char>('l'), 4), -1);
    EXPECT_EQ(hello.FindFirstOccurrence(static_cast<unsigned char>('l'), 9), -1);
    EXPECT_EQ(hello.FindFirstOccurrence(lo, 2, 0), 2);
    // No byte is in an empty set: the search for a member finds nothing, and the search for a
    // non-member stops at its start, as long as that lies inside the text.
    EXPECT_EQ(hello.FindFirstOccurrence(lo, 0, 0), -1);
    EXPECT_EQ(hello.FindFirstNonOccurrence(he, 2, 0), 2);
    EXPECT_EQ(hello.FindFirstNonOccurrence(he, 0, 3), 3);
    EXPECT_EQ(hello.FindFirstNonOccurrence(he, 0, 5), -1);
    EXPECT_EQ(GBuffer("hhee").FindFirstNonOccurrence(he, 2, 0), -1);
    // The backward search includes its start position, so the l at 2 is found from 2 but not from
    // 1. A start past the end is moved back to the last byte.
    EXPECT_EQ(hello.FindLastOccurrence(static_cast<unsigned char>('l'), 2), 2);
    EXPECT_EQ(hello.FindLastOccurrence(static_cast<unsigned char>('l'), 1), -1);
    EXPECT_EQ(hello.FindLastOccurrence(static_cast<unsigned char>('l'), 100), 3);
    EXPECT_EQ(GBuffer().FindFirstOccurrence(static_cast<unsigned char>('l'), 0), -1);
}

TEST(GBufferTest, FindsUnits)
{
    GBuffer text;
    // Positions in these searches count units, not bytes: five units fill 10 bytes, and the first
    // 0x1B is at 1. The single byte added after them has the same value but no partner, so the
    // last match from 100 is unit 3.
    for (unsigned short u : {0x41, 0x1B, 0x42, 0x1B, 0x43}) text += u;
    text += static_cast<unsigned char>(0x1B);   // an odd byte is no unit
    const unsigned short set[] = {0x42, 0x43};
    EXPECT_EQ(text.FindFirstOccurrence(static_cast<unsigned short>(0x1B), 0), 1);
    EXPECT_EQ(text.FindFirstOccurrence(static_cast<unsigned short>(0x1B), 2), 3);
    EXPECT_EQ(text.FindFirstOccurrence(set, 2, 0), 2);
    EXPECT_EQ(text.FindFirstOccurrence(set, 2, 3), 4);
    EXPECT_EQ(text.FindFirstNonOccurrence(set, 2, 2), 3);
    EXPECT_EQ(text.FindFirstNonOccurrence(set, 0, 4), 4);
    EXPECT_EQ(text.FindFirstNonOccurrence(set, 0, 5), -1);
    EXPECT_EQ(text.FindLastOccurrence(static_cast<unsigned short>(0x1B), 2), 1);
    EXPECT_EQ(text.FindLastOccurrence(static_cast<unsigned short>(0x1B), 100), 3);
    EXPECT_EQ(text.FindLastOccurrence(static_cast<unsigned short>(0x41), -1), -1);
}

TEST(GBufferTest, FindsSubBuffersByByteOrWholeUnit)
{
    const GBuffer hello("hello");
    // An empty pattern is found at 0 even when the start lies past the end.
    EXPECT_EQ(hello.FindSubBuffer(GBuffer(), 10, false), 0);
    EXPECT_EQ(GBuffer().FindSubBuffer(GBuffer("a"), 0, false), -1);
    EXPECT_EQ(hello.FindSubBuffer(GBuffer("llo"), 0, false), 2);
    EXPECT_EQ(hello.FindSubBuffer(GBuffer("l"), 3, false), 3);
    EXPECT_EQ(hello.FindSubBuffer(GBuffer("hello!"), 0, false), -1);
    EXPECT_EQ(hello.FindSubBuffer(GBuffer("lo"), 4, false), -1);
    // Zero bytes are ordinary content. The zero at 1 is followed by b and fails, and the one at 3
    // is followed by c and matches.
    EXPECT_EQ(Bytes("a\0b\0c", 5).FindSubBuffer(Bytes("\0c", 2), 0, false), 3);

    // Units 0x6261 0x6463: "bc" straddles them, so only the byte search finds it.
    const GBuffer units("abcd");
    EXPECT_EQ(units.FindSubBuffer(GBuffer("bc"), 0, false), 1);
    EXPECT_EQ(units.FindSubBuffer(GBuffer("bc"), 0, true), -1);
    // With the last argument true, both the start and the result count units: cd begins at byte 2,
    // which is unit 1, and a start of 2 already lies past the text.
    EXPECT_EQ(units.FindSubBuffer(GBuffer("cd"), 0, true), 1);
    EXPECT_EQ(units.FindSubBuffer(GBuffer("cd"), 2, true), -1);
    EXPECT_EQ(GBuffer("abxyabcd").FindSubBuffer(GBuffer("abcd"), 0, true), 2);  // first unit alone is no match
    EXPECT_EQ(units.FindSubBuffer(GBuffer("c"), 1, true), 1);  // less than a unit matches anywhere
}

// ---- comparison and hash

TEST(GBufferTest, OrdersByUnsignedBytesShorterPrefixFirst)
{
    const GBuffer ab("ab"), abc("abc"), b("b"), high("\x80"), a("a");
    EXPECT_TRUE(ab < abc && abc < b);
    // As a signed char 0x80 is negative and would sort before a, so this fails unless the bytes
    // are compared as unsigned.
    EXPECT_TRUE(high > a);
    EXPECT_TRUE(ab <= ab && ab >= ab && !(ab < ab));
    EXPECT_TRUE(b >= abc && abc <= b);
    EXPECT_TRUE(GBuffer() < a);
    // The difference lies behind a zero byte, so a comparison that stopped at the zero would call
    // both pairs equal.
    EXPECT_EQ(Bytes("a\0b", 3), Bytes("a\0b", 3));
    EXPECT_NE(Bytes("a\0b", 3), Bytes("a\0c", 3));
    EXPECT_NE(ab, abc);
    EXPECT_EQ(Borrowed("abc"), abc);
}

TEST(GBufferTest, HashRotatesTheLengthThroughTheBytes)
{
    EXPECT_EQ(GBuffer().GetHash(), 0u);
    // The hash starts as the length 3: 0x30 ^ 0x61 = 0x51, 0x510 ^ 0x62 = 0x572, 0x5720 ^ 0x63 =
    // 0x5743. Nine bytes 0xFF start at 9 and reach 0x6000000F after seven steps. The eighth pushes
    // out the 6 and gives 0xF0 ^ 0x6 ^ 0xFF = 0x09, and the ninth gives 0x90 ^ 0xFF = 0x6F.
    EXPECT_EQ(GBuffer("abc").GetHash(), 0x5743u);
    // Eight and more bytes rotate the top nibble back in.
    EXPECT_EQ(GBuffer("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF").GetHash(), 0x6Fu);
}

// ---- integer text

TEST(GBufferTest, WritesIntegersAsDecimalText)
{
    // The smallest value is written as a difference because its digits without the sign do not fit
    // the signed type.
    EXPECT_EQ(Text(GBuffer(int32_t(-2147483647 - 1))), "-2147483648");
    EXPECT_EQ(Text(GBuffer(uint32_t(4294967295u))), "4294967295");
    EXPECT_EQ(Text(GBuffer(static_cast<__int64>(-9223372036854775807LL - 1))), "-9223372036854775808");
    EXPECT_EQ(Text(GBuffer(static_cast<unsigned __int64>(18446744073709551615ULL))), "18446744073709551615");
    // The second number is the least count of digits, without the sign, filled up with zeros: -42
    // with 4 gives -0042. Longer numbers are not cut, a negative count has no effect, and zero
    // with a count of 0 gives an empty text.
    struct Row { int32_t value, digits; const char* expected; } rows[] = {
        {-42, 4, "-0042"}, {42, 1, "42"}, {7, 0, "7"}, {0, 0, ""}, {0, 3, "000"}, {12, -5, "12"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.expected);
        GBuffer b;
        b.Set(r.value, r.digits);
        EXPECT_EQ(Text(b), r.expected);
    }
    GBuffer wide;
    wide.Set(1, 5000);   // cut to the work area
    EXPECT_EQ(wide.GetLength(), 1022);
}

TEST(GBufferTest, ReadsIntegersFromLeadingText)
{
    // The three readers differ. The 32-bit one holds values at the ends of its range, so
    // 4294967296 gives 2147483647. The unsigned one keeps the low 32 bits: the same text gives 0,
    // and -12 gives 4294967296 - 12 = 4294967284. It shares its white space rules with the 64-bit
    // reader, where a backspace is skipped and a form feed ends the number.
    struct Row { const char* text; int32_t int32; long long int64; uint32_t uint32; } rows[] = {
        {"  -12abc", -12, -12, 4294967284u},
        {" \b-12x", 0, -12, 4294967284u},   // atol stops at the backspace
        {"\f5", 5, 0, 0},                   // form feed: white space for atol only
        {"+7", 7, 7, 7},
        {"--7", 0, 0, 0},
        {"", 0, 0, 0},
        {"-1", -1, -1, 4294967295u},
        {"4294967296", 2147483647, 4294967296LL, 0},
        {"-99999999999", -2147483647 - 1, -99999999999LL, 3079215105u},
        {"18446744073709551617", 2147483647, 1, 1},   // wraps modulo 2^64
    };
    InCAndGermanLocales([&] {
        for (const Row& r : rows) {
            SCOPED_TRACE(r.text);
            const GBuffer b(r.text);
            EXPECT_EQ(b.GetInt32(), r.int32);
            EXPECT_EQ(b.GetInt64(), r.int64);
            EXPECT_EQ(b.GetUInt32(), r.uint32);
        }
    });
}

// ---- real-number text

namespace {

// Infinity is written as this finite number. The text is spread over several literals, and a later
// check counts its 309 digits, so a digit lost while editing shows up.
const char* const cMaxDoubleDigits =
    "17976931348623157081452742373170435679807056752584499659891747680315726078002853876058955863276687817154"
    "04589535143824642343213268894641827684675467035375169860499105765512820762454900903893289440758685084551"
    "33942304583236903222948165808559332123348274797826204144723168738177180919299881250404026184124858368";

// Shared by the three tests that write reals. Two of them do not read the digits and leave them at
// 0.
struct RealRow {
    const char* name;
    double value;
    int32_t digits;   // for SetWithPrecision
    const char* expected;
};

} // namespace

TEST(GBufferTest, WritesRealsInFixedNotation)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Values are rounded to six decimals, then trailing zeros and a bare point go: 0.9999999
    // becomes 1.000000 and then 1. A result of zero carries no sign, and large values are written
    // out in full without an exponent.
    const RealRow rows[] = {
        {"one and a half", 1.5, 0, "1.5"},
        {"two thirds", 2.0 / 3, 0, "0.666667"},
        {"rounds up to the integer", 0.9999999, 0, "1"},
        {"rounds to zero without sign", -0.0000001, 0, "0"},
        {"half of the last digit rounds up", 0.0000005, 0, "0.000001"},
        {"negative", -12.25, 0, "-12.25"},
        {"negative zero", -0.0, 0, "0"},
        {"large integer", 1e20, 0, "100000000000000000000"},
        {"infinity", inf, 0, cMaxDoubleDigits},
    };
    InCAndGermanLocales([&] {
        for (const RealRow& r : rows) {
            SCOPED_TRACE(r.name);
            EXPECT_EQ(Text(GBuffer(r.value)), r.expected);
        }
        EXPECT_EQ(Text(GBuffer(-inf)), std::string("-") + cMaxDoubleDigits);
        EXPECT_EQ(std::strlen(cMaxDoubleDigits), 309u);
        // A NaN keeps its sign in the text, unlike a zero.
        EXPECT_EQ(Text(GBuffer(std::numeric_limits<double>::quiet_NaN())), "nan");
        EXPECT_EQ(Text(GBuffer(-std::numeric_limits<double>::quiet_NaN())), "-nan");
    });
}

TEST(GBufferTest, WritesRealsWithHighPrecision)
{
    // From 0.001 up to but not including 100000 the fixed form is used, and an exponent elsewhere.
    // The fraction has at most 15 digits. In exponent form one digit after the point always stays,
    // so 200000 gives 2.0e05, and the exponent has at least two digits with no plus sign. The last
    // row would need a factor of 1e324 to scale, more than a double can hold, hence the two steps.
    const RealRow rows[] = {
        {"third", 1.0 / 3, 0, "0.333333333333333"},
        {"exponent keeps .0 before it", 200000, 0, "2.0e05"},
        {"exponent", 250000, 0, "2.5e05"},
        {"negative exponent", 1.5e-10, 0, "1.5e-10"},
        {"infinity", std::numeric_limits<double>::infinity(), 0, "1.797693134862316e308"},
        {"zero", 0, 0, "0"},
        {"lower fixed bound", 0.001, 0, "0.001"},
        {"below the fixed range", 0.00099, 0, "9.9e-04"},
        {"upper fixed bound", 99999.5, 0, "99999.5"},
        {"at the upper bound", 100000, 0, "1.0e05"},
        {"negative small", -2.5e-7, 0, "-2.5e-07"},
        {"three-digit exponent", 1e100, 0, "1.0e100"},
        {"power of ten below one", 1e-7, 0, "1.0e-07"},
        {"subnormal, scaled in two steps", 4.9406564584124654e-324, 0, "4.940656458412466e-324"},
    };
    InCAndGermanLocales([&] {
        for (const RealRow& r : rows) {
            SCOPED_TRACE(r.name);
            GBuffer b;
            b.SetWithHighPrecision(r.value);
            EXPECT_EQ(Text(b), r.expected);
        }
    });
}

TEST(GBufferTest, WritesRealsWithAGivenPrecision)
{
    // The number sets the decimals, cut to 16. Halves go away from zero, so 2.5 gives 3 where the
    // printf-style test below gives 2. Trailing zeros are dropped after rounding: 1.050 becomes
    // 1.05, and 10.00 becomes 10.
    const RealRow rows[] = {
        {"none rounds half up", 2.5, 0, "3"},
        {"two", 1.23456, 2, "1.23"},
        {"negative counts as 16", 1.0 / 3, -1, "0.3333333333333333"},
        {"cut to 16", 1.0 / 3, 40, "0.3333333333333333"},
        {"negative rounds away from zero", -2.5, 0, "-3"},
        {"zero padding in the fraction", 1.05, 3, "1.05"},
        {"rounding carries", 9.996, 2, "10"},
    };
    InCAndGermanLocales([&] {
        for (const RealRow& r : rows) {
            SCOPED_TRACE(r.name);
            GBuffer b;
            b.SetWithPrecision(r.value, r.digits);
            EXPECT_EQ(Text(b), r.expected);
        }
    });
}

TEST(GBufferTest, FormatsRealsPrintfStyle)
{
    // Trailing zeros are trimmed at the end of the finished text, not at the end of the number.
    // That turns "  1.0" into "  1" with its padding kept, while the zeros in 1.250000% stay
    // because a percent sign follows them. A bare point left at the end goes as well. Conversions
    // for other types are copied as they stand.
    struct Row { const char* format; double value; const char* expected; } rows[] = {
        {"%f", 1.5, "1.5"},
        {"%f", 2.0, "2"},
        {"%1.3f", 2.0 / 3, "0.667"},
        {"%5.1f", 1.0, "  1"},
        {"%+08.2f", 3.14159, "+0003.14"},
        {"%-8.2f|", 3.14159, "3.14    |"},
        {"% .1f", 2.25, " 2.2"},   // the exact value lies below 2.25: no tie
        {"%.0f", 2.5, "2"},        // printf rounds the exact value: a tie goes to even
        {"%#.0f", 3.0, "3"},
        {"%e", 1.5e10, "1.500000e+10"},   // an exponent keeps its zeros
        {"%.2E", -0.000123, "-1.23E-04"},
        {"%g", 0.0001, "0.0001"},
        {"%g", 1234567.0, "1.23457e+06"},
        {"%G", 1e-5, "1E-05"},
        {"%#g", 1.5, "1.5"},   // "1.50000", then the common trim
        {"%lf%%", 1.25, "1.250000%"},
        {"x=%f y=%f", 1.0, "x=1.000000 y=%f"},   // one value: a second conversion stays as it is
        {"%d", 1.0, "%d"},
        {"%1.5lf", 1e50, "100000000000000007629769841091887003294964970946560"},
        {"%f", std::numeric_limits<double>::quiet_NaN(), "nan"},
        {"%5f", -std::numeric_limits<double>::quiet_NaN(), " -nan"},
        {"%F", std::numeric_limits<double>::quiet_NaN(), "NAN"},
        {"no conversion", 1.0, "no conversion"},
    };
    InCAndGermanLocales([&] {
        for (const Row& r : rows) {
            SCOPED_TRACE(r.format);
            EXPECT_EQ(Text(GBuffer(r.value, GBuffer(r.format))), r.expected);
        }
        GBuffer self("%.1f");
        // The format has to be read before the result overwrites it. 0.25 is exact in binary, so
        // one decimal is a true tie and goes to the even digit 2.
        self.Set(0.25, self);   // the format may be the buffer itself
        EXPECT_EQ(Text(self), "0.2");
        EXPECT_EQ(Text(GBuffer(std::numeric_limits<double>::infinity(), GBuffer("%f"))), cMaxDoubleDigits);
        EXPECT_EQ(GBuffer(1.0, GBuffer("%2000f")).GetLength(), 1023);   // cut to the work area
    });
}

TEST(GBufferTest, ReadsTheRealAtTheStart)
{
    const double inf = std::numeric_limits<double>::infinity();
    // The rules are stricter than those of strtod. Leading white space, an exponent without digits
    // and an unclosed "nan(" give 0 for the whole text. An exponent must fit 32 bits: 2147483647
    // still overflows to infinity, but one more gives 0. Hexadecimal is not read, so 0x10 stops
    // after its first 0, and a comma ends the number in either locale.
    struct Row { const char* text; double expected; } rows[] = {
        {"1.5abc", 1.5}, {" 1", 0}, {".5", 0.5}, {"5.", 5}, {".", 0}, {"-", 0}, {"", 0},
        {"1e", 0}, {"1e+", 0}, {"1.5e3x", 1500}, {"2E3", 2000}, {"-.5e1", -5}, {"+3", 3},
        {"5.e2", 500}, {"1,5", 1}, {"1e400", inf}, {"1e-400", 0}, {"1e2147483647", inf},
        {"1e2147483648", 0}, {"1e-2147483648", 0}, {"-INF", -inf}, {"Infinity", inf},
        {"infin", inf}, {"0x10", 0}, {"007", 7}, {"nan(", 0}, {"n", 0},
        {"0.1", 0.1}, {"123456789012345678901234567890", 1.2345678901234568e29},
    };
    InCAndGermanLocales([&] {
        for (const Row& r : rows) {
            SCOPED_TRACE(r.text);
            EXPECT_EQ(GBuffer(r.text).GetReal(), r.expected);
        }
        // A NaN is not equal to itself, so it cannot go in the table above. Its sign is checked
        // through the sign bit instead.
        for (const char* text : {"nan", "NaN(123)x", "-nAn"}) {
            SCOPED_TRACE(text);
            const double v = GBuffer(text).GetReal();
            EXPECT_TRUE(std::isnan(v));
            EXPECT_EQ(std::signbit(v), text[0] == '-');
        }
        // A zero byte ends the number even though the length goes on behind it.
        EXPECT_EQ(Bytes("2.5\0" "9", 5).GetReal(), 2.5);
    });
}

TEST(GBufferTest, RealTextReadsBackToTheSameValue)
{
    InCAndGermanLocales([&] {
        for (double x : {0.1, -1.0 / 3, 6.02214076e23, 1e-300, 123456.789}) {
            SCOPED_TRACE(x);
            GBuffer b;
            b.SetWithHighPrecision(x);
            // The text holds at most 15 decimals, so the last bits of a double may be lost. The
            // tolerance is scaled by the value, because a fixed one would be meaningless for both
            // 6e23 and 1e-300.
            EXPECT_NEAR(b.GetReal(), x, std::fabs(x) * 1e-14);
        }
    });
}
