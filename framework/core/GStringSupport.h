// framework/core/GStringSupport.h - free functions on GString: white space, ordering, splitting,
// quoting, numeric suffixes, encoding guesses and the scrambled text form.
#ifndef FRAMEWORK_CORE_GSTRINGSUPPORT_H
#define FRAMEWORK_CORE_GSTRINGSUPPORT_H

#include "GBuffer.h"
#include "GPair.h"
#include "GRange.h"
#include "GString.h"
#include "GTable.h"

#include <cstdint>

class GEncoding;

/// Unless a line says otherwise, a function that changes a string leaves it in the Unicode
/// encoding. White space is the characters 8, 9, 10, 11, 13 and 32; form feed (12) is not.
namespace GStringSupport {

/// The argument of GetUnicodeRange.
enum RangeSpecifier : int32_t { cUpperCaseLatinRange = 0, cCJKRange = 1, cFullRange = 2 };

bool IsWhiteSpace(unsigned short c);
bool IsWhiteSpace(unsigned char c);
/// White space between the digits of the text filters (hex, ASCII85): PDF's (0, 9, 10, 12, 13
/// and 32) and the framework's (8 and 11).
bool IsFilterWhiteSpace(unsigned char c);
/// The value of an ASCII hex digit (either case), or -1 for any other byte.
int HexDigitValue(unsigned char c);

/// Remove leading (trailing) white space; a text of nothing but white space is cleared (empty,
/// no encoding). Any other text becomes Unicode, even with nothing to remove.
GString& StripLeadingWhiteSpace(GString& s);
GString& StripTrailingWhiteSpace(GString& s);

/// Locale-aware comparison of the Unicode forms through the system: -1, 0 or 1, or -2 when the
/// system cannot compare.
int32_t Compare(const GString& a, const GString& b, bool caseSensitive);
/// Equality of lower-cased (A-Z only) copies.
bool IsEqualIgnoreCase(const GString& a, const GString& b);
/// Natural order: where both texts have their first digit at the same index after an equal
/// prefix, the numbers there compare by value ("file2" before "file10"); otherwise a < b.
/// "007" and "7" are equivalent.
bool IsLessThanAlphanumeric(const GString& a, const GString& b);
/// The first at sign is neither the first nor the last character, and no space occurs.
bool IsPossibleEmailAddress(const GString& s);

/// "Name" becomes "Name (2)", "Name (2)" becomes "Name (3)": a final "(n)" whose n is exactly
/// the decimal text of a number counts up. With maxLength not 0 the text is cut so that the
/// result fits; a maxLength below the suffix's length leaves the suffix alone.
void IncreaseNumericSuffix(GString& s, uint32_t maxLength);

/// out = element 0, then the separator and the element for each further one.
void StringTableToSeparatedString(const GTable<GString>& table, const GString& separator, GString& out);
/// Splits s at every occurrence of the separator (whole units); empty pieces are kept only with
/// keepEmpty, and then an empty s gives one empty piece. An empty separator does not split.
void SeparatedStringToStringTable(const GString& s, const GString& separator, GTable<GString>& out, bool keepEmpty);
/// For each pair in order, every occurrence of its first text becomes its second text; later
/// pairs see the earlier replacements. An empty first text replaces nothing.
void SearchAndReplace(GString& s, const GTable<GPair<GString, GString>>& pairs);

/// Escapes for the quoted text forms: tab to \t, each line break (CR, LF, CR LF or LF CR) to
/// \n, '"' to \" and backslash to two backslashes.
void ReplaceSpecialChars(GString& s);
/// Each line break becomes one default character.
void ReplaceSpecialEndCharsWithDefaultChar(GString& s);
/// ReplaceSpecialChars, then a double quote before and after.
void QuoteString(GString& s);

/// s converted into the encoding.
GBuffer GetBuffer(const GString& s, const GEncoding* encoding);
/// Encodes s with the first encoding that holds it exactly: the candidates, or without them
/// ASCII, WinAnsi, MacRoman, the platform encoding, PDFDoc, Shift-JIS and Unicode. False, with
/// out empty, when none does.
bool GetBuffer(const GString& s, GBuffer& out);
bool GetBuffer(const GString& s, GBuffer& out, const GTable<GEncoding*>& candidates);

/// Decodes bytes of unknown encoding: a byte-order mark gives Unicode; otherwise the first
/// encoding that decodes them exactly (the candidates, or without them the list of GetBuffer),
/// 8-bit encodings only for bytes without a zero byte before their trailing zeros. False, with
/// out cleared, when none does.
bool AssignEncoding(const GBuffer& bytes, GString& out);
bool AssignEncoding(const GBuffer& bytes, GString& out, const GTable<GEncoding*>& candidates);

/// 16-bit code values: A-Z, the CJK blocks, or 0 to 0xFFFF; any other value gives an empty range.
GRange GetUnicodeRange(RangeSpecifier which);

/// The scrambled text form: the UTF-8 bytes scrambled (GByteScrambler) as lower-case hex digits
/// followed by ">", in the ASCII encoding. "" gives ">".
GString Scramble(const GString& s);
/// The text back from its scrambled form, in UTF-8; white space between the digits is skipped
/// and ">" ends the data. Anything that is not a hex digit, white space or ">" gives an empty
/// string without encoding.
GString DeScramble(const GString& s);

} // namespace GStringSupport

#endif // FRAMEWORK_CORE_GSTRINGSUPPORT_H
