/*
 * Edits and compares strings mostly as buffers of 16-bit Unicode units: a string is converted, its
 * units are scanned or changed, and a string is built back from them. Indexes count units while
 * raw pointers count bytes, hence the factors of 2. Encoding guesses try a list of encodings in
 * order and take the first exact conversion. The scrambled text form goes through UTF-8 bytes and
 * hex digits instead. No function keeps state between calls, but they rely on the encoding
 * singletons.
 */
#include "GStringSupport.h"

#include "GASCIIEncoding.h"
#include "GBufferSupport.h"
#include "GByteScrambler.h"
#include "GMacRomanEncoding.h"
#include "GPDFDocEncoding.h"
#include "GPlatformEncoding.h"
#include "GUTF8Encoding.h"
#include "GUnicodeEncoding.h"
#include "GWinAnsiEncoding.h"
#include "PSystem.h"
#include "win32/PWin32CoreSupport.h"

#include <cstring>

namespace {

const GUnicodeEncoding* Unicode()
{
    return GUnicodeEncoding::GetInstance();
}

/// The composed Unicode form of s.
GBuffer UnitsOf(const GString& s)
{
    return s.GetBuffer(Unicode());
}

int32_t UnitCount(const GBuffer& units)
{
    return units.GetLength() / 2;
}

// The pointer counts bytes and the length counts units; callers add 2 * index to the pointer
// themselves.
GString FromUnits(const unsigned char* p, int32_t unitCount)
{
    return GString(p, 2 * unitCount, Unicode(), true);
}

// Unit index of the first ASCII digit, or -1; digits of other scripts do not count.
int32_t FirstDigit(const GBuffer& units)
{
    for (int32_t i = 0; i < UnitCount(units); ++i) {
        const unsigned short c = units.GetWordAt(i);
        if (c >= '0' && c <= '9') return i;
    }
    return -1;
}

// One past the digit run that starts at i, or i itself when no digit stands there.
int32_t EndOfDigits(const GBuffer& units, int32_t i)
{
    while (i < UnitCount(units) && units.GetWordAt(i) >= '0' && units.GetWordAt(i) <= '9') ++i;
    return i;
}

/// The encodings tried when the caller names none, in order; missing singletons are left out.
GTable<GEncoding*> DefaultEncodings(bool eightBit)
{
    GTable<GEncoding*> list;
    if (eightBit) {
        // ASCII comes first because WinAnsi and MacRoman would hold plain ASCII text exactly too.
        GEncoding* const all[] = {GASCIIEncoding::GetInstance(), GWinAnsiEncoding::GetInstance(),
                                  GMacRomanEncoding::GetInstance(), GPlatformEncoding::GetInstance(),
                                  GPDFDocEncoding::GetInstance(), GShiftJISEncoding::GetInstance()};
        for (GEncoding* e : all)
            if (e) list.Append(e);
    }
    // Last in the list, so that an 8-bit encoding wins wherever one fits; without eightBit it is
    // the sole entry.
    if (GUnicodeEncoding::GetInstance()) list.Append(GUnicodeEncoding::GetInstance());
    return list;
}

// Both e and the Unicode singleton must exist, as neither is tested here.
bool IsUnicode(const GEncoding* e)
{
    return e->IsOfType(Unicode()->GetASCIIDescription());
}

} // namespace

