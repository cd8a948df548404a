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

/// Whether a dictionary of K keeps each entry's hash in its slot: for keys whose hash reads
/// the whole key (GBuffer, GString), so that a walk hashes and compares only where needed.
template <class K, class = void>
struct GDictCachesHash : std::false_type {};

template <class K>
struct GDictCachesHash<K, std::void_t<decltype(std::declval<const K&>().GetHash())>> : std::true_type {};

template <bool> struct GDictSlotHash { uint32_t hash; };
template <> struct GDictSlotHash<false> {};

/// Open addressing in one slot array sized from a table of primes, regrown at three quarters
/// full. Each slot counts the entries homed at it, so lookups stop after meeting that many and
/// removals need no tombstones. Entries move as bytes on growth: K and V must be relocatable.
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

    static constexpr uint32_t cUsed = 0x80000000u;
    static constexpr uint32_t cHomeCount = 0x7FFFFFFFu;

    static constexpr bool cCachesHash = GDictCachesHash<K>::value;

    struct Slot : GDictSlotHash<cCachesHash>
    {
        alignas(K) unsigned char key[sizeof(K)];
        alignas(V) unsigned char value[sizeof(V)];
        uint32_t control;
    };

    static Slot* AllocateArray(int32_t n)
    {
        return static_cast<Slot*>(GAllocator::GetInstance().Alloc(static_cast<uint32_t>(n * sizeof(Slot))));
    }
    static void FreeArray(Slot* slots, int32_t n)
    {
        GAllocator::GetInstance().Free(slots, static_cast<uint32_t>(n * sizeof(Slot)));
    }
    static K& KeyOf(Slot& s) { return *std::launder(reinterpret_cast<K*>(s.key)); }
    static const K& KeyOf(const Slot& s) { return *std::launder(reinterpret_cast<const K*>(s.key)); }
    static V& ValueOf(Slot& s) { return *std::launder(reinterpret_cast<V*>(s.value)); }
    static const V& ValueOf(const Slot& s) { return *std::launder(reinterpret_cast<const V*>(s.value)); }
    static bool IsUsed(const Slot& s) { return (s.control & cUsed) != 0; }

    int32_t HomeOf(uint32_t hash) const
    {
        return static_cast<int32_t>(GDictUtil::Remainder(hash, static_cast<uint32_t>(mSize), mSizeMagic));
    }
    void SetSize(int32_t size)
    {
        mSize = size;
        mSizeMagic = GDictUtil::RemainderMagic(static_cast<uint32_t>(size));
    }
    /// The hash of a used slot's key.
    static uint32_t HashOf(const Slot& s)
    {
        if constexpr (cCachesHash) return s.hash;
        else return GDictHash<K>::Get(KeyOf(s));
    }
    static void SetHash(Slot& s, uint32_t hash)
    {
        if constexpr (cCachesHash) s.hash = hash;
        else (void)s, (void)hash;
    }
    /// Whether a used slot holds the key of the given hash; keys are compared only where the
    /// hashes agree.
    static bool Holds(const Slot& s, const K& key, uint32_t hash)
    {
        if constexpr (cCachesHash) return s.hash == hash && KeyOf(s) == key;
        else return (void)hash, KeyOf(s) == key;
    }
    /// The walk of Find for a key of the given hash: the key's slot, or -1. `firstFree` gets
    /// the first free slot passed, `last` where the walk stopped.
    int32_t Walk(const K& key, uint32_t hash, int32_t* firstFree, int32_t* last) const;
    /// The key's slot, or -1: the home slot inline, the rest of the walk out of line.
    int32_t Locate(const K& key, uint32_t hash) const
    {
        const int32_t home = HomeOf(hash);
        const Slot& first = mSlots[home];
        if (IsUsed(first) && Holds(first, key, hash)) return home;
        if ((first.control & cHomeCount) == 0) return -1;  // nothing is homed here
        return Walk(key, hash, nullptr, nullptr);
    }
    int32_t FindInsertSlot(const K& key, uint32_t hash) const;
    /// FindInsertSlot for a key known to be absent: the first free slot from its home on.
    int32_t FreeSlotFor(uint32_t hash) const
    {
        int32_t position = HomeOf(hash);
        while (IsUsed(mSlots[position])) position = position + 1 == mSize ? 0 : position + 1;
        return position;
    }
    void CopyFrom(const GDict& other);
    void DestroyEntry(Slot& s);
    void Grow();

    /// Bytes that follow the line-break mark of KeyText, if text is in that form.
    static bool DecodeMarkedKey(const GString& text, GBuffer& bytes);

    Slot* mSlots = nullptr;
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
            const auto& slot = mDict.mSlots[mPosition];
            if (GDict<K, V>::IsUsed(slot)) {
                key = &GDict<K, V>::KeyOf(slot);
                value = &GDict<K, V>::ValueOf(slot);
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
    SetSize(GDictUtil::GetAllocation(7));
    mSlots = AllocateArray(mSize);
    ClearMarks();
}

