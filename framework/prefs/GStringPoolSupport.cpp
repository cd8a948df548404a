// framework/prefs/GStringPoolSupport.cpp - feeding the string pool from built-in tables and string files.
#include "GStringPoolSupport.h"

#include "GFileOutStream.h"
#include "GFileSystem.h"
#include "GFileSystemIterator.h"
#include "GLanguageInfoCache.h"
#include "GPrefFileModule.h"
#include "GProcessInfo.h"
#include "GStringFileReader.h"
#include "GText2BinStream.h"

#include "GASCIIEncoding.h"
#include "GBufferSupport.h"
#include "GDateTime.h"
#include "GException.h"
#include "GMacRomanEncoding.h"
#include "GMessageIDs.h"
#include "GPlatformEncoding.h"
#include "GString.h"
#include "GStringPool.h"
#include "GUTF8Encoding.h"
#include "GUnicodeEncoding.h"
#include "GWinAnsiEncoding.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Feeds the string pool from built-in rows and from string files, and can dump it to files again.
// AddStringPoolData decodes rows and fills only IDs without a text, while files chosen by
// IsStringFile go through GStringFileReader, which replaces texts. The ReadStringFiles overload
// without a language merely records folder, prefix and version range; ReadDefaultStringFile uses
// these when the pool first needs a language. The dump runs only if a marker file exists: it sorts
// each table by encoding and ID and writes one file per encoding, in the format the reader parses.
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
        // A character that is no hex digit raises no error, its set bits just fill the byte: "g1"
        // gives 0xF1 and "1g" gives 0xFF.
        const unsigned char byte = static_cast<unsigned char>(
            (HexValue(static_cast<unsigned char>(digits[i])) << 4) | HexValue(static_cast<unsigned char>(digits[i + 1])));
        // For "5c6e" the first round writes the backslash 0x5C; the second sees 0x6E, "n", after
        // it, takes the backslash back and appends the line ending.
        const bool escaped = GBufferSupport::IsBackSlashCharacter(previous) && (byte == 'n' || byte == 't');
        if (!escaped) {
            out += byte;
        } else {
            out.SetLength(out.GetLength() - 1);  // the backslash already written
            if (byte == 'n') out += lineEnding;
            else out += static_cast<unsigned char>('\t');
        }
        // This is the byte as read, not what was written. A doubled backslash is therefore no
        // escape of its own: in "5c5c6e" the first one stays and the second joins the "n" to a
        // line ending.
        previous = byte;
    }
}

constexpr int32_t cFilesOnly = 1;
constexpr int32_t cNoDescent = 0;

