/*
 * Tests the slot arithmetic, growth, lookup, copying and value ownership of GDict. Small tests pin
 * down single slots and sizes with integer keys, and a random run compares the contents with a
 * std::map. SlotModel repeats the placement rules in simple form, so that tests with GBuffer keys
 * can apply the same puts and removals to both and then compare the slot of each key. The random
 * generators have fixed seeds, so a failure repeats with the same sequence.
 */
#include "GDict.h"

#include "GLiveCountTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

TEST(GDictTest, AllocationFollowsThePrimeTable)
{
    struct Row { int32_t n, slots; };
    // Requests are rounded up: 8 gives 13 and 14 gives 23. Past 5613217 the sizes double, so
    // 5613218 gives 2 * 5613217 = 11226434, and one more than that gives 22452868.
    for (const Row& r : {Row{-5, 7}, Row{0, 7}, Row{7, 7}, Row{8, 13}, Row{14, 23}, Row{5613217, 5613217},
                         Row{5613218, 11226434}, Row{11226435, 22452868}}) {
        SCOPED_TRACE(r.n);
        EXPECT_EQ(GDictUtil::GetAllocation(r.n), r.slots);
    }
}

TEST(GDictTest, HomeRemainderMatchesTheDivisionForEveryKindOfOperand)
{
    // Slot counts of the prime table and its doublings, and the extremes of 32 bits.
    const uint32_t divisors[] = {2u, 3u, 7u, 13u, 1403309u, 5613217u, 11226434u, 1436891776u, 0x80000000u, 0xFFFFFFFFu};
    std::mt19937 random(5);
    for (uint32_t d : divisors) {
        SCOPED_TRACE(d);
        const uint64_t magic = GDictUtil::RemainderMagic(d);
        // Values next to a multiple of the divisor are where an inexact multiplication would first
        // be off by one. For large divisors 2 * d - 1 wraps in 32 bits, which still gives a valid
        // hash.
        std::vector<uint32_t> hashes = {0u, 1u, d - 1, d, d + 1, 2 * d - 1, 0x7FFFFFFFu, 0xFFFFFFFEu, 0xFFFFFFFFu};
        for (int i = 0; i < 20000; ++i) hashes.push_back(static_cast<uint32_t>(random()));
        int32_t wrong = 0;
        for (uint32_t h : hashes) wrong += GDictUtil::Remainder(h, d, magic) != h % d;
        EXPECT_EQ(wrong, 0);
    }
}

TEST(GDictTest, FifthPutGrowsAndSizesRunAsListed)
{
    GDict<int32_t, int32_t> dict;
    EXPECT_EQ(dict.GetSize(), 7);
    for (int32_t i = 0; i < 4; ++i) dict.Put(i, i * 10);
    EXPECT_EQ(dict.GetSize(), 7);
    // The limit for 7 slots is 7 * 3 / 4 = 5 entries, so the fifth put grows the table. Twice the
    // old size, 14, is rounded up to 23.
    dict.Put(4, 40);
    EXPECT_EQ(dict.GetSize(), 23);
    std::vector<int32_t> sizes;
    for (int32_t i = 5; i < 2000; ++i) {
        dict.Put(i, i * 10);
        if (sizes.empty() || sizes.back() != dict.GetSize()) sizes.push_back(dict.GetSize());
    }
    // Each step asks for twice the last size: 23 asks for 46 and gets 67. The list ends at 5471
    // because its limit of 4103 entries is above the 2000 put here.
    EXPECT_EQ(sizes, (std::vector<int32_t>{23, 67, 173, 389, 937, 2131, 5471}));
    for (int32_t i = 0; i < 2000; ++i) ASSERT_EQ(dict.Get(i), i * 10);
}

TEST(GDictTest, SharedHomeSurvivesRemovalWithoutTombstones)
{
    GDict<int32_t, int32_t> dict;
    dict.Put(3, 30);
    dict.Put(10, 100);  // home 10 mod 7 = 3, lands in slot 4
    int32_t slot = -1;
    ASSERT_TRUE(dict.Find(10, &slot));
    EXPECT_EQ(slot, 4);
    dict.Remove(3);
    EXPECT_FALSE(dict.Find(3));
    EXPECT_TRUE(dict.Find(10, &slot));  // the walk passes the free home slot
    EXPECT_EQ(slot, 4);
    dict.Put(17, 170);  // home 3 again: reuses the free home slot
    ASSERT_TRUE(dict.Find(17, &slot));
    EXPECT_EQ(slot, 3);
    EXPECT_EQ(dict.GetCount(), 2);
}

