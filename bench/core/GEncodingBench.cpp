// UTF-8 and WinAnsi conversions against iconv and against Qt's (_PeerQt, on the same data), and
// the framework/Qt text conversions against Qt's own conversion of the same bytes. Against Qt,
// each side makes a new result every time (Qt's calls return one).
#include "GBuffer.h"
#include "GPathName.h"
#include "GQStringSupport.h"
#include "GMacRomanEncoding.h"
#include "GUTF8Encoding.h"
#include "GUnicodeEncoding.h"
#include "GWinAnsiEncoding.h"

#include <QString>
#include <QTextCodec>
#include <benchmark/benchmark.h>

#include <iconv.h>

#include <string>
#include <vector>

namespace {

/// The encodings the conversions need, started on first use (not during static initialisation,
/// which would race the encodings' own statics) and stopped at exit.
struct Encodings
{
    // Initialize comes before the first GUnicodeEncoding is made, and the Unicode instance is set
    // before the encodings that convert to and from it.
    Encodings()
    {
        GUnicodeEncoding::Initialize();
        GUnicodeEncoding::SetInstance(new GUnicodeEncoding);
        GUTF8Encoding::SetInstance(new GUTF8Encoding);
        GWinAnsiEncoding::SetInstance(new GWinAnsiEncoding);
        GMacRomanEncoding::SetInstance(new GMacRomanEncoding);
    }
    // Finalize runs first, while the instances are still set; these are then cleared in the
    // reverse of the order in which they were set.
    ~Encodings()
    {
        GUnicodeEncoding::Finalize();
        GMacRomanEncoding::SetInstance(nullptr);
        GWinAnsiEncoding::SetInstance(nullptr);
        GUTF8Encoding::SetInstance(nullptr);
        GUnicodeEncoding::SetInstance(nullptr);
    }
};

// The local static is constructed by the first call, once even with several threads, and destroyed
// at exit. Further calls cost next to nothing, so each benchmark that uses an encoding calls this
// itself and does not depend on which benchmarks ran before it.
void StartEncodings() { static Encodings encodings; }

// A lower limit for the generated texts: they grow until they reach 1048576 bytes, and those built
// from whole samples may end a little above it. Rates are therefore computed from the real sizes.
constexpr size_t cTextSize = 1 << 20;

/// About 1 MB of UTF-8 repeating the first `kinds` samples: English words, accented Latin,
/// Greek, Cyrillic, CJK and symbols, and then characters beyond the Basic Multilingual Plane
/// (four UTF-8 bytes, a surrogate pair in UTF-16), as in texts with emoji.
std::string SampleText(size_t kinds)
{
    // The order matters, as callers choose a prefix of this list by its length: 5 leaves the emoji
    // out, 6 takes them in. A new sample put before the last one would change both texts.
    const std::string samples[] = {"The quick brown fox jumps over the lazy dog. ", "caf\xC3\xA9 na\xC3\xAFve r\xC3\xA9sum\xC3\xA9 ",
                                  "\xCE\xB1\xCE\xB2\xCE\xB3 \xD0\xB4\xD0\xB0 ", "\xE4\xB8\x80\xE4\xBA\x8C\xE4\xB8\x89 ",
                                  "\xE2\x82\xAC 12,50 \xE2\x80\x94 ok\n",
                                  "\xF0\x9F\x98\x80\xF0\x9F\x8E\x89 yes \xF0\x9F\x91\x8D\xF0\x9F\x98\x82\xF0\x9F\x94\xA5 "};
    std::string s;
    // Whole samples are appended, so the text never ends within a multi-byte sequence, which iconv
    // would report as an error. kinds must be from 1 to 6: 0 would divide by zero, and more would
    // read past the array.
    for (size_t i = 0; s.size() < cTextSize; ++i) s += samples[i % kinds];
    return s;
}

// The first five samples, all within the Basic Multilingual Plane, so the UTF-16 form has no
// surrogate pairs. The text is built on the first call and then shared by reference until exit;
// benchmarks get the function rather than the text, so nothing is built before one of them runs.
const std::string& MixedUTF8()
{
    static const std::string text = SampleText(5);
    return text;
}

/// The mixed text with one sample in six of emoji.
const std::string& EmojiUTF8()
{
    static const std::string text = SampleText(6);
    return text;
}

// Cycles through the codes 0x20 to 0xFF, leaving out 0x7F and the five codes that Windows-1252
// does not assign, on which converters differ or fail. Each round of 224 codes thus adds 218
// bytes. High codes come in long runs here, unlike in the Mac Roman text, where they are
// scattered.
const std::string& WinAnsiText()
{
    static const std::string text = [] {
        std::string s;
        for (size_t i = 0; s.size() < cTextSize; ++i) {
            // i also advances past a skipped code, so the loop goes on: i = 0x5F gives 0x7F and
            // adds nothing, i = 0x60 gives 0x80 and adds a byte.
            const unsigned char c = static_cast<unsigned char>(0x20 + i % 0xE0);
            if (c != 0x7F && c != 0x81 && c != 0x8D && c != 0x8F && c != 0x90 && c != 0x9D) s += static_cast<char>(c);
        }
        return s;
    }();
    return text;
}

// The length is passed along with the pointer, so zero bytes, which fill half of UTF-16 ASCII
// text, do not end the data. The largest inputs here are about 2 MB, far within int32_t.
GBuffer ToBuffer(const std::string& s)
{
    return GBuffer(reinterpret_cast<const unsigned char*>(s.data()), static_cast<int32_t>(s.size()));
}

/// Converts with iconv into a buffer that is large enough; returns the bytes written.
size_t Iconv(iconv_t cd, const std::string& in, std::vector<char>& out)
{
    // Puts the descriptor back to its initial state, as the same one is used for all iterations.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // iconv takes a non-const pointer for its input but only moves the pointer; the text itself is
    // not written to.
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = out.data();
    size_t dstLeft = out.size();
    // Any error, such as an invalid sequence or a full output buffer, gives 0, even if part of the
    // text was converted. Other return values count irreversible conversions and are not errors.
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1)) return 0;
    return out.size() - dstLeft;
}