/// Whether the extension is "lng" in any letter case.
bool HasLngExtension(const GPathName& path)
{
    // The upper-case form is made on a copy, so the path itself keeps its case for opening the
    // file.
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

/// The name under which a dumped group's file is written in the group's own encoding: the
/// reader's name of it. The reader decodes a table in the encoding its header names, so a group
/// in any other encoding (Shift-JIS, none, one the reader does not know) is written as UTF-16
/// under "UnicodeEncoding"; null then.
const char* FileEncodingName(const GEncoding* encoding)
{
    static const char* const cWrittenAsTheyAre[] = {"WinAnsiEncoding", "MacRomanEncoding", "UTF8Encoding",
                                                     "UnicodeEncoding"};
    if (!encoding) return nullptr;
    // Names are resolved through GetEncoding, as the reader does it, so a name returned here leads
    // back to the same encoding object when the file is read.
    for (const char* name : cWrittenAsTheyAre)
        if (GStringPoolSupport::GetEncoding(GBuffer(name)) == encoding) return name;
    return nullptr;
}

/// One dump file: a single table of the group's texts, in ascending ID order.
void WriteGroup(const GPathName& path, const GString& language, const GStringPoolSupport::SortElement* group,
                int32_t count)
{
    // The group must hold at least one element, and all of its elements must share one encoding;
    // WriteStringFiles cuts its groups that way.
    const char* name = FileEncodingName(group[0].mEncoding);
    // A text that its own encoding cannot hold (stored with a wrong one) would not read back.
    for (int32_t i = 0; name && i < count; ++i) {
        GBuffer bytes;
        // A file has a single encoding, so one text that does not convert exactly moves the whole
        // group to UTF-16; the null name also ends the loop.
        if (group[i].mText.GetBuffer(bytes, group[i].mEncoding) != GEncoding::cConvertedExactly) name = nullptr;
    }
    const GEncoding* encoding = name ? group[0].mEncoding : GUnicodeEncoding::GetInstance();
    GFileOutStream file(path, true);
    {
        // The text stream ends with this inner block, before the file beneath it is flushed.
        GText2BinStream out(file, encoding);
        out.Write("StringTable ");
        out.Write(language);
        out.Write(" ");
        out.Write(name ? name : "UnicodeEncoding");
        out.WriteEOL();
        for (int32_t i = 0; i < count; ++i) {
            out.Write("\tString\t");
            out.Write(GString(group[i].mID));
            // The reader splits words at white space only, so the comma comes back as part of the
            // ID word.
            out.Write(",\t");
            out.WriteQuotedString(group[i].mText);
            out.WriteEOL();
        }
        // Neither a record nor a directive for the reader, so this word ends ParseTable's loop.
        out.Write("EndStringTable");
        out.WriteEOL();
    }
    file.Flush();
}

/// "UTC_" and day, month, year, "_", hour, minute, "_" and the process ID.
GString RunStamp()
{
    const GProcessInfo* process = GProcessInfo::GetInstance();
    if (!process) throw GSimpleException(GMessageID::cNotFound);  // the platform layer is not started
    const GDateTime now;  // its fields are UTC
    GString stamp("UTC_");
    // A -1 marks the place of an underscore; no date or time field is negative, so it cannot be
    // taken for a value. The second array holds the digit count passed to SetInt for each field.
    const int32_t fields[] = {now.GetDay(), now.GetMonth(), now.GetYear(), -1, now.GetHour(), now.GetMinute(), -1};
    const int32_t digits[] = {2, 2, 4, 0, 2, 2, 0};
    for (int32_t i = 0; i < 7; ++i) {
        if (fields[i] < 0) {
            stamp += GString("_");
            continue;
        }
        GString part;
        part.SetInt(fields[i], digits[i]);
        stamp += part;
    }
    stamp += GString(process->GetCurrentProcessID());
    return stamp;
}

} // namespace

GString GStringPoolSupport::sProductPrefix;
// Becomes true when a dump starts; see WriteStringFiles.
bool GStringPoolSupport::sStringPoolsClosed = false;
// Tells recorded parameters from the initial empty and zero values.
bool GStringPoolSupport::sDefaultStringFileParamsSet = false;
// Empty until the parameters are recorded; ReadStringFiles returns 0 for an empty folder, so a
// language requested earlier finds no files.
GPathName GStringPoolSupport::sLNGFolder;
GString GStringPoolSupport::sPrefix;
int32_t GStringPoolSupport::sMinVersion = 0;
int32_t GStringPoolSupport::sMaxVersion = 0;
int32_t GStringPoolSupport::sVersionLength = 0;

void GStringPoolSupport::AddStringPoolData(const GBuffer& language, const char* encodingName,
                                           const GStringPoolDataStruct* rows, int32_t count, bool hex)
{
    // Null for an unknown name. The rows are then still entered, each with an empty text and no
    // encoding.
    GEncoding* encoding = GetEncoding(GBuffer(encodingName));
    // Language codes are ASCII, so a table of an unknown encoding still lands under its code.
    const GString code(language, encoding ? encoding : GASCIIEncoding::GetInstance(), true);
    GStringPoolTable& table = GStringPool::GetTable(code);
    // Starts at -1 so that a first row without an ID of its own gets 0.
    int32_t id = -1;
    for (int32_t i = 0; i < count; ++i) {
        // An ID of -1 means one more than the row before: rows with 100, -1, -1, 200 become 100,
        // 101, 102 and 200.
        id = rows[i].mID == -1 ? id + 1 : rows[i].mID;
        GString text;
        // Without an encoding the bytes cannot be turned into text. The empty text still occupies
        // the ID, so later built-in rows do not fill it, though a string file can.
        if (encoding) {
            GBuffer bytes;
            if (hex) {
                DecodeHexText(rows[i].mText, bytes);
            } else {
                // Here the line endings of the whole text are converted, whereas the hex form
                // converts only its backslash escapes.
                bytes = GBuffer(rows[i].mText);
                GBufferSupport::ASCIIPlatformLineEndings(bytes);
            }
            text.Set(bytes, encoding, true);
        }
        table.SetDefaultString(id, text, encoding);
    }
}

