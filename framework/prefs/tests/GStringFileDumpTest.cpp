// The developer dump of the string pool into string files, and its reading back.
#include "GStringPoolSupport.h"

#include "GBufferSupport.h"
#include "GDateTime.h"
#include "GException.h"
#include "GFileStreamTestSupport.h"
#include "GFileSystem.h"
#include "GFileSystemIterator.h"
#include "GMacRomanEncoding.h"
#include "GMessageTestSupport.h"
#include "GPlatformEncoding.h"
#include "GPlatformEncodingFactory.h"
#include "GPrefTestSupport.h"
#include "GPrefFileModule.h"
#include "GProcessInfo.h"
#include "GStringFileReader.h"
#include "GStringPool.h"
#include "GUTF8Encoding.h"
#include "GUnicodeEncoding.h"
#include "win32/PWinPlatformEncodingFactory.h"
#include "win32/PWinProcessInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

/// Language, then ID, then the text as UTF-8.
using PoolContents = std::map<std::string, std::map<int32_t, std::string>>;

// Each test dumps the process-wide pool into files below the base fixture's folder, then compares
// their bytes or parses them back into an emptied pool. SetUp installs the global settings this
// relies on and TearDown takes each of them back, because they would otherwise stay in force for
// whatever runs next in the process.
class GStringFileDumpTest : public GFileStreamTestBase
{
protected:
    void SetUp() override
    {
        GFileStreamTestBase::SetUp();
        // The expected file contents below hold CR LF, so this has to be in force before a test
        // dumps.
        GBufferSupport::SetLineEnding(true, true);  // as the Windows start-up sets it
        GPlatformEncodingFactory::SetInstance(new PWinPlatformEncodingFactory);
        GProcessInfo::SetInstance(new PWinProcessInfo);
        // The marker is looked for in the folder of this path, which is why Marker() lies in "app"
        // as well. Program.exe itself is not created, only its folder.
        GFileSystem::AddSpecialPath(-5, Path("app/Program.exe"));
        GFileSystem::CreateFolder(Path("app"));
        GStringPool::Initialize();
        // The names of the dumped files start with this prefix, as in CSP__StringFile_enUS_0.lng.
        GStringPoolSupport::SetProductPrefix(GString("CSP"));
    }
    void TearDown() override
    {
        // The pool is finalized first, while the encoding factory and process info it was started
        // under are still installed.
        GStringPool::Finalize();
        GStringPoolSupport::SetProductPrefix(GString());
        GFileSystem::RemoveSpecialPath(-5);
        GBufferSupport::SetLineEnding(false, false);
        GProcessInfo::SetInstance(nullptr);
        GPlatformEncodingFactory::SetInstance(nullptr);
        GFileStreamTestBase::TearDown();
    }

    GPathName Marker() const { return Path("app/HarbrixStringFiles.prefs"); }

    /// Texts in WinAnsi (a built-in table) and UTF-16 for English, UTF-8 for German, Shift-JIS
    /// for Japanese, and texts of no encoding in the neutral table.
    static void FillPool()
    {
        // An ID of -1 takes the one after the row before it, so the second text gets 2451. Its
        // quotes, line end and backslash each need an escape in the file, and \xE9 is an é in
        // WinAnsi.
        const GStringPoolDataStruct builtIn[] = {{2450, "General Exception"}, {-1, "say \"hi\"\n\\ caf\xE9"}};
        GStringPoolSupport::AddStringPoolData(GBuffer("enUS"), "WinAnsiEncoding", builtIn, 2, false);
        GEncoding* unicode = GUnicodeEncoding::GetInstance();
        GStringPoolTable& english = GStringPool::GetTable(GString("enUS"));
        // U+1D11E lies outside the basic plane and takes two UTF-16 units, D834 DD1E, so a dump
        // that handled single units wrongly would show up in the comparison.
        english.SetString(10, Text16(u"\u65E5\u672C\ttab \U0001D11E"), unicode);
        // A negative ID and an empty text both have to survive the round trip.
        english.SetString(-4, Text16(u""), unicode);
        GEncoding* utf8 = GUTF8Encoding::GetInstance();
        // The literal is split before "e" because the hex escape \x9F would otherwise take the e
        // in as a further digit.
        GStringPool::GetTable(GString("deDE")).SetString(1, GString("Gr\xC3\xB6\xC3\x9F" "e", utf8, true), utf8);
        // This is a backslash followed by a t, not a tab. If the writer left the backslash
        // unescaped, the reader would take the pair for an escape.
        GStringPool::GetTable(GString("deDE")).SetString(2, GString("\\t bleibt", utf8, true), utf8);
        // The second bytes of "so" and "hyou" are a backslash in ASCII.
        GEncoding* sjis = GShiftJISEncoding::GetInstance();
        GStringPool::GetTable(GString("jaJP")).SetString(7, GString("\x83\x5C\x95\x5C \x93\xFA", sjis, true), sjis);
        GStringPool::GetTable(GString("Neutral")).SetString(3, Text16(u"neutral \"quoted\""), nullptr);
    }
    static GString Text16(const std::u16string& units) { return GString(Units(units), GUnicodeEncoding::GetInstance(), true); }