// The UTF-16 form of a text as raw bytes, two per unit, so its size() is twice the number of
// units. It is made with the framework's own encoder, so StartEncodings must have run, also in the
// benchmarks of iconv and Qt. These read the bytes both as native 16-bit units and as UTF-16LE,
// which agree only on a little-endian machine.
std::string Utf16Of(const std::string& utf8)
{
    GBuffer units;
    GUTF8Encoding::GetInstance()->ConvertTo(ToBuffer(utf8), GUnicodeEncoding::GetInstance(), units);
    return std::string(reinterpret_cast<const char*>(units.GetRawData()), static_cast<size_t>(units.GetLength()));
}

// The input is copied into a GBuffer before the loop, so only the conversion and the result's
// memory are timed. The rate counts input bytes, here UTF-8, as it does in the two peers.
void BM_Utf8ToUtf16_Ours(benchmark::State& state, const std::string& (*text)())
{
    StartEncodings();
    const GBuffer in = ToBuffer(text());
    for (auto _ : state) {
        GBuffer out;  // a new result each time, as Qt's peers make one
        benchmark::DoNotOptimize(GUTF8Encoding::GetInstance()->ConvertTo(in, GUnicodeEncoding::GetInstance(), out));
        benchmark::DoNotOptimize(out.GetRawData());
    }
    state.SetBytesProcessed(state.iterations() * in.GetLength());
}

void BM_Utf8ToUtf16_Peer(benchmark::State& state, const std::string& (*text)())
{
    const std::string& in = text();
    // Twice the input is the worst case: an ASCII byte becomes one unit of two bytes, while
    // sequences of two or three bytes also give one unit and four bytes give a pair. The buffer is
    // made once and reused, so iconv's time has no allocation in it.
    std::vector<char> out(2 * in.size());
    // With the byte order named, iconv writes no byte-order mark, which would need room beyond the
    // buffer's estimate.
    iconv_t cd = iconv_open("UTF-16LE", "UTF-8");
    for (auto _ : state) benchmark::DoNotOptimize(Iconv(cd, in, out));
    iconv_close(cd);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(in.size()));
}

