/*
 * Formats numbers, rewrites line breaks and escapes, trims and reorders bytes, converts text to
 * Unicode, packs lists and copies bit runs, with GBuffer holding input and output. Byte and 16-bit
 * entry points share one walk in the unnamed namespace, where a `wide` flag picks the unit size.
 * The escape rewriters read the text intact while filling a second buffer, then swap the two. The
 * line ending is process-wide state: SetLineEnding has to run before the platform line ending and
 * escape code functions can write a break.
 */
#include "GBufferSupport.h"

#include "GEncoding.h"
#include "GUnicodeEncoding.h"
#include "PSystem.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

// Plain flags without a lock, read anew at each call that writes line endings; set them before
// other threads convert text.
bool GBufferSupport::sLineEndingNeedsCR = false;
bool GBufferSupport::sLineEndingNeedsLF = false;

namespace {

constexpr unsigned short cCR = 13;
constexpr unsigned short cLF = 10;

bool IsWhiteSpace(unsigned short c)
{
    return c == 8 || c == 9 || c == 10 || c == 11 || c == 13 || c == 32;
}

// ReplaceEscapeCodes treats these three values alike as the start of a pair, while
// ReplaceSpecialChars writes only the backslash.
bool IsEscapeUnit(unsigned short c)
{
    return c == 0x5C || c == 0x80 || c == 0xA5;
}

// The same text walks serve 8-bit bytes and 16-bit units.
int32_t UnitCount(const GBuffer& text, bool wide)
{
    // Rounding down means an odd last byte of wide text is never visited, so the functions that
    // rebuild the text leave it out.
    return wide ? text.GetLength() / 2 : text.GetLength();
}

unsigned short UnitAt(const GBuffer& text, int32_t i, bool wide)
{
    // Bytes are unsigned, so 0x80 and 0xA5 arrive here as 128 and 165 and match the unit
    // constants.
    return wide ? text.GetWordAt(i) : text.GetRawData()[i];
}

void AppendUnit(GBuffer& out, unsigned short c, bool wide)
{
    // The argument type picks the GBuffer overload: an unsigned short appends two bytes, an
    // unsigned char one. Without the cast, 8-bit text would gain a second byte for each unit.
    if (wide)
        out += c;
    else
        out += static_cast<unsigned char>(c);
}

// The length of a line break at i: 0 for none, 2 for a pair (CR LF, and LF CR when pairs go both
// ways), else 1.
int32_t LineBreakLength(const GBuffer& text, int32_t i, int32_t count, bool wide, bool lfcrIsPair)
{
    const unsigned short c = UnitAt(text, i, wide);
    if (c != cCR && c != cLF) return 0;
    // A break in the last unit has no partner to look at. With LF CR LF, pairing both ways gives
    // LF CR then LF; otherwise the result is LF then CR LF.
    if (i + 1 < count) {
        const unsigned short next = UnitAt(text, i + 1, wide);
        if ((c == cCR && next == cLF) || (lfcrIsPair && c == cLF && next == cCR)) return 2;
    }
    return 1;
}

void AppendLineEnding(GBuffer& out, bool needsCR, bool needsLF, bool wide)
{
    if (needsCR) AppendUnit(out, cCR, wide);
    if (needsLF) AppendUnit(out, cLF, wide);
}

void PlatformLineEndings(GBuffer& text, bool needsCR, bool needsLF, bool wide)
{
    // The text is rebuilt in place from this copy. A borrowed buffer is copied by borrowing too,
    // which still works because the first append gives `text` storage of its own and leaves the
    // shared bytes alone.
    const GBuffer source(text);
    const int32_t count = UnitCount(source, wide);
    text.Clear();
    // Only a two-unit ending can lengthen the text, at worst when it consists of lone CRs or LFs:
    // 10 bytes of LF become 20. With a shorter ending the storage kept by Clear is enough if it
    // was owned.
    if (needsCR && needsLF) text.Allocate(2 * source.GetLength());
    for (int32_t i = 0; i < count;) {
        const int32_t breakLength = LineBreakLength(source, i, count, wide, false);
        if (breakLength) {
            AppendLineEnding(text, needsCR, needsLF, wide);
            i += breakLength;
        } else {
            AppendUnit(text, UnitAt(source, i++, wide), wide);
        }
    }
}

void ReplaceSpecialChars(GBuffer& text, bool wide)
{
    GBuffer out;
    const int32_t count = UnitCount(text, wide);
    // One eighth extra is an estimate for the added backslashes, not a limit; appending grows the
    // buffer further when many characters need escaping.
    out.Allocate(text.GetLength() + text.GetLength() / 8);
    for (int32_t i = 0; i < count;) {
        const unsigned short c = UnitAt(text, i, wide);
        // Breaks are recognised before single characters so that a pair gives one \n: CR LF
        // becomes one, LF LF becomes two.
        const int32_t breakLength = LineBreakLength(text, i, count, wide, true);
        if (breakLength) {
            AppendUnit(out, '\\', wide);
            AppendUnit(out, 'n', wide);
            i += breakLength;
            continue;
        }
        if (c == '\t' || c == '"' || c == '\\') AppendUnit(out, '\\', wide);
        AppendUnit(out, c == '\t' ? 't' : c, wide);
        ++i;
    }
    text.Swap(out);
}

void ReplaceEscapeCodes(GBuffer& text, bool needsCR, bool needsLF, bool wide)
{
    GBuffer out;
    const int32_t count = UnitCount(text, wide);
    // The output never outgrows the input: a pair of two units turns into at most two, even when
    // \n becomes CR LF.
    out.Allocate(text.GetLength());
    for (int32_t i = 0; i < count;) {
        const unsigned short c = UnitAt(text, i, wide);
        // An escape unit at the very end has no next unit to combine with and is kept as it is.
        if (!IsEscapeUnit(c) || i + 1 == count) {
            AppendUnit(out, c, wide);
            ++i;
            continue;
        }
        const unsigned short next = UnitAt(text, i + 1, wide);
        switch (next) {
        case '"':
        case '\'':
        case '\\':
            AppendUnit(out, next, wide);
            break;
        case 't':
            AppendUnit(out, '\t', wide);
            break;
        case 'n':
            AppendLineEnding(out, needsCR, needsLF, wide);
            break;
        // An unknown pair is copied whole, including the escape unit actually found, which may be
        // 0x80 or 0xA5.
        default:
            AppendUnit(out, c, wide);
            AppendUnit(out, next, wide);
            break;
        }
        // Both units are consumed together, so the second cannot start another pair: two
        // backslashes followed by n give a backslash and n, not a line break.
        i += 2;
    }
    text.Swap(out);
}

void SwapUnits(GBuffer& text)
{
    // The pointer is null for a buffer without storage, but its length is then 0 and the loop does
    // not run. An odd last byte stays where it is, unlike in SwapUnicodeBytes.
    unsigned char* p = text.GetWritePtr();
    for (int32_t i = 0; i + 1 < text.GetLength(); i += 2) std::swap(p[i], p[i + 1]);
}

// Builds the thousands first, then the hundreds, tens and units through `digit`, which gets
// positions in `letters`. For 1994 that is M, CM, XC and IV.
GBuffer RomanNumeral(uint32_t n, const char* letters)   // letters: M D C L X V I
{
    GBuffer out;
    const auto put = [&](int32_t letter) { out += static_cast<unsigned char>(letters[letter]); };
    for (uint32_t k = n / 1000; k > 0; --k) put(0);
    // One decimal digit with its one, five and ten letters.
    const auto digit = [&](uint32_t d, int32_t one, int32_t five, int32_t ten) {
        // Nine has to be handled before the test for five, or it would leave V and a remainder of
        // 4, giving VIV instead of IX.
        if (d == 9) {
            put(one);
            put(ten);
            return;
        }
        if (d >= 5) {
            put(five);
            d -= 5;
        }
        if (d == 4) {
            put(one);
            put(five);
            return;
        }
        for (; d > 0; --d) put(one);
    };
    digit(n / 100 % 10, 2, 1, 0);
    digit(n / 10 % 10, 4, 3, 2);
    digit(n % 10, 6, 5, 4);
    return out;
}

// The two characters for a value v from 0 to 99 start at offset 2 * v.
const char cDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Returns the length without trailing fraction zeros and a bare point: "2.50000" gives 3,
// "10.00000" gives 2. The text must contain a point, since the zeros of a plain "100" would be cut
// as well.
int32_t TrimZerosAndPoint(const char* text, int32_t n)
{
    while (n > 0 && text[n - 1] == '0') --n;
    if (n > 0 && text[n - 1] == '.') --n;
    return n;
}

// Puts the escape before each byte that SplitSeparatedBuffer would otherwise take as a separator
// or an escape.
void AppendElementEscaped(GBuffer& out, const GBuffer& element, unsigned char escape, unsigned char separator)
{
    const unsigned char* p = element.GetRawData();
    for (int32_t i = 0; i < element.GetLength(); ++i) {
        if (p[i] == escape || p[i] == separator) out += escape;
        out += p[i];
    }
}

} // namespace

