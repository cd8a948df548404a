// framework/core/GString.cpp - encoded text: lazy conversion to Unicode, placeholders, order.
#include "GString.h"

#include "GASCIIEncoding.h"
#include "GUnicodeEncoding.h"

#include <algorithm>
#include <cstring>

// Zero-initialisation already makes it a valid empty string, so users in other modules' static
// initialisers are safe whatever the order.
const GString GString::cEmptyString;

namespace {

// The kinds of encoding whose conversions AreCompatible tests; the rest always count as compatible.
const char* const cCheckedEncodings[] = {"ASCIIEncoding",   "MacRomanEncoding", "PDFDocEncoding",
                                         "UnicodeEncoding", "WinAnsiEncoding",  "UTF-8Encoding"};

// The lengths are compared first, so memcmp stays inside both texts and a mere prefix such as
// "Unicode" does not match "UnicodeEncoding".
bool HasName(const GBuffer& name, const char* s)
{
    const size_t n = std::strlen(s);
    return static_cast<size_t>(name.GetLength()) == n && std::memcmp(name.GetRawData(), s, n) == 0;
}

GEncoding* Unshared(const GEncoding* encoding)
{
    // Encodings are immutable apart from their reference count.
    return const_cast<GEncoding*>(encoding);
}

// The index counts 16-bit units, not bytes, and is meaningful only once the buffer holds the
// Unicode form; callers convert first.
GUniChar UnitAt(const GBuffer& units, int32_t i)
{
    return static_cast<GUniChar>(units.GetWordAt(i));
}

// An empty set contains nothing, so with n = 0 FindFirst gives -1 and FindFirstNot gives the first
// index searched.
bool InSet(GUniChar unit, const GUniChar* set, int32_t n)
{
    for (int32_t k = 0; k < n; ++k)
        if (set[k] == unit) return true;
    return false;
}

/// The format of the default real-number text. Borrowed, so reading it from several threads
/// writes nothing.
GBuffer FixedFormat()
{
    GBuffer format;
    format.SetFromStatic("%f");
    return format;
}

// '0' is no mark because numbered parameters start at 1: SubstituteParams turns '1' into index 0.
bool IsPlaceholderMark(GUniChar unit)
{
    return (unit >= u'1' && unit <= u'9') || unit == u's';
}

} // namespace

// ---- construction and setting

GString::GString(const GBuffer& bytes, const GEncoding* encoding, bool keepEncoding)
    : mBytes(bytes), mEncoding(Unshared(encoding))
{
    Normalize(keepEncoding);
}

GString::GString(GBuffer&& bytes, const GEncoding* encoding, bool keepEncoding) : mEncoding(Unshared(encoding))
{
    mBytes.Swap(bytes);
    Normalize(keepEncoding);
}

GString::GString(const unsigned char* p, int32_t n, const GEncoding* encoding, bool keepEncoding)
    : mBytes(p, n), mEncoding(Unshared(encoding))
{
    Normalize(keepEncoding);
}

GString::GString(const char* p, const GEncoding* encoding, bool keepEncoding) : mEncoding(Unshared(encoding))
{
    if (p) {
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(p);
        // The encoding measures the text, since strlen would stop at the zero byte that UTF-16
        // puts into each ASCII character.
        mBytes.Set(bytes, encoding->GetLength(bytes));
    }
    Normalize(keepEncoding);
}

GString::GString(const char* s) : mBytes(s), mEncoding(GASCIIEncoding::GetInstance()) {}

GString::GString(int32_t value) : mBytes(value), mEncoding(GASCIIEncoding::GetInstance()) {}

GString::GString(uint32_t value) : mBytes(value), mEncoding(GASCIIEncoding::GetInstance()) {}

GString::GString(__int64 value) : mBytes(value), mEncoding(GASCIIEncoding::GetInstance()) {}

GString::GString(unsigned __int64 value) : mBytes(value), mEncoding(GASCIIEncoding::GetInstance()) {}

GString::GString(double x) : mBytes(x, FixedFormat()), mEncoding(GASCIIEncoding::GetInstance()) {}

