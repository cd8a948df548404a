// framework/prefs/GStringPool.cpp - the process-wide store of localised texts by string ID.
#include "GStringPool.h"

#include "GStringLookup.h"
#include "GStringPoolSupport.h"

// Keeps one table of texts per language and answers lookups by ID. A lookup without a language
// tries the neutral, current and English tables in turn; one that names a language goes through
// GetStringPoolTable, which may first have string files read, and their reader adds texts through
// GetTable. All state is static: sStringPoolTables owns the tables, while sNeutralTable,
// sCurrentLanguageTable and sEnglishTable only point into it and must be changed along with it.
// Initialize sets up the tables before it installs the lookup hooks, and Finalize undoes this in
// reverse.
GString GStringPool::cNeutral;
GString GStringPool::sCurrentLanguage;
GStringPoolTable* GStringPool::sNeutralTable = nullptr;
GStringPoolTable* GStringPool::sCurrentLanguageTable = nullptr;
GStringPoolTable* GStringPool::sEnglishTable = nullptr;
GDict<GString, GStringPoolTable*> GStringPool::sStringPoolTables;
GTable<GString> GStringPool::sLanguages;
GTable<GString> GStringPool::sLanguagesRead;
GTable<GString> GStringPool::sAvailableLanguages;
bool GStringPool::sAvailableLanguagesCached = false;

namespace {

// Made on each use: an ASCII string keeps the encoding instance it was made with.
GString English() { return GString("enUS"); }

// A null table counts as one without the ID, which lets the searches run before Initialize and
// after Finalize.
const GString* Find(const GStringPoolTable* table, int32_t id)
{
    return table ? table->FindStringForID(id) : nullptr;
}

const GString* FindString(int32_t id)
{
    // The address is compared, not the content: a stored text that is empty is still a hit, and
    // only the shared cEmptyString object means that nothing was found.
    const GString& text = GStringPool::GetString(id);
    return &text == &GString::cEmptyString ? nullptr : &text;
}

const GString* FindLanguageString(const GString& language, int32_t id)
{
    const GString& text = GStringPool::GetString(language, id);
    return &text == &GString::cEmptyString ? nullptr : &text;
}

// What the layers below see of the pool while it runs.
const GStringLookup::Hooks cLookupHooks = {FindString, FindLanguageString, GStringPool::GetLanguage,
                                           GStringPoolSupport::AddStringPoolData};

} // namespace

// ---- GStringPoolTable

GStringPoolTable::GStringPoolTable(const GStringPoolTable& other)
{
    *this = other;
}

GStringPoolTable& GStringPoolTable::operator=(const GStringPoolTable& other)
{
    // Without this test DeleteAll would empty the very table that is to be copied.
    if (this == &other) return *this;
    DeleteAll();
    GDictIterator<int32_t, GStringPoolEntry*> it(other.mStrings);
    const int32_t* id;
    GStringPoolEntry* const* entry;
    while (it.Next(id, entry)) SetString(*id, (*entry)->mText, (*entry)->mEncoding);
    return *this;
}

GStringPoolTable::~GStringPoolTable()
{
    DeleteAll();
}

void GStringPoolTable::DeleteAll()
{
    GDictIterator<int32_t, GStringPoolEntry*> it(mStrings);
    const int32_t* id;
    GStringPoolEntry* const* entry;
    while (it.Next(id, entry)) delete *entry;
    mStrings.RemoveAll();
}

void GStringPoolTable::SetString(int32_t id, const GString& text, GEncoding* encoding)
{
    // The existing entry is changed in place rather than replaced, which keeps pointers and
    // references to its text valid.
    if (GStringPoolEntry* const* entry = mStrings.GetValuePtr(id)) {
        (*entry)->mText = text;
        (*entry)->mEncoding = encoding;
        return;
    }
    auto* entry = new GStringPoolEntry{text, encoding};
    try {
        mStrings.Put(id, entry);
    } catch (...) {
        // The table did not take the entry, so nothing else would free it.
        delete entry;
        throw;
    }
}

