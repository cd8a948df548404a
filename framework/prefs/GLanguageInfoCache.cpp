// framework/prefs/GLanguageInfoCache.cpp - the languages of string files and their own names.
#include "GLanguageInfoCache.h"

#include "GBin2TextStream.h"
#include "GBufferedInStreamDecorator.h"
#include "GDict.h"
#include "GFileInStream.h"
#include "GFileOutStream.h"
#include "GFileSystem.h"
#include "GStringFileReader.h"
#include "GStringPool.h"
#include "GText2BinStream.h"
#include "PSystem.h"
#include "GUnicodeEncoding.h"

// Owns the installed cache; SetInstance(nullptr) deletes it, which is also what gets its records
// written.
GLanguageInfoCache* GLanguageInfoCache::sInstance = nullptr;

namespace {

// ReadCacheFile and WriteCache share these keys. Renaming one makes the blocks of existing cache
// files lack it, and they are then passed over.
const char* const cPathName = "PathName";
const char* const cLanguageID = "LanguageID";
const char* const cNameRoman = "LanguageNameRomanScript";
const char* const cNameJapanese = "LanguageNameJapaneseScript";
/// Every language's own name, in its own table.
constexpr int32_t cOwnNameRoman = 921032;
constexpr int32_t cOwnNameJapanese = 921033;

} // namespace

GLanguageInfoCache::GLanguageInfoCache() : mScript(PSystem::IsJapaneseUIEnabled() ? cJapaneseScript : cRomanScript) {}

GLanguageInfoCache::~GLanguageInfoCache()
{
    try {
        WriteCache();
    } catch (...) {
        // An exception must not leave a destructor; a cache not written is learnt again next run.
    }
}

void GLanguageInfoCache::SetInstance(GLanguageInfoCache* cache)
{
    // Installing the same cache again must do nothing, or the delete below would destroy the one
    // in use.
    if (cache == sInstance) return;
    GLanguageInfoCache* old = sInstance;
    // The pointer moves before the delete, so while the old cache writes its file GetInstance
    // already gives the new one.
    sInstance = cache;
    delete old;
}

void GLanguageInfoCache::SetCacheFile(const GPathName& path)
{
    // Records already held stay and come before those read from the file, so they win in the
    // lookups, which take the first match. The next write puts them all into the new file.
    mCacheFile = path;
    ReadCacheFile();
}

void GLanguageInfoCache::ReadCacheFile()
{
    if (!GFileSystem::FileExists(mCacheFile) || GFileSystem::FileInUse(mCacheFile)) return;
    GFileInStream file(mCacheFile);
    GBufferedInStreamDecorator buffered(file, 1024);
    GBin2TextStream in(buffered, nullptr);
    GDict<GBuffer, GString> block;
    // Reading stops at the first block that does not read; the records appended before it are
    // kept.
    while (block.ReadText(in)) {
        const GString* path = block.GetValuePtr(cPathName);
        const GString* id = block.GetValuePtr(cLanguageID);
        const GString* roman = block.GetValuePtr(cNameRoman);
        const GString* japanese = block.GetValuePtr(cNameJapanese);
        if (!path || !id || !roman || !japanese) continue;
        GPathName stringFile;
        stringFile.SetNativePathString(*path);
        // The string file itself is not opened here. AddLanguageInfo later finds this record by
        // its path and returns it without parsing, so the file's tables do not reach the string
        // pool that way.
        mRecords.Append(GLanguageInfo(stringFile, *id, *roman, *japanese));
    }
}

void GLanguageInfoCache::WriteCache()
{
    if (mCacheFile.GetCrossPlatformString().IsEmpty()) return;
    // FileInUse is asked only about a file that exists; a missing one goes on to be created.
    if (GFileSystem::FileExists(mCacheFile) && GFileSystem::FileInUse(mCacheFile)) return;
    GFileOutStream file(mCacheFile, true);
    GText2BinStream out(file, GUnicodeEncoding::GetInstance());
    // Table order is kept in the file because the lookups by language and by name take the first
    // match, and the next run should find the same one.
    for (int32_t i = 0; i < mRecords.GetCount(); ++i) {
        const GLanguageInfo& record = mRecords[i];
        GDict<GBuffer, GString> block;
        block.Put(cPathName, record.GetPathName().GetLegacyPlatformString());
        block.Put(cLanguageID, record.GetLanguageID());
        block.Put(cNameRoman, record.GetLanguageNameRomanScript());
        block.Put(cNameJapanese, record.GetLanguageNameJapaneseScript());
        block.WriteText(out);
    }
}