GString::GString(double x, const GBuffer& format) : mBytes(x, format), mEncoding(GASCIIEncoding::GetInstance()) {}

GString::GString(double x, int32_t digits) : mEncoding(GASCIIEncoding::GetInstance())
{
    mBytes.SetWithPrecision(x, digits);
}

void GString::Set(const GBuffer& bytes, const GEncoding* encoding, bool keepEncoding)
{
    mBytes = bytes;
    mEncoding = Unshared(encoding);
    Normalize(keepEncoding);
}

void GString::Set(const unsigned char* p, int32_t n, const GEncoding* encoding, bool keepEncoding)
{
    mBytes.Set(p, n);
    mEncoding = Unshared(encoding);
    Normalize(keepEncoding);
}

void GString::Set(const char* p, const GEncoding* encoding, bool keepEncoding)
{
    mEncoding = Unshared(encoding);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(p);
    mBytes.Set(bytes, encoding->GetLength(bytes));
    Normalize(keepEncoding);
}

// Changes the label only. Until the caller writes its number into mBytes, the old bytes stand
// under the wrong encoding, so the write must follow directly.
void GString::SetASCII()
{
    mEncoding = GASCIIEncoding::GetInstance();
}

void GString::Set(int32_t value)
{
    SetASCII();
    mBytes.Set(value);
}

void GString::Set(uint32_t value)
{
    SetASCII();
    mBytes.Set(value);
}

void GString::SetInt(int32_t value, int32_t digits)
{
    SetASCII();
    mBytes.Set(value, digits);
}

void GString::Set(double x)
{
    SetASCII();
    mBytes.Set(x, FixedFormat());
}

void GString::Set(double x, const GBuffer& format)
{
    SetASCII();
    mBytes.Set(x, format);
}

void GString::Set(double x, int32_t digits)
{
    SetASCII();
    mBytes.SetWithPrecision(x, digits);
}

void GString::SetWithHighPrecision(double x)
{
    SetASCII();
    mBytes.SetWithHighPrecision(x);
}

void GString::Clear()
{
    mBytes.Clear();
    mEncoding = nullptr;
}

// ---- the encoded form

bool GString::IsUnicode() const
{
    const GEncoding* unicode = GUnicodeEncoding::GetInstance();
    // The null test matters before the singleton is installed: without it a string that has no
    // encoding would compare equal to the missing singleton and count as Unicode.
    return unicode && mEncoding.Get() == unicode;
}

void GString::ConvertToComposed(const GBuffer& bytes, const GEncoding* encoding, GBuffer& out)
{
    const GUnicodeEncoding* unicode = GUnicodeEncoding::GetInstance();
    // The flags are not looked at: what did not convert stays as the encoding wrote it.
    encoding->ConvertTo(bytes, unicode, out);
    unicode->EnsureComposedUnicode(out);
}

const GBuffer& GString::GetEncodingName() const
{
    // Static because the function returns a reference, which must outlive the call.
    static const GBuffer sNullName("NULL");
    return mEncoding.Get() ? mEncoding->GetASCIIDescription() : sNullName;
}

// Works on a separate result, so the stored form of this string stays as it is, unlike
// EnsureUnicode. Asking for the string's own encoding is the cheap path: no conversion, no
// composing, and the result always counts as exact.
int32_t GString::GetBuffer(GBuffer& out, const GEncoding* target) const
{
    const GEncoding* encoding = mEncoding.Get();
    if (!encoding) {
        out.Clear();
        return GEncoding::cConvertedExactly;
    }
    if (target == encoding) {
        out = mBytes;
        return GEncoding::cConvertedExactly;
    }
    // A conversion into our own bytes would read what it writes.
    GBuffer converted;
    GBuffer& work = &out == &mBytes ? converted : out;
    const int32_t result = target->ConvertFrom(mBytes, encoding, work);
    const GUnicodeEncoding* unicode = GUnicodeEncoding::GetInstance();
    // Composing here gives the same units that EnsureUnicode would have stored, so text compares
    // and hashes alike whether or not it was converted in place before.
    if (target == unicode) unicode->EnsureComposedUnicode(work);
    if (&work != &out) out.Swap(work);
    return result;
}

