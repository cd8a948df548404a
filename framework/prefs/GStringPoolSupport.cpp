// framework/prefs/GStringPoolSupport.cpp - feeding the string pool from built-in tables and string files.
#include "GStringPoolSupport.h"

#include "GFileSystem.h"
#include "GFileSystemIterator.h"
#include "GLanguageInfoCache.h"
#include "GStringFileReader.h"

#include "GASCIIEncoding.h"
#include "GBufferSupport.h"
#include "GMacRomanEncoding.h"
#include "GPlatformEncoding.h"
#include "GString.h"
#include "GStringPool.h"
#include "GUTF8Encoding.h"
#include "GUnicodeEncoding.h"
#include "GWinAnsiEncoding.h"

#include <cstring>

namespace {

uint32_t HexValue(unsigned char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0xFFFFFFFFu;  // not validated: all bits set
}

// The hex form of a built-in text: two digits per byte, high digit first (an odd last digit is
// dropped); a backslash followed by "n" or "t" becomes the platform line ending or a tab.
void DecodeHexText(const char* digits, GBuffer& out)
{
    GBuffer lineEnding("\n");
    GBufferSupport::ASCIIPlatformLineEndings(lineEnding);
    out.Clear();
    const size_t n = std::strlen(digits);
    unsigned char previous = 0;
    for (size_t i = 0; i + 1 < n; i += 2) {
        const unsigned char byte = static_cast<unsigned char>(
            (HexValue(static_cast<unsigned char>(digits[i])) << 4) | HexValue(static_cast<unsigned char>(digits[i + 1])));
        const bool escaped = GBufferSupport::IsBackSlashCharacter(previous) && (byte == 'n' || byte == 't');
        if (!escaped) {
            out += byte;
        } else {
            out.SetLength(out.GetLength() - 1);  // the backslash already written
            if (byte == 'n') out += lineEnding;
            else out += static_cast<unsigned char>('\t');
        }
        previous = byte;
    }
}

constexpr int32_t cFilesOnly = 1;
constexpr int32_t cNoDescent = 0;

/// Whether the extension is "lng" in any letter case.
bool HasLngExtension(const GPathName& path)
{
    GString extension = path.GetExtension();
    extension.ToUpper();
    return extension == GString("LNG");
}

/// Calls the function with the path of every file directly in the folder, in the iterator's
/// order, until it returns false.
template <class Function>
void ForEachFile(const GPathName& folder, Function function)
{
    for (GFileSystemIterator it(folder, cFilesOnly, cNoDescent); it != GFileSystemIterator::cEnd; ++it)
        if (!function(*it)) return;
}

} // namespace

bool GStringPoolSupport::sDefaultStringFileParamsSet = false;
GPathName GStringPoolSupport::sLNGFolder;
GString GStringPoolSupport::sPrefix;
int32_t GStringPoolSupport::sMinVersion = 0;
int32_t GStringPoolSupport::sMaxVersion = 0;
int32_t GStringPoolSupport::sVersionLength = 0;

void GStringPoolSupport::AddStringPoolData(const GBuffer& language, const char* encodingName,
                                           const GStringPoolDataStruct* rows, int32_t count, bool hex)
{
    GEncoding* encoding = GetEncoding(GBuffer(encodingName));
    // Language codes are ASCII, so a table of an unknown encoding still lands under its code.
    const GString code(language, encoding ? encoding : GASCIIEncoding::GetInstance(), true);
    GStringPoolTable& table = GStringPool::GetTable(code);
    int32_t id = -1;
    for (int32_t i = 0; i < count; ++i) {
        id = rows[i].mID == -1 ? id + 1 : rows[i].mID;
        GString text;
        if (encoding) {
            GBuffer bytes;
            if (hex) {
                DecodeHexText(rows[i].mText, bytes);
            } else {
                bytes = GBuffer(rows[i].mText);
                GBufferSupport::ASCIIPlatformLineEndings(bytes);
            }
            text.Set(bytes, encoding, true);
        }
        table.SetDefaultString(id, text, encoding);
    }
}

GEncoding* GStringPoolSupport::GetEncoding(const GBuffer& name)
{
    if (name == GBuffer("WinAnsiEncoding")) return GWinAnsiEncoding::GetInstance();
    if (name == GBuffer("MacRomanEncoding")) return GMacRomanEncoding::GetInstance();
    if (name == GBuffer("UnicodeEncoding")) return GUnicodeEncoding::GetInstance();
    if (name == GBuffer("ShiftJISEncoding")) return GShiftJISEncoding::GetInstance();
    if (name == GBuffer("UTF8Encoding")) return GUTF8Encoding::GetInstance();
    return nullptr;
}

// ---- string files

