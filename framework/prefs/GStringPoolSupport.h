// framework/prefs/GStringPoolSupport.h - feeding the string pool from built-in tables and string files.
#ifndef FRAMEWORK_PREFS_GSTRINGPOOLSUPPORT_H
#define FRAMEWORK_PREFS_GSTRINGPOOLSUPPORT_H

#include "GBuffer.h"
#include "GEncoding.h"
#include "GPathName.h"
#include "GString.h"
#include "GStringLookup.h"
#include "GTable.h"

#include <cstdint>

/// Static functions that fill the string pool.
class GStringPoolSupport
{
public:
    /// Registers `count` rows as default texts of the language's table (made when missing):
    /// each text is decoded with the named encoding after its line breaks became the platform's
    /// (or, with `hex`, after its hex digits became bytes, backslash-n the platform line ending
    /// and backslash-t a tab), and stored with SetDefaultString, so a text the table already has
    /// (from a string file) stays. Texts of an encoding name that GetEncoding does not know are
    /// stored empty, with a null encoding.
    static void AddStringPoolData(const GBuffer& language, const char* encodingName, const GStringPoolDataStruct* rows,
                                  int32_t count, bool hex);
    /// The encoding singleton of an exact name ("WinAnsiEncoding", "MacRomanEncoding",
    /// "UnicodeEncoding", "ShiftJISEncoding", "UTF8Encoding"), or null.
    static GEncoding* GetEncoding(const GBuffer& name);

    /// Nothing to set up: the string pool's own Initialize makes its tables.
    static void Initialize() {}
    /// The default string-file parameters count as not set again; the values stay.
    static void Finalize() { sDefaultStringFileParamsSet = false; }

    // String files. A file of the folder is a string file of a language when its extension is
    // "lng" in any case, and its leaf without extension, upper-cased and ASCII, is at least as
    // long as prefix, language code and version together, starts with the prefix as given,
    // holds the upper-cased language code anywhere, and the `versionLength` characters after the
    // prefix read as a number between the lowest and the highest version.

    /// Records where the string files lie; each language is read on its first request.
    static void ReadStringFiles(const GPathName& folder, const GString& prefix, int32_t minVersion, int32_t maxVersion,
                                int32_t versionLength);
    /// The recorded values; false, with the arguments unchanged, when none are recorded.
    static bool GetDefaultStringFileParams(GPathName& folder, GString& prefix, int32_t& minVersion, int32_t& maxVersion,
                                           int32_t& versionLength);
    /// Parses every string file of the language in the folder at once, in the folder's order;
    /// returns how many. The records go to the tables that the files' headers name.
    static int32_t ReadStringFiles(const GPathName& folder, const GString& prefix, int32_t minVersion,
                                   int32_t maxVersion, int32_t versionLength, const GString& language);
    /// ReadStringFiles with the recorded values; 0 without a recorded folder.
    static int32_t ReadDefaultStringFile(const GString& language);
    /// When the folder holds a file "wc*.lng" (any case), reads every string file of the prefix
    /// and then of the prefix "WC" at once; otherwise records the values as ReadStringFiles does.
    static void ReadStringFilesAndWildCardFiles(const GPathName& folder, const GString& prefix, int32_t minVersion,
                                                int32_t maxVersion, int32_t versionLength);
    static bool IsStringFile(const GPathName& path, const GString& prefix, int32_t minVersion, int32_t maxVersion,
                             int32_t versionLength, const GString& language);
    /// Of any language.
    static bool IsStringFile(const GPathName& path, const GString& prefix, int32_t minVersion, int32_t maxVersion,
                             int32_t versionLength);
    /// Empties the table, then appends the language of every string file of the recorded folder,
    /// as the language cache learns it (parsing files it has no record of); repeats stay.
    static void GetDefaultAvailableLanguages(GTable<GString>& languages);
    /// "zhCN" gives "zh-Hans", "zhTW" "zh-Hant"; any other code gets "-" after two characters.
    static GString ToIETF(const GString& code);

    // The developer dump of every table into string files, for translators. It acts only when
    // the marker file "HarbrixStringFiles.prefs" lies beside the application's executable.

    /// The start of the dump's file names.
    static void SetProductPrefix(const GString& prefix) { sProductPrefix = prefix; }
    static void CloseStringPools() { sStringPoolsClosed = true; }
    static void OpenStringPools() { sStringPoolsClosed = false; }
    /// Sets `marker` to the marker's path beside the executable; whether it exists.
    static bool NeedToWriteStringFiles(GPathName& marker);
    /// With the marker, writes every table into "StringFiles/strings from run <runName>
    /// UTC_<ddMMyyyy>_<HHmm>_<process ID>" below the marker's "General"/"OutputFolder" (the
    /// marker's own folder when that is empty, which is then stored there). One file per
    /// language and encoding, "<prefix>__StringFile_<language>_<n>.lng"; each reads back
    /// through GStringFileReader into the same texts. A GSimpleException ends the dump silently,
    /// leaving the files already written; the pool is not changed.
    static void WriteStringFiles(const GString& runName);

    /// One text of the dump.
    struct SortElement
    {
        GEncoding* mEncoding;
        int32_t mID;
        GString mText;
    };
    /// Orders by encoding (by name, no encoding first), then by ascending ID.
    static bool CompareStringData(const SortElement& a, const SortElement& b);

    /// Whether default parameters for reading string files were given.
    static bool sDefaultStringFileParamsSet;

private:
    /// Writes every table into the folder, made when missing.
    static void WriteStringFiles(const GPathName& folder);

    static GString sProductPrefix;
    /// Set by CloseStringPools and by a dump; nothing reads it.
    static bool sStringPoolsClosed;
    static GPathName sLNGFolder;
    static GString sPrefix;
    static int32_t sMinVersion;
    static int32_t sMaxVersion;
    static int32_t sVersionLength;
};

#endif // FRAMEWORK_PREFS_GSTRINGPOOLSUPPORT_H
