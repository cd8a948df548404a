// framework/core/GUnicodeEncoding.cpp - the Unicode hub, its glyph names and direct paths.
#include "GUnicodeEncoding.h"

#include "GCharCode.h"
#include "GPlatformEncoding.h"
#include "data/GEncodingData.h"

#include <bitset>
#include <cstring>

// Converts 16-bit text to single-byte encodings and maps characters to glyph names and back, all
// from static tables shared by every instance. Initialize fills the reverse arrays and the
// compatibility dictionary at once, while the glyph dictionaries wait for the first lookup that
// passes through GlyphTables. The single-byte conversions share one loop, ConvertUnits, and differ
// only in the lookup they hand it. Finalize drops the dictionaries under the same mutex that
// guards their building, so a new Initialize starts afresh.
GSharedObject<GUnicodeEncoding> GUnicodeEncoding::sTheUnicodeEncoding;
const GBuffer GUnicodeEncoding::sUnicodeDescription("UnicodeEncoding");
std::atomic<bool> GUnicodeEncoding::sInitialized{false};
std::atomic<bool> GUnicodeEncoding::sGlyphTablesBuilt{false};
std::mutex GUnicodeEncoding::sGlyphTablesLock;
GDict<GBuffer, unsigned short>* GUnicodeEncoding::sCharCodes = nullptr;
GDict<unsigned short, GBuffer>* GUnicodeEncoding::sGlyphNames = nullptr;
GDict<unsigned short, GTable<GBuffer>*>* GUnicodeEncoding::sGlyphNameTables = nullptr;
GDict<unsigned short, unsigned short>* GUnicodeEncoding::sUnicodeCompatCharsDict = nullptr;
unsigned char GUnicodeEncoding::sMacRomanCodes[256];
unsigned char GUnicodeEncoding::sWinAnsiCodes[256];
unsigned char GUnicodeEncoding::sPDFDocCodes[256];

namespace {

/// "a" followed by the canonical decimal text of an integer, such as "a71" (not "a071", "a7b").
bool IsDingbatName(const GBuffer& name)
{
    const int32_t n = name.GetLength();
    const unsigned char* s = name.GetRawData();
    if (n < 2 || s[0] != 'a') return false;
    int32_t i = 1;
    if (s[i] == '-') ++i;
    // A bare "a-" ends here. Ten digits are as many as 2147483648 has, so the cap refuses no name
    // in range and keeps the sum below far from overflowing 64 bits.
    if (i == n || n - i > 10) return false;
    if (s[i] == '0' && (n - i > 1 || i > 1)) return false;  // leading zero, or "-0"
    int64_t value = 0;
    for (; i < n; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        value = value * 10 + (s[i] - '0');
    }
    return value <= (s[1] == '-' ? 2147483648LL : 2147483647LL);  // what reads back as the same text
}

// Whether a must stand before b. Equal rank and length give false, so the name met earlier keeps
// its place.
bool IsPreferred(const GBuffer& a, const GBuffer& b)
{
    const bool aDingbat = IsDingbatName(a);
    const bool bDingbat = IsDingbatName(b);
    if (aDingbat != bDingbat) return bDingbat;
    return a.GetLength() < b.GetLength();
}

/// The direct path from Unicode to a single-byte encoding; `lookup` gives a unit's code, 0 for none.
template <class Lookup>
int32_t ConvertUnits(const GBuffer& in, GBuffer& out, Lookup lookup)
{
    // The output is cleared before the input is read, so the two must be different buffers.
    out.Clear();
    const int32_t n = in.GetLength() / 2;  // an odd trailing byte is no unit
    if (n == 0) return GEncoding::cConvertedExactly;
    out.SetLength(n);
    const unsigned char* units = in.GetRawData();
    unsigned char* bytes = out.GetWritePtr();
    int32_t result = GEncoding::cConvertedExactly;
    for (int32_t i = 0; i < n; ++i) {
        uint16_t unit;
        // Copied bytewise because the buffer's bytes need not be aligned for a 16-bit read.
        std::memcpy(&unit, units + 2 * i, 2);
        const unsigned char code = lookup(unit);
        // Zero means "no code", and every lookup used here gives zero for U+0000, so a zero unit
        // is written as the default character and reported as substituted.
        if (code) {
            bytes[i] = code;
        } else {
            bytes[i] = static_cast<unsigned char>(GEncoding::GetDefaultCharacter());
            result = GEncoding::cSubstituted;
        }
    }
    return result;
}

/// Below U+0100 the reverse table; above it the lowest code whose value is the unit.
unsigned char TableCode(uint16_t unit, const unsigned char* reverse, const uint16_t* toUnicode)
{
    // An entry of zero says that no code has this character, so no scan is needed below 256.
    if (unit < 256) return reverse[unit];
    for (int32_t c = 0; c < 256; ++c)
        if (toUnicode[c] == unit) return static_cast<unsigned char>(c);
    return 0;
}

} // namespace