// ---- numbers


void GBufferSupport::RealToBuffer(double x, GBuffer& out, bool trailingSpace)
{
    // The range tests work on the magnitude, and the sign is written separately, so a negative
    // value that rounds to nothing reads "0" and not "-0".
    const double magnitude = std::fabs(x);
    char work[64];
    int32_t n = 0;
    if (x == 0) {
        work[n++] = '0';
    } else if (std::isnan(x) || magnitude > 9999.99999) {
        // Rare: printf's fixed text with 5 fraction digits. A not-a-number reads "nan".
        GBuffer format;
        format.SetFromStatic("%1.5lf");
        // Magnitudes above 1e50, infinities included, are written as 1e50 with their sign. A
        // not-a-number fails this comparison and is passed on unchanged.
        out.Set(magnitude > 1e50 ? std::copysign(1e50, x) : x, format);
        if (trailingSpace) out += static_cast<unsigned char>(' ');
        return;
    } else if (magnitude > 1e-16 && magnitude < 0.1) {
        // Leading zeros, then 6 significant digits cut (not rounded) from the shortest digits
        // that give x back, so that 0.0001234 does not read 0.000123399.
        char digits[32];
        // For 0.0001234 the digits are "1.234e-04": the exponent 4 gives three zeros after the
        // point, then 1234 follows. Magnitudes in this branch have exponents from 2 to 16, so the
        // result fits easily in `work`.
        const char* end = std::to_chars(digits, digits + sizeof digits, magnitude, std::chars_format::scientific).ptr;
        const char* mark = static_cast<const char*>(std::memchr(digits, 'e', static_cast<size_t>(end - digits)));
        int32_t exponent = 0;
        std::from_chars(mark + 2, end, exponent);   // "e-XX": always negative here
        if (x < 0) work[n++] = '-';
        work[n++] = '0';
        work[n++] = '.';
        for (int32_t k = 1; k < exponent; ++k) work[n++] = '0';
        int32_t significant = 0;
        for (const char* p = digits; p < mark && significant < 6; ++p)
            if (*p != '.') {
                work[n++] = *p;
                ++significant;
            }
        // Cutting at six digits can leave zeros at the end: 0.0100000001 first gives "0.0100000",
        // then "0.01".
        n = TrimZerosAndPoint(work, n);
    } else {
        // Holds the value in units of 0.00001, rounded to nearest. The upper bound of 9999.99999
        // keeps it below 1e9, within 32 bits. For 3.14159 it is 314159: whole part 3, fraction
        // 14159, written as 1, 41 and 59.
        const uint32_t d = static_cast<uint32_t>(magnitude * 100000 + 0.5);
        // Reached by the tiny magnitudes of 1e-16 or less that the previous branch excludes.
        if (d == 0) {
            work[n++] = '0';
        } else {
            if (x < 0) work[n++] = '-';
            n = static_cast<int32_t>(std::to_chars(work + n, work + sizeof work, d / 100000).ptr - work);
            const uint32_t fraction = d % 100000;
            work[n++] = '.';
            work[n++] = static_cast<char>('0' + fraction / 10000);
            std::memcpy(work + n, cDigitPairs + 2 * (fraction / 100 % 100), 2);
            std::memcpy(work + n + 2, cDigitPairs + 2 * (fraction % 100), 2);
            n = TrimZerosAndPoint(work, n + 4);
        }
    }
    if (trailingSpace) work[n++] = ' ';
    out.Set(reinterpret_cast<const unsigned char*>(work), n);
}