    // Reads each table directly, without fall-back between languages, and keeps every text as its
    // UTF-16 units in hex. A language without texts gets no entry, so comparing two results also
    // shows a table that was lost or added.
    static PoolContents PoolOf(const std::vector<std::string>& languages)
    {
        PoolContents contents;
        for (const std::string& language : languages) {
            GDict<int32_t, GString> all;
            GStringPool::GetTable(GString(language.c_str())).GetAllStrings(all);
            GDictIterator<int32_t, GString> it(all);
            const int32_t* id;
            const GString* text;
            while (it.Next(id, text)) contents[language][*id] = Utf16Hex(*text);
        }
        return contents;
    }
    /// The units in hex: UTF-8 would not show surrogates.
    static std::string Utf16Hex(const GString& text)
    {
        std::string hex;
        for (char16_t unit : ToUnits(text.GetBuffer(GUnicodeEncoding::GetInstance()))) {
            // Four hex digits, a space and the closing NUL fill the six bytes exactly, as a unit
            // is at most FFFF. U+1D11E comes out as "D834 DD1E ".
            char digits[6];
            std::snprintf(digits, sizeof digits, "%04X ", unsigned(unit));
            hex += digits;
        }
        return hex;
    }

    /// The leaves of the entries directly in the folder, sorted.
    static std::vector<std::string> Leaves(const GPathName& folder, int32_t kinds)
    {
        // The callers pass 1 for files, 2 for folders and -1 for both. Sorting makes the result
        // independent of the order in which the file system lists the entries.
        std::vector<std::string> leaves;
        for (GFileSystemIterator it(folder, kinds, 0); it != GFileSystemIterator::cEnd; ++it)
            leaves.push_back(Utf8((*it).GetLeaf()));
        std::sort(leaves.begin(), leaves.end());
        return leaves;
    }
    /// The one run folder below the output folder's "StringFiles".
    static GPathName RunFolder(const GPathName& output)
    {
        const GPathName files = output / GPathName("StringFiles");
        const std::vector<std::string> runs = Leaves(files, 2);
        // ASSERT_EQ cannot be used in a function that returns a value, so the check only records
        // the failure, and the empty case is caught below before runs[0] is touched.
        EXPECT_EQ(runs.size(), 1u);
        return runs.empty() ? files : files / GPathName(runs[0].c_str());
    }
    // The time and process part of a run folder's name: day, month, year, then hour and minute,
    // then the process ID. 5 March 2024, 09:07, in process 1234 gives "UTC_05032024_0907_1234".
    static std::string Stamp(const GDateTime& t)
    {
        char text[40];
        std::snprintf(text, sizeof text, "UTC_%02d%02d%04d_%02d%02d_%d", int(t.GetDay()), int(t.GetMonth()),
                      int(t.GetYear()), int(t.GetHour()), int(t.GetMinute()),
                      int(GProcessInfo::GetInstance()->GetCurrentProcessID()));
        return text;
    }
};