TEST(GDictTest, NegativeKeysHashAsUnsigned32Bit)
{
    GDict<int32_t, int32_t> dict;
    dict.Put(-1, 5);
    int32_t slot = -1;
    ASSERT_TRUE(dict.Find(-1, &slot));
    EXPECT_EQ(slot, static_cast<int32_t>(4294967295u % 7u));  // 3
    dict.Put(-1, 6);  // replaces, keeps the count
    EXPECT_EQ(dict.GetCount(), 1);
    EXPECT_EQ(dict.Get(-1), 6);
    EXPECT_EQ(dict.Get(99), 0);
    EXPECT_EQ(dict.GetValuePtr(99), nullptr);
}

TEST(GDictTest, MatchesAMapUnderRandomPutsAndRemoves)
{
    GDict<int32_t, int32_t> dict;
    std::map<int32_t, int32_t> model;
    std::mt19937 random(4242);
    for (int i = 0; i < 20000; ++i) {
        // Keys run from -250 to 249, few enough that puts often replace and removals often hit.
        // The checks below look from -300 to 300, so they also cover keys that are never put.
        const int32_t key = static_cast<int32_t>(random() % 500) - 250;
        if (random() % 3 == 0) {
            dict.Remove(key);
            model.erase(key);
        } else {
            dict.Put(key, i);
            model[key] = i;
        }
        // Free slots hold hashes of their own (small numbers like these keys): no absent key,
        // removed or never put, may be found in one, in the first small tables or later ones.
        if (i % 1000 != 0 && i >= 20) continue;
        for (int32_t k = -300; k <= 300; ++k) {
            ASSERT_EQ(dict.Find(k), model.count(k) == 1) << k << " at " << i;
        }
    }
    ASSERT_EQ(dict.GetCount(), static_cast<int32_t>(model.size()));
    for (const auto& [key, value] : model) ASSERT_EQ(dict.Get(key), value) << key;
    // A walk after all that growth visits each entry exactly once.
    std::map<int32_t, int32_t> walked;
    GDictIterator<int32_t, int32_t> it(dict);
    // The emplace in the loop fails on a key already walked, which catches duplicates; comparing
    // the maps afterwards catches missing entries and wrong values.
    int32_t key, value;
    while (it.Next(key, value)) ASSERT_TRUE(walked.emplace(key, value).second);
    EXPECT_EQ(walked, model);
    // Copies are independent and equal.
    GDict<int32_t, int32_t> copy(dict);
    GDict<int32_t, int32_t> assigned;
    assigned = dict;
    // Emptying the source before reading the copies would expose storage shared between them.
    dict.RemoveAll();
    EXPECT_EQ(dict.GetCount(), 0);
    for (const auto& [k, v] : model) {
        ASSERT_EQ(copy.Get(k), v);
        ASSERT_EQ(assigned.Get(k), v);
    }
}

// The slot rules written out plainly: home = hash mod size, home counts, the walk that passes
// free slots, the insert slot, growth in old slot order. Every entry must sit in the slot they
// give, since the slot order fixes the order of walks and text forms.
class SlotModel
{
public:
    // Leaves a present key where it is, since the model tracks positions and not values. Growth
    // comes after the insert, so the new key first takes a slot in the old table and is then moved
    // in slot order with the rest.
    void Put(const std::string& key)
    {
        const int32_t found = Walk(key, nullptr);
        if (found >= 0) return;
        Insert(key);
        if (mCount >= Size() * 3 / 4) {
            std::vector<Slot> old = mSlots;
            mSlots.assign(static_cast<size_t>(GDictUtil::GetAllocation(2 * Size())), Slot());
            mCount = 0;
            for (const Slot& s : old)
                if (s.used) Insert(s.key);
        }
    }
    void Remove(const std::string& key)
    {
        const int32_t found = Walk(key, nullptr);
        if (found < 0) return;
        mSlots[found].used = false;
        // The count belongs to the home slot, which may differ from the slot just freed. Left too
        // high, it would make later walks from this home search for an entry that no longer exists
        // and never end.
        --mSlots[Home(key)].homes;
        --mCount;
    }
    int32_t Size() const { return static_cast<int32_t>(mSlots.size()); }
    int32_t SlotOf(const std::string& key) const { return Walk(key, nullptr); }
    std::vector<std::string> Keys() const
    {
        std::vector<std::string> keys;
        for (const Slot& s : mSlots)
            if (s.used) keys.push_back(s.key);
        return keys;
    }

private:
    // homes counts the entries whose home is this slot, wherever they sit, so it can be above zero
    // while the slot itself is free.
    struct Slot { bool used = false; uint32_t homes = 0; std::string key; };