void GBufferSupport::GenerateFormatStringForReals(int32_t n, GBuffer& out)
{
    // The literal is only borrowed; the first append copies it into owned storage. With n = 2 the
    // result is "%1.2f".
    out.SetFromStatic("%1.");
    out += GBuffer(n);
    out += static_cast<unsigned char>('f');
}

GBuffer GBufferSupport::IntToRomanNumeralUpper(uint32_t n)
{
    return RomanNumeral(n, "MDCLXVI");
}

GBuffer GBufferSupport::IntToRomanNumeralLower(uint32_t n)
{
    return RomanNumeral(n, "mdclxvi");
}

// ---- line endings and escapes

void GBufferSupport::SetLineEnding(bool needsCR, bool needsLF)
{
    sLineEndingNeedsCR = needsCR;
    sLineEndingNeedsLF = needsLF;
}

void GBufferSupport::ASCIIPlatformLineEndings(GBuffer& text)
{
    PlatformLineEndings(text, sLineEndingNeedsCR, sLineEndingNeedsLF, false);
}

void GBufferSupport::UniPlatformLineEndings(GBuffer& text)
{
    PlatformLineEndings(text, sLineEndingNeedsCR, sLineEndingNeedsLF, true);
}

void GBufferSupport::ASCIIReplaceSpecialChars(GBuffer& text)
{
    ReplaceSpecialChars(text, false);
}

