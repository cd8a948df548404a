// framework/prefs/GSourceStringAnalyzer.cpp - which string IDs a program's sources use.
#include "GSourceStringAnalyzer.h"

#include "GFileInStream.h"
#include "GFileOutStream.h"
#include "GFileSystemIterator.h"
#include "GInStreamTokenizer.h"
#include "GStringFileReader.h"
#include "GStringPool.h"
#include "GText2BinStream.h"

#include "GPlatformEncoding.h"
#include "GUTF8Encoding.h"
#include "GUnicodeEncoding.h"
#include "GWinAnsiEncoding.h"

#include <algorithm>
#include <cstdio>

namespace {

using Token = GInStreamTokenizer::Token;

// The tokenizer hands back a keyword's value as the token's kind, while plain words, numbers and
// separators have negative kinds. Scope names count up from 10, so the third scope name arrives as
// kind 12 and cannot be mistaken for the two fixed keywords.
constexpr uint32_t cGetString = 0;
constexpr uint32_t cStringPool = 1;
constexpr uint32_t cFirstScope = 10;

// The colon, the parentheses and the comma must stay in this set, because AnalyzeSourceFile
// recognises a call by meeting them as tokens of their own.
const unsigned char cSourceSeparators[] = {' ', ':', ';', '(', ',', ')', '=', '\r', 8, 11, '\n', '\t'};
// The slash and the braces are separators here because AnalyzeSymbolFile finds line comments and
// the ends of an enumerator list by them.
const unsigned char cEnumSeparators[] = {' ', ',', '=', '/', '{', '}', '\t', '\n', '\r'};

GTable<unsigned char> Separators(const unsigned char* bytes, int32_t n)
{
    GTable<unsigned char> table;
    table.AppendArray(bytes, n);
    return table;
}

bool IsWhiteSpace(unsigned char c) { return c == ' ' || c == '\r' || c == 8 || c == 11 || c == '\n' || c == '\t'; }

bool IsSeparator(const GInStreamTokenizer& tokens, int32_t kind, unsigned char c)
{
    // The kind is tested first, so that a word or number that merely starts with the character is
    // not taken for the separator.
    return kind == GInStreamTokenizer::cSeparator && tokens.GetTokenBuffer()[0] == c;
}

bool IsNumber(int32_t kind) { return kind == GInStreamTokenizer::cInteger || kind == GInStreamTokenizer::cReal; }

GBuffer Trimmed(const GBuffer& token)
{
    // Only blanks are cut, not tabs. For a token of nothing but blanks the first loop moves start
    // up to end, and the result is empty.
    int32_t start = 0, end = token.GetLength();
    while (start < end && token[start] == ' ') ++start;
    while (end > start && token[end - 1] == ' ') --end;
    GBuffer trimmed;
    token.GetSubBuffer(trimmed, start, end - start);
    return trimmed;
}

template <class T>
void AddUnique(std::vector<T>& list, const T& value)
{
    if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
}

/// The value of a plain decimal number of 32 bits ("0", "2450"; not "02450" or "2400+50").
bool ReadPlainDecimal(const GBuffer& text, int32_t& value)
{
    const int32_t n = text.GetLength();
    // Ten digits at most keep the sum far inside 64 bits: "9999999999" is still counted correctly
    // and then refused by the INT32_MAX test below. On every refusal the caller's value stays
    // unchanged.
    if (n == 0 || n > 10 || (n > 1 && text[0] == '0')) return false;
    int64_t number = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        number = number * 10 + (text[i] - '0');
    }
    if (number > INT32_MAX) return false;
    value = static_cast<int32_t>(number);
    return true;
}

/// Source bytes as text: UTF-8 when they are that, else the system's code page.
GString SourceText(const GBuffer& bytes)
{
    const GEncoding* encoding = GUTF8Encoding::GetInstance();
    // The bytes are tested before decoding, since the same bytes could be either encoding. The
    // platform encoding may be null, and WinAnsi then takes its place.
    if (!GString::AreCompatible(bytes, encoding)) {
        encoding = GPlatformEncoding::GetInstance();
        if (!encoding) encoding = GWinAnsiEncoding::GetInstance();
    }
    return GString(bytes, encoding, true);
}