// The reverse direction goes through the same UTF-8 encoding object, with the Unicode encoding as
// the source. The rate counts UTF-16 bytes, so it compares with its peers but not directly with
// the UTF-8 to UTF-16 figures.
void BM_Utf16ToUtf8_Ours(benchmark::State& state, const std::string& (*text)())
{
    StartEncodings();
    const GBuffer in = ToBuffer(Utf16Of(text()));
    for (auto _ : state) {
        GBuffer out;  // a new result each time, as Qt's peers make one
        benchmark::DoNotOptimize(GUTF8Encoding::GetInstance()->ConvertFrom(in, GUnicodeEncoding::GetInstance(), out));
        benchmark::DoNotOptimize(out.GetRawData());
    }
    state.SetBytesProcessed(state.iterations() * in.GetLength());
}

void BM_Utf16ToUtf8_Peer(benchmark::State& state, const std::string& (*text)())
{
    // Needed although iconv is measured, because Utf16Of uses the framework's encodings to prepare
    // the input.
    StartEncodings();
    const std::string in = Utf16Of(text());
    // A unit of two bytes becomes at most three bytes of UTF-8, and a pair of four bytes becomes
    // four, so twice the input is more than enough.
    std::vector<char> out(2 * in.size());
    iconv_t cd = iconv_open("UTF-8", "UTF-16LE");
    for (auto _ : state) benchmark::DoNotOptimize(Iconv(cd, in, out));
    iconv_close(cd);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(in.size()));
}

// Each call returns a new QString that is dropped at once, so allocation and release are timed, as
// they are for the new GBuffer on the framework's side.
void BM_Utf8ToUtf16_PeerQt(benchmark::State& state, const std::string& (*text)())
{
    const std::string& in = text();
    for (auto _ : state) benchmark::DoNotOptimize(QString::fromUtf8(in.data(), int(in.size())));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(in.size()));
}

void BM_Utf16ToUtf8_PeerQt(benchmark::State& state, const std::string& (*text)())
{
    StartEncodings();
    const std::string units = Utf16Of(text());
    // fromUtf16 takes its length in 16-bit units, hence half the byte count. This copy is made
    // before timing; the loop measures toUtf8 alone.
    const QString in = QString::fromUtf16(reinterpret_cast<const ushort*>(units.data()), int(units.size() / 2));
    for (auto _ : state) benchmark::DoNotOptimize(in.toUtf8());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(units.size()));
}

// The single-byte tables in both directions, against iconv (_Peer) and Qt's codecs (_PeerQt).

/// About 1 MB of Mac Roman text: ASCII words with a high code in about one byte in seven, so
/// that nearly every 16-byte block holds one, as in accented European text. The high codes are
/// those that the PDF table and iconv's code page both map to one character.
const std::string& MacRomanText()
{
    static const std::string text = [] {
        // High codes left out of the text, because the table and iconv's code page disagree on
        // them. With one of these in the text, the two sides would not be converting the same
        // characters.
        const std::string differing = "\xAD\xB0\xB2\xB3\xB6\xB7\xB8\xB9\xBA\xBD\xC3\xC5\xC6\xCA\xD7\xDB\xF0";
        std::string s;
        uint32_t seed = 12345;
        while (s.size() < cTextSize) {
            seed = seed * 1103515245u + 12345u;
            // The upper half of the seed is used, since the low bits of such a generator repeat
            // after short periods.
            const uint32_t r = seed >> 16;
            const char high = static_cast<char>(0x80 + r % 0x80);
            // For r = 7 the byte is 0x87. For r = 56 it would be 0xB8, which is in the list, so
            // this round adds nothing and the loop draws again. For r = 12, not a multiple of 7
            // but of 6, it is a space, and for r = 15 the letter p.
            if (r % 7 == 0) {
                if (differing.find(high) == std::string::npos) s += high;
            } else
                s += r % 6 == 0 ? ' ' : static_cast<char>('a' + r % 26);
        }
        return s;
    }();
    return text;
}

