#include "GStringPool.h"

#include "GStringLookup.h"
#include "GStringPoolSupport.h"

GString GStringPool::cNeutral;
GString GStringPool::sCurrentLanguage;
GStringPoolTable* GStringPool::sNeutralTable = nullptr;
GStringPoolTable* GStringPool::sCurrentLanguageTable = nullptr;
GStringPoolTable* GStringPool::sEnglishTable = nullptr;
GDict<GString, GStringPoolTable*> GStringPool::sStringPoolTables;
GTable<GString> GStringPool::sLanguages;

namespace {

// Made on each use: an ASCII string keeps the encoding instance it was made with.
GString English() { return GString("enUS"); }

const GString* Find(const GStringPoolTable* table, int32_t id)
{
    return table ? table->FindStringForID(id) : nullptr;
}

const GString* FindString(int32_t id)
{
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

void GStringPoolTable::SetString(int32_t id, const GString& text, GEncoding* encoding)
{
    if (GStringPoolEntry* entry = mStrings.GetValuePtr(id)) {
        entry->mText = text;
        entry->mEncoding = encoding;
    } else {
        mStrings.Put(id, GStringPoolEntry{text, encoding});
    }
}

void GStringPoolTable::SetDefaultString(int32_t id, const GString& text, GEncoding* encoding)
{
    if (!mStrings.Find(id)) mStrings.Put(id, GStringPoolEntry{text, encoding});
}

GString* GStringPoolTable::FindStringForID(int32_t id)
{
    GStringPoolEntry* entry = mStrings.GetValuePtr(id);
    return entry ? &entry->mText : nullptr;
}

const GString* GStringPoolTable::FindStringForID(int32_t id) const
{
    const GStringPoolEntry* entry = mStrings.GetValuePtr(id);
    return entry ? &entry->mText : nullptr;
}

void GStringPoolTable::GetAllStrings(GDict<int32_t, GString>& strings) const
{
    strings.RemoveAll();
    GDictIterator<int32_t, GStringPoolEntry> it(mStrings);
    const int32_t* id;
    const GStringPoolEntry* entry;
    while (it.Next(id, entry)) strings.Put(*id, entry->mText);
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
    sStringPoolTables.Put(cNeutral, sNeutralTable);
    GStringLookup::SetHooks(&cLookupHooks);
}

void GStringPool::Finalize()
{
    GStringLookup::SetHooks(nullptr);
    {
        GDictIterator<GString, GStringPoolTable*> it(sStringPoolTables);
        const GString* language;
        GStringPoolTable* const* table;
        while (it.Next(language, table)) delete *table;
    }
    sStringPoolTables.RemoveAll();
    sLanguages.RemoveAll();
    sNeutralTable = sCurrentLanguageTable = sEnglishTable = nullptr;
    sCurrentLanguage.Clear();
    cNeutral.Clear();
}

const GString& GStringPool::GetString(int32_t id)
{
    const GString* text = Find(sNeutralTable, id);
    if (!text) text = Find(sCurrentLanguageTable, id);
    if (!text) text = Find(sEnglishTable, id);
    return text ? *text : GString::cEmptyString;
}

bool GStringPool::GetString(int32_t id, GString& text)
{
    const GString* found = Find(GetStringPoolTable(cNeutral), id);
    if (!found) found = Find(sCurrentLanguageTable, id);
    if (!found) found = Find(sEnglishTable, id);
    if (!found) {
        text.Clear();
        return false;
    }
    text = *found;
    return true;
}

void GStringPool::GetStringList(int32_t firstID, GTable<GString>& texts)
{
    texts.RemoveAll();
    GString text;
    for (int32_t id = firstID; GetString(id, text); ++id) texts.Append(text);
}

GTable<GString> GStringPool::GetStringList(int32_t firstID)
{
    GTable<GString> texts;
    GetStringList(firstID, texts);
    return texts;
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
    sCurrentLanguageTable = GetStringPoolTable(sCurrentLanguage);
    return hasTable;
}

void GStringPool::GetLanguage(GString& language) { language = sCurrentLanguage; }

GStringPoolTable& GStringPool::GetTable(const GString& language)
{
    if (GStringPoolTable* table = GetStringPoolTable(language)) return *table;
    GStringPoolTable* table = new GStringPoolTable;
    try {
        sStringPoolTables.Put(language, table);
        if (sLanguages.IndexOf(language) < 0) sLanguages.Append(language);
    } catch (...) {
        sStringPoolTables.Remove(language);
        delete table;
        throw;
    }
    return *table;
}

GStringPoolTable* GStringPool::GetStringPoolTable(const GString& language)
{
    return sStringPoolTables.Get(language);
}
