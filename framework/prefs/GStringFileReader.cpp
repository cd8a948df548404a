// framework/prefs/GStringFileReader.cpp - the reader of string files (".lng").
#include "GStringFileReader.h"

#include "GASCIIEncoding.h"
#include "GBin2TextStream.h"
#include "GBufferedInStreamDecorator.h"
#include "GException.h"
#include "GFileInStream.h"
#include "GMessageIDs.h"
#include "GStringPool.h"
#include "GStringPoolSupport.h"
#include "GUTF8Encoding.h"
#include "GUnicodeEncoding.h"
#include "PSystem.h"

#include <climits>

namespace {

// Turns the text of a string file into calls of HeaderParsed and AddString. ParseStream searches
// word by word for a table header, takes language and encoding from it and hands over to
// ParseTable, which joins the quoted parts of each record and passes the whole text on. Both draw
// their words from NextToken, so a word left over behind a block comment comes back through
// mPending before the stream is read again. The header has to be handled before its records,
// because the stream decodes them by the encoding it names and GStringFileReader picks its target
// table there.
constexpr int32_t cFileBufferSize = 0x80000;

bool StartsWith(const GString& text, const char* prefix)
{
    const GString start(prefix);
    return text.GetLength() >= start.GetLength() && text.GetSubstring(0, start.GetLength()) == start;
}

void SkipLine(GBin2TextStream& in)
{
    GString rest;
    in.ReadLine(rest);
}

/// Invalid data (2452) naming the record by its start, "String <ID>", and the line of the fault.
GCustomException DataError(const GString& idToken, __int64 line, const char* fault)
{
    GString text("the record \"String ");
    text += idToken;
    text += GString("\" on line ");
    text += GString(line);
    text += GString(" ");
    text += GString(fault);
    return GCustomException(GMessageID::cInvalidDataToDecode, text);
}

/// Whether the text read holds a NUL: a zero unit, or a zero byte of an 8-bit table's text
/// (which its encoding may not take to U+0000).
bool HoldsNul(const GString& part, const GBuffer& units)
{
    for (int32_t i = 0; i < units.GetLength() / 2; ++i)
        if (units.GetWordAt(i) == 0) return true;
    // In UTF-16 a zero byte is ordinary ("A" is 0x0041), so the byte check below applies to the
    // other encodings only.
    const GEncoding* encoding = part.GetEncoding().Get();
    if (!encoding || encoding == GUnicodeEncoding::GetInstance()) return false;
    const GBuffer bytes = part.GetBuffer(encoding);
    for (int32_t i = 0; i < bytes.GetLength(); ++i)
        if (bytes[i] == 0) return true;
    return false;
}

/// A record's ID: a decimal number that must fit 32 bits; other words keep their old reading.
int32_t ParseID(const GString& idToken, __int64 line)
{
    const GBuffer digits = idToken.GetBuffer(GASCIIEncoding::GetInstance());
    const unsigned char* p = digits.GetRawData();
    const int32_t n = digits.GetLength();
    // A sign alone or an empty word leaves no digits, so neither counts as a number.
    const int32_t first = n > 0 && (p[0] == '-' || p[0] == '+') ? 1 : 0;
    bool number = n > first;
    int64_t value = 0;
    for (int32_t i = first; number && i < n; ++i) {
        number = p[i] >= '0' && p[i] <= '9';
        value = value * 10 + (p[i] - '0');
        // Stopping here keeps the value far from overflowing 64 bits, and number stays true so
        // that the range check throws. The limit is one above INT32_MAX because -2147483648 is
        // collected as 2147483648 before its sign is applied.
        if (value > int64_t(INT32_MAX) + 1) break;
    }
    // A word in which the loop met another character goes here, such as "12,", the form in which
    // the dump writes its IDs.
    if (!number) return idToken.GetInt32();
    if (p[0] == '-') value = -value;
    if (value < INT32_MIN || value > INT32_MAX) throw DataError(idToken, line, "has an ID outside the 32 bits");
    return static_cast<int32_t>(value);
}

} // namespace

// ---- GStringFileReaderBase

GStringFileReaderBase::GStringFileReaderBase(const GPathName& path) : mPath(path) {}