// These are passed as functions, not as instances: a caller's arguments are evaluated before the
// callee runs StartEncodings, so a GetInstance() in the argument list could be called before the
// encodings are set. The callee calls the function after the start.
GEncoding* WinAnsi() { return GWinAnsiEncoding::GetInstance(); }
GEncoding* MacRoman() { return GMacRomanEncoding::GetInstance(); }

/// The units of a text in a single-byte encoding.
std::string UnitsOf(GEncoding* encoding, const std::string& text)
{
    GBuffer units;
    encoding->ConvertTo(ToBuffer(text), GUnicodeEncoding::GetInstance(), units);
    return std::string(reinterpret_cast<const char*>(units.GetRawData()), static_cast<size_t>(units.GetLength()));
}

// Shared body of the single-byte to UTF-16 benchmarks. The text is the input as it stands, and the
// rate counts its bytes, one per character.
void ToUnicodeOurs(benchmark::State& state, GEncoding* (*encoding)(), const std::string& text)
{
    StartEncodings();
    const GBuffer in = ToBuffer(text);
    for (auto _ : state) {
        GBuffer out;  // a new result each time, as Qt's peers make one
        benchmark::DoNotOptimize(encoding()->ConvertTo(in, GUnicodeEncoding::GetInstance(), out));
        benchmark::DoNotOptimize(out.GetRawData());
    }
    state.SetBytesProcessed(state.iterations() * in.GetLength());
}

void FromUnicodeOurs(benchmark::State& state, GEncoding* (*encoding)(), const std::string& text)
{
    StartEncodings();
    // The input is made by converting the text forward first, so the units are ones that the
    // encoding's own table produced and the timed direction maps them back.
    const GBuffer in = ToBuffer(UnitsOf(encoding(), text));
    for (auto _ : state) {
        GBuffer out;
        // ConvertFromUnicode is called on GCustomEncoding, so the cast is needed. It is not
        // checked at run time: an accessor passed to this function must return an object of that
        // class.
        benchmark::DoNotOptimize(static_cast<GCustomEncoding*>(encoding())->ConvertFromUnicode(in, out));
        benchmark::DoNotOptimize(out.GetRawData());
    }
    state.SetBytesProcessed(state.iterations() * in.GetLength());
}

/// iconv from `from` to `to` over the text (or its units, with `units`).
void IconvPeer(benchmark::State& state, const char* to, const char* from, GEncoding* (*encoding)(), const std::string& text,
               bool units)
{
    StartEncodings();
    // The encoding is used only when units is true; otherwise the single-byte text is the input.
    // Either way the preparation is outside the timed loop.
    const std::string in = units ? UnitsOf(encoding(), text) : text;
    // Enough for both directions: a single byte becomes one unit of two bytes, and a unit becomes
    // a single byte.
    std::vector<char> out(2 * in.size());
    // iconv_open takes the target before the source, and this function's parameters follow that
    // order; swapping them would run the opposite conversion on the wrong input.
    iconv_t cd = iconv_open(to, from);
    for (auto _ : state) benchmark::DoNotOptimize(Iconv(cd, in, out));
    iconv_close(cd);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(in.size()));
}

void ToUnicodeQt(benchmark::State& state, const char* codecName, const std::string& in)
{
    // Qt owns the codec, so it is not deleted here. The lookup by name happens once, outside the
    // timing, and gives null for a name that Qt does not know.
    QTextCodec* codec = QTextCodec::codecForName(codecName);
    for (auto _ : state) benchmark::DoNotOptimize(codec->toUnicode(in.data(), int(in.size())));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(in.size()));
}

// The units come from the framework's table, as for the other two sides, so all three convert the
// same characters back. The rate counts UTF-16 bytes, two per unit.
void FromUnicodeQt(benchmark::State& state, const char* codecName, GEncoding* (*encoding)(), const std::string& text)
{
    StartEncodings();
    const std::string units = UnitsOf(encoding(), text);
    const QString in = QString::fromUtf16(reinterpret_cast<const char16_t*>(units.data()), int(units.size() / 2));
    QTextCodec* codec = QTextCodec::codecForName(codecName);
    for (auto _ : state) benchmark::DoNotOptimize(codec->fromUnicode(in));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(units.size()));
}