TEST_F(GStringFileDumpTest, WithoutTheMarkerNothingIsWritten)
{
    FillPool();
    GPathName marker;
    // The path is filled in even when the answer is false, as the next check shows.
    EXPECT_FALSE(GStringPoolSupport::NeedToWriteStringFiles(marker));
    EXPECT_EQ(Utf8(marker.GetCrossPlatformString()), Utf8(Marker().GetCrossPlatformString()));
    GStringPoolSupport::WriteStringFiles(GString("none"));
    // Neither a run folder nor the marker itself may have been created.
    EXPECT_EQ(Leaves(Path("app"), -1), std::vector<std::string>{});
    // An empty file is enough: the marker counts by being there.
    SetContents(Marker(), "");
    EXPECT_TRUE(GStringPoolSupport::NeedToWriteStringFiles(marker));
}

TEST_F(GStringFileDumpTest, EveryTableReadsBackIntoTheSamePool)
{
    FillPool();
    const std::vector<std::string> languages = {"enUS", "deDE", "jaJP", "Neutral"};
    const PoolContents before = PoolOf(languages);
    SetContents(Marker(), "");  // no output folder yet: the marker's own
    // The folder name holds the time to the minute, and the minute may change during the dump.
    // Times taken on both sides allow either name.
    const GDateTime start;
    // The slash and the colon cannot stand in a folder name, so each becomes an underscore.
    GStringPoolSupport::WriteStringFiles(GString("one/two:three"));
    const GDateTime end;

    const GPathName run = RunFolder(Path("app"));
    const std::string leaf = Utf8(run.GetLeaf());
    EXPECT_TRUE(leaf == "strings from run one_two_three " + Stamp(start) ||
                leaf == "strings from run one_two_three " + Stamp(end))
        << leaf;
    // The dump has written the folder it chose back into the marker, where the second dump below
    // finds it.
    GPrefFileModule marker(Marker(), GUnicodeEncoding::GetInstance());
    EXPECT_EQ(Utf8(marker.Get(GBuffer("General"), GBuffer("OutputFolder"))), Utf8(Path("app").GetCrossPlatformString()));

    // English has two files because its texts have two encodings, and a file has one header naming
    // one encoding. The list is in byte order, so the capital N of "Neutral" comes before the
    // small letters.
    const std::vector<std::string> files = {"CSP__StringFile_Neutral_0.lng", "CSP__StringFile_deDE_0.lng",
                                            "CSP__StringFile_enUS_0.lng", "CSP__StringFile_enUS_1.lng",
                                            "CSP__StringFile_jaJP_0.lng"};
    ASSERT_EQ(Leaves(run, 1), files);
    EXPECT_EQ(Contents(run / GPathName("CSP__StringFile_enUS_1.lng")),
              "StringTable enUS WinAnsiEncoding\r\n"
              "\tString\t2450,\t\"General Exception\"\r\n"
              "\tString\t2451,\t\"say \\\"hi\\\"\\n\\\\ caf\xE9\"\r\n"
              "EndStringTable\r\n");
    EXPECT_EQ(Contents(run / GPathName("CSP__StringFile_deDE_0.lng")),
              "StringTable deDE UTF8Encoding\r\n"
              "\tString\t1,\t\"Gr\xC3\xB6\xC3\x9F" "e\"\r\n"
              "\tString\t2,\t\"\\\\t bleibt\"\r\n"
              "EndStringTable\r\n");
    // The four characters are 30BD, 8868, 0020 and 65E5, low byte first. The length 8 is given
    // because the zero byte would end the literal early, and substr(2) drops the second byte-order
    // mark, as only the start of the file carries one.
    EXPECT_EQ(Contents(run / GPathName("CSP__StringFile_jaJP_0.lng")),
              Utf16LE("StringTable jaJP UnicodeEncoding\r\n\tString\t7,\t\"") + std::string("\xBD\x30\x68\x88 \x00\xE5\x65", 8) +
                  Utf16LE("\"\r\nEndStringTable\r\n").substr(2))
        << "Shift-JIS is written as UTF-16, and so headed";
    const std::string neutral = Utf16LE("StringTable Neutral UnicodeEncoding\r\n");
    EXPECT_EQ(Contents(run / GPathName("CSP__StringFile_Neutral_0.lng")).substr(0, neutral.size()), neutral)
        << "no encoding: UTF-16 too";

    // The pool is emptied first, so that what PoolOf finds afterwards can only come from the
    // files.
    GStringPool::Finalize();
    GStringPool::Initialize();
    for (const std::string& file : files) GStringFileReader(run / GPathName(file.c_str())).ParseStringFile();
    EXPECT_EQ(PoolOf(languages), before);

    // The pool read back dumps to the very same files.
    const std::vector<std::string> firstBytes = [&] {
        std::vector<std::string> all;
        for (const std::string& file : files) all.push_back(Contents(run / GPathName(file.c_str())));
        return all;
    }();
    // RunFolder expects a single run folder, so the first goes before the second dump. Its bytes
    // have been read into firstBytes by then.
    GFileSystem::RemoveFolder(Path("app/StringFiles"), -1, -1);
    GStringPoolSupport::WriteStringFiles(GString("again"));
    const GPathName second = RunFolder(Path("app"));
    ASSERT_EQ(Leaves(second, 1), files);
    for (size_t i = 0; i < files.size(); ++i)
        EXPECT_EQ(Contents(second / GPathName(files[i].c_str())), firstBytes[i]) << files[i];
}

