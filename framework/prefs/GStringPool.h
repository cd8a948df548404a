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
/// get references.
class GStringPoolTable
{
public:
    GStringPoolTable(const GStringPoolTable& other) = default;
    GStringPoolTable& operator=(const GStringPoolTable& other) = default;

    /// Inserts the text, or replaces text and encoding of the ID.
    void SetString(int32_t id, const GString& text, GEncoding* encoding);
    /// Inserts the text only when the ID has none; an existing text stays.
    void SetDefaultString(int32_t id, const GString& text, GEncoding* encoding);
    /// The stored text, or null. Valid until the table next changes.
    GString* FindStringForID(int32_t id);
    const GString* FindStringForID(int32_t id) const;
    /// Empties `strings`, then copies every ID and text into it.
    void GetAllStrings(GDict<int32_t, GString>& strings) const;

private:
    friend class GStringPool;

    GStringPoolTable() = default;
    ~GStringPoolTable() = default;

    GDict<int32_t, GStringPoolEntry> mStrings;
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
    /// ID; GString::cEmptyString otherwise. Valid until the table holding it changes.
    static const GString& GetString(int32_t id);
    /// The same search; false and an emptied `text` when no table has the ID.
    static bool GetString(int32_t id, GString& text);
    /// Empties `texts`, then appends the texts of firstID, firstID + 1, ... (with the same
    /// fall-back) up to the first ID that no table has.
    static void GetStringList(int32_t firstID, GTable<GString>& texts);
    static GTable<GString> GetStringList(int32_t firstID);
    /// The text of the ID in that language's table only, without fall-back.
    static const GString& GetString(const GString& language, int32_t id);
    static bool GetString(const GString& language, int32_t id, GString& text);

    /// Makes the language current when it has a table, otherwise "enUS"; returns whether it has
    /// one.
    static bool SetLanguage(const GString& language);
    /// Copies the current language code.
    static void GetLanguage(GString& language);
    /// The language's table; an empty one is made and registered when it has none.
    static GStringPoolTable& GetTable(const GString& language);

    static GString cNeutral;

private:
    /// The registered table of the language, or null.
    static GStringPoolTable* GetStringPoolTable(const GString& language);

    static GString sCurrentLanguage;
    static GStringPoolTable* sNeutralTable;
    static GStringPoolTable* sCurrentLanguageTable;
    static GStringPoolTable* sEnglishTable;
    static GDict<GString, GStringPoolTable*> sStringPoolTables;
    /// Codes that have a table, in order of creation; "Neutral" is never among them.
    static GTable<GString> sLanguages;
};

#endif // FRAMEWORK_PREFS_GSTRINGPOOL_H