// Each triple binds one text to the three converters. The names differ by library, but CP1252 and
// windows-1252 are the same code page.
void BM_WinAnsiToUnicode_Ours(benchmark::State& s) { ToUnicodeOurs(s, WinAnsi, WinAnsiText()); }
void BM_WinAnsiToUnicode_Peer(benchmark::State& s) { IconvPeer(s, "UTF-16LE", "CP1252", WinAnsi, WinAnsiText(), false); }
void BM_WinAnsiToUnicode_PeerQt(benchmark::State& s) { ToUnicodeQt(s, "windows-1252", WinAnsiText()); }
void BM_UnicodeToWinAnsi_Ours(benchmark::State& s) { FromUnicodeOurs(s, WinAnsi, WinAnsiText()); }
// The final true makes the input the text's UTF-16 units; the single-byte text itself is the input
// where it is false.
void BM_UnicodeToWinAnsi_Peer(benchmark::State& s) { IconvPeer(s, "CP1252", "UTF-16LE", WinAnsi, WinAnsiText(), true); }
void BM_UnicodeToWinAnsi_PeerQt(benchmark::State& s) { FromUnicodeQt(s, "windows-1252", WinAnsi, WinAnsiText()); }
// The same scheme with the Mac Roman text. Both the encoding and the text must be changed
// together, as the units are made by passing the text through that encoding.
void BM_MacRomanToUnicode_Ours(benchmark::State& s) { ToUnicodeOurs(s, MacRoman, MacRomanText()); }
void BM_MacRomanToUnicode_Peer(benchmark::State& s) { IconvPeer(s, "UTF-16LE", "MACINTOSH", MacRoman, MacRomanText(), false); }
void BM_MacRomanToUnicode_PeerQt(benchmark::State& s) { ToUnicodeQt(s, "macintosh", MacRomanText()); }
void BM_UnicodeToMacRoman_Ours(benchmark::State& s) { FromUnicodeOurs(s, MacRoman, MacRomanText()); }
void BM_UnicodeToMacRoman_Peer(benchmark::State& s) { IconvPeer(s, "MACINTOSH", "UTF-16LE", MacRoman, MacRomanText(), true); }
void BM_UnicodeToMacRoman_PeerQt(benchmark::State& s) { FromUnicodeQt(s, "macintosh", MacRoman, MacRomanText()); }

// The framework/Qt conversions: a GString in UTF-8 into a QString and back, against Qt's own
// conversion of the same bytes. A GString of 16-bit units, a path and bytes into Qt's types and
// back, against a plain copy of the same units or bytes into a new Qt object (_Peer, the bound:
// the units' conversion also stops at a zero, folds line ends and looks for surrogates) and,
// for the units, against Qt's own UTF-16 conversions (_PeerQt).

void BM_GStringToQString_Ours(benchmark::State& state, const std::string& (*text)())
{
    StartEncodings();
    const GString in(ToBuffer(text()), GUTF8Encoding::GetInstance(), true);
    for (auto _ : state) benchmark::DoNotOptimize(GQStringSupport::ToQString(in));
    // Counts the UTF-8 bytes of the source, like the peer, not the size of the QString that comes
    // out.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text().size()));
}

void BM_GStringToQString_Peer(benchmark::State& state, const std::string& (*text)())
{
    const std::string& in = text();
    for (auto _ : state) benchmark::DoNotOptimize(QString::fromUtf8(in.data(), int(in.size())));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(in.size()));
}

// The QString is made before timing. The rate counts the bytes of the UTF-8 text, which is the
// form of the result, so it differs in basis from the benchmarks below that count 16-bit units.
void BM_QStringToGString_Ours(benchmark::State& state, const std::string& (*text)())
{
    StartEncodings();
    const QString in = QString::fromUtf8(text().data(), int(text().size()));
    for (auto _ : state) benchmark::DoNotOptimize(GQStringSupport::ToGString(in, true));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text().size()));
}

