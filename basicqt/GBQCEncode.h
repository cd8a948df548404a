// basicqt/GBQCEncode.h - text-encoding functions over Qt's codecs: marks, validity, detection,
// named encodings, file-name normalisation and RFC 2047 encoded words.
#ifndef BASICQT_GBQCENCODE_H
#define BASICQT_GBQCENCODE_H
#include <QByteArray>
#include <QString>

/// Stateless: every function works on a copy and may run on any thread.
///
/// Conversions through a named codec use a fresh converter state: decoding "UTF-8" or "UTF-16"
/// drops a leading byte-order mark, encoding with them writes one (EF BB BF; FF FE and
/// little-endian units), invalid bytes become U+FFFD and characters a codec cannot hold become
/// "?". A codec name Qt does not know gives a null QString or QByteArray.
///
/// "Local" is the Windows ANSI code page (GetACP), not the C library's locale, so the result is
/// the same whatever the process locale is.
///
/// Pointer-and-size overloads: for the UTF-8, UTF-16, Latin-1, local and unknown functions a
/// negative size means that the data ends at its first zero (the pointer must not be null then);
/// the Apple Roman, Shift-JIS and named-codec functions need a size of 0 or more.
namespace GBQCEncode {

// Tests

/// At least 2 bytes beginning FE FF or FF FE.
bool hasUtf16Bom(const QByteArray& bytes);
/// At least 3 bytes beginning EF BB BF.
bool hasUtf8Bom(const QByteArray& bytes);
/// False when Qt has no codec of that name; otherwise true when decoding counts no invalid
/// sequence. A multi-byte sequence cut off at the very end is pending, not invalid.
bool isValidEncoding(const QByteArray& codecName, const QByteArray& bytes);
bool isValidUtf8(const QByteArray& bytes);
/// Whether bytes of 0x80 and up weigh at least 2 more as Apple Roman letters than as
/// Windows-1252 ones; false for pure ASCII.
bool seemsMacRoman(const QByteArray& bytes);

// Decoding

QString fromUtf16(const ushort* data, int size);
QString fromUtf8(const char* data, int size);
QString fromUtf8(const QByteArray& bytes);
QString fromLatin1(const char* data, int size);
QString fromLatin1(const QByteArray& bytes);
QString fromMacRoman(const char* data, int size);
QString fromMacRoman(const QByteArray& bytes);
QString fromShiftJis(const char* data, int size);
QString fromShiftJis(const QByteArray& bytes);
QString fromEncoding(const QByteArray& codecName, const char* data, int size);

/// UTF-16 when marked, else UTF-8 when marked or valid, else the local code page.
QString fromLocalFilepath(const QByteArray& bytes);
QString fromLocalText(const QByteArray& bytes);
QString fromLocalFilepath(const char* data, int size);
QString fromLocalText(const char* data, int size);
/// As the local chain, with Apple Roman tried (seemsMacRoman) before the local code page.
QString fromUnknownFilepath(const QByteArray& bytes);
QString fromUnknownText(const QByteArray& bytes);
QString fromUnknownFilepath(const char* data, int size);
QString fromUnknownText(const char* data, int size);

// Encoding

QByteArray toLatin1(const QString& text);
/// The text in the local code page; what it cannot hold becomes "?".
QByteArray toLocalFilepath(const QString& text);
QByteArray toLocalText(const QString& text);
/// UTF-8 without a mark.
QByteArray toUnknownFilepath(const QString& text);
QByteArray toUnknownText(const QString& text);
/// With `withBom` the result begins with EF BB BF.
QByteArray toUtf8(const QString& text, bool withBom);
/// FF FE, then little-endian units.
QByteArray toUtf16(const QString& text);
QByteArray toMacRoman(const QString& text);
QByteArray toShiftJis(const QString& text);
/// With "UTF-8" or "UTF-16" the result begins with a byte-order mark.
QByteArray toEncoding(const QByteArray& codecName, const QString& text);

// File-name normalisation. Every normaliser turns controls (U+0000-U+001F, U+007F), U+FFFD,
// U+FFFC and * ? " < > | into "_". ForLocal results are composed (NFC), ForAny decomposed (NFD).

/// Also ":", "/" and "\" become "_", and dots at the end go: a name of dots only becomes empty.
QString normalizeFilenameForLocal(const QString& name);
/// Also ":", "/" and "\" become "_"; dots stay.
QString normalizeFilenameForAny(const QString& name);
/// Dots at the very end of the path go, and every ":" but that of a leading drive ("C:\" or
/// "C:/") becomes "_". "/" and "\" stay.
QString normalizeFilepathForLocal(const QString& path);
/// "/", "\", ":" and dots stay.
QString normalizeFilepathForAny(const QString& path);
/// normalizeFilepathForLocal, in UTF-8 without a mark.
QByteArray normalizeFilepathForLocalToUtf8(const QString& path);
/// Every ":" becomes "_".
QString normalizeColonInRelativePath(const QString& path);
/// The name as it is: a leading dot is valid everywhere this runs.
QString normalizeDotAtBegin(const QString& name);

// RFC 2047 encoded words: "=?", the charset, "?B?" or "?Q?", the encoded text, "?=".

/// B-encoded words of at most 40 bytes each, joined by CR LF and a space. The charset is written
/// as given; exactly "utf-8" encodes without marks, any other name through its codec (so "UTF-8"
/// and "UTF-16" put a mark before every character, and an unknown charset gives empty words).
/// A character's bytes, a surrogate pair's included, are never split between two words.
QByteArray encodedWordEncode(const QString& text, const QByteArray& charset);
/// Text without "=?" is decoded whole (local code page with `local`, else Latin-1) up to its
/// first zero byte. Otherwise CR and LF go, blanks between two words go, other text is Latin-1,
/// and each word is decoded with its charset ("ascii" in its name: Latin-1). A word that cannot
/// be honoured (no closing "?=", no "?B?" or "?Q?" behind the charset, an empty or unknown
/// charset, "=" in Q text without two capital hex digits) ends the decoding: the result is what
/// was gathered before it. In Q text "_" is a space.
QString encodedWordDecode(const QByteArray& text, bool local);

} // namespace GBQCEncode

#endif // BASICQT_GBQCENCODE_H