void GUnicodeEncoding::Initialize()
{
    Finalize();  // a second start-up rebuilds rather than leaks

    // The fill below writes only entries that are still zero, so the arrays have to start out
    // cleared.
    std::memset(sMacRomanCodes, 0, sizeof(sMacRomanCodes));
    std::memset(sWinAnsiCodes, 0, sizeof(sWinAnsiCodes));
    std::memset(sPDFDocCodes, 0, sizeof(sPDFDocCodes));
    const struct {
        const uint16_t* toUnicode;
        unsigned char* reverse;
    } tables[] = {{GEncodingData::cMacRomanToUnicode, sMacRomanCodes},
                  {GEncodingData::cWinAnsiToUnicode, sWinAnsiCodes},
                  {GEncodingData::cPDFDocToUnicode, sPDFDocCodes}};
    for (int32_t c = 0; c < 256; ++c)
        for (const auto& t : tables) {
            const uint16_t u = t.toUnicode[c];
            // Codes are visited in ascending order and a filled entry is kept, so the lowest code
            // wins when several share a character. Larger units would fall outside the array;
            // TableCode scans for those.
            if (u > 0 && u < 256 && t.reverse[u] == 0) t.reverse[u] = static_cast<unsigned char>(c);
        }

    sUnicodeCompatCharsDict = new GDict<unsigned short, unsigned short>;
    for (const GEncodingData::CompatCharPair* p = GEncodingData::cUnicodeCompatChars; p->mChar; ++p)
        sUnicodeCompatCharsDict->Put(p->mChar, p->mCompat);

    // From here on GlyphTables may build on demand and FindCharCodes does its work; before this
    // both return without touching the glyph list.
    sInitialized.store(true, std::memory_order_release);
}

// The acquire load lets lookups skip the mutex once the dictionaries exist; only callers that find
// them unbuilt queue for the lock.
const GDict<GBuffer, unsigned short>* GUnicodeEncoding::GlyphTables()
{
    if (!sGlyphTablesBuilt.load(std::memory_order_acquire)) {
        const std::lock_guard<std::mutex> lock(sGlyphTablesLock);
        // Tested under the lock because Finalize clears the flag under it too: a late lookup
        // cannot rebuild the dictionaries after they were torn down.
        if (!sInitialized.load(std::memory_order_acquire)) return nullptr;
        // Another thread may have built them while this one waited. The mutex already orders the
        // two, so a relaxed load is enough.
        if (!sGlyphTablesBuilt.load(std::memory_order_relaxed)) BuildGlyphTables();
    }
    return sCharCodes;
}

void GUnicodeEncoding::FindCharCodes(GDict<GBuffer, GCharCode>& names)
{
    if (!sInitialized.load(std::memory_order_acquire)) return;
    // A row is looked up only when some wanted name has its first byte and its length (up to
    // 31): that passes over most of the glyph list without hashing its names.
    std::bitset<256 * 32> wanted;
    // One bit for each pair of first byte and length: "space" gives 115 * 32 + 5 = 3685. The
    // highest key is 255 * 32 + 31 = 8191, the last bit of the set.
    const auto sieveKey = [](unsigned char first, size_t length) {
        return first * 32u + unsigned(length < 31 ? length : 31);
    };
    {
        GDictIterator<GBuffer, GCharCode> walk(names);
        const GBuffer* key;
        const GCharCode* value;
        while (walk.Next(key, value))
            if (key->GetLength() > 0) wanted.set(sieveKey(key->GetRawData()[0], size_t(key->GetLength())));
    }
    GBuffer name;
    for (const GEncodingData::GlyphListRow* row = GEncodingData::cGlyphList; row->mName; ++row) {
        if (!wanted.test(sieveKey(static_cast<unsigned char>(row->mName[0]), std::strlen(row->mName)))) continue;
        name.SetFromStatic(row->mName);
        // A set bit shows only that a name could match ("seven" shares the bit of "space"), so the
        // dictionary decides. A later row of the same name overwrites an earlier one.
        if (GCharCode* code = names.GetValuePtr(name)) code->Set(row->mUnicode);
    }
}