void BM_QStringToGString_Peer(benchmark::State& state, const std::string& (*text)())
{
    const QString in = QString::fromUtf8(text().data(), int(text().size()));
    for (auto _ : state) benchmark::DoNotOptimize(in.toUtf8());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text().size()));
}

// Here the GString already holds 16-bit units, so no decoding of UTF-8 is timed. The bytes counted
// are those of its encoded buffer, two per unit.
void BM_UnicodeGStringToQString_Ours(benchmark::State& state, const std::string& (*text)())
{
    StartEncodings();
    const GString in(ToBuffer(Utf16Of(text())), GUnicodeEncoding::GetInstance(), false);
    for (auto _ : state) benchmark::DoNotOptimize(GQStringSupport::ToQString(in));
    state.SetBytesProcessed(state.iterations() * in.GetEncodedBuffer().GetLength());
}

void BM_UnicodeGStringToQString_Peer(benchmark::State& state, const std::string& (*text)())
{
    StartEncodings();
    const std::string units = Utf16Of(text());
    for (auto _ : state)
        benchmark::DoNotOptimize(QString(reinterpret_cast<const QChar*>(units.data()), int(units.size() / 2)));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(units.size()));
}

void BM_UnicodeGStringToQString_PeerQt(benchmark::State& state, const std::string& (*text)())
{
    StartEncodings();
    const std::string units = Utf16Of(text());
    for (auto _ : state)
        benchmark::DoNotOptimize(QString::fromUtf16(reinterpret_cast<const char16_t*>(units.data()), int(units.size() / 2)));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(units.size()));
}

/// The text as a QString made once for all runs, so that every run reads the same memory.
const QString& QStringOf(const std::string& (*text)())
{
    static const QString mixed = QString::fromUtf8(MixedUTF8().data(), int(MixedUTF8().size()));
    static const QString emoji = QString::fromUtf8(EmojiUTF8().data(), int(EmojiUTF8().size()));
    // Any function other than MixedUTF8 gets the emoji text, so a third text needs its own case
    // here. The first call builds both strings, which is why callers take the reference before
    // their loop.
    return text == &MixedUTF8 ? mixed : emoji;
}

// Passing false asks for a GString of 16-bit units, where the benchmark above passes true for
// UTF-8. The rate counts two bytes per QChar, taken from the input.
void BM_QStringToUnicodeGString_Ours(benchmark::State& state, const std::string& (*text)())
{
    StartEncodings();
    const QString& in = QStringOf(text);
    for (auto _ : state) benchmark::DoNotOptimize(GQStringSupport::ToGString(in, false));
    state.SetBytesProcessed(state.iterations() * 2 * in.size());
}

void BM_QStringToUnicodeGString_Peer(benchmark::State& state, const std::string& (*text)())
{
    const QString& in = QStringOf(text);
    // Built from pointer and length to force a real copy: copying the QString itself would only
    // share its data and raise a reference count.
    for (auto _ : state) benchmark::DoNotOptimize(QString(in.constData(), in.size()));
    state.SetBytesProcessed(state.iterations() * 2 * in.size());
}

void BM_QStringToUnicodeGString_PeerQt(benchmark::State& state, const std::string& (*text)())
{
    const QString& in = QStringOf(text);
    QTextCodec* codec = QTextCodec::codecForName("UTF-16LE");
    for (auto _ : state) benchmark::DoNotOptimize(codec->fromUnicode(in));
    state.SetBytesProcessed(state.iterations() * 2 * in.size());
}

void BM_GPathNameToQString_Ours(benchmark::State& state)
{
    StartEncodings();
    // The path grows by whole directories of 24 bytes, so no accented letter is cut: 43691 of them
    // make 1048584 bytes, and the file name adds 7. It serves as a long input for the conversion
    // and is never opened.
    std::string path;
    while (path.size() < cTextSize) path += "Dossiers/R\xC3\xA9sum\xC3\xA9s 2026/";
    const GPathName in(GString(ToBuffer(path + "fin.txt"), GUTF8Encoding::GetInstance(), true));
    // Used only for the byte count of the rate; the conversion itself takes the path object.
    const GBuffer& units = in.GetCrossPlatformString().GetEncodedBuffer();
    for (auto _ : state) benchmark::DoNotOptimize(GQStringSupport::ToQString(in));
    state.SetBytesProcessed(state.iterations() * units.GetLength());
}