GBuffer GString::GetBuffer(const GEncoding* target) const
{
    GBuffer out;
    GetBuffer(out, target);
    return out;
}

// The kind is recognised by the encoding's description, not by its object, so several objects with
// the same name are tested alike. The converted units are thrown away; only the result flag
// counts.
bool GString::AreCompatible(const GBuffer& bytes, const GEncoding* encoding)
{
    const GBuffer& name = encoding->GetASCIIDescription();
    for (const char* checked : cCheckedEncodings) {
        if (!HasName(name, checked)) continue;
        GBuffer units;
        return GUnicodeEncoding::GetInstance()->ConvertFrom(bytes, encoding, units) == GEncoding::cConvertedExactly;
    }
    return true;
}

// Later calls return at the first test, so the character operations can call this freely. Note
// that a reference obtained from GetEncodedBuffer earlier shows the converted bytes afterwards.
void GString::EnsureUnicode() const
{
    if (IsUnicode()) return;
    GBuffer units;
    if (mEncoding.Get()) ConvertToComposed(mBytes, mEncoding.Get(), units);
    // Without an encoding, units is still empty here, so the swap also upholds the rule that such
    // a string holds no bytes.
    mBytes.Swap(units);
    mEncoding = GUnicodeEncoding::GetInstance();
}

void GString::Normalize(bool keepEncoding)
{
    if (keepEncoding) {
        if (mEncoding.Get()) mEncoding->Normalize(mBytes);
        return;
    }
    // Bytes already labelled with the Unicode singleton are left untouched here, while
    // keepEncoding true would send the same bytes through its Normalize.
    if (IsUnicode()) return;
    GUnicodeEncoding* unicode = GUnicodeEncoding::GetInstance();
    GBuffer units;
    if (mEncoding.Get()) mEncoding->ConvertTo(mBytes, unicode, units);
    mBytes.Swap(units);
    mEncoding = unicode;
}

// ---- character operations

int32_t GString::GetLength() const
{
    EnsureUnicode();
    // An odd last byte is not counted: 5 bytes give a length of 2.
    return mBytes.GetLength() / 2;
}

void GString::SetLength(int32_t n)
{
    EnsureUnicode();
    mBytes.SetLength(2 * n);
}

GUniChar GString::operator[](int32_t i) const
{
    EnsureUnicode();
    return UnitAt(mBytes, i);
}

void GString::SetChar(int32_t i, GUniChar c)
{
    EnsureUnicode();
    // Each in-place write in this class calls GetWritePtr before its first SetWordAt; keep that
    // order in new code.
    mBytes.GetWritePtr();
    mBytes.SetWordAt(i, static_cast<unsigned short>(c));
}

GString& GString::operator+=(GUniChar c)
{
    EnsureUnicode();
    mBytes += static_cast<unsigned short>(c);
    return *this;
}

void GString::Insert(int32_t pos, GUniChar c)
{
    // GetLength also converts the string to Unicode, which the byte offsets below rely on. For a
    // negative pos the test ends before that, and the encoding stays.
    if (pos < 0 || pos > GetLength()) return;
    const unsigned short unit = static_cast<unsigned short>(c);
    unsigned char bytes[2];
    // Copying the unit's memory keeps the machine's byte order, as in the rest of the buffer: 'A'
    // becomes 41 00 on a little-endian machine.
    std::memcpy(bytes, &unit, sizeof unit);
    mBytes.ReplaceByteArray(2 * pos, 0, bytes, 2);
}

void GString::Insert(int32_t pos, const GString& s)
{
    EnsureUnicode();
    // The inserted text is read through GetBuffer, so s keeps its own encoding; the two-string
    // Replace, by contrast, converts its arguments. Replacing 0 bytes makes this a pure insertion.
    const GBuffer units = s.GetBuffer(GUnicodeEncoding::GetInstance());
    mBytes.ReplaceByteArray(2 * pos, 0, units.GetRawData(), units.GetLength());
}