    int32_t Home(const std::string& key) const
    {
        const GBuffer bytes(reinterpret_cast<const unsigned char*>(key.data()), static_cast<int32_t>(key.size()));
        return static_cast<int32_t>(bytes.GetHash() % static_cast<uint32_t>(Size()));
    }
    // Returns the slot of the key, or -1 if absent. In the absent case a non-null insert receives
    // the slot a new entry should take: the first free one met on the walk, or else the next free
    // one after it.
    int32_t Walk(const std::string& key, int32_t* insert) const
    {
        const int32_t home = Home(key);
        int32_t firstFree = -1;
        int32_t position = home;
        uint32_t seen = 0;
        if (mSlots[home].used) {
            if (mSlots[home].key == key) return home;
            if (Home(mSlots[home].key) == home) seen = 1;
        } else {
            firstFree = home;
        }
        // The walk ends once it has seen as many entries of this home as the home counts, not at a
        // free slot. With hashes 3 and 10 in 7 slots, removing the first leaves homes at 1 in free
        // slot 3, so the walk goes on to slot 4 and finds the second.
        while (seen < mSlots[home].homes) {
            position = (position + 1) % Size();
            const Slot& s = mSlots[position];
            if (!s.used) {
                if (firstFree < 0) firstFree = position;
            } else if (Home(s.key) == home) {
                if (s.key == key) return position;
                ++seen;
            }
        }
        if (insert) {
            *insert = firstFree;
            // No free slot was passed, so the search continues from where the walk stopped. It
            // ends because growth at three quarters full always leaves a free slot.
            if (firstFree < 0) {
                do position = (position + 1) % Size();
                while (mSlots[position].used);
                *insert = position;
            }
        }
        return -1;
    }
    // Needs a key that is not in the table, and does not check for growth, which lets Put use it
    // to refill the larger table.
    void Insert(const std::string& key)
    {
        int32_t slot = -1;
        Walk(key, &slot);
        // Must follow the walk: raised earlier, the count would include an entry not yet placed
        // and the walk would never finish.
        ++mSlots[Home(key)].homes;
        mSlots[slot].used = true;
        mSlots[slot].key = key;
        ++mCount;
    }

    std::vector<Slot> mSlots = std::vector<Slot>(7);
    int32_t mCount = 0;
};

TEST(GDictTest, EveryEntrySitsInTheSlotTheRulesGive)
{
    GDict<GBuffer, int32_t> dict;
    SlotModel model;
    std::mt19937 random(99);
    for (int i = 0; i < 6000; ++i) {
        // Short texts of few letters, so that hashes and homes collide often.
        std::string key(1 + random() % 4, 'a');
        for (char& c : key) c = static_cast<char>('a' + random() % 5);
        const GBuffer bytes(reinterpret_cast<const unsigned char*>(key.data()), static_cast<int32_t>(key.size()));
        if (random() % 3 == 0) {
            dict.Remove(bytes);
            model.Remove(key);
        } else {
            dict.Put(bytes, i);
            model.Put(key);
        }
        // Comparing every 97th step keeps the run short while still sampling the table at many
        // sizes and fill levels.
        if (i % 97 != 0) continue;
        // A copy must keep what the walks rely on, too.
        const GDict<GBuffer, int32_t> copy(dict);
        ASSERT_EQ(dict.GetSize(), model.Size());
        for (const std::string& k : model.Keys()) {
            const GBuffer bytes(reinterpret_cast<const unsigned char*>(k.data()), static_cast<int32_t>(k.size()));
            int32_t slot = -1;
            ASSERT_TRUE(dict.Find(bytes, &slot));
            ASSERT_EQ(slot, model.SlotOf(k)) << k;
            ASSERT_TRUE(copy.Find(bytes, &slot));
            ASSERT_EQ(slot, model.SlotOf(k)) << k;
        }
        // Longer than four letters and using letters outside a to e, this key can never have been
        // put.
        ASSERT_FALSE(copy.Find(GBuffer("absent")));
    }
}