int GStringSupport::HexDigitValue(unsigned char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool GStringSupport::IsWhiteSpace(unsigned short c)
{
    // The no-break space (0xA0) and the ideographic space (0x3000) are not in the list, so
    // stripping leaves them in place.
    return c == 8 || c == 9 || c == 10 || c == 11 || c == 13 || c == 32;
}

bool GStringSupport::IsWhiteSpace(unsigned char c)
{
    // The cast picks the 16-bit overload; without it this function would call itself forever.
    return IsWhiteSpace(static_cast<unsigned short>(c));
}

bool GStringSupport::IsFilterWhiteSpace(unsigned char c)
{
    return c == 0 || c == 12 || IsWhiteSpace(static_cast<unsigned short>(c));
}

GString& GStringSupport::StripLeadingWhiteSpace(GString& s)
{
    const GBuffer units = UnitsOf(s);
    int32_t first = 0;
    while (first < UnitCount(units) && IsWhiteSpace(units.GetWordAt(first))) ++first;
    // Also true for an empty text. Otherwise, with two spaces before "ab", first is 2, and Set
    // takes 8 - 4 = 4 bytes from byte 4.
    if (first == UnitCount(units))
        s.Clear();
    else
        s.Set(units.GetRawData() + 2 * first, units.GetLength() - 2 * first, Unicode(), true);
    return s;
}

GString& GStringSupport::StripTrailingWhiteSpace(GString& s)
{
    const GBuffer units = UnitsOf(s);
    // An exclusive end: "ab" and one space start at 3 and stop at 2, which keeps 4 bytes.
    int32_t end = UnitCount(units);
    while (end > 0 && IsWhiteSpace(units.GetWordAt(end - 1))) --end;
    if (end == 0)
        s.Clear();
    else
        s.Set(units.GetRawData(), 2 * end, Unicode(), true);
    return s;
}

int32_t GStringSupport::Compare(const GString& a, const GString& b, bool caseSensitive)
{
    const GBuffer first = a.GetBuffer(Unicode());
    const GBuffer second = b.GetBuffer(Unicode());
    // Lengths are passed in units, not bytes, and both buffers must live until the call returns,
    // since it gets raw pointers into them.
    return PWin32CoreSupport::CompareUnits(reinterpret_cast<const uint16_t*>(first.GetRawData()), first.GetLength() / 2,
                                           reinterpret_cast<const uint16_t*>(second.GetRawData()),
                                           second.GetLength() / 2, caseSensitive);
}

bool GStringSupport::IsEqualIgnoreCase(const GString& a, const GString& b)
{
    GString la(a), lb(b);
    la.ToLower();
    lb.ToLower();
    return la == lb;
}

bool GStringSupport::IsLessThanAlphanumeric(const GString& a, const GString& b)
{
    // Each equal number strips at least one digit from both texts, so the loop ends; a loop in
    // place of the recursion keeps long texts off the stack.
    GString restA(a), restB(b);
    for (;;) {
        const GBuffer ua = UnitsOf(restA);
        const GBuffer ub = UnitsOf(restB);
        const int32_t ia = FirstDigit(ua);
        const int32_t ib = FirstDigit(ub);
        // Without a digit at the same index in both texts, or with different text before it, plain
        // order decides. Once ia equals ib, one test for a negative index and one memcmp length
        // serve both sides.
        if (ia < 0 || ia != ib || (ia > 0 && std::memcmp(ua.GetRawData(), ub.GetRawData(), 2 * static_cast<size_t>(ia)) != 0))
            return restA < restB;
        const int32_t na = FromUnits(ua.GetRawData() + 2 * ia, UnitCount(ua) - ia).GetInt32();
        const int32_t nb = FromUnits(ub.GetRawData() + 2 * ib, UnitCount(ub) - ib).GetInt32();
        // For "a2b10" and "a2b9" the first round finds 2 on both sides and leaves "b10" and "b9";
        // the second compares 10 with 9 and returns false.
        if (na != nb) return na < nb;
        // Equal numbers can have runs of different length, so each text is cut after its own:
        // "007" loses three units and "7" one. Both rests are then empty, and neither text is
        // less.
        const int32_t ea = EndOfDigits(ua, ia);
        const int32_t eb = EndOfDigits(ub, ib);
        restA = FromUnits(ua.GetRawData() + 2 * ea, UnitCount(ua) - ea);
        restB = FromUnits(ub.GetRawData() + 2 * eb, UnitCount(ub) - eb);
    }
}

bool GStringSupport::IsPossibleEmailAddress(const GString& s)
{
    const int32_t at = s.FindFirst(u'@');
    // The test at > 0 rejects a missing sign as well as one in first place.
    return at > 0 && at < s.GetLength() - 1 && s.FindFirst(u' ') < 0;
}

void GStringSupport::IncreaseNumericSuffix(GString& s, uint32_t maxLength)
{
    GString suffix(" (2)");
    const int32_t length = s.GetLength();
    int32_t cut = length;
    // At least 4 characters are needed, so "(2)" alone does not count up but becomes "(2) (2)".
    if (length >= 4 && s[length - 1] == u')') {
        // The last place where an opening bracket still leaves one character before the closing
        // one.
        const int32_t open = s.FindLast(u'(', length - 3);
        if (open >= 0) {
            const GString inner = s.GetSubstring(open + 1, length - 2 - open);
            const int32_t n = inner.GetInt32();
            // The round trip through a number rejects forms such as "02": "Name (02)" becomes
            // "Name (02) (2)".
            if (inner == GString(n)) {
                suffix = GString("(");
                // The sum is 64-bit, so 2147483647 counts up to 2147483648 without overflow. That
                // text no longer survives the 32-bit round trip, so the next call appends " (2)"
                // to it.
                suffix += GString(static_cast<__int64>(n) + 1);
                suffix += GString(")");
                // Cuts at the bracket, so the space before it stays: "Name (2)" has open 5, keeps
                // "Name " and gets "(3)".
                cut = open;
            }
        }
    }
    const int64_t suffixLength = suffix.GetLength();
    // Shortens the name, not the suffix: "Name (9)" with maxLength 8 has cut 5 and suffix "(10)";
    // 5 + 4 exceeds 8, so cut becomes 4 and the result is "Name(10)".
    if (maxLength != 0 && cut + suffixLength > static_cast<int64_t>(maxLength))
        cut = maxLength > suffixLength ? static_cast<int32_t>(maxLength - suffixLength) : 0;
    GString result = s.GetSubstring(0, cut);
    result += suffix;
    result.EnsureUnicode();
    s = result;
}

void GStringSupport::StringTableToSeparatedString(const GTable<GString>& table, const GString& separator, GString& out)
{
    // Cleared before the inputs are read, so out must be neither the separator nor an element of
    // the table.
    out.Clear();
    for (int32_t i = 0; i < table.GetCount(); ++i) {
        if (i > 0) out += separator;
        out += table[i];
    }
}

void GStringSupport::SeparatedStringToStringTable(const GString& s, const GString& separator, GTable<GString>& out,
                                                  bool keepEmpty)
{
    out.RemoveAll();
    if (!keepEmpty && s.IsEmpty()) return;
    const GBuffer units = UnitsOf(s);
    const GBuffer sep = UnitsOf(separator);
    const int32_t sepUnits = UnitCount(sep);
    int32_t start = 0;
    for (;;) {
        // An empty separator could match without moving start and keep the loop from ending, so it
        // is not searched for and the whole text is one piece.
        const int32_t found = sepUnits > 0 ? units.FindSubBuffer(sep, start, true) : -1;
        const int32_t end = found >= 0 ? found : UnitCount(units);
        // Splitting "a,,b" at "," gives the unit ranges 0-1, 2-2 and 3-4; the middle one is
        // appended just with keepEmpty. A separator at the very end likewise leaves one empty last
        // piece.
        if (keepEmpty || end > start) out.Append(FromUnits(units.GetRawData() + 2 * start, end - start));
        if (found < 0) break;
        start = found + sepUnits;
    }
}

void GStringSupport::SearchAndReplace(GString& s, const GTable<GPair<GString, GString>>& pairs)
{
    s.EnsureUnicode();
    for (int32_t i = 0; i < pairs.GetCount(); ++i)
        if (!pairs[i].mFirst.IsEmpty()) s.Replace(0, pairs[i].mFirst, pairs[i].mSecond);
    // Replacements can bring together characters that combine, so the text is normalized once
    // after the last pair.
    s.Normalize(true);
}

void GStringSupport::ReplaceSpecialChars(GString& s)
{
    GBuffer units = UnitsOf(s);
    GBufferSupport::UniReplaceSpecialChars(units);
    s.Set(units, Unicode(), false);
}

void GStringSupport::ReplaceSpecialEndCharsWithDefaultChar(GString& s)
{
    GBuffer units = UnitsOf(s);
    GBufferSupport::UniReplaceSpecialEndCharsWithDefaultChar(units);
    s.Set(units, Unicode(), false);
}

void GStringSupport::QuoteString(GString& s)
{
    GBuffer units = UnitsOf(s);
    // Escaping must come before the outer quotes are added, or they would be escaped as well.
    GBufferSupport::UniReplaceSpecialChars(units);
    GBuffer quoted;
    // The 4 extra bytes are the two quotes at 2 bytes each; the casts below make each of them a
    // 16-bit unit.
    quoted.Allocate(units.GetLength() + 4);
    quoted += static_cast<unsigned short>('"');
    quoted += units;
    quoted += static_cast<unsigned short>('"');
    s.Set(quoted, Unicode(), false);
}

GBuffer GStringSupport::GetBuffer(const GString& s, const GEncoding* encoding)
{
    return s.GetBuffer(encoding);
}

bool GStringSupport::GetBuffer(const GString& s, GBuffer& out)
{
    return GetBuffer(s, out, GTable<GEncoding*>());
}

bool GStringSupport::GetBuffer(const GString& s, GBuffer& out, const GTable<GEncoding*>& candidates)
{
    const GTable<GEncoding*> list = candidates.IsEmpty() ? DefaultEncodings(true) : candidates;
    for (int32_t i = 0; i < list.GetCount(); ++i)
        if (list[i] && s.GetBuffer(out, list[i]) == GEncoding::cConvertedExactly) return true;
    // A failed attempt may have left bytes in out.
    out.Clear();
    return false;
}

bool GStringSupport::AssignEncoding(const GBuffer& bytes, GString& out)
{
    return AssignEncoding(bytes, out, GTable<GEncoding*>());
}

bool GStringSupport::AssignEncoding(const GBuffer& bytes, GString& out, const GTable<GEncoding*>& candidates)
{
    const bool littleEndian = PSystem::GetMachineByteOrder() == PSystem::cLittleEndian;
    const int32_t length = bytes.GetLength();
    // FE FF marks big-endian and FF FE little-endian text. A mark is tested first and outranks the
    // caller's candidates.
    if (length >= 2 && ((bytes[0] == 0xFE && bytes[1] == 0xFF) || (bytes[0] == 0xFF && bytes[1] == 0xFE))) {
        const bool markLittleEndian = bytes[0] == 0xFF;
        GBuffer units = bytes.GetSubBuffer(2, -1);
        // Swapped before the tags are removed, which needs units in machine order. On a
        // little-endian machine FE FF 00 41 loses its mark and becomes 41 00, the letter A.
        if (markLittleEndian != littleEndian) GBufferSupport::SwapUnicodeBytes(units);
        GBufferSupport::RemoveUnicodeLanguageTags(units);
        GBufferSupport::StripTrailingZeroes(units, true);
        out.Set(units, Unicode(), true);
        return true;
    }

    const int32_t firstZero = bytes.FindFirstOccurrence(static_cast<unsigned char>(0));
    bool eightBit = firstZero < 0;
    if (!eightBit) {
        eightBit = true;
        // Zeros at the end are taken as padding: 41 42 00 00 stays 8-bit, while 41 00 42 00 has a
        // non-zero byte after its first zero and is tried as Unicode alone.
        for (int32_t i = firstZero; i < length && eightBit; ++i) eightBit = bytes[i] == 0;
    }

    GTable<GEncoding*> list;
    if (candidates.IsEmpty()) {
        list = DefaultEncodings(eightBit);
    } else if (eightBit) {
        list = candidates;
    } else {
        // Takes the first Unicode candidate; if the caller gave none, the list stays empty and the
        // call fails.
        for (int32_t i = 0; i < candidates.GetCount(); ++i)
            if (candidates[i] && IsUnicode(candidates[i])) {
                list.Append(candidates[i]);
                break;
            }
    }

    GBuffer decoded;
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        const GEncoding* encoding = list[i];
        if (!encoding) continue;
        // A fresh copy for each encoding, because stripping and swapping change the bytes.
        GBuffer copy(bytes);
        const bool unicode = IsUnicode(encoding);
        GBufferSupport::StripTrailingZeroes(copy, unicode);
        if (unicode) {
            // Text without a mark: zero bytes only in one half of the pairs tell the byte order.
            int32_t zeroFirst = 0, zeroSecond = 0;
            for (int32_t p = 0; p + 1 < copy.GetLength(); p += 2) {
                zeroFirst += copy[p] == 0;
                zeroSecond += copy[p + 1] == 0;
            }
            const bool firstOnly = zeroFirst > 0 && zeroSecond == 0;
            const bool secondOnly = zeroSecond > 0 && zeroFirst == 0;
            // Latin text shows its order by its zero halves: 00 41 00 42 has zeros just in first
            // place, so it is big-endian and gets swapped on a little-endian machine. With zeros
            // in both halves or in neither, machine order is assumed.
            if ((firstOnly && littleEndian) || (secondOnly && !littleEndian)) GBufferSupport::SwapUnicodeBytes(copy);
        }
        if (encoding->ConvertTo(copy, Unicode(), decoded) == GEncoding::cConvertedExactly) {
            // The decoded units only prove that the bytes fit; out gets the stripped bytes
            // together with their own encoding.
            out.Set(copy, encoding, true);
            return true;
        }
    }
    out.Clear();
    return false;
}

