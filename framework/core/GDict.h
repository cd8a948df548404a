// framework/core/GDict.h - the framework's open-addressing hash dictionary.
#ifndef FRAMEWORK_CORE_GDICT_H
#define FRAMEWORK_CORE_GDICT_H

#include "GASCIIEncoding.h"
#include "GAllocator.h"
#include "GBuffer.h"
#include "GString.h"
#include "GStringSupport.h"
#include "GTable.h"
#include "GUTF8Encoding.h"
#include "PSystem.h"

#include <cassert>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace GDictUtil {
/// The constant of Remainder for a divisor of at least 2.
inline uint64_t RemainderMagic(uint32_t divisor) { return UINT64_MAX / divisor + 1; }
/// hash % divisor by two multiplications instead of a division: the high 64 bits of the
/// 96-bit product of the magic's wrapped product with hash and the divisor, from 32-bit halves
/// so that the 32-bit build needs no 128-bit type. Exact for every 32-bit hash and divisor.
inline uint32_t Remainder(uint32_t hash, uint32_t divisor, uint64_t magic)
{
    const uint64_t fraction = magic * hash;
    const uint64_t low = (fraction & 0xFFFFFFFFu) * divisor;
    const uint64_t high = (fraction >> 32) * divisor;
    return static_cast<uint32_t>((high + (low >> 32)) >> 32);
}
/// The slot count for n entries: the first built-in prime not below n (7 for n <= 7), beyond
/// the last prime that prime doubled as often as needed.
int32_t GetAllocation(int32_t n);
/// The platform line ending as ASCII text: CR LF.
inline GString GetEOLString()
{
    return GString(PSystem::GetLineEndingNeedsCR() ? (PSystem::GetLineEndingNeedsLF() ? "\r\n" : "\r")
                                                   : (PSystem::GetLineEndingNeedsLF() ? "\n" : ""));
}
}

/// The hash of a key: a key's own GetHash() where it has one (GBuffer, GString), otherwise its
/// 32-bit value taken as unsigned (so -1 hashes as 4294967295; pointers by their low 32 bits).
template <class K, class = void>
struct GDictHash
{
    static uint32_t Get(const K& key)
    {
        if constexpr (std::is_pointer<K>::value)
            return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(key));
        else
            return static_cast<uint32_t>(key);
    }
};

template <class K>
struct GDictHash<K, std::void_t<decltype(std::declval<const K&>().GetHash())>>
{
    static uint32_t Get(const K& key) { return static_cast<uint32_t>(key.GetHash()); }
};

template <class K, class V> class GDictIterator;

/// Open addressing in one slot array sized from a table of primes, regrown at three quarters
/// full. Each slot counts the entries homed at it, so lookups stop after meeting that many and
/// removals need no tombstones. Entries move as bytes: K and V must be relocatable.
/// The slot order (and so the order of walks and of the text forms) follows the hash.
template <class K, class V>
class GDict
{
    static_assert(GIsRelocatable<K>::value && GIsRelocatable<V>::value,
                  "GDict moves its entries as bytes; K and V must be relocatable");

public:
    GDict();
    GDict(const GDict& other);
    GDict& operator=(const GDict& other);
    ~GDict();

    int32_t GetCount() const { return mCount; }
    int32_t GetSize() const { return mSize; }

    /// Inserts copies of key and value, or replaces the value of an existing key.
    void Put(const K& key, const V& value);
    /// The value, or V's zero value when the key is absent.
    V Get(const K& key) const;
    V* GetValuePtr(const K& key);
    const V* GetValuePtr(const K& key) const;
    /// Whether the key is present; its slot in `slot` when given.
    bool Find(const K& key, int32_t* slot = nullptr) const;
    void Remove(const K& key);
    /// Removes every entry; keeps the slot array.
    void RemoveAll();
    /// For dictionaries that own pointer values: deletes the value, then removes the entry.
    void DeleteValue(const K& key);
    /// For dictionaries that own pointer values: deletes every value, then empties.
    void DeleteAll();
    /// Puts each of the other's entries, in its slot order.
    void PutAll(const GDict& other);