/// A text for one field: its tabs and line breaks would end the field or the line.
GString FieldText(const GString& text)
{
    GString field;
    const int32_t n = text.GetLength();
    for (int32_t i = 0; i < n; ++i) {
        const GUniChar c = text[i];
        if (c == u'\t') {
            field += GString("\\t");
        } else if (c == u'\r' || c == u'\n') {
            field += GString("\\n");
            // A carriage return followed by a line feed is one line break, so the second character
            // is skipped and "a\r\nb" gives one "\n" mark instead of two.
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
        } else {
            field += c;
        }
    }
    return field;
}

} // namespace

GSourceStringAnalyzer::GSourceStringAnalyzer(const GTable<GPathName>& sourceFolders,
                                             const GTable<GPathName>& symbolFiles,
                                             const GTable<GPathName>& stringFiles, const GTable<GBuffer>& scopeNames)
    : mSourceFolders(sourceFolders), mSymbolFiles(symbolFiles), mStringFiles(stringFiles), mScopeNames(scopeNames)
{
}

GSourceStringAnalyzer::~GSourceStringAnalyzer() = default;

void GSourceStringAnalyzer::Initialize()
{
    // The elements are single bytes, so sizeof is also their number. An array with wider elements
    // would need a division here.
    mSeparators = Separators(cSourceSeparators, sizeof cSourceSeparators);
    mKeywords.RemoveAll();
    mKeywords.Put(GBuffer("GetString"), cGetString);
    mKeywords.Put(GBuffer("GStringPool"), cStringPool);
    for (int32_t i = 0; i < mScopeNames.GetCount(); ++i)
        mKeywords.Put(mScopeNames[i], cFirstScope + static_cast<uint32_t>(i));
    // All symbol files share mSymbols and are read in the given order, so an enumerator may be set
    // to a name from an earlier file. This has to be finished before any source file is analysed,
    // because names are looked up at the moment they are met.
    for (int32_t i = 0; i < mSymbolFiles.GetCount(); ++i) AnalyzeSymbolFile(mSymbolFiles[i]);
    for (int32_t i = 0; i < mStringFiles.GetCount(); ++i) GStringFileReader(mStringFiles[i]).ParseStringFile();
}

void GSourceStringAnalyzer::Analyze()
{
    Initialize();
    for (int32_t f = 0; f < mSourceFolders.GetCount(); ++f) {
        constexpr int32_t cFiles = 1, cFolders = 2;
        std::vector<GPathName> sources;
        for (GFileSystemIterator it(mSourceFolders[f], cFiles, cFolders); it != GFileSystemIterator::cEnd; ++it) {
            GString extension = it->GetExtension();
            extension.ToLower();
            if (extension == GString("cpp")) sources.push_back(*it);
        }
        // The system's order of a folder's entries differs between file systems.
        std::sort(sources.begin(), sources.end(), [](const GPathName& a, const GPathName& b) {
            return GString::IsLessThan(a.GetCrossPlatformString(), b.GetCrossPlatformString());
        });
        for (const GPathName& source : sources) AnalyzeSourceFile(source);
    }
}

