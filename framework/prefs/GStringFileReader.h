// framework/prefs/GStringFileReader.h - the reader of string files (".lng").
#ifndef FRAMEWORK_PREFS_GSTRINGFILEREADER_H
#define FRAMEWORK_PREFS_GSTRINGFILEREADER_H

#include "GEncoding.h"
#include "GPathName.h"
#include "GString.h"
#include "GTable.h"

#include <cstdint>

class GBin2TextStream;
class GInStream;
class GStringPoolTable;

/// Parses one string file and hands every header and record to the hooks. A file is tokens
/// separated by white space; it holds tables, each a header "StringTable <language>
/// <encoding name>" followed by records "String <ID or Next,> "text" ...", quoted parts on the
/// following lines continuing the text. "//" and "/*" .. "*/" are comments; "#ifdef", "#ifndef"
/// and "#endif" select blocks by the defines. Any other word ends a table. The input is outside
/// data: a record without its ID, a block without its "#endif" or a quoted part that the end of
/// the file cuts off throws GSimpleException 2453 (unexpected end) after the records before it
/// were handed on; so does invalid data (2452, its text naming the record and the line of the
/// fault, for a text the line where its quoted part starts): an ID outside the 32 bits, a
/// "Next," after ID 2147483647, a NUL in a record's text, or text that is not valid in the
/// table's encoding.
class GStringFileReaderBase
{
public:
    /// No file access.
    explicit GStringFileReaderBase(const GPathName& path);
    GStringFileReaderBase(const GStringFileReaderBase&) = default;
    GStringFileReaderBase& operator=(const GStringFileReaderBase&) = default;
    virtual ~GStringFileReaderBase();

    /// Replaces the names for which "#ifdef" holds.
    void SetDefines(const GTable<GString>& defines) { mDefines = defines; }
    /// The language of the last header read.
    const GString& GetLanguageID() const { return mLanguageID; }
    /// Reads the whole file; the file stream's errors pass.
    void ParseStringFile();

protected:
    /// Adds the platform's define ("WIN" on Windows).
    virtual void InitializeDefines();
    /// "English", "French", "German", "Spanish" and the quoted word Neutral become "enUS",
    /// "frFR", "deDE", "esES" and "Neutral".
    virtual void CorrectLanguage();
    /// Comments and directives; false for a token that is neither.
    virtual bool ProcessSpecialToken(const GString& token, GBin2TextStream& in);
    /// No pragma is known: false.
    virtual bool ProcessPragmas(const GString& token, GBin2TextStream& in);
    virtual bool ProcessDefines(const GString& token, GBin2TextStream& in);
    virtual void InitializeParser() {}
    virtual void FinalizeParser() {}
    virtual void HeaderParsed() {}
    virtual void AddString(int32_t id, const GString& text) = 0;

    /// Parses text read from the source, as ParseStringFile does from the file.
    void ParseStream(GInStream& source);
    GEncoding* GetEncoding() const { return mEncoding; }

private:
    /// The next token: one put back by a closing "*/", else the stream's next word.
    bool NextToken(GBin2TextStream& in, GString& token);
    /// Skips a block that a condition left out, up to its "#endif".
    void SkipBlock(GBin2TextStream& in);
    /// Reads the records of one table; false when the file ended.
    bool ParseTable(GBin2TextStream& in);

    GPathName mPath;
    GTable<GString> mDefines;
    GString mLanguageID;
    GEncoding* mEncoding = nullptr;
    GString mPending;
};

/// Stores every record in the string pool's table of the header's language, replacing a text
/// the ID had.
class GStringFileReader : public GStringFileReaderBase
{
public:
    explicit GStringFileReader(const GPathName& path) : GStringFileReaderBase(path) {}

protected:
    /// The table of the header's language becomes the target (made when missing).
    void HeaderParsed() override;
    void AddString(int32_t id, const GString& text) override;

private:
    GStringPoolTable* mTable = nullptr;
};

#endif // FRAMEWORK_PREFS_GSTRINGFILEREADER_H