// Runs with the mutex held. A character is in sGlyphNames while it has one name and moves to
// sGlyphNameTables with its second, so it is never in both.
void GUnicodeEncoding::BuildGlyphTables()
{
    sGlyphNames = new GDict<unsigned short, GBuffer>;
    sGlyphNameTables = new GDict<unsigned short, GTable<GBuffer>*>;
    sCharCodes = new GDict<GBuffer, unsigned short>;
    GBuffer name;
    for (const GEncodingData::GlyphListRow* row = GEncodingData::cGlyphList; row->mName; ++row) {
        const unsigned short u = row->mUnicode;
        name.SetFromStatic(row->mName);
        sCharCodes->Put(name, u);
        if (const GBuffer* single = sGlyphNames->GetValuePtr(u)) {
            GTable<GBuffer>* names = new GTable<GBuffer>;
            const bool newFirst = IsPreferred(name, *single);
            names->Append(newFirst ? name : *single);
            names->Append(newFirst ? *single : name);
            sGlyphNameTables->Put(u, names);
            // Removed only after both names went into the table, because `single` points at the
            // dictionary's own entry.
            sGlyphNames->Remove(u);
        } else if (GTable<GBuffer>* const* names = sGlyphNameTables->GetValuePtr(u)) {
            // Only the first place is ranked; the rest are not sorted. Plain names of lengths 5, 3
            // and 4, met in that order, end up as 3, 5, 4.
            if (IsPreferred(name, (**names)[0]))
                (*names)->Insert(0, name);
            else
                (*names)->Append(name);
        } else {
            sGlyphNames->Put(u, name);
        }
    }
    // Stored last, so a thread that sees the flag without taking the lock also sees all three
    // dictionaries complete.
    sGlyphTablesBuilt.store(true, std::memory_order_release);
}

void GUnicodeEncoding::Finalize()
{
    const std::lock_guard<std::mutex> lock(sGlyphTablesLock);
    sInitialized.store(false, std::memory_order_release);
    sGlyphTablesBuilt.store(false, std::memory_order_release);
    delete sCharCodes;
    sCharCodes = nullptr;
    delete sGlyphNames;
    sGlyphNames = nullptr;
    if (sGlyphNameTables) {
        // The dictionary holds bare pointers, so the tables must be deleted while it can still be
        // walked.
        GDictIterator<unsigned short, GTable<GBuffer>*> it(*sGlyphNameTables);
        const unsigned short* key;
        GTable<GBuffer>* const* names;
        while (it.Next(key, names)) delete *names;
    }
    delete sGlyphNameTables;
    sGlyphNameTables = nullptr;
    delete sUnicodeCompatCharsDict;
    sUnicodeCompatCharsDict = nullptr;
}

int32_t GUnicodeEncoding::ConvertFrom(const GBuffer& in, const GEncoding* from, GBuffer& out) const
{
    // The source encoding does the work: passing `this` selects its overload that decodes to
    // Unicode.
    return from->ConvertTo(in, this, out);
}

int32_t GUnicodeEncoding::ConvertTo(const GBuffer& in, const GUnicodeEncoding*, GBuffer& out) const
{
    out = in;
    return cConvertedExactly;
}

int32_t GUnicodeEncoding::ConvertTo(const GBuffer& in, const GCustomEncoding* to, GBuffer& out) const
{
    return to->ConvertFromUnicode(in, out);
}