void GSourceStringAnalyzer::AnalyzeSymbolFile(const GPathName& path)
{
    // The file is read twice, once here for enumerations and once for constants, because the two
    // passes need different keywords and separators.
    GDict<GBuffer, uint32_t> keywords;
    keywords.Put(GBuffer("enum"), 0);
    GFileInStream file(path);
    GInStreamTokenizer tokens(file, keywords, Separators(cEnumSeparators, sizeof cEnumSeparators));
    bool ended = false;
    while (!ended) {
        int32_t kind = tokens.GetNextToken();
        if (kind == GInStreamTokenizer::cEnd) break;
        if (kind != 0) continue;
        // Whatever stands between "enum" and its brace, such as the type's name, is passed over
        // here and never taken for an enumerator.
        while ((kind = tokens.GetNextToken()) != GInStreamTokenizer::cEnd && !IsSeparator(tokens, kind, '{')) {}
        ended = kind == GInStreamTokenizer::cEnd;

        GBuffer pending;
        bool isPending = false;
        int64_t running = 0;
        // After an enumerator set to a name without a value, the ones after it have none either.
        bool runningKnown = true;
        // Gives the pending name its value and sets the count for the next one. In "A, B = 5, C,
        // D," A gets 0 at its comma, B gets 5 at the number, and C and D get 6 and 7 at their
        // commas.
        const auto assign = [&](int64_t value) {
            mSymbols.Put(pending, static_cast<int32_t>(value));
            running = value + 1;
            runningKnown = true;
            isPending = false;
        };
        while (!ended) {
            kind = tokens.GetNextToken();
            const GBuffer& token = tokens.GetTokenBuffer();
            if (kind == GInStreamTokenizer::cEnd) {
                ended = true;
            } else if (kind == GInStreamTokenizer::cSeparator) {
                if (token[0] == '}') break;  // a name pending here gets no value
                if (token[0] == ',' && isPending) {
                    if (runningKnown) assign(running);
                    isPending = false;
                } else if (token[0] == '/') {
                    // A slash drops the rest of its line, so the words of a line comment do not
                    // become enumerators. A name still pending survives the skip and gets its
                    // value at a comma on a later line.
                    while ((kind = tokens.GetNextToken()) != GInStreamTokenizer::cEnd &&
                           !IsSeparator(tokens, kind, '\n') && !IsSeparator(tokens, kind, '\r')) {}
                    ended = kind == GInStreamTokenizer::cEnd;
                }
            } else if (IsNumber(kind)) {
                if (isPending) assign(tokens.GetInt64());
            } else if (!isPending) {
                pending = Trimmed(token);
                // The equals sign itself is ignored, so the state is only whether a name is
                // waiting: the first word is the enumerator, and a second word before the comma is
                // the name it is set to.
                isPending = true;
            } else if (const int32_t* value = mSymbols.GetValuePtr(token)) {
                assign(*value);
            } else {
                isPending = false;
                // In "A = kOther, B, C = 7, D," with kOther unknown, A and B get no value, C gets
                // 7 and thereby makes the count known again, and D gets 8.
                runningKnown = false;
            }
        }
    }
    AnalyzeSymbolFileForConstDefinitions(path);
}

void GSourceStringAnalyzer::AnalyzeSymbolFileForConstDefinitions(const GPathName& path)
{
    GDict<GBuffer, uint32_t> keywords;
    keywords.Put(GBuffer("const"), 0);
    keywords.Put(GBuffer("static"), 1);
    keywords.Put(GBuffer("Int32"), 2);
    GFileInStream file(path);
    GInStreamTokenizer tokens(file, keywords, Separators(cSourceSeparators, sizeof cSourceSeparators));
    // 0 a statement starts, 1 a name seen, 2 the name and "=", 3 the rest of the statement.
    int32_t state = 0;
    GBuffer name;
    for (int32_t kind; (kind = tokens.GetNextToken()) != GInStreamTokenizer::cEnd;) {
        // Keywords are accepted only before the name. "static const Int32 kName = 100;" stays in
        // state 0 up to kName, then goes through 1 and 2 to the number, which is stored. With
        // another type, as in "const long kName = 100;", "long" takes the name's place and kName
        // moves the state to 3, so nothing is stored.
        if (kind >= 0) {
            if (state != 0) state = 3;
        } else if (kind == GInStreamTokenizer::cWord) {
            if (state == 0) name = Trimmed(tokens.GetTokenBuffer());
            state = state == 0 ? 1 : 3;
        } else if (IsNumber(kind)) {
            if (state == 2) mSymbols.Put(name, tokens.GetInt());
            state = 3;
        } else {
            const unsigned char c = tokens.GetTokenBuffer()[0];
            if (c == ';') state = 0;
            else if (c == '=') state = state == 1 ? 2 : 3;
            else if (!IsWhiteSpace(c)) state = 3;
        }
    }
}