// The folder named in the marker is used in place of the marker's own, and texts in Mac Roman and
// beyond it come back unchanged from one UTF-16 file.
TEST_F(GStringFileDumpTest, TheMarkersFolderSettingIsTheOutputFolder)
{
    // \x8E is é in Mac Roman, which is checked below as the UTF-8 bytes C3 A9.
    GStringPool::GetTable(GString("frFR")).SetString(1, GString("caf\x8E", GMacRomanEncoding::GetInstance(), true),
                                                  GMacRomanEncoding::GetInstance());
    // A text whose own encoding cannot hold it goes out as UTF-16, which can.
    GStringPool::GetTable(GString("frFR")).SetString(2, Text16(u"\u65E5"), GMacRomanEncoding::GetInstance());
    {
        // The inner scope ends this module before the dump opens the marker, and FlushPrefs has
        // put the setting on disk by then.
        GPrefFileModule marker(Marker(), GUnicodeEncoding::GetInstance());
        marker.Set(GBuffer("General"), GBuffer("OutputFolder"), Path("elsewhere/out").GetCrossPlatformString());
        marker.FlushPrefs();
    }
    GStringPoolSupport::WriteStringFiles(GString("x"));
    const GPathName run = RunFolder(Path("elsewhere/out"));
    EXPECT_EQ(Leaves(run, 1), (std::vector<std::string>{"CSP__StringFile_frFR_0.lng"}));
    const std::string bytes = Contents(run / GPathName("CSP__StringFile_frFR_0.lng"));
    const std::string header = Utf16LE("StringTable frFR UnicodeEncoding\r\n");
    EXPECT_EQ(bytes.substr(0, header.size()), header);
    GStringPool::Finalize();
    GStringPool::Initialize();
    GStringFileReader(run / GPathName("CSP__StringFile_frFR_0.lng")).ParseStringFile();
    EXPECT_EQ(Utf8(GStringPool::GetString(GString("frFR"), 1)), "caf\xC3\xA9");
    EXPECT_EQ(Utf8(GStringPool::GetString(GString("frFR"), 2)), "\xE6\x97\xA5");
}

// Two kinds of failure are told apart: an output folder the file layer rejects as data ends the
// dump without an exception, while an error of the operating system reaches the caller.
TEST_F(GStringFileDumpTest, OnlyDataErrorsOfTheFileLayerEndTheDumpQuietly)
{
    FillPool();
    GPrefFileModule marker(Marker(), GUnicodeEncoding::GetInstance());
    marker.Set(GBuffer("General"), GBuffer("OutputFolder"), GString("relative/out"));
    // The dump reads the marker from disk, so each changed setting has to be flushed before the
    // next call.
    marker.FlushPrefs();
    GStringPoolSupport::WriteStringFiles(GString("x"));  // a relative path: GSimpleException 40068
    EXPECT_EQ(Utf8(GStringPool::GetString(2450)), "General Exception") << "the pool stays";

    SetContents(Path("blocked"), "a file where the output folder would be");
    marker.Set(GBuffer("General"), GBuffer("OutputFolder"), Path("blocked").GetCrossPlatformString());
    marker.FlushPrefs();
    EXPECT_THROW(GStringPoolSupport::WriteStringFiles(GString("x")), GException) << "the system's error passes";
    EXPECT_EQ(Contents(Path("blocked")), "a file where the output folder would be");
}

} // namespace