void GBufferSupport::UniReplaceSpecialChars(GBuffer& text)
{
    ReplaceSpecialChars(text, true);
}

void GBufferSupport::ASCIIReplaceEscapeCodes(GBuffer& text)
{
    ReplaceEscapeCodes(text, sLineEndingNeedsCR, sLineEndingNeedsLF, false);
}

void GBufferSupport::UniReplaceEscapeCodes(GBuffer& text)
{
    ReplaceEscapeCodes(text, sLineEndingNeedsCR, sLineEndingNeedsLF, true);
}

void GBufferSupport::UniReplaceSpecialEndCharsWithDefaultChar(GBuffer& text)
{
    // Going through unsigned char keeps the unit between 0 and 255, so a character above 127 is
    // not sign-extended to 0xFFxx.
    const unsigned short defaultUnit = static_cast<unsigned char>(GEncoding::GetDefaultCharacter());
    GBuffer out;
    const int32_t count = UnitCount(text, true);
    // A break of one or two units becomes a single unit, so this room is always enough.
    out.Allocate(2 * count);
    for (int32_t i = 0; i < count;) {
        const int32_t breakLength = LineBreakLength(text, i, count, true, true);
        out += breakLength ? defaultUnit : text.GetWordAt(i);
        i += breakLength ? breakLength : 1;
    }
    text.Swap(out);
}

// ---- trimming and byte order

GBuffer& GBufferSupport::StripLeadingWhiteSpace(GBuffer& text)
{
    int32_t k = 0;
    while (k < text.GetLength() && IsWhiteSpace(text.GetRawData()[k])) ++k;
    // The white space goes in one removal, so the remaining bytes move once rather than once per
    // byte.
    if (k > 0) text.Remove(0, k);
    return text;
}

GBuffer& GBufferSupport::StripTrailingWhiteSpace(GBuffer& text)
{
    int32_t n = text.GetLength();
    while (n > 0 && IsWhiteSpace(text.GetRawData()[n - 1])) --n;
    text.SetLength(n);
    return text;
}

GBuffer& GBufferSupport::StripTrailingZeroes(GBuffer& text, bool wide)
{
    // Whole units are compared so that a zero half of a character survives: the bytes 41 00 00 00
    // shrink to 41 00, where byte mode would leave just 41.
    if (wide) {
        int32_t units = text.GetLength() / 2;
        while (units > 0 && text.GetWordAt(units - 1) == 0) --units;
        text.SetLength(2 * units);
    } else {
        int32_t n = text.GetLength();
        while (n > 0 && text.GetRawData()[n - 1] == 0) --n;
        text.SetLength(n);
    }
    return text;
}