const GLanguageInfo* GLanguageInfoCache::AddLanguageInfo(const GPathName& path)
{
    for (int32_t i = 0; i < mRecords.GetCount(); ++i)
        if (mRecords[i].GetPathName() == path) return &mRecords[i];
    // The file is parsed before anything is appended, so a parse that throws leaves the records as
    // they were.
    mRecords.Append(GetLanguageInfoFromFile(path));
    return &mRecords[mRecords.GetCount() - 1];
}

GLanguageInfo GLanguageInfoCache::GetLanguageInfoFromFile(const GPathName& path)
{
    GStringFileReader reader(path);
    // Parsing has to come first: it finds the language and fills the string pool from which both
    // names are then taken.
    reader.ParseStringFile();
    const GString& language = reader.GetLanguageID();
    return GLanguageInfo(path, language, GStringPool::GetString(language, cOwnNameRoman),
                         GStringPool::GetString(language, cOwnNameJapanese));
}

const GLanguageInfo* GLanguageInfoCache::GetLanguageInfoFromID(const GString& languageID) const
{
    // Several string files may share a language; the earliest record answers for it.
    for (int32_t i = 0; i < mRecords.GetCount(); ++i)
        if (mRecords[i].GetLanguageID() == languageID) return &mRecords[i];
    return nullptr;
}

const GLanguageInfo* GLanguageInfoCache::GetLanguageInfoFromName(const GString& name) const
{
    for (int32_t i = 0; i < mRecords.GetCount(); ++i) {
        const GLanguageInfo& record = mRecords[i];
        // Any script other than Japanese compares the Roman names here.
        const GString& own =
            mScript == cJapaneseScript ? record.GetLanguageNameJapaneseScript() : record.GetLanguageNameRomanScript();
        if (own == name) return &record;
    }
    return nullptr;
}

const GString& GLanguageInfoCache::GetLanguageNameRomanScript(const GString& languageID) const
{
    // A record's name is returned even when it is empty; the pool is asked only when the language
    // has no record. The reference may point into the records, so it should not be held across
    // AddLanguageInfo.
    if (const GLanguageInfo* record = GetLanguageInfoFromID(languageID)) return record->GetLanguageNameRomanScript();
    return GStringPool::GetString(languageID, cOwnNameRoman);
}

const GString& GLanguageInfoCache::GetLanguageNameJapaneseScript(const GString& languageID) const
{
    if (const GLanguageInfo* record = GetLanguageInfoFromID(languageID)) return record->GetLanguageNameJapaneseScript();
    return GStringPool::GetString(languageID, cOwnNameJapanese);
}

void GLanguageInfoCache::GetLanguageName(const GString& languageID, GString& name) const
{
    // The result is cleared before the language is looked up, so both arguments must not be the
    // same string.
    name.Clear();
    if (mScript == cRomanScript) name = GetLanguageNameRomanScript(languageID);
    else if (mScript == cJapaneseScript) name = GetLanguageNameJapaneseScript(languageID);
}

void GLanguageInfoCache::GetLanguageID(const GString& name, GString& languageID) const
{
    languageID.Clear();
    if (const GLanguageInfo* record = GetLanguageInfoFromName(name)) {
        languageID = record->GetLanguageID();
        return;
    }
    // This check comes after the record search, so a script that is neither can still match a
    // record but gets no English fallback.
    if (mScript != cRomanScript && mScript != cJapaneseScript) return;
    const GString english("enUS");
    const int32_t id = mScript == cJapaneseScript ? cOwnNameJapanese : cOwnNameRoman;
    // With no records and the Roman script, a name equal to the enUS text of 921032 gives "enUS";
    // any other name leaves the result empty.
    if (GStringPool::GetString(english, id) == name) languageID = english;
}