void GString::Remove(int32_t pos, int32_t n)
{
    EnsureUnicode();
    // Units become bytes: Remove(2, 3) passes offset 4 and count 6.
    mBytes.Remove(2 * pos, 2 * n);
}

int32_t GString::FindFirst(GUniChar c, int32_t start) const
{
    EnsureUnicode();
    return mBytes.FindFirstOccurrence(static_cast<unsigned short>(c), start);
}

int32_t GString::FindFirst(const GUniChar* set, int32_t n, int32_t start) const
{
    // GetLength must come first: it converts the string, and UnitAt then reads mBytes directly. A
    // negative start searches from 0, and a start at or past the end gives -1.
    const int32_t length = GetLength();
    for (int32_t i = std::max<int32_t>(start, 0); i < length; ++i)
        if (InSet(UnitAt(mBytes, i), set, n)) return i;
    return -1;
}

int32_t GString::FindFirstNot(GUniChar c, int32_t start) const
{
    // The single unit is passed as a set of one.
    return FindFirstNot(&c, 1, start);
}

int32_t GString::FindFirstNot(const GUniChar* set, int32_t n, int32_t start) const
{
    const int32_t length = GetLength();
    for (int32_t i = std::max<int32_t>(start, 0); i < length; ++i)
        if (!InSet(UnitAt(mBytes, i), set, n)) return i;
    return -1;
}

int32_t GString::FindLast(GUniChar c, int32_t end) const
{
    EnsureUnicode();
    return mBytes.FindLastOccurrence(static_cast<unsigned short>(c), end);
}

int32_t GString::Find(const GString& what, int32_t start) const
{
    EnsureUnicode();
    return mBytes.FindSubBuffer(what.GetBuffer(GUnicodeEncoding::GetInstance()), start, true);
}

bool GString::Replace(int32_t start, GUniChar from, GUniChar to)
{
    const int32_t length = GetLength();
    bool found = false;
    for (int32_t i = std::max<int32_t>(start, 0); i < length; ++i) {
        if (UnitAt(mBytes, i) != from) continue;
        // The write pointer is asked for at the first match only, so a string without a match is
        // converted at most, never written to.
        if (!found) mBytes.GetWritePtr();
        mBytes.SetWordAt(i, static_cast<unsigned short>(to));
        found = true;
    }
    return found;
}

bool GString::Replace(int32_t start, const GString& what, const GString& with)
{
    if (what.IsEmpty()) return false;
    EnsureUnicode();
    what.EnsureUnicode();
    with.EnsureUnicode();
    // Copies, since either may be this string; an empty Unicode form (text that failed to
    // convert) would match everywhere.
    const GBuffer pattern(what.mBytes);
    const GBuffer replacement(with.mBytes);
    if (pattern.GetLength() < 2) return false;
    // The search goes on behind the inserted text. Replacing "a" by "aa" in "aba" gives "aaba" and
    // goes on at 2, then "aabaa" and ends at 5; stepping by one would match inserted units
    // forever. With an empty replacement the step is 0, and the loop still ends because each round
    // shortens the text.
    const int32_t step = replacement.GetLength() / 2;
    bool found = false;
    for (int32_t pos = start; (pos = mBytes.FindSubBuffer(pattern, pos, true)) >= 0; pos += step) {
        // FindSubBuffer gives the position in units, while Replace takes bytes. Halving and
        // doubling the pattern length leaves an odd last byte out of the count.
        mBytes.Replace(2 * pos, 2 * (pattern.GetLength() / 2), replacement);
        found = true;
    }
    return found;
}

GString GString::GetSubstring(int32_t start, int32_t count) const
{
    GString out;
    GetSubstring(out, start, count);
    GUnicodeEncoding::GetInstance()->Normalize(out.mBytes);
    return out;
}

