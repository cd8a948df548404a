// basicqt/GBQCEncode.cpp - text-encoding functions, file-name normalisation and encoded words.
#include "GBQCEncode.h"

#include "GBQCWin32Support.h"

#include <QTextCodec>

#include <windows.h>

#include <cstring>

namespace GBQCEncode {

namespace {

// Converts bytes to text and back, picks an encoding when none is named, replaces characters that
// file names should not hold, and writes and reads encoded words. Named encodings go through
// Decode and Encode, which start a new converter state per call; the ANSI code page goes through
// the Windows API instead. The two detection chains share DecodeMarkedOrUtf8 and differ in what
// they try once it gives up. The main normalisers pass step flags to the single routine Normalise.
// No state is kept between calls, so they may come in any order.
const QChar cReplacement = QLatin1Char('_');

/// A negative size means up to the first zero byte.
int Length(const char* data, int size)
{
    // Counting by strlen means that an explicit size keeps zero bytes inside the data, while a
    // negative one cuts at the first.
    return size < 0 ? int(std::strlen(data)) : size;
}

QByteArray Bytes(const char* data, int size)
{
    return QByteArray(data, Length(data, size));
}

/// The codec's decoding with a fresh state, or a null QString without such a codec.
QString Decode(const QByteArray& codecName, const char* data, int size)
{
    QTextCodec* codec = QTextCodec::codecForName(codecName);
    if (!codec) return QString();
    // Passing a state, even a fresh one, selects the codec's stateful conversion, and nothing
    // carries over from an earlier call.
    QTextCodec::ConverterState state;
    return codec->toUnicode(data, size, &state);
}

QByteArray Encode(const QByteArray& codecName, const QString& text)
{
    QTextCodec* codec = QTextCodec::codecForName(codecName);
    if (!codec) return QByteArray();
    // With a new state the Unicode codecs write their byte-order mark; toUtf8 with its flag set
    // and toUtf16 depend on this.
    QTextCodec::ConverterState state;
    return codec->fromUnicode(text.constData(), text.size(), &state);
}

// The process's ANSI code page stands for Qt's local 8-bit encoding, as it does on Windows.
QString FromLocal8Bit(const QByteArray& bytes)
{
    // MultiByteToWideChar fails for a length of 0, so empty input must not reach it.
    if (bytes.isEmpty()) return QString(QLatin1String(""));
    // The first call measures and the second fills. Both get the explicit byte count, so no
    // terminator is counted or written and zero bytes inside the data are converted too.
    const int units = ::MultiByteToWideChar(CP_ACP, 0, bytes.constData(), bytes.size(), nullptr, 0);
    QString text(units, Qt::Uninitialized);
    ::MultiByteToWideChar(CP_ACP, 0, bytes.constData(), bytes.size(), reinterpret_cast<WCHAR*>(text.data()), units);
    return text;
}

QByteArray ToLocal8Bit(const QString& text)
{
    // As in FromLocal8Bit, a length of 0 would make the API call fail.
    if (text.isEmpty()) return QByteArray("");
    const LPCWSTR units = GBQCWide(text);
    // One UTF-16 unit can need more than one byte in a multi-byte code page, so the size is asked
    // for and not taken from the text.
    const int size = ::WideCharToMultiByte(CP_ACP, 0, units, text.size(), nullptr, 0, nullptr, nullptr);
    QByteArray bytes(size, Qt::Uninitialized);
    ::WideCharToMultiByte(CP_ACP, 0, units, text.size(), bytes.data(), size, nullptr, nullptr);
    return bytes;
}

/// Steps 1 and 2 of both detection chains; false when neither mark nor valid UTF-8 decides.
bool DecodeMarkedOrUtf8(const QByteArray& bytes, QString& text)
{
    // The UTF-16 mark is tested first: FE and FF cannot occur in UTF-8, so such data would
    // otherwise fall through to a single-byte guess.
    if (hasUtf16Bom(bytes)) {
        text = Decode("UTF-16", bytes.constData(), bytes.size());
        return true;
    }
    // A UTF-8 mark decides alone, even if invalid bytes follow it. Unmarked ASCII and empty input
    // also end here, since both are valid UTF-8.
    if (hasUtf8Bom(bytes) || isValidUtf8(bytes)) {
        text = Decode("UTF-8", bytes.constData(), bytes.size());
        return true;
    }
    return false;
}

// The weights of bytes 0x80-0xFF as letters (3, 4), symbols (1, 2) or unused and invisible
// characters (0) of each encoding.
constexpr unsigned char cWinAnsiWeights[128] = {
    2, 0, 1, 1, 1, 1, 1, 1, 1, 2, 3, 1, 3, 0, 3, 0,  0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 3, 1, 4, 0, 3, 3,
    0, 1, 2, 2, 1, 2, 1, 1, 1, 2, 1, 1, 1, 0, 2, 1,  1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2,
    3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3,  3, 3, 3, 3, 3, 3, 3, 1, 3, 3, 3, 3, 3, 3, 1, 4,
    4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4,  4, 4, 4, 4, 4, 4, 4, 1, 4, 4, 4, 4, 4, 4, 1, 4,
};
// Indexed like the table above, by the byte minus 0x80; the two must stay aligned because
// seemsMacRoman subtracts them entry by entry.
constexpr unsigned char cMacRomanWeights[128] = {
    3, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4, 4,  4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4,
    1, 1, 2, 2, 1, 1, 1, 4, 2, 2, 2, 1, 1, 1, 3, 3,  1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 4, 4,
    2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 3, 3, 3, 3, 4,  1, 1, 1, 1, 1, 1, 1, 1, 4, 3, 1, 2, 1, 1, 1, 1,
    1, 1, 1, 1, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3,  0, 3, 3, 3, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
};

// Name normalisation: the steps each normaliser takes.
enum NormaliseStep : unsigned {
    // The values are separate bits, combined with "|" by the normalisers.
    cTrimPathDots = 1,       // dots at the end of the whole path, before the reserved characters
    cAllColons = 2,
    // Has an effect on its own; together with cAllColons the drive's colon would still be spared.
    cColonsButDrive = 4,
    cSeparators = 8,
    cTrimNameDots = 16,      // dots at the end, after every replacement
    // Without this bit the result is composed.
    cDecompose = 32,
};

bool StartsWithDrive(const QString& path)
{
    // A separator must follow the colon, so "C:" and "C:name" do not count as drives and lose
    // their colon.
    if (path.size() < 3) return false;
    const ushort letter = path.at(0).unicode();
    const bool isLetter = (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
    return isLetter && path.at(1) == QLatin1Char(':') && (path.at(2) == QLatin1Char('\\') || path.at(2) == QLatin1Char('/'));
}

void TrimTrailingDots(QString& text)
{
    // Moves the end back over the dots and cuts once; text of dots alone ends at 0 and becomes
    // empty.
    int end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char('.')) --end;
    text.truncate(end);
}

QString Normalise(const QString& input, unsigned steps)
{
    QString text = input;
    for (QChar& c : text) {
        const ushort u = c.unicode();
        // U+FFFD is what the decoders put in place of invalid bytes, so undecodable parts of a
        // name end up as "_".
        if (u < 0x20 || u == 0x7F || u == 0xFFFD || u == 0xFFFC) c = cReplacement;
    }
    if (steps & cTrimPathDots) TrimTrailingDots(text);
    // With a drive, positions 0 to 2 hold the letter, its colon and the separator, so colons count
    // from 3: "C:\a:b" becomes "C:\a_b".
    const int firstColon = (steps & cColonsButDrive) && StartsWithDrive(text) ? 3 : 0;
    for (int i = 0; i < text.size(); ++i) {
        const ushort u = text.at(i).unicode();
        const bool reserved = u == '*' || u == '?' || u == '"' || u == '<' || u == '>' || u == '|';
        const bool colon = u == ':' && (steps & (cAllColons | cColonsButDrive)) && i >= firstColon;
        const bool separator = (u == '/' || u == '\\') && (steps & cSeparators);
        // One unit replaces one unit, so the length and the index stay valid during the loop.
        if (reserved || colon || separator) text[i] = cReplacement;
    }
    if (steps & cTrimNameDots) TrimTrailingDots(text);
    // Composition changes the length, which is why it comes after the steps that work by position.
    return text.normalized((steps & cDecompose) ? QString::NormalizationForm_D : QString::NormalizationForm_C);
}

// Encoded words.

/// 0-15 for "0"-"9" and "A"-"F"; every other byte, lower-case digits and zero included, is none.
constexpr int HexValue(unsigned char c)
{
    return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

bool HoldsNonSpace(const QByteArray& bytes)
{
    // Only the space character counts as blank; a tab is text. An empty array holds none, so the
    // caller adds nothing for it.
    for (const char c : bytes)
        if (c != ' ') return true;
    return false;
}

/// Q text: "=XY" is the byte 0xXY, "_" a space, any other byte itself.
bool DecodeQ(const QByteArray& encoded, QByteArray& bytes)
{
    bytes.reserve(encoded.size());
    for (int i = 0; i < encoded.size(); ++i) {
        const char c = encoded.at(i);
        if (c == '=') {
            // The "=" and both digits must fit: "=4" at the end leaves 2 bytes and fails.
            if (encoded.size() - i < 3) return false;
            const int high = HexValue(static_cast<unsigned char>(encoded.at(i + 1)));
            const int low = HexValue(static_cast<unsigned char>(encoded.at(i + 2)));
            if (high < 0 || low < 0) return false;
            // "=C3" gives 12 * 16 + 3 = 195, the byte C3.
            bytes += char(high * 16 + low);
            // Skips the two digits; the loop's own step passes the "=".
            i += 2;
        } else {
            bytes += c == '_' ? ' ' : c;
        }
    }
    return true;
}

/// One word from "=?" to "?=" inclusive; `charsetEnd` is the "?" behind the charset. False when
/// the word cannot be honoured.
bool DecodeWord(const QByteArray& word, int charsetEnd, QString& text)
{
    const QByteArray charset = word.mid(2, charsetEnd - 2);
    // For "=?utf-8?Q?caf=C3=A9?=" charsetEnd is 7, the marker is bytes 7 to 9 and the encoded text
    // starts at 10. Lower-case "q" and "b" are refused.
    const QByteArray marker = word.mid(charsetEnd, 3);
    if (charset.isEmpty() || (marker != "?Q?" && marker != "?B?")) return false;
    // The 5 is the marker's 3 bytes plus the closing 2: in the example above 21 - 7 - 5 = 9 bytes,
    // "caf=C3=A9".
    const QByteArray encoded = word.mid(charsetEnd + 3, word.size() - charsetEnd - 5);
    QByteArray bytes;
    if (marker == "?B?") {
        // Qt skips characters outside the Base64 alphabet here, so unlike Q text this branch has
        // no failure.
        bytes = QByteArray::fromBase64(encoded);
    } else if (!DecodeQ(encoded, bytes)) {
        return false;
    }
    // Matches by substring, so "us-ascii" needs no codec lookup. Bytes of 0x80 and up still come
    // through as Latin-1, and a zero byte ends the text.
    if (charset.toLower().contains("ascii")) {
        text = QString::fromLatin1(bytes.constData(), int(qstrnlen(bytes.constData(), uint(bytes.size()))));
        return true;
    }
    QTextCodec* codec = QTextCodec::codecForName(charset);
    if (!codec) return false;
    // Each word is decoded alone, so a multi-byte character has to lie whole within one word.
    text = codec->toUnicode(bytes);
    return true;
}

} // namespace

// Tests

bool hasUtf16Bom(const QByteArray& bytes)
{
    // The size test must come first, as at() may not be used past the end. The char literals have
    // the same signedness as the bytes; a plain 0xFE would not match where char is signed.
    return bytes.size() >= 2 && ((bytes.at(0) == '\xFE' && bytes.at(1) == '\xFF') || (bytes.at(0) == '\xFF' && bytes.at(1) == '\xFE'));
}

bool hasUtf8Bom(const QByteArray& bytes)
{
    return bytes.startsWith("\xEF\xBB\xBF");
}

bool isValidEncoding(const QByteArray& codecName, const QByteArray& bytes)
{
    QTextCodec* codec = QTextCodec::codecForName(codecName);
    if (!codec) return false;
    QTextCodec::ConverterState state;
    // The text is thrown away; the call is made for the count of invalid sequences it leaves in
    // the state.
    codec->toUnicode(bytes.constData(), bytes.size(), &state);
    return state.invalidChars == 0;
}

bool isValidUtf8(const QByteArray& bytes)
{
    return isValidEncoding("UTF-8", bytes);
}

bool seemsMacRoman(const QByteArray& bytes)
{
    int sum = 0;
    for (const char c : bytes) {
        const unsigned char byte = static_cast<unsigned char>(c);
        // Adds how much better the byte reads as Apple Roman. For 0x8E that is 4 - 3 = 1, so one
        // such byte is not enough and two are.
        if (byte >= 0x80) sum += cMacRomanWeights[byte - 0x80] - cWinAnsiWeights[byte - 0x80];
    }
    // A tie or a lead of 1 is left to the local code page.
    return sum > 1;
}

// Decoding

QString fromUtf16(const ushort* data, int size)
{
    // A negative size goes to Qt, which looks for a zero unit; Length counts bytes and would not
    // fit 16-bit data.
    return QString::fromUtf16(data, size);
}

QString fromUtf8(const char* data, int size)
{
    return QString::fromUtf8(data, Length(data, size));
}

QString fromUtf8(const QByteArray& bytes)
{
    return QString::fromUtf8(bytes);
}

QString fromLatin1(const char* data, int size)
{
    return QString::fromLatin1(data, Length(data, size));
}

QString fromLatin1(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes);
}

QString fromMacRoman(const char* data, int size)
{
    return Decode("Apple Roman", data, size);
}

QString fromMacRoman(const QByteArray& bytes)
{
    return Decode("Apple Roman", bytes.constData(), bytes.size());
}

QString fromShiftJis(const char* data, int size)
{
    return Decode("Shift-JIS", data, size);
}

QString fromShiftJis(const QByteArray& bytes)
{
    return Decode("Shift-JIS", bytes.constData(), bytes.size());
}

QString fromEncoding(const QByteArray& codecName, const char* data, int size)
{
    return Decode(codecName, data, size);
}

QString fromLocalFilepath(const QByteArray& bytes)
{
    QString text;
    // The code page is the last resort because it has no failure result to fall back from.
    return DecodeMarkedOrUtf8(bytes, text) ? text : FromLocal8Bit(bytes);
}

QString fromLocalText(const QByteArray& bytes)
{
    return fromLocalFilepath(bytes);
}

QString fromLocalFilepath(const char* data, int size)
{
    // The copy settles a negative size before the mark and validity tests, which need a real
    // length.
    return fromLocalFilepath(Bytes(data, size));
}

QString fromLocalText(const char* data, int size)
{
    return fromLocalFilepath(Bytes(data, size));
}

QString fromUnknownFilepath(const QByteArray& bytes)
{
    QString text;
    if (DecodeMarkedOrUtf8(bytes, text)) return text;
    // Must follow the UTF-8 test: the weights judge single bytes and would also score the parts of
    // valid multi-byte sequences.
    if (seemsMacRoman(bytes)) return fromMacRoman(bytes);
    return FromLocal8Bit(bytes);
}

QString fromUnknownText(const QByteArray& bytes)
{
    return fromUnknownFilepath(bytes);
}

QString fromUnknownFilepath(const char* data, int size)
{
    return fromUnknownFilepath(Bytes(data, size));
}

QString fromUnknownText(const char* data, int size)
{
    return fromUnknownFilepath(Bytes(data, size));
}

// Encoding

QByteArray toLatin1(const QString& text)
{
    return text.toLatin1();
}

QByteArray toLocalFilepath(const QString& text)
{
    return ToLocal8Bit(text);
}

QByteArray toLocalText(const QString& text)
{
    return ToLocal8Bit(text);
}

QByteArray toUnknownFilepath(const QString& text)
{
    // Needs no mark, since fromUnknownFilepath recognises valid UTF-8 without one.
    return text.toUtf8();
}

QByteArray toUnknownText(const QString& text)
{
    return text.toUtf8();
}

QByteArray toUtf8(const QString& text, bool withBom)
{
    // QString::toUtf8 writes no mark, whereas Encode does through its fresh state.
    return withBom ? Encode("UTF-8", text) : text.toUtf8();
}

QByteArray toUtf16(const QString& text)
{
    return Encode("UTF-16", text);
}

QByteArray toMacRoman(const QString& text)
{
    return Encode("Apple Roman", text);
}

QByteArray toShiftJis(const QString& text)
{
    return Encode("Shift-JIS", text);
}

QByteArray toEncoding(const QByteArray& codecName, const QString& text)
{
    return Encode(codecName, text);
}

// File-name normalisation

QString normalizeFilenameForLocal(const QString& name)
{
    // Separators are replaced, so the input must be one name and not a path: "a/b:c?.." becomes
    // "a_b_c_".
    return Normalise(name, cAllColons | cSeparators | cTrimNameDots);
}

QString normalizeFilenameForAny(const QString& name)
{
    return Normalise(name, cAllColons | cSeparators | cDecompose);
}

QString normalizeFilepathForLocal(const QString& path)
{
    // Only dots at the very end go, so "C:\a.\b:c.." becomes "C:\a.\b_c", with the folder's dot
    // kept.
    return Normalise(path, cTrimPathDots | cColonsButDrive);
}

QString normalizeFilepathForAny(const QString& path)
{
    return Normalise(path, cDecompose);
}

QByteArray normalizeFilepathForLocalToUtf8(const QString& path)
{
    return toUtf8(normalizeFilepathForLocal(path), false);
}

QString normalizeColonInRelativePath(const QString& path)
{
    QString text = path;
    // A drive's colon has no exception here, so an absolute path would lose it.
    return text.replace(QLatin1Char(':'), cReplacement);
}

QString normalizeDotAtBegin(const QString& name)
{
    return name;
}

// Encoded words

QByteArray encodedWordEncode(const QString& text, const QByteArray& charset)
{
    // Counted before Base64: 40 bytes become 56 characters, and 68 with the "utf-8" charset and
    // the delimiters, within the 75 that RFC 2047 allows for a word.
    constexpr int cMaxWordBytes = 40;
    QByteArray result;
    auto writeWord = [&](const QByteArray& bytes) {
        // The line break goes before every word but the first, so the result neither starts nor
        // ends with one.
        if (!result.isEmpty()) result += "\r\n ";
        result += "=?" + charset + "?B?" + bytes.toBase64() + "?=";
    };
    QByteArray pending;
    for (int i = 0; i < text.size();) {
        // The bounds test lets a high surrogate at the very end pass as a single unit.
        const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        const QString character = text.mid(i, pair ? 2 : 1);
        i += character.size();
        const bool last = i == text.size();
        const QByteArray bytes = charset == "utf-8" ? toUtf8(character, false) : toEncoding(charset, character);
        // With 39 bytes pending, a 2-byte character would make 41, so the 39 are written and the
        // character opens the next word.
        if (pending.size() + bytes.size() <= cMaxWordBytes) {
            pending += bytes;
            // The last character has to flush what is pending, in either branch. Empty text never
            // enters the loop and gives no word at all.
            if (last) writeWord(pending);
        } else {
            writeWord(pending);
            pending = bytes;
            if (last) writeWord(pending);
        }
    }
    return result;
}

QString encodedWordDecode(const QByteArray& text, bool local)
{
    if (!text.contains("=?")) {
        const QByteArray whole(text.constData(), int(qstrnlen(text.constData(), uint(text.size()))));
        return local ? FromLocal8Bit(whole) : QString::fromLatin1(whole);
    }
    QByteArray rest = text;
    // Undoes line folding before the search, so a break inside a word does no harm either.
    rest.replace('\n', QByteArray()).replace('\r', QByteArray());
    QString result;
    // Each pass either returns or removes a whole word from the front of the rest, so the loop
    // ends.
    for (int start = rest.indexOf("=?"); start >= 0; start = rest.indexOf("=?")) {
        if (start > 0) {
            const QByteArray before = rest.left(start);
            // Text with any non-space byte keeps its spaces, so "a " before a word stays as it is;
            // blanks alone are dropped, also before the first word.
            if (HoldsNonSpace(before)) result += QString::fromLatin1(before);
            rest.remove(0, start);
        }
        const int charsetEnd = rest.indexOf('?', 2);
        // The search starts behind the marker because Q text may begin with "=": in "?Q?=C3" the
        // marker's last "?" and that "=" would pass for the closing "?=".
        const int close = charsetEnd < 0 ? -1 : rest.indexOf("?=", charsetEnd + 3);
        if (close < 0) return result;
        QString decoded;
        if (!DecodeWord(rest.left(close + 2), charsetEnd, decoded)) return result;
        result += decoded;
        rest.remove(0, close + 2);
    }
    // Reached only when every word was decoded; the early returns leave the remaining text out.
    if (HoldsNonSpace(rest)) result += QString::fromLatin1(rest);
    return result;
}

} // namespace GBQCEncode