    // The dictionary text form, for GBuffer or GString keys and GString values: "#BEGINDICT",
    // then one line per entry in slot order with the quoted key, a space and the quoted value
    // (tab, line breaks, '"' and backslash escaped), then "#ENDDICT"; lines end in CR LF. A key
    // whose text would not come back the same (a GBuffer key with a byte outside the ASCII
    // encoding's 0x07 to 0x7F, or with CR or LF; a GString key with CR or LF) is written as a
    // line break followed by the lower-case hex digits of its bytes (UTF-8 for a GString key).
    // No other key can be written so, and every key reads back as it was.

    /// Writes the text form to a text writer (GText2BinStream), in its encoding.
    template <class TextOut>
    void WriteText(TextOut& out) const;
    /// Replaces out with the same text.
    void WriteText(GString& out) const;
    /// Empties the dictionary, then reads the text form from a text reader (GBin2TextStream).
    /// True when the text ends at "#ENDDICT" or at any other word starting with '#'; false for
    /// a text that does not start with "#BEGINDICT", a key without a quoted value on its line,
    /// or anything else where an entry should be. Entries read before a failure stay; a key
    /// given twice keeps its last value; text after a value on its line is ignored.
    template <class TextIn>
    bool ReadText(TextIn& in);

    /// The text a key is written as, before escaping; also the form of the names of lists of
    /// dictionaries, so that a name reads back as it was.
    static GString KeyText(const GBuffer& key);
    static GString KeyText(const GString& key);
    /// The key a text read back stands for.
    static void KeyFromText(const GString& text, GBuffer& key);
    static void KeyFromText(const GString& text, GString& key);

    /// The slot a Put of key would fill: the key's slot when present, else a free slot.
    int32_t FindInsertSlot(const K& key) const;
    /// Marks every slot free without destroying keys and values (for owners that do that).
    void ClearMarks();

private:
    friend class GDictIterator<K, V>;

    // A slot's control byte: whether it is used, and the count of entries homed at it, up to
    // cHomeOverflow; from there on the count is in mHomeCounts, made when first needed.
    static constexpr uint8_t cUsed = 0x80;
    static constexpr uint8_t cHomeCount = 0x7F;
    static constexpr uint8_t cHomeOverflow = 0x7F;

    /// Keys whose hash is their whole value, so that equal hashes mean equal keys.
    static constexpr bool cHashIsKey =
        (std::is_integral<K>::value || std::is_enum<K>::value) && sizeof(K) <= sizeof(uint32_t);

    struct Entry
    {
        alignas(K) unsigned char key[sizeof(K)];
        alignas(V) unsigned char value[sizeof(V)];
    };