// Names must match exactly, and both the built-in rows and the file headers are resolved here.
// Other code compares the returned pointers by address, so each name has to lead to one shared
// instance.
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
    // Nothing is read at this point; the pool asks for files language by language through
    // ReadDefaultStringFile. Later calls replace the values, but languages the pool has already
    // noted as read are not searched for again.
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
    // The caller's variables stay untouched in this case.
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
    // A missing folder is no error and counts as zero files.
    if (folder.IsEmpty() || !GFileSystem::TryFolderExists(folder)) return 0;
    int32_t count = 0;
    ForEachFile(folder, [&](const GPathName& file) {
        if (IsStringFile(file, prefix, minVersion, maxVersion, versionLength, language)) {
            // An exception from the parser ends the whole search, and texts stored up to then stay
            // in the pool. Where two files hold the same language and ID, the one read later wins.
            GStringFileReader(file).ParseStringFile();
            ++count;
        }
        return true;
    });
    return count;
}

int32_t GStringPoolSupport::ReadDefaultStringFile(const GString& language)
{
    // The language selects files by name only; the header inside each file decides which table
    // receives the texts.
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
            // The flag is overwritten for each file, and the scan stops at the first match, so it
            // ends true exactly when such a file exists.
            wildCard = HasLngExtension(file) && start == GString("WC");
            return !wildCard;
        });
    if (!wildCard) {
        // No wildcard file: this overload only records the parameters, and reading waits until a
        // language is requested.
        ReadStringFiles(folder, prefix, minVersion, maxVersion, versionLength);
        return;
    }
    // With a wildcard file, everything is read at once, the empty language letting files of all
    // languages through. The "WC" files come second, so their texts replace those already stored
    // under the same ID.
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
    // Makes sure that prefix and version digits lie within the name before they are cut out below.
    if (length < prefix.GetLength() + language.GetLength() + versionLength) return false;
    const GString upper(ascii, GASCIIEncoding::GetInstance(), true);
    // The name is in upper case by now but the prefix is compared as given, so callers must pass
    // it in upper case.
    if (!(upper.GetSubstring(0, prefix.GetLength()) == prefix)) return false;
    GString code = language;
    code.ToUpper();
    // The code may stand anywhere in the name, and an empty language skips this test.
    if (code.GetLength() > 0 && upper.Find(code) < 0) return false;
    // With prefix "AB" and a version length of 2, "AB12_ENUS" gives version 12 and passes a range
    // of 10 to 12. With a version length of 0 the version is 0, so the range must include 0 for
    // any file to match.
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
    // The list stays empty when no parameters are recorded, there is no language cache or the
    // folder does not exist.
    if (!sDefaultStringFileParamsSet || !cache || !GFileSystem::TryFolderExists(sLNGFolder)) return;
    ForEachFile(sLNGFolder, [&](const GPathName& file) {
        // Two files of one language add its code twice; GStringPool::GetAvailableLanguages drops
        // the repeats.
        if (IsStringFile(file, sPrefix, sMinVersion, sMaxVersion, sVersionLength))
            if (const GLanguageInfo* info = cache->AddLanguageInfo(file)) languages.Append(info->GetLanguageID());
        return true;
    });
}

GString GStringPoolSupport::ToIETF(const GString& code)
{
    // The two Chinese codes are handled first because they map to script tags; the general rule
    // below would give "zh-CN" and "zh-TW".
    if (code == GString("zhCN")) return GString("zh-Hans");
    if (code == GString("zhTW")) return GString("zh-Hant");
    GString tag = code;
    // The hyphen goes between language and region, so "enUS" becomes "en-US".
    if (tag.GetLength() >= 2) tag.Insert(2, GString("-"));
    return tag;
}

// ---- the dump

bool GStringPoolSupport::NeedToWriteStringFiles(GPathName& marker)
{
    // The path is filled in whether or not the file exists; WriteStringFiles uses it afterwards to
    // open the settings.
    marker = GFileSystem::GetSpecialPath(-5).GetBranch();
    marker /= GPathName("HarbrixStringFiles.prefs");
    return GFileSystem::TryFileExists(marker);
}