template <class K, class V>
GDict<K, V>::GDict(const GDict& other) : mSlots(AllocateArray(other.mSize))
{
    SetSize(other.mSize);
    CopyFrom(other);
}

template <class K, class V>
GDict<K, V>& GDict<K, V>::operator=(const GDict& other)
{
    if (this == &other) return *this;
    Slot* slots = AllocateArray(other.mSize);  // before anything is destroyed: a failure changes nothing
    RemoveAll();
    FreeArray(mSlots, mSize);
    mSlots = slots;
    SetSize(other.mSize);
    CopyFrom(other);
    return *this;
}

template <class K, class V>
GDict<K, V>::~GDict()
{
    RemoveAll();
    FreeArray(mSlots, mSize);
}

template <class K, class V>
void GDict<K, V>::ClearMarks()
{
    for (int32_t i = 0; i < mSize; ++i) mSlots[i].control = 0;
    mCount = 0;
}

template <class K, class V>
void GDict<K, V>::CopyFrom(const GDict& other)
{
    for (int32_t i = 0; i < mSize; ++i) mSlots[i].control = 0;
    mCount = 0;
    for (int32_t i = 0; i < mSize; ++i) {
        const Slot& from = other.mSlots[i];
        Slot& to = mSlots[i];
        to.control = from.control & cHomeCount;
        if (IsUsed(from)) {
            new (to.key) K(KeyOf(from));
            try {
                new (to.value) V(ValueOf(from));
            } catch (...) {
                KeyOf(to).~K();
                throw;
            }
            SetHash(to, HashOf(from));
            to.control |= cUsed;
            ++mCount;
        }
    }
}

template <class K, class V>
int32_t GDict<K, V>::Walk(const K& key, uint32_t hash, int32_t* firstFree, int32_t* last) const
{
    const int32_t home = HomeOf(hash);
    const uint32_t homeCount = mSlots[home].control & cHomeCount;
    int32_t position = home;
    int32_t seen = 0;
    if (firstFree) *firstFree = -1;
    const Slot& first = mSlots[home];
    if (IsUsed(first)) {
        if (Holds(first, key, hash)) return home;
        if (HomeOf(HashOf(first)) == home) seen = 1;
    } else if (firstFree) {
        *firstFree = home;
    }
    while (static_cast<uint32_t>(seen) < homeCount) {
        position = position + 1 == mSize ? 0 : position + 1;
        const Slot& slot = mSlots[position];
        if (!IsUsed(slot)) {
            if (firstFree && *firstFree < 0) *firstFree = position;
        } else if (Holds(slot, key, hash)) {
            return position;
        } else if (HomeOf(HashOf(slot)) == home) {
            ++seen;
        }
    }
    if (last) *last = position;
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
    return FindInsertSlot(key, GDictHash<K>::Get(key));
}