void GStringPoolTable::SetDefaultString(int32_t id, const GString& text, GEncoding* encoding)
{
    // AddStringPoolData comes through here and string files through SetString. So built-in texts
    // fill gaps only and file texts replace, whichever of the two arrives first.
    if (!mStrings.Find(id)) SetString(id, text, encoding);
}

GString* GStringPoolTable::FindStringForID(int32_t id)
{
    GStringPoolEntry* const* entry = mStrings.GetValuePtr(id);
    return entry ? &(*entry)->mText : nullptr;
}

const GString* GStringPoolTable::FindStringForID(int32_t id) const
{
    const GStringPoolEntry* const* entry = mStrings.GetValuePtr(id);
    return entry ? &(*entry)->mText : nullptr;
}

void GStringPoolTable::GetAllStrings(GDict<int32_t, GString>& strings) const
{
    strings.RemoveAll();
    GDictIterator<int32_t, GStringPoolEntry*> it(mStrings);
    const int32_t* id;
    GStringPoolEntry* const* entry;
    while (it.Next(id, entry)) strings.Put(*id, (*entry)->mText);
}

// ---- GStringPool

void GStringPool::Initialize()
{
    sCurrentLanguage = English();
    sLanguages.Append(English());
    sEnglishTable = new GStringPoolTable;
    sStringPoolTables.Put(English(), sEnglishTable);
    sCurrentLanguageTable = sEnglishTable;
    cNeutral = GString("Neutral");
    sNeutralTable = new GStringPoolTable;
    // Registered directly rather than through GetTable, which would add "Neutral" to sLanguages.
    sStringPoolTables.Put(cNeutral, sNeutralTable);
    // Installed last, when both tables are there for the lookups that come through the hooks.
    GStringLookup::SetHooks(&cLookupHooks);
}

void GStringPool::Finalize()
{
    // Taken away first, so that the layers below no longer reach tables that are being destroyed.
    GStringLookup::SetHooks(nullptr);
    {
        GDictIterator<GString, GStringPoolTable*> it(sStringPoolTables);
        const GString* language;
        GStringPoolTable* const* table;
        while (it.Next(language, table)) delete *table;
    }
    sStringPoolTables.RemoveAll();
    sLanguages.RemoveAll();
    sLanguagesRead.RemoveAll();
    sAvailableLanguages.RemoveAll();
    sAvailableLanguagesCached = false;
    // These pointed into the tables just deleted; as null they make later lookups find nothing.
    sNeutralTable = sCurrentLanguageTable = sEnglishTable = nullptr;
    sCurrentLanguage.Clear();
    cNeutral.Clear();
}

const GString& GStringPool::GetString(int32_t id)
{
    // The neutral table comes first, so an ID it holds hides the same ID in every language.
    const GString* text = Find(sNeutralTable, id);
    if (!text) text = Find(sCurrentLanguageTable, id);
    if (!text) text = Find(sEnglishTable, id);
    return text ? *text : GString::cEmptyString;
}

bool GStringPool::GetString(int32_t id, GString& text)
{
    const GString* found = Find(FindTable(cNeutral), id);
    if (!found) found = Find(sCurrentLanguageTable, id);
    if (!found) found = Find(sEnglishTable, id);
    if (!found) {
        text.Clear();
        return false;
    }
    text = *found;
    return true;
}

const GString& GStringPool::GetString(const GString& language, int32_t id)
{
    const GString* text = Find(GetStringPoolTable(language), id);
    return text ? *text : GString::cEmptyString;
}

bool GStringPool::GetString(const GString& language, int32_t id, GString& text)
{
    const GString* found = Find(GetStringPoolTable(language), id);
    if (!found) {
        text.Clear();
        return false;
    }
    text = *found;
    return true;
}

bool GStringPool::SetLanguage(const GString& language)
{
    const bool hasTable = GetStringPoolTable(language) != nullptr;
    sCurrentLanguage = hasTable ? language : English();
    // Looked up anew because the code may have changed to "enUS" above; the current table must
    // always belong to sCurrentLanguage.
    sCurrentLanguageTable = GetStringPoolTable(sCurrentLanguage);
    return hasTable;
}

void GStringPool::GetLanguage(GString& language) { language = sCurrentLanguage; }