void BM_GPathNameToQString_Peer(benchmark::State& state)
{
    StartEncodings();
    std::string path;
    while (path.size() < cTextSize) path += "Dossiers/R\xC3\xA9sum\xC3\xA9s 2026/";
    const GPathName in(GString(ToBuffer(path + "fin.txt"), GUTF8Encoding::GetInstance(), true));
    // Asks for the string in 16-bit units explicitly, since the copy below reads the bytes as
    // QChar and halves the length.
    const GBuffer& units = in.GetCrossPlatformString().GetBuffer(GUnicodeEncoding::GetInstance());
    for (auto _ : state)
        benchmark::DoNotOptimize(QString(reinterpret_cast<const QChar*>(units.GetRawData()), units.GetLength() / 2));
    state.SetBytesProcessed(state.iterations() * units.GetLength());
}

// Bytes are carried over without any conversion, so no encodings are started, and the mixed text
// serves merely as 1 MB of data.
void BM_GBufferToQByteArray_Ours(benchmark::State& state)
{
    const GBuffer in = ToBuffer(MixedUTF8());
    for (auto _ : state) benchmark::DoNotOptimize(GQStringSupport::ToQByteArray(in));
    state.SetBytesProcessed(state.iterations() * in.GetLength());
}

void BM_GBufferToQByteArray_Peer(benchmark::State& state)
{
    const std::string& in = MixedUTF8();
    for (auto _ : state) benchmark::DoNotOptimize(QByteArray(in.data(), int(in.size())));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(in.size()));
}

void BM_QByteArrayToGBuffer_Ours(benchmark::State& state)
{
    const QByteArray in(MixedUTF8().data(), int(MixedUTF8().size()));
    for (auto _ : state) benchmark::DoNotOptimize(GQStringSupport::ToGBuffer(in));
    state.SetBytesProcessed(state.iterations() * in.size());
}

void BM_QByteArrayToGBuffer_Peer(benchmark::State& state)
{
    const QByteArray in(MixedUTF8().data(), int(MixedUTF8().size()));
    // As with QString, a plain copy of the QByteArray would share its memory; pointer and length
    // make a new one with its own bytes.
    for (auto _ : state) benchmark::DoNotOptimize(QByteArray(in.constData(), in.size()));
    state.SetBytesProcessed(state.iterations() * in.size());
}

