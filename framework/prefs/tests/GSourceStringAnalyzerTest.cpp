// The source string analyzer on a small source tree: direct, named, formula and unknown uses,
// with the texts of each language.
#include "GSourceStringAnalyzer.h"

#include "GException.h"
#include "GFileStreamTestSupport.h"
#include "GPrefTestSupport.h"
#include "GStringPool.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs the analyzer over small fixture trees and compares its tab-separated report byte for byte.
// A test builds an analyzer from source folders, symbol headers, language files and scope names,
// calls Analyze to collect the uses, then GenerateReport to write them. Analyze prints the name of
// each source it visits, so standard output is captured around it. The string pool must be running
// for all of this, so SetUp starts it and TearDown ends it before the base fixture is torn down.
class GSourceStringAnalyzerTest : public GFileStreamTestBase
{
protected:
    void SetUp() override
    {
        GFileStreamTestBase::SetUp();
        GStringPool::Initialize();
    }
    void TearDown() override
    {
        GStringPool::Finalize();
        GFileStreamTestBase::TearDown();
    }
    static GPathName Fixture(const char* relative)
    {
        // Input comes from the data folder fixed at build time, while reports go through Path into
        // the test's own folder, so the fixtures are not written to.
        GPathName path(G_PREFS_TEST_DATA "/analyzer");
        path /= GPathName(relative);
        return path;
    }
    static GTable<GPathName> Paths(std::initializer_list<const char*> relatives)
    {
        GTable<GPathName> paths;
        for (const char* relative : relatives) paths.Append(Fixture(relative));
        return paths;
    }
    static GTable<GBuffer> Scopes()
    {
        GTable<GBuffer> scopes;
        scopes.Append(GBuffer("Strings"));
        return scopes;
    }
};

TEST_F(GSourceStringAnalyzerTest, TheReportListsEveryUseWithItsTexts)
{
    GSourceStringAnalyzer analyzer(Paths({"src"}), Paths({"symbols/Strings.h"}), Paths({"strings/Fixture.lng"}),
                                   Scopes());
    testing::internal::CaptureStdout();
    analyzer.Analyze();
    // Other.cpp lies in the subfolder "sub" and comes after the files directly in "src". Upper.CPP
    // shows that the extension matches in either case.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Analyzing: Main.cpp\nAnalyzing: Upper.CPP\nAnalyzing: Other.cpp\n");
    const GPathName report = Path("report/uses.txt");
    analyzer.GenerateReport(report);
    // Data rows end with a tab after the last language, the header does not. A formula is listed
    // but not evaluated: 2400+50 gets neither a number nor a text, although 2450 has both as a
    // direct use.
    EXPECT_EQ(Contents(report),
              Utf16LE("Source File\tString name in source\tType\tString number\tenUS\tdeDE\r\n"
                      "Main.cpp\t\tdirect\t2450\tGeneral Exception\tAllgemeiner Fehler\t\r\n"
                      "Main.cpp\t\tdirect\t\t\t\t\r\n"
                      "Main.cpp\tStrings::kB\tenum or const\t101\tB text\tB-Text\t\r\n"
                      "Main.cpp\tkA\tenum or const\t100\t\t\t\r\n"
                      "Main.cpp\tkConst\tenum or const\t2500\tConst text\t\t\r\n"
                      "Main.cpp\tkLocal\tenum or const\t42\tLocal\tLokal\\tmit Tab\\nund Zeile\t\r\n"
                      "Main.cpp\t2400+50\tformula\t\t\t\t\r\n"
                      "Main.cpp\tkZero\tunknown identifier\t\t\t\t\r\n"
                      "Main.cpp\tkMissing\tunknown identifier\t\t\t\t\r\n"
                      "Upper.CPP\tStrings::kC\tunknown identifier\t\t\t\t\r\n"
                      "Other.cpp\t\tdirect\t7000\tSeven thousand\t\t\r\n"
                      "Other.cpp\tkB\tenum or const\t101\tB text\tB-Text\t\r\n"));

    // A copy keeps the results; an empty path writes nothing.
    const GSourceStringAnalyzer copy(analyzer);
    copy.GenerateReport(Path("copy.txt"));
    EXPECT_EQ(Contents(Path("copy.txt")), Contents(report));
    copy.GenerateReport(GPathName());
}

TEST_F(GSourceStringAnalyzerTest, WithoutSymbolsNamesStayUnknownAndMissingFilesThrow)
{
    // "kB" resolves to 101 in the test above but is unknown here without the symbol header. The
    // enUS column appears even with no language file, and its cells stay empty.
    GSourceStringAnalyzer analyzer(Paths({"src/sub"}), GTable<GPathName>(), GTable<GPathName>(), GTable<GBuffer>());
    testing::internal::CaptureStdout();
    analyzer.Analyze();
    // The text is not needed, but the capture has to be ended, since the test library allows only
    // one at a time.
    testing::internal::GetCapturedStdout();
    analyzer.GenerateReport(Path("uses.txt"));
    EXPECT_EQ(Contents(Path("uses.txt")), Utf16LE("Source File\tString name in source\tType\tString number\tenUS\r\n"
                                                  "Other.cpp\t\tdirect\t7000\t\t\r\n"
                                                  "Other.cpp\tkB\tunknown identifier\t\t\t\r\n"));

    // A missing header goes unnoticed on construction; it is Analyze that opens the file and
    // throws.
    GSourceStringAnalyzer missing(Paths({"src"}), Paths({"symbols/Missing.h"}), GTable<GPathName>(), Scopes());
    EXPECT_THROW(missing.Analyze(), GException);
}

TEST_F(GSourceStringAnalyzerTest, AnEnumeratorSetToAnUnknownNameLeavesTheNextOnesWithoutValue)
{
    // An enumerator without a value of its own counts on from the one before: "kFromKnown" is 7,
    // so "kAfterKnown" is 8. After "kFromUnknown" there is nothing to count from, so
    // "kAfterUnknown" must stay unknown too, rather than go on from an older value and report a
    // wrong number.
    GSourceStringAnalyzer analyzer(Paths({"chained"}), Paths({"symbols/Chained.h"}), GTable<GPathName>(),
                                   GTable<GBuffer>());
    testing::internal::CaptureStdout();
    analyzer.Analyze();
    testing::internal::GetCapturedStdout();
    analyzer.GenerateReport(Path("uses.txt"));
    EXPECT_EQ(Contents(Path("uses.txt")), Utf16LE("Source File\tString name in source\tType\tString number\tenUS\r\n"
                                                  "Use.cpp\tkAfterSet\tenum or const\t8\t\t\r\n"
                                                  "Use.cpp\tkFromKnown\tenum or const\t7\t\t\r\n"
                                                  "Use.cpp\tkAfterKnown\tenum or const\t8\t\t\r\n"
                                                  "Use.cpp\tkFromUnknown\tunknown identifier\t\t\t\r\n"
                                                  "Use.cpp\tkAfterUnknown\tunknown identifier\t\t\t\r\n"));
}

} // namespace