TEST(GDictTest, HundredsOfKeysOfOneHashKeepTheirSlots)
{
    // Three-byte keys b0 b1 b2 hash as 0x3000 ^ b0 << 8 ^ b1 << 4 ^ b2: one per b1 shares the hash,
    // so their home's count passes what a slot keeps inline, and removals bring it back down.
    std::vector<std::string> keys;
    // The shifted b1 in the first and last byte cancels its own share of the hash. For b1 = 0x12
    // the bytes are 40 12 62, and 0x3000 ^ 0x4000 ^ 0x120 ^ 0x62 = 0x7142, the same as for b1 = 0.
    const uint32_t mix = 0x4142;
    for (uint32_t b1 = 0; b1 < 256; ++b1)
        keys.push_back({static_cast<char>((mix >> 8) ^ (b1 >> 4)), static_cast<char>(b1),
                        static_cast<char>((mix ^ (b1 << 4)) & 0xFF)});
    auto bytes = [](const std::string& k) {
        return GBuffer(reinterpret_cast<const unsigned char*>(k.data()), static_cast<int32_t>(k.size()));
    };
    for (const std::string& k : keys) ASSERT_EQ(bytes(k).GetHash(), bytes(keys[0]).GetHash());

    GDict<GBuffer, int32_t> dict;
    SlotModel model;
    auto check = [&](const GDict<GBuffer, int32_t>& d) {
        ASSERT_EQ(d.GetSize(), model.Size());
        for (const std::string& k : keys) {
            int32_t slot = -1;
            const bool present = d.Find(bytes(k), &slot);
            // Absent keys are compared too, as -1 on both sides.
            ASSERT_EQ(present ? slot : -1, model.SlotOf(k)) << static_cast<int>(static_cast<unsigned char>(k[1]));
        }
    };
    for (const std::string& k : keys) {
        dict.Put(bytes(k), 1);
        model.Put(k);
    }
    check(dict);
    for (size_t i = 0; i < keys.size(); ++i) {
        if (i % 4 == 0) continue;
        dict.Remove(bytes(keys[i]));
        model.Remove(keys[i]);
    }
    check(dict);
    check(GDict<GBuffer, int32_t>(dict));
    // Removal left the 64 keys at multiples of 4. Of the 128 even positions put here, those 64 are
    // replaced and the other 64 are new, which gives the final count of 128.
    for (size_t i = 0; i < keys.size(); i += 2) {
        dict.Put(bytes(keys[i]), 2);
        model.Put(keys[i]);
    }
    check(dict);
    check(GDict<GBuffer, int32_t>(dict));
    EXPECT_EQ(dict.GetCount(), 128);
}

TEST(GDictTest, GLiveCountedValuesAreDeletedOnlyWhenAsked)
{
    GLiveCounted::sLive = 0;
    GDict<int32_t, GLiveCounted*> dict;
    for (int32_t i = 0; i < 10; ++i) dict.Put(i, new GLiveCounted);
    dict.DeleteValue(3);
    EXPECT_EQ(GLiveCounted::sLive, 9);
    EXPECT_FALSE(dict.Find(3));
    // The pointer is fetched before the removal, since afterwards the dictionary no longer leads
    // to the object and the test has to delete it itself.
    GLiveCounted* kept = dict.Get(4);
    dict.Remove(4);  // a plain removal only clears the slot
    EXPECT_EQ(GLiveCounted::sLive, 9);
    delete kept;
    // Deletes the eight values still held, bringing the live count from 8 to 0.
    dict.DeleteAll();
    EXPECT_EQ(GLiveCounted::sLive, 0);
    EXPECT_EQ(dict.GetCount(), 0);
}

} // namespace