// The middle argument names the run, as in BM_Utf8ToUtf16_Ours/mixed, and the last is passed on to
// the benchmark. It is the function, not its result, because registration happens during static
// initialisation, when the text should not be built yet.
BENCHMARK_CAPTURE(BM_Utf8ToUtf16_Ours, mixed, MixedUTF8);
BENCHMARK_CAPTURE(BM_Utf8ToUtf16_Ours, emoji, EmojiUTF8);
BENCHMARK_CAPTURE(BM_Utf8ToUtf16_Peer, mixed, MixedUTF8);
BENCHMARK_CAPTURE(BM_Utf8ToUtf16_Peer, emoji, EmojiUTF8);
BENCHMARK_CAPTURE(BM_Utf8ToUtf16_PeerQt, mixed, MixedUTF8);
BENCHMARK_CAPTURE(BM_Utf8ToUtf16_PeerQt, emoji, EmojiUTF8);
BENCHMARK_CAPTURE(BM_Utf16ToUtf8_Ours, mixed, MixedUTF8);
BENCHMARK_CAPTURE(BM_Utf16ToUtf8_Ours, emoji, EmojiUTF8);
BENCHMARK_CAPTURE(BM_Utf16ToUtf8_Peer, mixed, MixedUTF8);
BENCHMARK_CAPTURE(BM_Utf16ToUtf8_Peer, emoji, EmojiUTF8);
BENCHMARK_CAPTURE(BM_Utf16ToUtf8_PeerQt, mixed, MixedUTF8);
BENCHMARK_CAPTURE(BM_Utf16ToUtf8_PeerQt, emoji, EmojiUTF8);
// No arguments here, as each wrapper fixes its own text, and with it the size.
BENCHMARK(BM_WinAnsiToUnicode_Ours);
BENCHMARK(BM_WinAnsiToUnicode_Peer);
BENCHMARK(BM_WinAnsiToUnicode_PeerQt);
BENCHMARK(BM_UnicodeToWinAnsi_Ours);
BENCHMARK(BM_UnicodeToWinAnsi_Peer);
BENCHMARK(BM_UnicodeToWinAnsi_PeerQt);
BENCHMARK(BM_MacRomanToUnicode_Ours);
BENCHMARK(BM_MacRomanToUnicode_Peer);
BENCHMARK(BM_MacRomanToUnicode_PeerQt);
BENCHMARK(BM_UnicodeToMacRoman_Ours);
BENCHMARK(BM_UnicodeToMacRoman_Peer);
BENCHMARK(BM_UnicodeToMacRoman_PeerQt);
// Both texts are run for all sides of a comparison, so that the cost of surrogate pairs shows as
// the difference between mixed and emoji.
BENCHMARK_CAPTURE(BM_GStringToQString_Ours, mixed, MixedUTF8);
BENCHMARK_CAPTURE(BM_GStringToQString_Ours, emoji, EmojiUTF8);
BENCHMARK_CAPTURE(BM_GStringToQString_Peer, mixed, MixedUTF8);
BENCHMARK_CAPTURE(BM_GStringToQString_Peer, emoji, EmojiUTF8);
BENCHMARK_CAPTURE(BM_QStringToGString_Ours, mixed, MixedUTF8);
BENCHMARK_CAPTURE(BM_QStringToGString_Ours, emoji, EmojiUTF8);
BENCHMARK_CAPTURE(BM_QStringToGString_Peer, mixed, MixedUTF8);
BENCHMARK_CAPTURE(BM_QStringToGString_Peer, emoji, EmojiUTF8);
BENCHMARK_CAPTURE(BM_UnicodeGStringToQString_Ours, mixed, MixedUTF8);
BENCHMARK_CAPTURE(BM_UnicodeGStringToQString_Ours, emoji, EmojiUTF8);
BENCHMARK_CAPTURE(BM_UnicodeGStringToQString_Peer, mixed, MixedUTF8);
BENCHMARK_CAPTURE(BM_UnicodeGStringToQString_Peer, emoji, EmojiUTF8);
BENCHMARK_CAPTURE(BM_UnicodeGStringToQString_PeerQt, mixed, MixedUTF8);
BENCHMARK_CAPTURE(BM_UnicodeGStringToQString_PeerQt, emoji, EmojiUTF8);
BENCHMARK_CAPTURE(BM_QStringToUnicodeGString_Ours, mixed, MixedUTF8);
BENCHMARK_CAPTURE(BM_QStringToUnicodeGString_Ours, emoji, EmojiUTF8);
BENCHMARK_CAPTURE(BM_QStringToUnicodeGString_Peer, mixed, MixedUTF8);
BENCHMARK_CAPTURE(BM_QStringToUnicodeGString_Peer, emoji, EmojiUTF8);
BENCHMARK_CAPTURE(BM_QStringToUnicodeGString_PeerQt, mixed, MixedUTF8);
BENCHMARK_CAPTURE(BM_QStringToUnicodeGString_PeerQt, emoji, EmojiUTF8);
BENCHMARK(BM_GPathNameToQString_Ours);
BENCHMARK(BM_GPathNameToQString_Peer);
BENCHMARK(BM_GBufferToQByteArray_Ours);
BENCHMARK(BM_GBufferToQByteArray_Peer);
BENCHMARK(BM_QByteArrayToGBuffer_Ours);
BENCHMARK(BM_QByteArrayToGBuffer_Peer);

} // namespace