    // The slots are three dense arrays in one block: each slot's control byte, its hash and the
    // index of its entry, the hashes aligned so that each group of cGroupSlots of them is one
    // cache line. A lookup compares the hashes of the whole group around its home at once, so a
    // key in that line costs one read of it, no branch on where in the line it sits, and for
    // keys that are their hash nothing more; the control bytes are read only past the line. For
    // that a free slot's hash is one homed outside its group, which no key looked up there has.
    // The entries live apart, in the order they came in, with no gaps: a removal moves the last
    // entry into the gap. So lookups, walks and growth read small arrays and touch an entry only
    // where a hash agrees, growth moves no entry, and keys looked up in the order they came in
    // meet their entries in memory order.
    static constexpr int32_t cGroupSlots = 16;
    static constexpr uintptr_t cGroupAlign = cGroupSlots * sizeof(uint32_t);
    static size_t SlotBytes(int32_t n)
    {
        return static_cast<size_t>(n) * (1 + sizeof(uint32_t) + sizeof(int32_t)) + cGroupAlign - 1;
    }
    /// The entries a table of n slots holds before it grows.
    static int32_t EntryCapacity(int32_t n) { return n * 3 / 4; }
    /// Allocates the slots for n of them, all free.
    void AttachSlots(int32_t n)
    {
        mControl = static_cast<uint8_t*>(GAllocator::GetInstance().Alloc(static_cast<uint32_t>(SlotBytes(n))));
        const uintptr_t end = reinterpret_cast<uintptr_t>(mControl + n);
        mHashes = reinterpret_cast<uint32_t*>(mControl + n + (cGroupAlign - end % cGroupAlign) % cGroupAlign);
        mIndexes = reinterpret_cast<int32_t*>(mHashes + n);
        mHomeCounts = nullptr;
        SetSize(n);
        MarkFree();
    }
    /// Gives back the block of AttachSlots(n), which starts at the control bytes.
    static void FreeSlots(uint8_t* control, uint32_t* homeCounts, int32_t n)
    {
        GAllocator& allocator = GAllocator::GetInstance();
        if (homeCounts) allocator.Free(homeCounts, static_cast<uint32_t>(n * sizeof(uint32_t)));
        allocator.Free(control, static_cast<uint32_t>(SlotBytes(n)));
    }
    /// The hash a free slot holds: the slot's before its group (for the first group the last
    /// slot's), homed outside the group in every table of more than one group (no table has
    /// exactly cGroupSlots slots).
    uint32_t FreeHash(int32_t slot) const
    {
        const int32_t group = slot & ~(cGroupSlots - 1);
        return static_cast<uint32_t>((group == 0 ? mSize : group) - 1);
    }
    /// Marks every slot free with no entry homed at it.
    void MarkFree()
    {
        std::memset(mControl, 0, static_cast<size_t>(mSize));
        for (int32_t i = 0; i < mSize; ++i) mHashes[i] = FreeHash(i);
    }
    void FreeHomeCounts()
    {
        if (mHomeCounts) GAllocator::GetInstance().Free(mHomeCounts, static_cast<uint32_t>(mSize * sizeof(uint32_t)));
        mHomeCounts = nullptr;
    }
    /// Room for `capacity` entries; a throw leaves the entries as they were.
    void ReserveEntries(int32_t capacity)
    {
        if (capacity <= mCapacity) return;
        mEntries = static_cast<Entry*>(GAllocator::GetInstance().Realloc(
            mEntries, static_cast<uint32_t>(mCapacity * sizeof(Entry)), static_cast<uint32_t>(capacity * sizeof(Entry)),
            static_cast<uint32_t>(mCount * sizeof(Entry))));
        mCapacity = capacity;
    }
    void FreeEntries()
    {
        if (mEntries) GAllocator::GetInstance().Free(mEntries, static_cast<uint32_t>(mCapacity * sizeof(Entry)));
        mEntries = nullptr;
        mCapacity = 0;
    }
    K& KeyOf(int32_t slot) { return EntryKey(mIndexes[slot]); }
    const K& KeyOf(int32_t slot) const { return EntryKey(mIndexes[slot]); }
    V& ValueOf(int32_t slot) { return EntryValue(mIndexes[slot]); }
    const V& ValueOf(int32_t slot) const { return EntryValue(mIndexes[slot]); }
    K& EntryKey(int32_t e) { return *std::launder(reinterpret_cast<K*>(mEntries[e].key)); }
    const K& EntryKey(int32_t e) const { return *std::launder(reinterpret_cast<const K*>(mEntries[e].key)); }
    V& EntryValue(int32_t e) { return *std::launder(reinterpret_cast<V*>(mEntries[e].value)); }
    const V& EntryValue(int32_t e) const { return *std::launder(reinterpret_cast<const V*>(mEntries[e].value)); }
    bool IsUsed(int32_t slot) const { return (mControl[slot] & cUsed) != 0; }