void GBufferSupport::SwapBigEndian(GBuffer& text)
{
    // On a big-endian machine the text is already in order. The swap is its own inverse, so the
    // same call also turns machine order into big-endian.
    if (PSystem::GetMachineByteOrder() == PSystem::cLittleEndian) SwapUnits(text);
}

void GBufferSupport::SwapLittleEndian(GBuffer& text)
{
    if (PSystem::GetMachineByteOrder() == PSystem::cBigEndian) SwapUnits(text);
}

void GBufferSupport::SwapUnicodeBytes(GBuffer& text)
{
    // GetWritePtr makes the bytes owned and zeroes the two spare bytes, which the swap of an odd
    // last byte relies on.
    unsigned char* p = text.GetWritePtr();
    // An odd last byte swaps with the first spare zero byte behind the data.
    for (int32_t i = 0; i < (text.GetLength() + 1) / 2; ++i) std::swap(p[2 * i], p[2 * i + 1]);
}

void GBufferSupport::RemoveUnicodeLanguageTags(GBuffer& text)
{
    // The cast selects the overload that counts 16-bit units, so the indices are doubled for
    // Remove. With marks at units 3 and 6, 8 bytes go from byte 6 on. A single mark without a
    // partner leaves the text as it is.
    const int32_t first = text.FindFirstOccurrence(static_cast<unsigned short>(0x1B), 0);
    if (first < 0) return;
    const int32_t last = text.FindFirstOccurrence(static_cast<unsigned short>(0x1B), first + 1);
    if (last < 0) return;
    text.Remove(2 * first, 2 * (last - first + 1));
}

const unsigned char* GBufferSupport::ConvertToPString(GBuffer& text)
{
    // The length must fit in one byte, so 300 bytes are cut to 255 and the result takes 256 with
    // the length byte. Calling this twice puts a second length byte in front.
    if (text.GetLength() >= 256) text.SetLength(255);
    const unsigned char length = static_cast<unsigned char>(text.GetLength());
    // ReplaceByteArray needs its source outside the buffer, which the local variable satisfies.
    text.ReplaceByteArray(0, 0, &length, 1);
    return text.GetPtr();
}

// ---- Unicode form

GBuffer GBufferSupport::GetUnicodeBuffer(const char* text, const GEncoding* encoding)
{
    if (!text || !encoding) return GBuffer();
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    return GetUnicodeBuffer(GBuffer(bytes, encoding->GetLength(bytes)), encoding);
}

GBuffer GBufferSupport::GetUnicodeBuffer(const GBuffer& bytes, const GEncoding* encoding)
{
    // The text kept in its encoding and brought to that encoding's normal form, then converted
    // to Unicode and composed, as a text object of these bytes would give its Unicode form.
    GBuffer out;
    if (!encoding) return out;
    // Normalize works on the buffer it is given, so the caller's bytes are copied first.
    GBuffer kept(bytes);
    encoding->Normalize(kept);
    GUnicodeEncoding* unicode = GUnicodeEncoding::GetInstance();
    // `encoding` is not null here, so a match also means the Unicode encoding exists. Such text
    // needs no conversion and is returned as Normalize left it.
    if (encoding == unicode) return kept;
    if (!unicode) return out;   // before start-up there is no Unicode form
    unicode->ConvertFrom(kept, encoding, out);
    unicode->EnsureComposedUnicode(out);
    return out;
}

// ---- lists

void GBufferSupport::BufferTableToSeparatedBuffer(const GTable<GBuffer>& table, const GBuffer& separator, GBuffer& out)
{
    // `out` is emptied before anything is read, so it must be neither the separator nor an element
    // of the table.
    out.Clear();
    for (int32_t i = 0; i < table.GetCount(); ++i) {
        if (i > 0) out += separator;
        out += table[i];
    }
}

void GBufferSupport::SeparatedBufferToBufferTable(const GBuffer& input, const GTable<unsigned char>& separators,
                                                  GTable<GBuffer>& out, bool keepEmpty)
{
    out.RemoveAll();
    const unsigned char* p = input.GetRawData();
    const int32_t n = input.GetLength();
    int32_t pieceStart = 0;
    // The loop runs one step past the last byte so that the end closes the final piece as a
    // separator would. For "a,,b" split at commas the pieces are "a", an empty one and "b";
    // without keepEmpty the middle one is skipped.
    for (int32_t i = 0; i <= n; ++i) {
        if (i < n && separators.IndexOf(p[i]) < 0) continue;
        if (keepEmpty || i > pieceStart) out.Append(GBuffer(p + pieceStart, i - pieceStart));
        pieceStart = i + 1;
    }
}