void GSourceStringAnalyzer::AnalyzeSourceFile(const GPathName& path)
{
    const GEncoding* console = GPlatformEncoding::GetInstance();
    const GBuffer leaf = path.GetLeaf().GetBuffer(console ? console : GWinAnsiEncoding::GetInstance());
    std::fputs("Analyzing: ", stdout);
    // The name is written by its length, as the buffer holds bytes in the console's encoding and
    // no terminator is relied on.
    std::fwrite(leaf.GetRawData(), 1, static_cast<size_t>(leaf.GetLength()), stdout);
    std::fputs("\n", stdout);

    FileRecord record;
    record.mPath = path;
    GFileInStream file(path);
    GInStreamTokenizer tokens(file, mKeywords, mSeparators);
    // How far a sequence "GStringPool::GetString(" (1 to 4 tokens seen) or "Scope::" (11 to
    // 12) has come; 0 between them. A token that breaks a sequence is consumed.
    int32_t step = 0;
    for (int32_t kind; (kind = tokens.GetNextToken()) != GInStreamTokenizer::cEnd;) {
        const bool colon = IsSeparator(tokens, kind, ':');
        switch (step) {
        // The casts keep the comparisons signed. Compared as unsigned, the negative kinds of
        // ordinary words and separators would be huge numbers and each would pass for a scope
        // name.
        case 0: step = kind == static_cast<int32_t>(cStringPool) ? 1 : kind >= static_cast<int32_t>(cFirstScope) ? 11 : 0; break;
        case 1:
        case 2: step = colon ? step + 1 : 0; break;
        case 3: step = kind == static_cast<int32_t>(cGetString) ? 4 : 0; break;
        case 4: {
            step = 0;
            if (!IsSeparator(tokens, kind, '(')) break;
            GBuffer argument;
            // The first argument is put together from its tokens without white space, while colons
            // are kept: "( Ids::kTitle, x)" gives "Ids::kTitle". A scope name inside the call is
            // consumed here, so step 13 does not record it a second time.
            while ((kind = tokens.GetNextToken()) != GInStreamTokenizer::cEnd && !IsSeparator(tokens, kind, ')') &&
                   !IsSeparator(tokens, kind, ','))
                if (kind != GInStreamTokenizer::cSeparator || !IsWhiteSpace(tokens.GetTokenBuffer()[0]))
                    argument += tokens.GetTokenBuffer();
            if (kind == GInStreamTokenizer::cEnd) break;  // the file ends inside the call
            // Classify reads the first byte, so an empty argument must not reach it.
            if (argument.GetLength() > 0) Classify(argument, record);
            break;
        }
        case 11: step = colon ? 12 : 0; break;
        case 12: step = colon ? 13 : 0; break;
        case 13: {
            step = 0;
            const GBuffer name = Trimmed(tokens.GetTokenBuffer());
            // After a scope, a name missing from the symbols is dropped without a trace, whereas
            // Classify keeps it as unknown. The name is stored without its scope.
            if (const int32_t* value = mSymbols.GetValuePtr(name)) AddUnique(record.mNamedIDs, NamedID{name, *value});
            break;
        }
        }
    }
    // This waits for the end of the file because it reads the whole file again for all unknown
    // names together.
    if (!record.mUnknownIdentifiers.empty()) ResolveLocalConstants(record);
    mResults.push_back(record);
}

void GSourceStringAnalyzer::Classify(const GBuffer& argument, FileRecord& record) const
{
    if (argument[0] >= '0' && argument[0] <= '9') {
        int32_t id = 0;
        if (ReadPlainDecimal(argument, id))
            AddUnique(record.mDirectIDs, id);
        else
            AddUnique(record.mFormulas, argument);
        return;
    }
    if (const int32_t* value = mSymbols.GetValuePtr(argument)) {
        AddUnique(record.mNamedIDs, NamedID{argument, *value});
        return;
    }
    // The argument is first looked up as a whole, then by the part after its last colon: in
    // "Ids::kTitle" that colon is at 4, which leaves "kTitle". The record keeps the full spelling.
    int32_t lastColon = -1;
    for (int32_t i = 1; i < argument.GetLength(); ++i)
        if (argument[i] == ':') lastColon = i;
    if (lastColon > 0) {
        GBuffer name;
        argument.GetSubBuffer(name, lastColon + 1, argument.GetLength() - lastColon - 1);
        if (const int32_t* value = mSymbols.GetValuePtr(name)) {
            AddUnique(record.mNamedIDs, NamedID{argument, *value});
            return;
        }
    }
    AddUnique(record.mUnknownIdentifiers, argument);
}