    int32_t HomeOf(uint32_t hash) const
    {
        return static_cast<int32_t>(GDictUtil::Remainder(hash, static_cast<uint32_t>(mSize), mSizeMagic));
    }
    void SetSize(int32_t size)
    {
        mSize = size;
        mSizeMagic = GDictUtil::RemainderMagic(static_cast<uint32_t>(size));
    }
    /// The count of entries homed at a slot.
    uint32_t HomeCount(int32_t i) const
    {
        const uint32_t count = mControl[i] & cHomeCount;
        return count == cHomeOverflow ? mHomeCounts[i] : count;
    }
    /// Makes sure that AddHome(i) cannot fail.
    void PrepareHome(int32_t i)
    {
        if ((mControl[i] & cHomeCount) == cHomeOverflow - 1 && !mHomeCounts)
            mHomeCounts = static_cast<uint32_t*>(GAllocator::GetInstance().Alloc(static_cast<uint32_t>(mSize * sizeof(uint32_t))));
    }
    void AddHome(int32_t i)
    {
        const uint32_t count = mControl[i] & cHomeCount;
        if (count == cHomeOverflow) {
            ++mHomeCounts[i];
            return;
        }
        ++mControl[i];
        if (count + 1 == cHomeOverflow) mHomeCounts[i] = cHomeOverflow;
    }
    void RemoveHome(int32_t i)
    {
        if ((mControl[i] & cHomeCount) != cHomeOverflow) --mControl[i];
        else if (--mHomeCounts[i] < cHomeOverflow) --mControl[i];
    }
    /// Whether a used slot holds the key of the given hash; keys are compared only where the
    /// hashes agree.
    bool Holds(int32_t slot, const K& key, uint32_t hash) const
    {
        if constexpr (cHashIsKey) return (void)key, mHashes[slot] == hash;
        else return mHashes[slot] == hash && KeyOf(slot) == key;
    }
    /// A bit for each slot of the group of hashes whose hash is the given one.
    static uint32_t GroupMatches(const uint32_t* group, uint32_t hash)
    {
#if defined(__SSE2__)
        const __m128i* lines = reinterpret_cast<const __m128i*>(group);
        const __m128i wanted = _mm_set1_epi32(static_cast<int>(hash));
        const __m128i low = _mm_packs_epi32(_mm_cmpeq_epi32(_mm_load_si128(lines), wanted),
                                            _mm_cmpeq_epi32(_mm_load_si128(lines + 1), wanted));
        const __m128i high = _mm_packs_epi32(_mm_cmpeq_epi32(_mm_load_si128(lines + 2), wanted),
                                             _mm_cmpeq_epi32(_mm_load_si128(lines + 3), wanted));
        return static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(low, high)));
#else
        uint32_t matches = 0;
        for (int32_t i = 0; i < cGroupSlots; ++i) matches |= static_cast<uint32_t>(group[i] == hash) << i;
        return matches;
#endif
    }
    /// Whether the home slot holds the key. A free slot's hash is homed outside its group, so
    /// only in a table of one short group does the control byte need to say it is used.
    bool HomeHolds(int32_t home, const K& key, uint32_t hash) const
    {
        return (mSize > cGroupSlots || IsUsed(home)) && Holds(home, key, hash);
    }
    /// The rest of Locate past what it looks at inline: for keys that are not their hash the
    /// rest of the group around the home, then the walk.
    int32_t Walk(const K& key, uint32_t hash, int32_t home) const;
    /// The key's slot, or -1. A key that is its hash is sought in the whole group around its
    /// home at once: keys are distinct and a free slot's hash is homed elsewhere, so a match is
    /// the key, found with no branch on where in the line it sits. Other keys are compared at
    /// the home first, as a match costs a key comparison. The rest is out of line.
    int32_t Locate(const K& key, uint32_t hash) const
    {
        const int32_t home = HomeOf(hash);
        if constexpr (cHashIsKey) {
            const int32_t group = home & ~(cGroupSlots - 1);
            if (group + cGroupSlots <= mSize) {
                if (const uint32_t matches = GroupMatches(mHashes + group, hash)) return group + __builtin_ctz(matches);
            } else if (HomeHolds(home, key, hash)) {
                return home;  // the last group is short
            }
        } else if (HomeHolds(home, key, hash)) {
            return home;
        }
        if ((mControl[home] & cHomeCount) == 0) return -1;  // nothing is homed here
        return Walk(key, hash, home);
    }
    /// The slot that holds entry e, whose key has the given hash.
    int32_t SlotOfEntry(int32_t e, uint32_t hash) const
    {
        int32_t position = HomeOf(hash);
        while (!IsUsed(position) || mIndexes[position] != e) position = position + 1 == mSize ? 0 : position + 1;
        return position;
    }
    /// Where an absent key homed at `home` goes: the first free slot from there on.
    int32_t FreeSlotFrom(int32_t home) const
    {
        int32_t position = home;
        while (IsUsed(position)) position = position + 1 == mSize ? 0 : position + 1;
        return position;
    }
    /// Gives entry e of an absent key its slot; PrepareHome(home) came first.
    void Place(int32_t home, uint32_t hash, int32_t e)
    {
        const int32_t slot = FreeSlotFrom(home);
        mHashes[slot] = hash;
        mIndexes[slot] = e;
        AddHome(home);
        mControl[slot] |= cUsed;
    }
    void CopyFrom(const GDict& other);
    /// Destroys every entry; leaves the slots to the caller.
    void DestroyEntries();
    void Grow();

    /// Bytes that follow the line-break mark of KeyText, if text is in that form.
    static bool DecodeMarkedKey(const GString& text, GBuffer& bytes);

    uint8_t* mControl = nullptr;     // the slots' block
    uint32_t* mHashes = nullptr;     // inside it
    int32_t* mIndexes = nullptr;     // inside it
    uint32_t* mHomeCounts = nullptr; // the counts beyond cHomeOverflow - 1, or null
    Entry* mEntries = nullptr;
    int32_t mCapacity = 0;           // of mEntries
    uint64_t mSizeMagic = 0;  // GDictUtil::RemainderMagic(mSize)
    int32_t mSize = 0;
    int32_t mCount = 0;
    int32_t mWalks = 0;
};

