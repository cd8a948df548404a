// framework/core/GBufferSupport.h - static helpers over byte buffers: compact numbers, Roman
// numerals, escapes, line endings, list formats, trimming, byte order and bit blocks.
#ifndef FRAMEWORK_CORE_GBUFFERSUPPORT_H
#define FRAMEWORK_CORE_GBUFFERSUPPORT_H

#include "GBuffer.h"
#include "GTable.h"

#include <cstdint>

class GEncoding;

/// Static functions on byte buffers. White space here is the bytes (or 16-bit units) 8, 9, 10,
/// 11, 13 and 32; form feed is not. The escape characters are 0x5C (backslash), 0x80 and 0xA5.
/// Functions named Uni... work on machine-order 16-bit units and expect an even length.
class GBufferSupport
{
public:
    GBufferSupport() = delete;

    /// Compact real-number text: at most 5 fraction digits up to 9999.99999, 6 significant digits
    /// (truncated) below 0.1, "0" for 0 and for magnitudes of 1e-16 or less. With trailingSpace
    /// a space follows.
    static void RealToBuffer(double x, GBuffer& out, bool trailingSpace);
    /// out = "%1.<n>f" (n from 0 to 99).
    static void GenerateFormatStringForReals(int32_t n, GBuffer& out);
    /// n in Roman numerals: one "M" per thousand without limit; 0 gives an empty buffer.
    static GBuffer IntToRomanNumeralUpper(uint32_t n);
    static GBuffer IntToRomanNumeralLower(uint32_t n);

    /// Sets the platform line ending; until called it is empty and line breaks are dropped.
    static void SetLineEnding(bool needsCR, bool needsLF);
    /// Every CR, LF and CR LF becomes the platform line ending (LF CR counts as two breaks).
    static void ASCIIPlatformLineEndings(GBuffer& text);
    static void UniPlatformLineEndings(GBuffer& text);
    /// Escapes for the quoted text forms: tab to \t, each line break (CR, LF, CR LF or LF CR)
    /// to \n, '"' to \" and backslash to two backslashes.
    static void ASCIIReplaceSpecialChars(GBuffer& text);
    static void UniReplaceSpecialChars(GBuffer& text);
    /// The reverse: an escape character and the next character become \" ", \' ', \\ \, \t tab or
    /// \n the platform line ending; any other pair stays. The second character is never an escape.
    static void ASCIIReplaceEscapeCodes(GBuffer& text);
    static void UniReplaceEscapeCodes(GBuffer& text);
    /// Every line break (CR, LF, CR LF or LF CR) becomes one unit of the default character.
    static void UniReplaceSpecialEndCharsWithDefaultChar(GBuffer& text);
    static bool IsBackSlashCharacter(unsigned char c) { return c == 0x5C || c == 0x80 || c == 0xA5; }

    static GBuffer& StripLeadingWhiteSpace(GBuffer& text);
    static GBuffer& StripTrailingWhiteSpace(GBuffer& text);
    /// Removes trailing zero bytes, or with wide trailing zero units (and an odd last byte).
    static GBuffer& StripTrailingZeroes(GBuffer& text, bool wide);

    /// Big-endian 16-bit text to machine order.
    static void SwapBigEndian(GBuffer& text);
    /// Little-endian 16-bit text to machine order.
    static void SwapLittleEndian(GBuffer& text);
    /// Swaps the bytes of every pair; an odd last byte trades places with the spare zero byte,
    /// so the data's last byte reads 0.
    static void SwapUnicodeBytes(GBuffer& text);
    /// Removes the first run from one unit 0x001B to the next, both included.
    static void RemoveUnicodeLanguageTags(GBuffer& text);
    /// Makes the buffer a length byte followed by at most 255 of its bytes; returns GetPtr().
    static const unsigned char* ConvertToPString(GBuffer& text);
    /// The composed Unicode form of text in that encoding; a null text or encoding gives an
    /// empty buffer.
    static GBuffer GetUnicodeBuffer(const char* text, const GEncoding* encoding);
    static GBuffer GetUnicodeBuffer(const GBuffer& bytes, const GEncoding* encoding);

    /// out = the elements joined by the separator.
    static void BufferTableToSeparatedBuffer(const GTable<GBuffer>& table, const GBuffer& separator, GBuffer& out);
    /// Splits at any of the separator bytes; empty pieces are kept only with keepEmpty (and then
    /// an empty input gives one empty piece).
    static void SeparatedBufferToBufferTable(const GBuffer& input, const GTable<unsigned char>& separators,
                                             GTable<GBuffer>& out, bool keepEmpty);
    /// The escaped list format: "#|", then the elements joined by '|', with '#' before every '#'
    /// and '|' inside an element. An empty table gives an empty buffer.
    static void MergeIntoSeparatedBuffer(const GTable<GBuffer>& table, GBuffer& out);
    /// Reads the escaped list format, taking escape and separator from the first two bytes.
    static void SplitSeparatedBuffer(const GBuffer& input, GTable<GBuffer>& out);

    /// Copies bitCount bits from sourceBit on into the target from targetBit on; bit k is bit
    /// k mod 8 (least significant first) of byte k / 8. The count is cut to the source; the
    /// target grows to hold the last bit, with the bytes it gains cleared; other target bits stay.
    static void CopyBitBlock_LBE_LBE(const GBuffer& source, int32_t sourceBit, int32_t bitCount, GBuffer& target,
                                     int32_t targetBit);

private:
    static bool sLineEndingNeedsCR;
    static bool sLineEndingNeedsLF;
};

#endif // FRAMEWORK_CORE_GBUFFERSUPPORT_H