GRange GStringSupport::GetUnicodeRange(RangeSpecifier which)
{
    GRange range;
    switch (which) {
    case cUpperCaseLatinRange:
        range.AddRange('A', 'Z');
        break;
    // Kana lie inside these blocks; Hangul syllables (0xAC00 to 0xD7A3) and the hexagram symbols
    // (0x4DC0 to 0x4DFF) do not.
    case cCJKRange:
        range.AddRange(0x2E80, 0x2EFF);
        range.AddRange(0x3000, 0x30FF);
        range.AddRange(0x31C0, 0x4DBF);
        range.AddRange(0x4E00, 0x9FFF);
        range.AddRange(0xF900, 0xFAFF);
        range.AddRange(0xFE30, 0xFE4F);
        break;
    case cFullRange:
        range.AddRange(0, 0xFFFF);
        break;
    }
    return range;
}

GString GStringSupport::Scramble(const GString& s)
{
    static const char cDigits[] = "0123456789abcdef";
    const GBuffer utf8 = s.GetBuffer(GUTF8Encoding::GetInstance());
    GBuffer hex;
    // Two digits for each byte and one place for the final ">", so the raw pointer below fills the
    // buffer exactly: 3 bytes need 7.
    hex.SetLength(2 * utf8.GetLength() + 1);
    unsigned char* out = hex.GetWritePtr();
    for (int32_t i = 0; i < utf8.GetLength(); ++i) {
        const unsigned char b = GByteScrambler::Scramble(utf8[i]);
        *out++ = static_cast<unsigned char>(cDigits[b >> 4]);
        *out++ = static_cast<unsigned char>(cDigits[b & 0x0F]);
    }
    *out = '>';
    return GString(hex, GASCIIEncoding::GetInstance(), true);
}

