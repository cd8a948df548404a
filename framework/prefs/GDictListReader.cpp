// framework/prefs/GDictListReader.cpp - the type-free pieces of reading a list text.
#include "GDictListReader.h"

#include "GException.h"
#include "GMessageIDs.h"
#include "GUTF8Encoding.h"

#include <cstring>

namespace {

constexpr int32_t cReadChunk = 64 * 1024;
/// Lines that are no text in the encoding after which a text counts as none at all.
constexpr int32_t cMaxFaults = 100000;

bool IsBlank(GUniChar c) { return c == GUniChar(' ') || c == GUniChar('\t'); }

/// The length of a byte-order mark at the start of the bytes, 0 for none.
int32_t MarkLength(const unsigned char* p, int32_t n)
{
    if (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) return 3;
    if (n >= 2 && ((p[0] == 0xFF && p[1] == 0xFE) || (p[0] == 0xFE && p[1] == 0xFF))) return 2;
    return 0;
}

} // namespace

GBuffer GDictListText::ReadAll(GInStream& source)
{
    GBuffer all;
    GBuffer chunk;
    for (;;) {
        const int32_t got = source.Read(chunk, cReadChunk);
        if (got <= 0) return all;
        if (got > cMaxBytes - all.GetLength()) throw GSimpleException(GMessageID::cCouldNotReadFile);
        all += chunk;
    }
}

int32_t GDictListText::ReadLines(const GBuffer& bytes, const GEncoding* encoding, GTable<GString>& lines)
{
    const unsigned char* p = bytes.GetPtr();
    const int32_t n = bytes.GetLength();
    const int32_t mark = MarkLength(p, n);
    GBuffer text = bytes;
    int32_t damage = 0;
    if (mark > 0) {
        // The mark names the encoding whatever the reader was told; a mark written twice (a
        // text saved again by an editor that adds one) counts once.
        int32_t at = mark;
        while (n - at >= mark && std::memcmp(p + at, p, static_cast<size_t>(mark)) == 0) at += mark;
        int32_t rest = n - at;
        // A 16-bit text cut inside a unit loses that half unit only.
        if (mark == 2 && rest % 2 != 0) {
            --rest;
            ++damage;
        }
        text = bytes.GetSubBuffer(0, mark);
        text += bytes.GetSubBuffer(at, rest);
        encoding = nullptr;
    }
    GMemoryInStream source(text);
    GBin2TextStream in(source, encoding);
    if (!dynamic_cast<const GUnicodeEncoding*>(in.GetEncoding())) {
        // Bytes of 8-bit units (UTF-8 included) break lines at CR and LF bytes alone; each line
        // is text in its encoding as it stands, a NUL included. UTF-8 keeps a byte that is not
        // UTF-8 as an escape, which the preference writer turns back into it.
        const GEncoding* lineEncoding = GUTF8Encoding::KeepingBytesFor(in.GetEncoding());
        const unsigned char* units = text.GetPtr();
        const int32_t end = text.GetLength();
        int32_t at = mark == 3 ? mark : 0;
        while (at < end) {
            int32_t stop = at;
            while (stop < end && units[stop] != '\r' && units[stop] != '\n') ++stop;
            lines.Append(GString(units + at, stop - at, lineEncoding, true));
            if (stop < end && units[stop] == '\r' && stop + 1 < end && units[stop + 1] == '\n') ++stop;
            at = stop + 1;
        }
        return damage;
    }
    GString line;
    int32_t faults = 0;
    for (;;) {
        try {
            if (!in.ReadLine(line)) return damage;
            lines.Append(line);
        } catch (const GSimpleException& e) {
            // Bytes that are no text are read past; a line of damage in their place breaks the
            // list they were in, which the reading then drops, and no other.
            if (e.GetExceptionID() != GMessageID::cInvalidDataToDecode || ++faults > cMaxFaults) throw;
            lines.Append(GString("?"));
            ++damage;
        }
    }
}

GString GDictListText::FirstWord(const GString& line)
{
    const int32_t length = line.GetLength();
    int32_t start = 0;
    while (start < length && IsBlank(line[start])) ++start;
    int32_t end = start;
    while (end < length && !IsBlank(line[end])) ++end;
    return line.GetSubstring(start, end - start);
}

bool GDictListText::IsQuotedLine(const GString& line)
{
    const int32_t length = line.GetLength();
    int32_t i = 0;
    while (i < length && IsBlank(line[i])) ++i;
    if (i == length || line[i] != GUniChar('"')) return false;
    for (++i; i < length && line[i] != GUniChar('"'); ++i)
        if (line[i] == GUniChar('\\')) ++i;
    if (i >= length) return false;
    for (++i; i < length; ++i)
        if (!IsBlank(line[i])) return false;
    return true;
}

GBuffer GDictListText::JoinLines(const GTable<GString>& lines, int32_t first, int32_t end)
{
    GString text;
    const GString eol("\r\n");
    for (int32_t i = first; i < end; ++i) {
        text += lines[i];
        text += eol;
    }
    return text.GetBuffer(GUnicodeEncoding::GetInstance());
}
