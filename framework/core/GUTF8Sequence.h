// framework/core/GUTF8Sequence.h - how one UTF-8 sequence reads, and how kept bytes come back.
#ifndef FRAMEWORK_CORE_GUTF8SEQUENCE_H
#define FRAMEWORK_CORE_GUTF8SEQUENCE_H

#include <cstddef>
#include <cstdint>

/// The one UTF-8 rule of the core and of the Win32 stand-in, which lies below the core and
/// links nothing of it: hence inline functions over plain bytes and units alone.
///
/// A sequence is valid only in its shortest form, outside the surrogates and up to U+10FFFF, as
/// the Unicode standard has it; a malformed one ends at its maximal subpart, the longest start
/// of a valid sequence (at least one byte), after which decoding goes on. Callers that must not
/// lose bytes (host names, preference files) keep each byte of a malformed subpart as its own
/// lone surrogate U+DC80..U+DCFF, an escape, and write an escape back as its byte.
struct GUTF8Sequence
{
    static constexpr uint16_t cFirstEscape = 0xDC80;
    static constexpr uint16_t cLastEscape = 0xDCFF;

    /// Measures the sequence at p, where p < end and *p >= 0x80. Returns its length; valid tells
    /// whether it is a whole character (then `value` holds it) or a maximal malformed subpart,
    /// whose bytes are all 0x80 or above.
    static int32_t Measure(const unsigned char* p, const unsigned char* end, uint32_t& value, bool& valid);

    static bool IsEscape(uint32_t unit) { return unit >= cFirstEscape && unit <= cLastEscape; }
    static uint16_t Escape(unsigned char byte) { return static_cast<uint16_t>(0xDC00 + byte); }
    static unsigned char EscapedByte(uint32_t unit) { return static_cast<unsigned char>(unit - 0xDC00); }

    /// Whether the escape at unit i, written as its byte, would read back together with the bytes
    /// of the escapes after it as one character: escapes that decoding made never do, but a text
    /// may hold any. Such an escape is written as U+FFFD, so that no two texts write alike.
    /// unitAt(j) gives unit j of the n units.
    template <class UnitAt>
    static bool EscapeJoins(UnitAt unitAt, size_t i, size_t n);
};

// inlines

inline int32_t GUTF8Sequence::Measure(const unsigned char* p, const unsigned char* end, uint32_t& value, bool& valid)
{
    const unsigned char b0 = p[0];
    int32_t length;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        if (b0 == 0xE0) low = 0xA0;   // overlong
        if (b0 == 0xED) high = 0x9F;  // surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        if (b0 == 0xF0) low = 0x90;   // overlong
        if (b0 == 0xF4) high = 0x8F;  // past U+10FFFF
    } else {
        valid = false;  // a continuation byte, C0, C1 or F5 and above
        return 1;
    }
    int32_t taken = 1;
    while (taken < length && p + taken < end) {
        const unsigned char b = p[taken];
        if (taken == 1 ? (b < low || b > high) : (b & 0xC0) != 0x80) break;
        ++taken;
    }
    valid = taken == length;
    if (!valid) return taken;
    uint32_t c = b0 & (0x7F >> length);
    for (int32_t i = 1; i < length; ++i) c = (c << 6) | (p[i] & 0x3F);
    value = c;
    return length;
}

template <class UnitAt>
bool GUTF8Sequence::EscapeJoins(UnitAt unitAt, size_t i, size_t n)
{
    const uint32_t first = unitAt(i);
    if (EscapedByte(first) < 0xC2 || EscapedByte(first) > 0xF4) return false;  // never a lead byte
    unsigned char bytes[4] = {};
    size_t count = 0;
    for (size_t j = i; j < n && count < 4 && IsEscape(unitAt(j)); ++j) bytes[count++] = EscapedByte(unitAt(j));
    uint32_t value;
    bool valid;
    Measure(bytes, bytes + count, value, valid);
    return valid;
}

#endif // FRAMEWORK_CORE_GUTF8SEQUENCE_H