int32_t GUnicodeEncoding::ConvertTo(const GBuffer& in, const GASCIIEncoding*, GBuffer& out) const
{
    return ConvertUnits(in, out, [](uint16_t u) { return static_cast<unsigned char>(u >= 7 && u <= 127 ? u : 0); });
}

int32_t GUnicodeEncoding::ConvertTo(const GBuffer& in, const GMacRomanEncoding*, GBuffer& out) const
{
    // The lookup reads arrays that Initialize fills; before the first call they are all zero and
    // every unit below 256 would be substituted.
    return ConvertUnits(in, out, [](uint16_t u) { return TableCode(u, sMacRomanCodes, GEncodingData::cMacRomanToUnicode); });
}

int32_t GUnicodeEncoding::ConvertTo(const GBuffer& in, const GWinAnsiEncoding*, GBuffer& out) const
{
    return ConvertUnits(in, out, [](uint16_t u) {
        // Six codes carry the bullet; the one that shows it in fonts wins.
        if (u == 0x2022) return static_cast<unsigned char>(0x95);
        // The bullet is settled before this call because the scan would return the lowest of its
        // codes.
        return TableCode(u, sWinAnsiCodes, GEncodingData::cWinAnsiToUnicode);
    });
}

int32_t GUnicodeEncoding::ConvertTo(const GBuffer& in, const GPDFDocEncoding*, GBuffer& out) const
{
    return ConvertUnits(in, out, [](uint16_t u) { return TableCode(u, sPDFDocCodes, GEncodingData::cPDFDocToUnicode); });
}

bool GUnicodeEncoding::GetGlyphName(const GCharCode& code, GBuffer& name) const
{
    name.Clear();
    GTable<GBuffer> names;
    GetGlyphNameTable(code, names);
    if (names.IsEmpty()) return false;
    name = names[0];
    return true;
}

void GUnicodeEncoding::GetGlyphNameTable(const GCharCode& code, GTable<GBuffer>& names) const
{
    names.RemoveAll();
    // GlyphTables is asked last, so a code of unsuitable length does not set off the building of
    // the dictionaries.
    if ((code.GetLength() != 1 && code.GetLength() != 2) || !GlyphTables()) return;
    const unsigned short u = static_cast<unsigned short>(static_cast<uint32_t>(code));
    if (const GBuffer* single = sGlyphNames->GetValuePtr(u))
        names.Append(*single);
    else if (GTable<GBuffer>* const* list = sGlyphNameTables->GetValuePtr(u))
        names = **list;
}

void GUnicodeEncoding::GetCharCode(const GBuffer& name, GCharCode& code) const
{
    // An unknown name and a lookup outside Initialize and Finalize end alike, with an empty code.
    const GDict<GBuffer, unsigned short>* codes = GlyphTables();
    const unsigned short* u = codes ? codes->GetValuePtr(name) : nullptr;
    if (u)
        code.Set(*u);
    else
        code.Clear();
}

bool GUnicodeEncoding::GetCompatChar(const GCharCode& code, GCharCode& compat) const
{
    // This dictionary is built by Initialize itself, so its pointer is tested directly and no lock
    // is taken.
    if ((code.GetLength() != 1 && code.GetLength() != 2) || !sUnicodeCompatCharsDict) return false;
    const unsigned short* plain =
        sUnicodeCompatCharsDict->GetValuePtr(static_cast<unsigned short>(static_cast<uint32_t>(code)));
    if (!plain) return false;
    compat.Set(*plain);
    return true;
}

GBuffer& GUnicodeEncoding::EnsureComposedUnicode(GBuffer& text) const
{
    // The system composes; before the platform layer installs its encodings the text stays as it is.
    if (const GPlatformEncoding* platform = GPlatformEncoding::GetInstance()) platform->ComposeUnicode(text);
    return text;
}

void GUnicodeEncoding::Normalize(GBuffer& text) const { EnsureComposedUnicode(text); }

int32_t GUnicodeEncoding::GetLength(const unsigned char* text) const
{
    // Counts bytes in steps of two, so zero bytes that belong to two neighbouring units do not end
    // the text: 41 00 42 00 00 00 gives 4. The text must contain a zero unit, as nothing else
    // stops the loop.
    int32_t n = 0;
    while (text[n] != 0 || text[n + 1] != 0) n += 2;
    return n;
}