template <class K, class V>
int32_t GDict<K, V>::FindInsertSlot(const K& key, uint32_t hash) const
{
    int32_t firstFree = -1;
    int32_t last = 0;
    const int32_t found = Walk(key, hash, &firstFree, &last);
    if (found >= 0) return found;
    if (firstFree >= 0) return firstFree;
    // No free slot on the way: go on to the next one; the count stays below the size.
    int32_t position = last;
    do position = position + 1 == mSize ? 0 : position + 1;
    while (IsUsed(mSlots[position]));
    return position;
}

template <class K, class V>
void GDict<K, V>::Put(const K& key, const V& value)
{
    assert(mWalks == 0 && "a dictionary must not change during a walk");
    const uint32_t hash = GDictHash<K>::Get(key);
    const int32_t slot = FindInsertSlot(key, hash);
    Slot& s = mSlots[slot];
    if (IsUsed(s)) {
        ValueOf(s) = value;
        return;
    }
    new (s.key) K(key);
    try {
        new (s.value) V(value);
    } catch (...) {
        KeyOf(s).~K();
        throw;
    }
    SetHash(s, hash);
    ++mSlots[HomeOf(hash)].control;
    s.control |= cUsed;
    ++mCount;
    if (mCount >= mSize * 3 / 4) Grow();
}

template <class K, class V>
void GDict<K, V>::Grow()
{
    const int32_t newSize = GDictUtil::GetAllocation(2 * mSize);
    Slot* oldSlots = mSlots;
    const int32_t oldSize = mSize;
    Slot* slots = AllocateArray(newSize);  // a failure leaves the old array, new entry included
    mSlots = slots;
    SetSize(newSize);
    ClearMarks();
    for (int32_t i = 0; i < oldSize; ++i) {
        Slot& from = oldSlots[i];
        if (!IsUsed(from)) continue;
        // The keys are distinct, so the free slot the walk finds is the answer.
        const uint32_t hash = HashOf(from);
        Slot& to = mSlots[FreeSlotFor(hash)];
        ++mSlots[HomeOf(hash)].control;
        std::memcpy(to.key, from.key, sizeof(K));
        std::memcpy(to.value, from.value, sizeof(V));
        SetHash(to, hash);
        to.control |= cUsed;
        ++mCount;
    }
    FreeArray(oldSlots, oldSize);
}

template <class K, class V>
V GDict<K, V>::Get(const K& key) const
{
    const int32_t slot = Locate(key, GDictHash<K>::Get(key));
    return slot >= 0 ? ValueOf(mSlots[slot]) : V();
}

template <class K, class V>
V* GDict<K, V>::GetValuePtr(const K& key)
{
    const int32_t slot = Locate(key, GDictHash<K>::Get(key));
    return slot >= 0 ? &ValueOf(mSlots[slot]) : nullptr;
}

template <class K, class V>
const V* GDict<K, V>::GetValuePtr(const K& key) const
{
    const int32_t slot = Locate(key, GDictHash<K>::Get(key));
    return slot >= 0 ? &ValueOf(mSlots[slot]) : nullptr;
}

template <class K, class V>
void GDict<K, V>::DestroyEntry(Slot& s)
{
    KeyOf(s).~K();
    ValueOf(s).~V();
    s.control &= ~cUsed;
    --mCount;
}

template <class K, class V>
void GDict<K, V>::Remove(const K& key)
{
    assert(mWalks == 0 && "a dictionary must not change during a walk");
    const uint32_t hash = GDictHash<K>::Get(key);
    const int32_t slot = Locate(key, hash);
    if (slot < 0) return;
    const int32_t home = HomeOf(hash);
    DestroyEntry(mSlots[slot]);
    --mSlots[home].control;  // the slot keeps its own home count for the entries homed at it
}

template <class K, class V>
void GDict<K, V>::RemoveAll()
{
    for (int32_t i = 0; i < mSize; ++i)
        if (IsUsed(mSlots[i])) DestroyEntry(mSlots[i]);
    for (int32_t i = 0; i < mSize; ++i) mSlots[i].control = 0;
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
    for (int32_t i = 0; i < mSize; ++i)
        if (IsUsed(mSlots[i])) {
            delete ValueOf(mSlots[i]);
            ValueOf(mSlots[i]) = nullptr;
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
