// framework/prefs/GSourceStringAnalyzer.h - which string IDs a program's sources use.
#ifndef FRAMEWORK_PREFS_GSOURCESTRINGANALYZER_H
#define FRAMEWORK_PREFS_GSOURCESTRINGANALYZER_H

#include "GBuffer.h"
#include "GDict.h"
#include "GPathName.h"
#include "GString.h"
#include "GTable.h"

#include <cstdint>
#include <vector>

class GText2BinStream;

/// A developer tool: scans the "cpp" files of source folders for calls of
/// GStringPool::GetString and for Scope::Name uses of named string constants, resolves names
/// through the enumerations and "const Int32" constants of symbol files (and constants the
/// source file defines itself), and reports every use with its ID and its text in every
/// available language of the string pool, which the given string files fill. Sources are
/// tokenized, not compiled: a call written with blanks ("GStringPool :: GetString") is not seen.
class GSourceStringAnalyzer
{
public:
    /// Keeps copies; nothing is read yet. The scope names prefix string constants (Scope::Name).
    GSourceStringAnalyzer(const GTable<GPathName>& sourceFolders, const GTable<GPathName>& symbolFiles,
                          const GTable<GPathName>& stringFiles, const GTable<GBuffer>& scopeNames);
    GSourceStringAnalyzer(const GSourceStringAnalyzer&) = default;
    GSourceStringAnalyzer& operator=(const GSourceStringAnalyzer&) = default;
    virtual ~GSourceStringAnalyzer();

    /// Reads the symbol files, loads the string files into the string pool, then analyses the
    /// "cpp" files (any letter case) of the source folders and their subfolders, each folder's
    /// in the order of their paths, printing "Analyzing: <leaf>" for each. The file streams'
    /// errors pass.
    virtual void Analyze();
    /// Writes the tab-separated report as UTF-16 text, replacing the file; nothing for an empty
    /// path. One line per use found: file leaf, name in the source, type ("direct", "enum or
    /// const", "formula", "unknown identifier"), ID, then the ID's text in each available
    /// language (no fall-back; a tab or line break in a text written as "\t" or "\n"), each
    /// field followed by a tab. Uses without an ID above 0 leave the ID and the texts empty.
    void GenerateReport(const GPathName& reportPath) const;

private:
    struct NamedID
    {
        GBuffer mName;
        int32_t mValue;
        bool operator==(const NamedID& other) const { return mValue == other.mValue && mName == other.mName; }
    };
    /// The uses found in one file, each list in order of first finding, without repeats.
    struct FileRecord
    {
        GPathName mPath;
        std::vector<int32_t> mDirectIDs;
        std::vector<NamedID> mNamedIDs;
        /// Arguments that start with a digit but are no plain decimal number.
        std::vector<GBuffer> mFormulas;
        std::vector<GBuffer> mUnknownIdentifiers;
    };

    void Initialize();
    /// The enumerators of every "enum { ... }", then the constants.
    void AnalyzeSymbolFile(const GPathName& path);
    /// Statements "const Int32 kName = 100;" ("static" may stand among the keywords).
    void AnalyzeSymbolFileForConstDefinitions(const GPathName& path);
    void AnalyzeSourceFile(const GPathName& path);
    /// Sorts an argument of GetString into the record.
    void Classify(const GBuffer& argument, FileRecord& record) const;
    /// Names of unknown identifiers that the file itself sets to a number of at least 1.
    void ResolveLocalConstants(FileRecord& record) const;
    /// `id` 0 or below: the ID and the texts stay empty.
    static void WriteReportLine(GText2BinStream& out, const GString& file, const GBuffer& name, const char* type,
                                int32_t id);

    GTable<GPathName> mSourceFolders;
    GTable<GPathName> mSymbolFiles;
    GTable<GPathName> mStringFiles;
    GTable<GBuffer> mScopeNames;
    GTable<unsigned char> mSeparators;
    GDict<GBuffer, uint32_t> mKeywords;
    GDict<GBuffer, int32_t> mSymbols;
    std::vector<FileRecord> mResults;
};

#endif // FRAMEWORK_PREFS_GSOURCESTRINGANALYZER_H