void GString::GetSubstring(GString& out, int32_t start, int32_t count) const
{
    EnsureUnicode();
    // Cut into a local buffer first, so out may be this string itself.
    GBuffer units;
    // Only a positive count is doubled. A count of -1 must arrive unchanged to mean "to the end";
    // doubled it would be -2, which selects nothing.
    mBytes.GetSubBuffer(units, 2 * start, count > 0 ? 2 * count : count);
    out.mBytes.Swap(units);
    out.mEncoding = mEncoding;
}

void GString::ToLower()
{
    // An empty string returns before the conversion and keeps its encoding. Other text becomes
    // Unicode through GetLength, even if no letter changes.
    if (!mEncoding.Get() || mBytes.IsEmpty()) return;
    const int32_t length = GetLength();
    bool written = false;
    for (int32_t i = 0; i < length; ++i) {
        const GUniChar c = UnitAt(mBytes, i);
        if (c < u'A' || c > u'Z') continue;
        if (!written) mBytes.GetWritePtr();
        written = true;
        // The distance between the cases is 0x20, so 'A' (0x41) becomes 'a' (0x61).
        mBytes.SetWordAt(i, static_cast<unsigned short>(c + (u'a' - u'A')));
    }
}

void GString::ToUpper()
{
    // The same early return as in ToLower: empty text keeps its encoding, other text ends up as
    // Unicode.
    if (!mEncoding.Get() || mBytes.IsEmpty()) return;
    const int32_t length = GetLength();
    bool written = false;
    for (int32_t i = 0; i < length; ++i) {
        const GUniChar c = UnitAt(mBytes, i);
        if (c < u'a' || c > u'z') continue;
        if (!written) mBytes.GetWritePtr();
        written = true;
        mBytes.SetWordAt(i, static_cast<unsigned short>(c - (u'a' - u'A')));
    }
}

// ---- placeholders

int32_t GString::GetNumSubstitutes() const
{
    const int32_t length = GetLength();
    int32_t count = 0;
    // The bound i + 1 < length keeps the look at the mark inside the text, so a '%' at the very
    // end is not counted. In "%%1" the first '%' is followed by no mark, and the second one
    // counts.
    for (int32_t i = 0; i + 1 < length; ++i)
        if (UnitAt(mBytes, i) == u'%' && IsPlaceholderMark(UnitAt(mBytes, i + 1))) ++count;
    return count;
}

// Builds the result in a work buffer and touches the stored text only at the end. The parameters'
// Unicode forms are collected before that, so a parameter may be this string itself.
GString& GString::SubstituteParams(const GTable<const GString*>& params)
{
    GUnicodeEncoding* unicode = GUnicodeEncoding::GetInstance();
    GBuffer work;
    GetBuffer(work, unicode);
    GTable<GBuffer> values;
    // Each entry is dereferenced, so the table must hold no null pointers; the variadic overload
    // stops at the first null for that reason.
    for (int32_t k = 0; k < params.GetCount(); ++k) values.Append(params[k]->GetBuffer(unicode));

    int32_t nextInOrder = 0;
    // The length is read anew in each round because replacements change it. The index moves either
    // one unit or past an inserted value.
    for (int32_t i = 0; i + 1 < work.GetLength() / 2;) {
        const GUniChar mark = UnitAt(work, i + 1);
        int32_t chosen = -1;
        if (UnitAt(work, i) == u'%') {
            // Numbered marks do not advance nextInOrder. With the parameters "a" and "b", "%2 %s
            // %s" gives "b a b": index 1, then 0 and 1 in order.
            if (mark >= u'1' && mark <= u'9')
                chosen = mark - u'1';
            else if (mark == u's' && nextInOrder < values.GetCount())
                chosen = nextInOrder++;
        }
        // Covers ordinary text as well as marks without a parameter. With two values "%3" chooses
        // index 2, which is out of range, so the '%' stays and the scan moves on by one unit.
        if (chosen < 0 || chosen >= values.GetCount()) {
            ++i;
            continue;
        }
        // The 4 bytes are the two units of the placeholder, '%' and its mark.
        work.Replace(2 * i, 4, values[chosen]);
        // Skips the inserted value: "%1%2" with the values "%2" and "x" becomes "%2%2", goes on at
        // 2 and ends as "%2x".
        i += values[chosen].GetLength() / 2;
    }

    mBytes.Swap(work);
    mEncoding = unicode;
    unicode->Normalize(mBytes);
    return *this;
}