void GBufferSupport::MergeIntoSeparatedBuffer(const GTable<GBuffer>& table, GBuffer& out)
{
    out.Clear();
    if (table.IsEmpty()) return;
    // These two bytes tell the reader which escape and separator are in use. The elements "a|b"
    // and "c" give "#|a#|b|c".
    out += "#|";
    for (int32_t i = 0; i < table.GetCount(); ++i) {
        if (i > 0) out += static_cast<unsigned char>('|');
        AppendElementEscaped(out, table[i], '#', '|');
    }
}

void GBufferSupport::SplitSeparatedBuffer(const GBuffer& input, GTable<GBuffer>& out)
{
    out.RemoveAll();
    const int32_t n = input.GetLength();
    if (n <= 2) return;
    const unsigned char* p = input.GetRawData();
    const unsigned char escape = p[0], separator = p[1];
    GBuffer element;
    for (int32_t i = 2; i < n; ++i) {
        if (p[i] == separator) {
            out.Append(element);
            element.Clear();
        } else if (p[i] == escape) {
            // The byte after an escape is taken literally and skipped, so an escaped separator
            // does not end the element: "#|a#|b|c" gives "a|b" and "c". An escape as the last byte
            // adds nothing.
            if (++i < n) element += p[i];
        } else {
            element += p[i];
        }
    }
    // No separator follows the last element, so it is added here, even when it is empty.
    out.Append(element);
}

// ---- bit blocks

void GBufferSupport::CopyBitBlock_LBE_LBE(const GBuffer& source, int32_t sourceBit, int32_t bitCount, GBuffer& target,
                                          int32_t targetBit)
{
    // Bit counts are kept in 64 bits because 8 times a byte length can exceed 31 bits: 300,000,000
    // bytes hold 2,400,000,000 bits.
    const int64_t sourceBits = 8 * int64_t(source.GetLength());
    if (sourceBit < 0 || sourceBit >= sourceBits || targetBit < 0 || bitCount <= 0) return;
    const int64_t count = std::min<int64_t>(bitCount, sourceBits - sourceBit);
    const int64_t lastByte = (targetBit + count - 1) / 8;
    if (lastByte >= 0x7FFFFFF0) return;   // the target could not hold it
    // The target may be the source itself: read from a copy of the bits taken.
    const GBuffer bits(&target == &source ? GBuffer(source.GetRawData(), source.GetLength()) : GBuffer());
    // Taken before the target grows: SetLength may move the target's storage, which would leave a
    // pointer into the same buffer dangling.
    const unsigned char* from = (&target == &source ? bits : source).GetRawData();

    const int32_t oldLength = target.GetLength();
    // SetLength leaves added bytes uninitialised, so they are cleared before single bits are
    // written. With a 1-byte target, targetBit 12 and 8 bits, the last byte is 19 / 8 = 2, so the
    // length becomes 3 and bytes 1 and 2 are zeroed.
    if (lastByte >= oldLength) {
        target.SetLength(static_cast<int32_t>(lastByte) + 1);
        std::memset(target.GetWritePtr() + oldLength, 0, static_cast<size_t>(lastByte + 1 - oldLength));
    }
    // Fetched after the resize because the storage may have moved; the call also turns borrowed
    // bytes into owned ones that may be written.
    unsigned char* to = target.GetWritePtr();
    for (int64_t k = 0; k < count; ++k) {
        const int64_t s = sourceBit + k, t = targetBit + k;
        // Bits outside the mask keep their value, and a zero source bit clears its target bit
        // rather than leaving it. Target bit 12 is mask 0x10 in byte 1.
        const unsigned char mask = static_cast<unsigned char>(1u << (t % 8));
        if (from[s / 8] & (1u << (s % 8)))
            to[t / 8] |= mask;
        else
            to[t / 8] &= static_cast<unsigned char>(~mask);
    }
}