void GSourceStringAnalyzer::ResolveLocalConstants(FileRecord& record) const
{
    // The copy is needed because resolved names are erased from the record's list during the loop,
    // while a keyword's kind must go on being the index of its name.
    const std::vector<GBuffer> unknown = record.mUnknownIdentifiers;
    GDict<GBuffer, uint32_t> keywords;
    for (size_t i = 0; i < unknown.size(); ++i) keywords.Put(unknown[i], static_cast<uint32_t>(i));
    GFileInStream file(record.mPath);
    GInStreamTokenizer tokens(file, keywords, mSeparators);
    int32_t pending = -1;
    bool equals = false;
    for (int32_t kind; (kind = tokens.GetNextToken()) != GInStreamTokenizer::cEnd;) {
        if (kind >= 0) {
            pending = kind;
            equals = false;
            continue;
        }
        if (pending < 0) continue;
        if (kind == GInStreamTokenizer::cSeparator) {
            const unsigned char c = tokens.GetTokenBuffer()[0];
            if (IsWhiteSpace(c)) continue;
            // Only a single equals sign leads on to a number. In "kTitle == 5" the second one
            // falls through and clears the pending name, so a comparison does not define a
            // constant.
            if (c == '=' && !equals) {
                equals = true;
                continue;
            }
        } else if (kind == GInStreamTokenizer::cInteger && equals) {
            const int64_t value = tokens.GetInt64();
            const GBuffer& name = unknown[static_cast<size_t>(pending)];
            auto found = std::find(record.mUnknownIdentifiers.begin(), record.mUnknownIdentifiers.end(), name);
            // The first fitting number wins: the name is then gone from the list, and later
            // assignments to it find nothing to move.
            if (value >= 1 && value <= INT32_MAX && found != record.mUnknownIdentifiers.end()) {
                AddUnique(record.mNamedIDs, NamedID{name, static_cast<int32_t>(value)});
                record.mUnknownIdentifiers.erase(found);
            }
        }
        pending = -1;
    }
}

void GSourceStringAnalyzer::GenerateReport(const GPathName& reportPath) const
{
    if (reportPath.IsEmpty()) return;
    const GTable<GString>& languages = GStringPool::GetAvailableLanguages();
    GFileOutStream file(reportPath, true);
    {
        GText2BinStream out(file, GUnicodeEncoding::GetInstance());
        out.Write("Source File\tString name in source\tType\tString number");
        // The columns follow the order of the available languages, and WriteReportLine goes
        // through the same table, so both loops must change together.
        for (int32_t i = 0; i < languages.GetCount(); ++i) {
            out.Write("\t");
            out.Write(languages[i]);
        }
        out.WriteEOL();
        for (const FileRecord& record : mResults) {
            const GString leaf = record.mPath.GetLeaf();
            for (int32_t id : record.mDirectIDs) WriteReportLine(out, leaf, GBuffer(), "direct", id);
            for (const NamedID& named : record.mNamedIDs)
                WriteReportLine(out, leaf, named.mName, "enum or const", named.mValue);
            for (const GBuffer& formula : record.mFormulas) WriteReportLine(out, leaf, formula, "formula", 0);
            for (const GBuffer& name : record.mUnknownIdentifiers)
                WriteReportLine(out, leaf, name, "unknown identifier", 0);
        }
    }
    // The text stream's scope has ended by now, so it is destroyed before the file is flushed.
    file.Flush();
}

void GSourceStringAnalyzer::WriteReportLine(GText2BinStream& out, const GString& file, const GBuffer& name,
                                            const char* type, int32_t id)
{
    out.Write(file);
    out.Write("\t");
    out.Write(SourceText(name));
    out.Write("\t");
    out.Write(type);
    out.Write("\t");
    if (id > 0) out.Write(GString(id));
    out.Write("\t");
    const GTable<GString>& languages = GStringPool::GetAvailableLanguages();
    for (int32_t i = 0; i < languages.GetCount(); ++i) {
        if (id > 0) out.Write(FieldText(GStringPool::GetString(languages[i], id)));
        // The tab is written even when there is no text, which keeps the columns in line.
        out.Write("\t");
    }
    out.WriteEOL();
}