void GStringPool::GetStringList(int32_t firstID, GTable<GString>& texts)
{
    texts.RemoveAll();
    GString text;
    // The 64-bit counter can step past INT32_MAX and end the loop, where a 32-bit one would
    // overflow. If IDs 100 and 101 have texts and 102 has none, a start at 100 gives two texts.
    for (int64_t id = firstID; id <= INT32_MAX && GetString(static_cast<int32_t>(id), text); ++id) texts.Append(text);
}

GTable<GString> GStringPool::GetStringList(int32_t firstID)
{
    GTable<GString> texts;
    GetStringList(firstID, texts);
    return texts;
}

void GStringPool::DeleteLanguage(const GString& language)
{
    // The neutral table is searched by every lookup, so it stays as long as the pool.
    if (language == English() || language == cNeutral) return;
    // Done before the table goes, since sCurrentLanguageTable would otherwise point to deleted
    // memory.
    if (language == sCurrentLanguage) SetLanguage(English());
    const int32_t index = sLanguages.IndexOf(language);
    if (index >= 0) sLanguages.Remove(index);
    if (GStringPoolTable* table = FindTable(language)) {
        // Only the pointer leaves the dictionary here; the table itself is freed by the next line.
        sStringPoolTables.Remove(language);
        delete table;
    }
}

GStringPoolTable& GStringPool::GetTable(const GString& language)
{
    if (GStringPoolTable* table = FindTable(language)) return *table;
    GStringPoolTable* table = new GStringPoolTable;
    try {
        sStringPoolTables.Put(language, table);
        if (sLanguages.IndexOf(language) < 0) sLanguages.Append(language);
    } catch (...) {
        // Append can throw after Put succeeded, so the registration is undone before the table it
        // points to is deleted.
        sStringPoolTables.Remove(language);
        delete table;
        throw;
    }
    return *table;
}

const GTable<GString>& GStringPool::GetAvailableLanguages()
{
    if (sAvailableLanguagesCached) return sAvailableLanguages;
    // This is a copy: a language that gets its table after the first call does not show up in the
    // cached list.
    sAvailableLanguages = sLanguages;
    GTable<GString> fromFiles;
    GStringPoolSupport::GetDefaultAvailableLanguages(fromFiles);
    for (int32_t i = 0; i < fromFiles.GetCount(); ++i)
        if (sAvailableLanguages.IndexOf(fromFiles[i]) < 0) sAvailableLanguages.Append(fromFiles[i]);
    // Set last, so that an exception while the files are examined leaves the list to be built
    // afresh on the next call.
    sAvailableLanguagesCached = true;
    return sAvailableLanguages;
}

int32_t GStringPool::GetNumAvailableLanguages()
{
    return GetAvailableLanguages().GetCount();
}

GStringPoolTable* GStringPool::FindTable(const GString& language)
{
    return sStringPoolTables.Get(language);
}

GStringPoolTable* GStringPool::GetStringPoolTable(const GString& language)
{
    if (GStringPoolTable* table = FindTable(language)) return table;
    // Applies to languages without any files and to deleted ones: the folder is searched once per
    // code, and later requests get null straight away.
    if (sLanguagesRead.IndexOf(language) >= 0) return nullptr;
    // Noted before the reading starts, so a request made during it, or after it has thrown, does
    // not start it again.
    sLanguagesRead.Append(language);
    GStringPoolSupport::ReadDefaultStringFile(language);
    // Looked up again because the headers inside the files, not their names, decide which tables
    // were made.
    return FindTable(language);
}

// ---- GStringPool::TempLanguageForcer

GStringPool::TempLanguageForcer::TempLanguageForcer(const GString& language) : mSaved(sCurrentLanguage)
{
    // The member initialiser has saved the old language by now; it must be copied before this call
    // overwrites it.
    SetLanguage(language);
}

GStringPool::TempLanguageForcer::~TempLanguageForcer()
{
    try {
        SetLanguage(mSaved);
    } catch (...) {
        // A saved language deleted meanwhile is read again, and a destructor must not throw.
    }
}

bool GStringPool::TempLanguageForcer::WasForced() const
{
    // False also when the forced language has no table and "enUS" was current before, as
    // SetLanguage then falls back to the same code.
    return !(sCurrentLanguage == mSaved);
}
