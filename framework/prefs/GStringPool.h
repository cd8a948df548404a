// framework/prefs/GStringPool.h - the process-wide store of localised texts by string ID.
#ifndef FRAMEWORK_PREFS_GSTRINGPOOL_H
#define FRAMEWORK_PREFS_GSTRINGPOOL_H

#include "GDict.h"
#include "GEncoding.h"
#include "GString.h"
#include "GTable.h"

#include <cstdint>

/// One text of a language table and the encoding it came in (null when its source named an
/// encoding that is not known).
struct GStringPoolEntry
{
    GString mText;
    GEncoding* mEncoding = nullptr;
};

G_DECLARE_RELOCATABLE(GStringPoolEntry);

/// The texts of one language by string ID. Only GStringPool makes and destroys tables; others
/// get references. Each text has storage of its own, so that a reference to it stays valid
/// while the table grows.
class GStringPoolTable
{
public:
    GStringPoolTable(const GStringPoolTable& other);
    GStringPoolTable& operator=(const GStringPoolTable& other);

    /// Inserts the text, or replaces text and encoding of the ID.
    void SetString(int32_t id, const GString& text, GEncoding* encoding);
    /// Inserts the text only when the ID has none; an existing text stays.
    void SetDefaultString(int32_t id, const GString& text, GEncoding* encoding);
    /// The stored text, or null. Valid while the ID stays in the table; a later SetString of the
    /// ID changes the text in place.
    GString* FindStringForID(int32_t id);
    const GString* FindStringForID(int32_t id) const;
    /// Empties `strings`, then copies every ID and text into it.
    void GetAllStrings(GDict<int32_t, GString>& strings) const;

private:
    friend class GStringPool;
    friend class GStringPoolSupport;  // the dump writes every entry with its encoding

    GStringPoolTable() = default;
    ~GStringPoolTable();
    void DeleteAll();

    GDict<int32_t, GStringPoolEntry*> mStrings;
};

/// Static store of one table per language code plus the language-neutral table "Neutral".
/// Codes compare exactly: "enus" is not "enUS". No locking: used on the thread that starts the
/// framework and on the UI thread. Lookups before Initialize and after Finalize find nothing.
/// While it runs, GStringLookup's calls (the layers below) reach it.
class GStringPool
{
public:
    /// Makes "enUS" current with an empty table, and the empty "Neutral" table.
    static void Initialize();
    /// Destroys every table and clears the languages.
    static void Finalize();

    /// The text from the first of the neutral, the current and the English table that has the
    /// ID; GString::cEmptyString otherwise. Valid while its language stays in the pool, also
    /// when tables grow and more are made.
    static const GString& GetString(int32_t id);
    /// The same search; false and an emptied `text` when no table has the ID.
    static bool GetString(int32_t id, GString& text);
    /// Empties `texts`, then appends the texts of firstID, firstID + 1, ... (with the same
    /// fall-back) up to the first ID that no table has.
    static void GetStringList(int32_t firstID, GTable<GString>& texts);
    static GTable<GString> GetStringList(int32_t firstID);
    /// The text of the ID in that language's table only, without fall-back; the language's
    /// string files are read on its first request.
    static const GString& GetString(const GString& language, int32_t id);
    static bool GetString(const GString& language, int32_t id, GString& text);

    /// Makes the language current when it has a table (its string files read on its first
    /// request), otherwise "enUS"; returns whether it has one.
    static bool SetLanguage(const GString& language);
    /// Copies the current language code.
    static void GetLanguage(GString& language);
    /// Removes the language and its table; the current language becomes "enUS" first when it
    /// was the one. "enUS" and "Neutral" are never removed. The language counts as read still.
    static void DeleteLanguage(const GString& language);
    /// The language's table; an empty one is made and registered when it has none. Reads no
    /// files.
    static GStringPoolTable& GetTable(const GString& language);
    /// The languages that have a table, then those of the recorded string files not among them;
    /// made on the first call and kept until Finalize.
    static const GTable<GString>& GetAvailableLanguages();
    static int32_t GetNumAvailableLanguages();

    /// Makes a language current for its scope and restores the earlier one.
    class TempLanguageForcer
    {
    public:
        explicit TempLanguageForcer(const GString& language);
        TempLanguageForcer(const TempLanguageForcer& other) = default;
        TempLanguageForcer& operator=(const TempLanguageForcer&) = delete;
        ~TempLanguageForcer();
        /// Whether the current language differs from the one saved.
        bool WasForced() const;

    private:
        GString mSaved;
    };

    static GString cNeutral;

private:
    friend class GStringPoolSupport;  // the dump walks every table, the neutral one included

    /// The registered table of the language, or null; reads nothing.
    static GStringPoolTable* FindTable(const GString& language);
    /// The language's table, its string files read first when it has none and was never read;
    /// null when it has none after that.
    static GStringPoolTable* GetStringPoolTable(const GString& language);

    static GString sCurrentLanguage;
    static GStringPoolTable* sNeutralTable;
    static GStringPoolTable* sCurrentLanguageTable;
    static GStringPoolTable* sEnglishTable;
    static GDict<GString, GStringPoolTable*> sStringPoolTables;
    /// Codes that have a table, in order of creation; "Neutral" is never among them.
    static GTable<GString> sLanguages;
    /// Codes whose string files were read on demand.
    static GTable<GString> sLanguagesRead;
    static GTable<GString> sAvailableLanguages;
    static bool sAvailableLanguagesCached;
};

#endif // FRAMEWORK_PREFS_GSTRINGPOOL_H
