// framework/prefs/GLanguageInfoCache.h - the languages of string files and their own names.
#ifndef FRAMEWORK_PREFS_GLANGUAGEINFOCACHE_H
#define FRAMEWORK_PREFS_GLANGUAGEINFOCACHE_H

#include "GPathName.h"
#include "GString.h"
#include "GTable.h"

/// One string file's language: the file, the language code and the language's own name in
/// Roman and in Japanese script.
class GLanguageInfo
{
public:
    GLanguageInfo(const GPathName& path, const GString& languageID, const GString& nameRomanScript,
                  const GString& nameJapaneseScript)
        : mPathName(path), mLanguageID(languageID), mNameRomanScript(nameRomanScript),
          mNameJapaneseScript(nameJapaneseScript)
    {
    }

    const GPathName& GetPathName() const { return mPathName; }
    const GString& GetLanguageID() const { return mLanguageID; }
    const GString& GetLanguageNameRomanScript() const { return mNameRomanScript; }
    const GString& GetLanguageNameJapaneseScript() const { return mNameJapaneseScript; }

private:
    GPathName mPathName;
    GString mLanguageID;
    GString mNameRomanScript;
    GString mNameJapaneseScript;
};

G_DECLARE_RELOCATABLE(GLanguageInfo);

/// The language records learnt so far, kept in a cache file when one is set, so that a later
/// run need not learn them again. A replaceable singleton, installed by the framework start-up.
class GLanguageInfoCache
{
public:
    /// The script in which GetLanguageName and GetLanguageID compare names.
    enum LanguageScript : int32_t { cRomanScript = 0, cJapaneseScript = 1 };

    /// No records and no cache file; the Japanese script when the system's interface is
    /// Japanese.
    GLanguageInfoCache();
    /// Writes the cache file, then forgets the records. A write error is dropped here, since
    /// nothing may leave a destructor.
    ~GLanguageInfoCache();
    GLanguageInfoCache(const GLanguageInfoCache&) = delete;
    GLanguageInfoCache& operator=(const GLanguageInfoCache&) = delete;

    /// The installed cache, or null.
    static GLanguageInfoCache* GetInstance() { return sInstance; }
    /// The installed cache, if any, writes its cache file and is deleted; then the given one
    /// (null for none) is installed, owned.
    static void SetInstance(GLanguageInfoCache* cache);

    /// Sets the cache file and appends its records: one dictionary block ("#BEGINDICT" ..
    /// "#ENDDICT") per record with the keys "PathName", "LanguageID",
    /// "LanguageNameRomanScript" and "LanguageNameJapaneseScript"; a block without one of them is
    /// passed over. A missing file, or one that another process holds open, is not read.
    void SetCacheFile(const GPathName& path);
    void SetLanguageScript(LanguageScript script) { mScript = script; }

    /// The record of the string file, made by parsing the file when there is none (which also
    /// stores its tables in the string pool): its last header's language and that language's
    /// names under 921032 (Roman) and 921033 (Japanese script). Valid until the next record is
    /// added.
    const GLanguageInfo* AddLanguageInfo(const GPathName& path);
    /// The name from the first record of the language, else the language's own text of 921032
    /// (921033) in the string pool; empty when neither has one.
    const GString& GetLanguageNameRomanScript(const GString& languageID) const;
    const GString& GetLanguageNameJapaneseScript(const GString& languageID) const;
    /// The name in the current script; empty for a script that is neither.
    void GetLanguageName(const GString& languageID, GString& name) const;
    /// The language of the first record whose name in the current script is the name, else
    /// "enUS" when the English table's own name in that script is; empty otherwise.
    void GetLanguageID(const GString& name, GString& languageID) const;

private:
    const GLanguageInfo* GetLanguageInfoFromID(const GString& languageID) const;
    const GLanguageInfo* GetLanguageInfoFromName(const GString& name) const;
    static GLanguageInfo GetLanguageInfoFromFile(const GPathName& path);
    void ReadCacheFile();
    /// Rewrites the cache file in UTF-16, one block per record in order; nothing without a cache
    /// file, or while another process holds it open.
    void WriteCache();

    GPathName mCacheFile;
    GTable<GLanguageInfo> mRecords;
    LanguageScript mScript;

    static GLanguageInfoCache* sInstance;
};

#endif // FRAMEWORK_PREFS_GLANGUAGEINFOCACHE_H