GString GStringSupport::DeScramble(const GString& s)
{
    const GBuffer ascii = s.GetBuffer(GASCIIEncoding::GetInstance());
    GBuffer bytes;
    // The high digit waiting for its partner, or -1 between pairs.
    int held = -1;
    for (int32_t i = 0; i < ascii.GetLength(); ++i) {
        const unsigned char c = ascii[i];
        // A held digit survives this, so white space may even split a pair. Form feed and zero
        // bytes are not skipped; they fail the digit test below.
        if (IsWhiteSpace(c)) continue;
        if (c == '>') {
            // A single digit before ">" counts as the high half with a low half of 0: "4>" gives
            // 0x40 to unscramble.
            if (held >= 0) bytes += GByteScrambler::Unscramble(static_cast<unsigned char>(held << 4));
            held = -1;
            break;
        }
        const int value = HexDigitValue(c);
        // Drops the bytes decoded so far too, so a bad text never gives a partial result.
        if (value < 0) return GString();
        if (held < 0) {
            held = value;
        } else {
            // The digits "a" and "7" join as 10 * 16 + 7 = 0xA7.
            bytes += GByteScrambler::Unscramble(static_cast<unsigned char>((held << 4) | value));
            held = -1;
        }
    }
    // A digit left over at the end of the text, without ">", is dropped.
    return GString(bytes, GUTF8Encoding::GetInstance(), true);
}