void GStringPoolSupport::WriteStringFiles(const GString& runName)
{
    GPathName marker;
    if (!NeedToWriteStringFiles(marker)) return;
    try {
        const GBuffer group("General"), key("OutputFolder");
        GPathName folder;
        {
            GPrefFileModule settings(marker, GUnicodeEncoding::GetInstance());
            const GString value = settings.Get(group, key);
            // Without a configured folder the dump goes beside the marker, and that folder is
            // entered into the settings so that a later run finds it there.
            if (value.IsEmpty()) {
                folder = marker.GetBranch();
                settings.Set(group, key, folder.GetCrossPlatformString());
                try {
                    settings.FlushPrefs();
                } catch (const GException&) {
                    // The dump goes on into the marker's folder all the same.
                }
            } else {
                folder = GPathName(value);
            }
        }
        folder /= GPathName("StringFiles");
        // Set before anything is written, so it is true even if the dump then fails.
        sStringPoolsClosed = true;
        // One folder of the run: a run name holding "/" or ":" makes no other folders.
        GString leaf = GString("strings from run ") + runName + GString(" ") + RunStamp();
        GPathName::CreateValidFileName(leaf, 4, GUniChar('_'));
        folder /= GPathName(leaf);
        WriteStringFiles(folder);
    } catch (const GSimpleException&) {
        // A developer aid: a folder or file that cannot be written ends it quietly.
    }
}

void GStringPoolSupport::WriteStringFiles(const GPathName& folder)
{
    GDictIterator<GString, GStringPoolTable*> tables(GStringPool::sStringPoolTables);
    const GString* language;
    GStringPoolTable* const* table;
    while (tables.Next(language, table)) {
        // The elements hold copies of the texts, so sorting leaves the table as it is.
        std::vector<SortElement> elements;
        GDictIterator<int32_t, GStringPoolEntry*> entries((*table)->mStrings);
        const int32_t* id;
        GStringPoolEntry* const* entry;
        while (entries.Next(id, entry)) elements.push_back(SortElement{(*entry)->mEncoding, *id, (*entry)->mText});
        // Puts entries of one encoding next to each other, which the grouping below depends on.
        std::sort(elements.begin(), elements.end(), CompareStringData);
        // Numbering restarts for each language; the language in the file name keeps the names
        // apart.
        int32_t number = 0;
        for (size_t first = 0; first < elements.size();) {
            // The group runs from first up to but not including end. Encodings A, A, B give the
            // groups 0 to 2 and 2 to 3, hence files numbered 0 and 1; an empty table gives no
            // file.
            size_t end = first + 1;
            while (end < elements.size() && elements[end].mEncoding == elements[first].mEncoding) ++end;
            GString leaf = sProductPrefix + GString("__StringFile_") + *language + GString("_") + GString(number++) +
                           GString(".lng");
            WriteGroup(folder / GPathName(leaf), *language, &elements[first], static_cast<int32_t>(end - first));
            first = end;
        }
    }
}

// Orders by encoding first and by ID within it. std::sort needs a strict order, so two elements
// with equal encoding and ID must yield false both ways.
bool GStringPoolSupport::CompareStringData(const SortElement& a, const SortElement& b)
{
    if (a.mEncoding != b.mEncoding) {
        // The encodings differ, so at most one is null here, and entries without an encoding come
        // first.
        if (!a.mEncoding || !b.mEncoding) return !a.mEncoding;
        const GBuffer& nameA = a.mEncoding->GetASCIIDescription();
        const GBuffer& nameB = b.mEncoding->GetASCIIDescription();
        // Comparing the descriptions byte by byte makes the order of the files independent of
        // where the encoding objects lie in memory.
        if (!(nameA == nameB)) return std::lexicographical_compare(nameA.GetRawData(), nameA.GetRawData() + nameA.GetLength(),
                                                                  nameB.GetRawData(), nameB.GetRawData() + nameB.GetLength());
        // If such encodings counted as equal, their entries could mix and WriteStringFiles would
        // cut them into many small groups.
        return a.mEncoding < b.mEncoding;  // two objects of one name: any fixed order
    }
    return a.mID < b.mID;
}