/// A walk over a dictionary in slot order; the dictionary must not change during the walk.
template <class K, class V>
class GDictIterator
{
public:
    explicit GDictIterator(const GDict<K, V>& dict) : mDict(dict) { ++const_cast<GDict<K, V>&>(dict).mWalks; }
    ~GDictIterator() { --const_cast<GDict<K, V>&>(mDict).mWalks; }
    GDictIterator(const GDictIterator&) = delete;
    GDictIterator& operator=(const GDictIterator&) = delete;

    /// Copies out the next entry; false past the last one.
    bool Next(K& key, V& value)
    {
        const K* k;
        const V* v;
        if (!Next(k, v)) return false;
        key = *k;
        value = *v;
        return true;
    }
    /// Points at the next entry without copying; false past the last one.
    bool Next(const K*& key, const V*& value)
    {
        while (++mPosition < mDict.mSize) {
            if (mDict.IsUsed(mPosition)) {
                key = &mDict.KeyOf(mPosition);
                value = &mDict.ValueOf(mPosition);
                return true;
            }
        }
        mPosition = mDict.mSize;
        return false;
    }

private:
    const GDict<K, V>& mDict;
    int32_t mPosition = -1;
};

// inlines

template <class K, class V>
GDict<K, V>::GDict()
{
    AttachSlots(GDictUtil::GetAllocation(7));
    try {
        ReserveEntries(EntryCapacity(mSize));
    } catch (...) {
        FreeSlots(mControl, mHomeCounts, mSize);
        throw;
    }
}

template <class K, class V>
GDict<K, V>::GDict(const GDict& other)
{
    AttachSlots(other.mSize);
    try {
        CopyFrom(other);
    } catch (...) {
        DestroyEntries();
        FreeEntries();
        FreeSlots(mControl, mHomeCounts, mSize);
        throw;
    }
}

template <class K, class V>
GDict<K, V>& GDict<K, V>::operator=(const GDict& other)
{
    if (this == &other) return *this;
    GDict copy(other);  // before anything is destroyed: a failure changes nothing
    std::swap(mHashes, copy.mHashes);
    std::swap(mIndexes, copy.mIndexes);
    std::swap(mControl, copy.mControl);
    std::swap(mHomeCounts, copy.mHomeCounts);
    std::swap(mEntries, copy.mEntries);
    std::swap(mCapacity, copy.mCapacity);
    std::swap(mSizeMagic, copy.mSizeMagic);
    std::swap(mSize, copy.mSize);
    std::swap(mCount, copy.mCount);
    return *this;
}

template <class K, class V>
GDict<K, V>::~GDict()
{
    DestroyEntries();
    FreeEntries();
    FreeSlots(mControl, mHomeCounts, mSize);
}

template <class K, class V>
void GDict<K, V>::ClearMarks()
{
    MarkFree();
    FreeHomeCounts();
    mCount = 0;
}