// Passes the address on to the variadic overload, which builds the table.
GString& GString::SubstituteParams(const GString& a)
{
    return SubstituteParams(&a);
}

GString& GString::SubstituteParams(const GString& a, const GString& b)
{
    return SubstituteParams(&a, &b);
}

GString& GString::SubstituteParams(const GString& a, const GString& b, const GString& c)
{
    return SubstituteParams(&a, &b, &c);
}

// ---- combining, comparing, values

GString& GString::operator+=(const GString& other)
{
    if (!mEncoding.Get() || mBytes.IsEmpty()) {
        *this = other;
        return *this;
    }
    // An empty right side returns before any conversion, so this string keeps its encoding even if
    // other has a different one.
    if (!other.mEncoding.Get() || other.mBytes.IsEmpty()) return *this;
    // The encoded bytes are joined as they are, with no conversion and no composing across the
    // seam.
    if (mEncoding == other.mEncoding) {
        mBytes += other.mBytes;   // GBuffer appends its own bytes safely
        return *this;
    }
    EnsureUnicode();
    if (other.IsUnicode()) {
        mBytes += other.mBytes;
    } else {
        // The converted text goes into a local buffer, so other keeps its stored form.
        GBuffer units;
        ConvertToComposed(other.mBytes, other.mEncoding.Get(), units);
        mBytes += units;
    }
    return *this;
}

const GString operator+(const GString& a, const GString& b)
{
    GString sum(a);
    sum += b;
    return sum;
}

bool operator==(const GString& a, const GString& b)
{
    if (a.GetEncoding() == b.GetEncoding()) return a.GetEncodedBuffer() == b.GetEncodedBuffer();
    const GEncoding* unicode = GUnicodeEncoding::GetInstance();
    // Both sides are converted into temporaries, so a comparison leaves the operands' encodings
    // alone.
    return a.GetBuffer(unicode) == b.GetBuffer(unicode);
}

bool operator<(const GString& a, const GString& b)
{
    const GEncoding* unicode = GUnicodeEncoding::GetInstance();
    // A shortcut that compares the stored bytes without making two buffers. The order is the same
    // as below, since GetBuffer returns a Unicode string's bytes unchanged.
    if (unicode && a.GetEncoding().Get() == unicode && b.GetEncoding().Get() == unicode)
        return a.GetEncodedBuffer() < b.GetEncodedBuffer();
    return a.GetBuffer(unicode) < b.GetBuffer(unicode);
}

bool GString::IsLessThan(const GString& a, const GString& b)
{
    return a < b;
}

bool GString::IsLessThanIgnoreCase(const GString& a, const GString& b)
{
    // Lower-casing works in place, so it is done on copies. Only A-Z is folded, so accented
    // letters that differ in case still compare as different.
    GString lowerA(a), lowerB(b);
    lowerA.ToLower();
    lowerB.ToLower();
    return lowerA < lowerB;
}

uint32_t GString::GetHash() const
{
    // Both paths hash Unicode bytes, the second from a temporary, so hashing does not change the
    // stored encoding.
    if (IsUnicode()) return mBytes.GetHash();
    return GetBuffer(GUnicodeEncoding::GetInstance()).GetHash();
}

int32_t GString::GetInt32() const
{
    // Text already in the ASCII encoding, such as that written by the number constructors, is read
    // without conversion; other text is converted into a temporary and keeps its encoding. The
    // other three readers work the same way.
    return GetBuffer(GASCIIEncoding::GetInstance()).GetInt32();
}

__int64 GString::GetInt64() const
{
    return GetBuffer(GASCIIEncoding::GetInstance()).GetInt64();
}

uint32_t GString::GetUInt32() const
{
    return GetBuffer(GASCIIEncoding::GetInstance()).GetUInt32();
}

double GString::GetReal() const
{
    return GetBuffer(GASCIIEncoding::GetInstance()).GetReal();
}