GStringFileReaderBase::~GStringFileReaderBase() = default;

void GStringFileReaderBase::ParseStringFile()
{
    GFileInStream file(mPath);
    ParseStream(file);
}

void GStringFileReaderBase::InitializeDefines()
{
    const char* define = nullptr;
    switch (PSystem::GetPlatformCode()) {
    case 0: define = "QX_OS_MACOSX"; break;
    case 1: define = "QX_OS_LINUX"; break;
    case 2: define = "WIN"; break;
    default: return;
    }
    const GString name(define);
    // The name is looked up first, so parsing again with the same object, or a caller's list that
    // already holds it, adds no duplicate.
    if (mDefines.IndexOf(name) < 0) mDefines.Append(name);
}

void GStringFileReaderBase::CorrectLanguage()
{
    static const struct {
        const char* token;
        const char* language;
    } cCorrections[] = {
        {"English", "enUS"}, {"French", "frFR"}, {"German", "deDE"}, {"Spanish", "esES"}, {"\"Neutral\"", "Neutral"},
    };
    // The match is exact; a code such as "enUS" or an unknown word stays as the header gave it.
    for (const auto& correction : cCorrections)
        if (mLanguageID == GString(correction.token)) {
            mLanguageID = GString(correction.language);
            return;
        }
}

bool GStringFileReaderBase::ProcessSpecialToken(const GString& token, GBin2TextStream& in)
{
    // Also guards the index below; a lone "#" or "/" is no directive or comment and so ends the
    // table.
    if (token.GetLength() < 2) return false;
    if (StartsWith(token, "//")) {
        SkipLine(in);
        return true;
    }
    if (token[0] == u'#') return ProcessDefines(token, in) || ProcessPragmas(token, in);
    if (!StartsWith(token, "/*")) return false;
    const GString close("*/");
    GString next;
    // The words of the comment are read and dropped until one contains the closing mark, wherever
    // in the word it stands.
    while (NextToken(in, next)) {
        const int32_t at = next.Find(close);
        if (at < 0) continue;
        mPending = next.GetSubstring(at + 2, -1);
        return true;
    }
    // The input ended inside the comment. ParseTable takes this as the end of the table, and
    // ParseStream then finds no further header and finishes.
    return false;
}

bool GStringFileReaderBase::ProcessPragmas(const GString&, GBin2TextStream&)
{
    return false;
}

bool GStringFileReaderBase::ProcessDefines(const GString& token, GBin2TextStream& in)
{
    // A block that is read leaves no state behind, so its "#endif" is just a line to drop; nesting
    // is counted only in SkipBlock.
    if (token == GString("#endif")) {
        SkipLine(in);
        return true;
    }
    const bool ifdef = token == GString("#ifdef");
    if (!ifdef && !(token == GString("#ifndef"))) return false;
    GString name;
    if (!NextToken(in, name)) throw GSimpleException(GMessageID::cUnexpectedEndOfData);
    // With "WIN" defined, "#ifdef WIN" compares true with true and its block is read, while
    // "#ifndef WIN" compares true with false and its block is skipped.
    if ((mDefines.IndexOf(name) >= 0) == ifdef)
        SkipLine(in);
    else
        SkipBlock(in);
    return true;
}

void GStringFileReaderBase::SkipBlock(GBin2TextStream& in)
{
    // The depth starts at 1 for the condition the caller has read. A nested "#ifdef" raises it to
    // 2, so the inner "#endif" only brings it back to 1 and the outer block is still skipped.
    for (int32_t depth = 1; depth > 0;) {
        GString token;
        if (!NextToken(in, token)) throw GSimpleException(GMessageID::cUnexpectedEndOfData);  // no "#endif"
        SkipLine(in);
        if (token == GString("#ifdef") || token == GString("#ifndef"))
            ++depth;
        else if (token == GString("#endif"))
            --depth;
    }
}

bool GStringFileReaderBase::NextToken(GBin2TextStream& in, GString& token)
{
    if (mPending.GetLength() > 0) {
        token = mPending;
        mPending.Clear();
        return true;
    }
    return in.ReadString(token);
}