template <class K, class V>
void GDict<K, V>::CopyFrom(const GDict& other)
{
    // The same slots, and the entries in the same order, so that every index stays right.
    ReserveEntries(other.mCount > EntryCapacity(mSize) ? other.mCount : EntryCapacity(mSize));
    for (int32_t e = 0; e < other.mCount; ++e) {
        new (mEntries[e].key) K(other.EntryKey(e));
        try {
            new (mEntries[e].value) V(other.EntryValue(e));
        } catch (...) {
            EntryKey(e).~K();
            throw;
        }
        ++mCount;
    }
    if (other.mHomeCounts) {
        mHomeCounts = static_cast<uint32_t*>(GAllocator::GetInstance().Alloc(static_cast<uint32_t>(mSize * sizeof(uint32_t))));
        std::memcpy(mHomeCounts, other.mHomeCounts, static_cast<size_t>(mSize) * sizeof(uint32_t));
    }
    std::memcpy(mControl, other.mControl, static_cast<size_t>(mSize));
    std::memcpy(mHashes, other.mHashes, static_cast<size_t>(mSize) * (sizeof(uint32_t) + sizeof(int32_t)));
}

template <class K, class V>
void GDict<K, V>::DestroyEntries()
{
    if constexpr (!std::is_trivially_destructible<K>::value || !std::is_trivially_destructible<V>::value)
        for (int32_t e = 0; e < mCount; ++e) {
            EntryKey(e).~K();
            EntryValue(e).~V();
        }
}

template <class K, class V>
int32_t GDict<K, V>::Walk(const K& key, uint32_t hash, int32_t home) const
{
    if constexpr (!cHashIsKey) {
        const int32_t group = home & ~(cGroupSlots - 1);
        if (group + cGroupSlots <= mSize) {
            uint32_t matches = GroupMatches(mHashes + group, hash) & ~(1u << (home - group));
            for (; matches != 0; matches &= matches - 1) {
                const int32_t slot = group + __builtin_ctz(matches);
                if (KeyOf(slot) == key) return slot;  // only used slots have such a hash
            }
        }
    }
    const uint32_t homeCount = HomeCount(home);
    uint32_t seen = IsUsed(home) && HomeOf(mHashes[home]) == home ? 1 : 0;
    int32_t position = home;
    while (seen < homeCount) {
        position = position + 1 == mSize ? 0 : position + 1;
        if (!IsUsed(position)) continue;
        if (Holds(position, key, hash)) return position;
        if (HomeOf(mHashes[position]) == home) ++seen;
    }
    return -1;
}

template <class K, class V>
bool GDict<K, V>::Find(const K& key, int32_t* slot) const
{
    const int32_t found = Locate(key, GDictHash<K>::Get(key));
    if (slot) *slot = found;
    return found >= 0;
}

template <class K, class V>
int32_t GDict<K, V>::FindInsertSlot(const K& key) const
{
    const uint32_t hash = GDictHash<K>::Get(key);
    const int32_t found = Locate(key, hash);
    return found >= 0 ? found : FreeSlotFrom(HomeOf(hash));
}

template <class K, class V>
void GDict<K, V>::Put(const K& key, const V& value)
{
    assert(mWalks == 0 && "a dictionary must not change during a walk");
    const uint32_t hash = GDictHash<K>::Get(key);
    const int32_t found = Locate(key, hash);
    if (found >= 0) {
        ValueOf(found) = value;
        return;
    }
    // Only after a growth that failed is there an entry more than the table's share.
    if (mCount == mCapacity) ReserveEntries(mSize);
    const int32_t home = HomeOf(hash);
    PrepareHome(home);
    const int32_t e = mCount;
    new (mEntries[e].key) K(key);
    try {
        new (mEntries[e].value) V(value);
    } catch (...) {
        EntryKey(e).~K();
        throw;
    }
    Place(home, hash, e);
    ++mCount;
    if (mCount >= EntryCapacity(mSize)) Grow();
}