void GStringPoolSupport::ReadStringFiles(const GPathName& folder, const GString& prefix, int32_t minVersion,
                                         int32_t maxVersion, int32_t versionLength)
{
    sLNGFolder = folder;
    sPrefix = prefix;
    sMinVersion = minVersion;
    sMaxVersion = maxVersion;
    sVersionLength = versionLength;
    sDefaultStringFileParamsSet = true;
}

bool GStringPoolSupport::GetDefaultStringFileParams(GPathName& folder, GString& prefix, int32_t& minVersion,
                                                    int32_t& maxVersion, int32_t& versionLength)
{
    if (!sDefaultStringFileParamsSet) return false;
    folder = sLNGFolder;
    prefix = sPrefix;
    minVersion = sMinVersion;
    maxVersion = sMaxVersion;
    versionLength = sVersionLength;
    return true;
}

int32_t GStringPoolSupport::ReadStringFiles(const GPathName& folder, const GString& prefix, int32_t minVersion,
                                            int32_t maxVersion, int32_t versionLength, const GString& language)
{
    if (folder.IsEmpty() || !GFileSystem::TryFolderExists(folder)) return 0;
    int32_t count = 0;
    ForEachFile(folder, [&](const GPathName& file) {
        if (IsStringFile(file, prefix, minVersion, maxVersion, versionLength, language)) {
            GStringFileReader(file).ParseStringFile();
            ++count;
        }
        return true;
    });
    return count;
}

int32_t GStringPoolSupport::ReadDefaultStringFile(const GString& language)
{
    return ReadStringFiles(sLNGFolder, sPrefix, sMinVersion, sMaxVersion, sVersionLength, language);
}

void GStringPoolSupport::ReadStringFilesAndWildCardFiles(const GPathName& folder, const GString& prefix,
                                                         int32_t minVersion, int32_t maxVersion, int32_t versionLength)
{
    bool wildCard = false;
    if (!folder.IsEmpty() && GFileSystem::TryFolderExists(folder))
        ForEachFile(folder, [&](const GPathName& file) {
            GString start = file.GetLeaf().GetSubstring(0, 2);
            start.ToUpper();
            wildCard = HasLngExtension(file) && start == GString("WC");
            return !wildCard;
        });
    if (!wildCard) {
        ReadStringFiles(folder, prefix, minVersion, maxVersion, versionLength);
        return;
    }
    ReadStringFiles(folder, prefix, minVersion, maxVersion, versionLength, GString());
    ReadStringFiles(folder, GString("WC"), minVersion, maxVersion, versionLength, GString());
}

bool GStringPoolSupport::IsStringFile(const GPathName& path, const GString& prefix, int32_t minVersion,
                                      int32_t maxVersion, int32_t versionLength, const GString& language)
{
    if (!HasLngExtension(path)) return false;
    GString leaf = path.GetLeafWithoutExtension();
    leaf.ToUpper();
    GBuffer ascii;
    if (leaf.GetBuffer(ascii, GASCIIEncoding::GetInstance()) != 1) return false;  // not ASCII as it is
    const int32_t length = ascii.GetLength();
    if (length < prefix.GetLength() + language.GetLength() + versionLength) return false;
    const GString upper(ascii, GASCIIEncoding::GetInstance(), true);
    if (!(upper.GetSubstring(0, prefix.GetLength()) == prefix)) return false;
    GString code = language;
    code.ToUpper();
    if (code.GetLength() > 0 && upper.Find(code) < 0) return false;
    const int32_t version = versionLength > 0 ? upper.GetSubstring(prefix.GetLength(), versionLength).GetInt32() : 0;
    return version >= minVersion && version <= maxVersion;
}

bool GStringPoolSupport::IsStringFile(const GPathName& path, const GString& prefix, int32_t minVersion,
                                      int32_t maxVersion, int32_t versionLength)
{
    return IsStringFile(path, prefix, minVersion, maxVersion, versionLength, GString());
}

void GStringPoolSupport::GetDefaultAvailableLanguages(GTable<GString>& languages)
{
    languages.RemoveAll();
    GLanguageInfoCache* cache = GLanguageInfoCache::GetInstance();
    if (!sDefaultStringFileParamsSet || !cache || !GFileSystem::TryFolderExists(sLNGFolder)) return;
    ForEachFile(sLNGFolder, [&](const GPathName& file) {
        if (IsStringFile(file, sPrefix, sMinVersion, sMaxVersion, sVersionLength))
            if (const GLanguageInfo* info = cache->AddLanguageInfo(file)) languages.Append(info->GetLanguageID());
        return true;
    });
}

GString GStringPoolSupport::ToIETF(const GString& code)
{
    if (code == GString("zhCN")) return GString("zh-Hans");
    if (code == GString("zhTW")) return GString("zh-Hant");
    GString tag = code;
    if (tag.GetLength() >= 2) tag.Insert(2, GString("-"));
    return tag;
}
