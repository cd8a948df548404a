// framework/prefs/GLanguageInfoCache.cpp - the languages of string files and their own names.
#include "GLanguageInfoCache.h"

#include "GBin2TextStream.h"
#include "GBufferedInStreamDecorator.h"
#include "GDict.h"
#include "GFileInStream.h"
#include "GFileOutStream.h"
#include "GFileSystem.h"
#include "GText2BinStream.h"
#include "GUnicodeEncoding.h"

GLanguageInfoCache* GLanguageInfoCache::sInstance = nullptr;

namespace {

const char* const cPathName = "PathName";
const char* const cLanguageID = "LanguageID";
const char* const cNameRoman = "LanguageNameRomanScript";
const char* const cNameJapanese = "LanguageNameJapaneseScript";

} // namespace

GLanguageInfoCache::GLanguageInfoCache() = default;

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
    if (cache == sInstance) return;
    GLanguageInfoCache* old = sInstance;
    sInstance = cache;
    delete old;
}

void GLanguageInfoCache::SetCacheFile(const GPathName& path)
{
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
    while (block.ReadText(in)) {
        const GString* path = block.GetValuePtr(cPathName);
        const GString* id = block.GetValuePtr(cLanguageID);
        const GString* roman = block.GetValuePtr(cNameRoman);
        const GString* japanese = block.GetValuePtr(cNameJapanese);
        if (!path || !id || !roman || !japanese) continue;
        GPathName stringFile;
        stringFile.SetNativePathString(*path);
        mRecords.Append(GLanguageInfo(stringFile, *id, *roman, *japanese));
    }
}

void GLanguageInfoCache::WriteCache()
{
    if (mCacheFile.GetCrossPlatformString().IsEmpty()) return;
    if (GFileSystem::FileExists(mCacheFile) && GFileSystem::FileInUse(mCacheFile)) return;
    GFileOutStream file(mCacheFile, true);
    GText2BinStream out(file, GUnicodeEncoding::GetInstance());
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