template <class K, class V>
void GDict<K, V>::Grow()
{
    // The old slots are only read: a failure gives back the new ones and leaves the old as they
    // were. The entries stay where they are.
    uint32_t* const oldHashes = mHashes;
    int32_t* const oldIndexes = mIndexes;
    uint8_t* const oldControl = mControl;
    uint32_t* const oldHomeCounts = mHomeCounts;
    const uint64_t oldMagic = mSizeMagic;
    const int32_t oldSize = mSize;
    AttachSlots(GDictUtil::GetAllocation(2 * oldSize));  // a failure leaves the old slots, new entry included
    try {
        ReserveEntries(EntryCapacity(mSize));
        for (int32_t i = 0; i < oldSize; ++i) {
            if (!(oldControl[i] & cUsed)) continue;
            // The keys are distinct, so the free slot the walk finds is the answer.
            const uint32_t hash = oldHashes[i];
            const int32_t home = HomeOf(hash);
            PrepareHome(home);
            Place(home, hash, oldIndexes[i]);
        }
    } catch (...) {
        FreeSlots(mControl, mHomeCounts, mSize);
        mHashes = oldHashes;
        mIndexes = oldIndexes;
        mControl = oldControl;
        mHomeCounts = oldHomeCounts;
        mSizeMagic = oldMagic;
        mSize = oldSize;
        throw;
    }
    FreeSlots(oldControl, oldHomeCounts, oldSize);
}

template <class K, class V>
V GDict<K, V>::Get(const K& key) const
{
    const int32_t slot = Locate(key, GDictHash<K>::Get(key));
    return slot >= 0 ? ValueOf(slot) : V();
}

template <class K, class V>
V* GDict<K, V>::GetValuePtr(const K& key)
{
    const int32_t slot = Locate(key, GDictHash<K>::Get(key));
    return slot >= 0 ? &ValueOf(slot) : nullptr;
}

template <class K, class V>
const V* GDict<K, V>::GetValuePtr(const K& key) const
{
    const int32_t slot = Locate(key, GDictHash<K>::Get(key));
    return slot >= 0 ? &ValueOf(slot) : nullptr;
}

template <class K, class V>
void GDict<K, V>::Remove(const K& key)
{
    assert(mWalks == 0 && "a dictionary must not change during a walk");
    const uint32_t hash = GDictHash<K>::Get(key);
    const int32_t slot = Locate(key, hash);
    if (slot < 0) return;
    const int32_t e = mIndexes[slot];
    EntryKey(e).~K();
    EntryValue(e).~V();
    mControl[slot] &= static_cast<uint8_t>(~cUsed);
    mHashes[slot] = FreeHash(slot);
    RemoveHome(HomeOf(hash));  // the slot keeps its own home count for the entries homed at it
    const int32_t last = --mCount;
    if (e == last) return;
    // The last entry fills the gap; its slot is found by its hash like a lookup of its key.
    mIndexes[SlotOfEntry(last, GDictHash<K>::Get(EntryKey(last)))] = e;
    std::memcpy(&mEntries[e], &mEntries[last], sizeof(Entry));
}

template <class K, class V>
void GDict<K, V>::RemoveAll()
{
    DestroyEntries();
    ClearMarks();
}

template <class K, class V>
void GDict<K, V>::DeleteValue(const K& key)
{
    static_assert(std::is_pointer<V>::value, "DeleteValue is for dictionaries of owned pointers");
    if (V* value = GetValuePtr(key)) {
        delete *value;
        *value = nullptr;
        Remove(key);
    }
}

template <class K, class V>
void GDict<K, V>::DeleteAll()
{
    static_assert(std::is_pointer<V>::value, "DeleteAll is for dictionaries of owned pointers");
    for (int32_t e = 0; e < mCount; ++e) {
        delete EntryValue(e);
        EntryValue(e) = nullptr;
    }
    RemoveAll();
}

template <class K, class V>
void GDict<K, V>::PutAll(const GDict& other)
{
    GDictIterator<K, V> it(other);
    const K* key;
    const V* value;
    while (it.Next(key, value)) Put(*key, *value);
}

template <class K, class V>
GString GDict<K, V>::KeyText(const GBuffer& key)
{
    bool plain = true;
    for (int32_t i = 0; i < key.GetLength() && plain; ++i) {
        const unsigned char b = key[i];
        plain = b >= 0x07 && b < 0x80 && b != '\r' && b != '\n';  // what the ASCII encoding keeps
    }
    if (plain) return GString(key, GASCIIEncoding::GetInstance(), true);
    static const char cDigits[] = "0123456789abcdef";
    GBuffer marked("\r\n");
    for (int32_t i = 0; i < key.GetLength(); ++i) {
        marked += static_cast<unsigned char>(cDigits[key[i] >> 4]);
        marked += static_cast<unsigned char>(cDigits[key[i] & 0x0F]);
    }
    return GString(marked, GASCIIEncoding::GetInstance(), true);
}