void GStringFileReaderBase::ParseStream(GInStream& source)
{
    InitializeParser();
    InitializeDefines();
    // A word left by an earlier parse must not become the first word of this one.
    mPending.Clear();
    GBufferedInStreamDecorator buffered(source, cFileBufferSize);
    GBin2TextStream in(buffered, nullptr);
    in.CountLines();  // for the data errors, which name the line
    const GString header("StringTable");
    GString token;
    for (;;) {
        bool found = false;
        while (!found && NextToken(in, token)) found = token == header;
        // Running out of words here is the normal end, also for a file without any table.
        if (!found) break;
        if (!NextToken(in, mLanguageID)) mLanguageID.Clear();
        CorrectLanguage();
        GString encodingName;
        NextToken(in, encodingName);
        const GBuffer name = encodingName.GetBuffer(GASCIIEncoding::GetInstance());
        mEncoding = GStringPoolSupport::GetEncoding(name);
        // Earlier dumps headed UTF-8 tables with the encoding's own description.
        if (!mEncoding && name == GBuffer("UTF-8Encoding")) mEncoding = GUTF8Encoding::GetInstance();
        // Has to come before the records, whose quoted text this stream decodes. The setting stays
        // in force while the next header is searched for.
        in.SetEncoding(mEncoding);
        SkipLine(in);
        // Called once language and encoding are both set, so an override can rely on GetLanguageID
        // and GetEncoding.
        HeaderParsed();
        if (!ParseTable(in)) break;
    }
    in.SetEncoding(GASCIIEncoding::GetInstance());
    FinalizeParser();
}

bool GStringFileReaderBase::ParseTable(GBin2TextStream& in)
{
    const GString record("String");
    const GString next("Next,");
    // Starts anew for each table: a first record with "Next," gets ID 1, and one that follows ID
    // 10 gets 11.
    int64_t counter = 0;
    GString token;
    for (;;) {
        if (!NextToken(in, token)) return false;
        if (!(token == record)) {
            // Comments and directives may stand between records; a word like the dump's
            // "EndStringTable" falls through and ends the table.
            if (ProcessSpecialToken(token, in)) continue;
            return true;  // the table ends here; the token is consumed
        }
        GString idToken;
        if (!NextToken(in, idToken)) throw GSimpleException(GMessageID::cUnexpectedEndOfData);  // a record without its ID
        if (idToken == next) {
            // Tested before counting up, so the counter always fits the 32-bit cast at AddString.
            if (counter >= INT32_MAX) throw DataError(idToken, in.GetLineNumber(), "comes after the last ID, 2147483647");
            ++counter;
        } else {
            counter = ParseID(idToken, in.GetLineNumber());
        }
        GString text, part;
        in.SkipWhitespace(false);
        for (;;) {
            part.Clear();
            const __int64 line = in.GetLineNumber();  // where the part starts
            if (!in.ReadQuotedString(part)) {
                if (part.GetLength() > 0) throw GSimpleException(GMessageID::cUnexpectedEndOfData);  // cut off by the end
                break;
            }
            GBuffer units;
            if (part.GetBuffer(units, GUnicodeEncoding::GetInstance()) & GEncoding::cConversionFailed)
                throw DataError(idToken, line, "holds text that is not valid in the table's encoding");
            if (HoldsNul(part, units)) throw DataError(idToken, line, "holds a NUL character in its text");
            // Parts are joined with nothing between them: "Hello " and "world" give "Hello world".
            text += part;
            // Whatever follows the closing quote on the line is dropped, so each line gives at
            // most one part.
            SkipLine(in);
            in.SkipWhitespace(false);
        }
        // A record without any quoted part arrives here with an empty text and is still handed on.
        AddString(static_cast<int32_t>(counter), text);
    }
}

// ---- GStringFileReader

void GStringFileReader::HeaderParsed()
{
    // The pointer is used for all records up to the next header, so the language must not be
    // deleted from the pool during the parse.
    mTable = &GStringPool::GetTable(GetLanguageID());
}

void GStringFileReader::AddString(int32_t id, const GString& text)
{
    if (mTable) mTable->SetString(id, text, GetEncoding());
}