template <class K, class V>
GString GDict<K, V>::KeyText(const GString& key)
{
    if (key.FindFirst(u'\r') < 0 && key.FindFirst(u'\n') < 0) return key;
    return KeyText(key.GetBuffer(GUTF8Encoding::GetInstance()));
}

template <class K, class V>
bool GDict<K, V>::DecodeMarkedKey(const GString& text, GBuffer& bytes)
{
    const int32_t length = text.GetLength();
    int32_t i = 0;
    while (i < length && (text[i] == u'\r' || text[i] == u'\n')) ++i;
    if (i == 0 || (length - i) % 2 != 0) return false;
    bytes.Clear();
    auto value = [](GUniChar c) {
        if (c >= u'0' && c <= u'9') return c - u'0';
        if (c >= u'a' && c <= u'f') return c - u'a' + 10;
        return -1;
    };
    for (; i < length; i += 2) {
        const int high = value(text[i]);
        const int low = value(text[i + 1]);
        if (high < 0 || low < 0) return false;
        bytes += static_cast<unsigned char>(high << 4 | low);
    }
    return true;
}

template <class K, class V>
void GDict<K, V>::KeyFromText(const GString& text, GBuffer& key)
{
    if (!DecodeMarkedKey(text, key)) key = text.GetBuffer(GASCIIEncoding::GetInstance());
}

template <class K, class V>
void GDict<K, V>::KeyFromText(const GString& text, GString& key)
{
    GBuffer bytes;
    if (DecodeMarkedKey(text, bytes))
        key.Set(bytes, GUTF8Encoding::GetInstance(), true);
    else
        key = text;
}

template <class K, class V>
template <class TextOut>
void GDict<K, V>::WriteText(TextOut& out) const
{
    static_assert(std::is_same<V, GString>::value, "the text form holds GString values");
    const GString eol = GDictUtil::GetEOLString();
    out.Write("#BEGINDICT");
    out.Write(eol);
    GDictIterator<K, V> it(*this);
    const K* key;
    const V* value;
    while (it.Next(key, value)) {
        GString keyText = KeyText(*key);
        GStringSupport::ReplaceSpecialChars(keyText);
        GString valueText(*value);
        GStringSupport::ReplaceSpecialChars(valueText);
        out.Write("\"");
        out.Write(keyText);
        out.Write("\" \"");
        out.Write(valueText);
        out.Write("\"");
        out.Write(eol);
    }
    out.Write("#ENDDICT");
    out.Write(eol);
}

template <class K, class V>
void GDict<K, V>::WriteText(GString& out) const
{
    static_assert(std::is_same<V, GString>::value, "the text form holds GString values");
    const GString eol = GDictUtil::GetEOLString();
    const GString space(" ");
    out = GString("#BEGINDICT");
    out += eol;
    GDictIterator<K, V> it(*this);
    const K* key;
    const V* value;
    while (it.Next(key, value)) {
        GString keyText = KeyText(*key);
        GStringSupport::QuoteString(keyText);
        GString valueText(*value);
        GStringSupport::QuoteString(valueText);
        out += keyText;
        out += space;
        out += valueText;
        out += eol;
    }
    out += GString("#ENDDICT");
    out += eol;
}

template <class K, class V>
template <class TextIn>
bool GDict<K, V>::ReadText(TextIn& in)
{
    static_assert(std::is_same<V, GString>::value, "the text form holds GString values");
    RemoveAll();
    GString word;
    if (!in.ReadString(word) || word != GString("#BEGINDICT")) return false;
    in.SkipWhitespace(true);
    GString keyText, value, rest;
    K key;
    for (;;) {
        in.SkipWhitespace(false);
        if (!in.ReadQuotedString(keyText)) break;
        in.SkipWhitespace(false);
        if (!in.ReadQuotedString(value)) return false;
        in.ReadLine(rest);
        KeyFromText(keyText, key);
        Put(key, value);
    }
    if (!in.ReadString(word) || word.GetLength() == 0 || word[0] != u'#') return false;
    in.ReadLine(rest);
    return true;
}

#endif // FRAMEWORK_CORE_GDICT_H
