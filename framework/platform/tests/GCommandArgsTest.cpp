/*
 * Checks how a command line becomes a table of arguments. The first test pins down how the
 * system's CommandLineToArgvW splits a line; the second hands GCommandArgs entries that are
 * already split and checks how it cleans them. The third passes no entries, so GCommandArgs has to
 * take the process's own command line, whose first word is compared with the executable's name.
 */
#include "GCommandArgs.h"
#include "GPlatformTestSupport.h"
#include "GUnicodeEncoding.h"
#include "win32/PWin32WideString.h"
#include "win32/PWinProcessInfo.h"

#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class GCommandArgsTest : public GPlatformTestBase
{
protected:
    static std::u16string Units(const GString& text)
    {
        const GBuffer bytes = text.GetBuffer(GUnicodeEncoding::GetInstance());
        // GetLength counts bytes, two for each UTF-16 unit.
        return std::u16string(reinterpret_cast<const char16_t*>(bytes.GetPtr()), size_t(bytes.GetLength() / 2));
    }
    static std::vector<std::u16string> Units(const GTable<GString>& table)
    {
        std::vector<std::u16string> units;
        for (int32_t i = 0; i < table.GetCount(); ++i) units.push_back(Units(table[i]));
        return units;
    }
    static std::u16string LeafOf(const std::u16string& path)
    {
        const size_t slash = path.find_last_of(u"\\/");
        return slash == std::u16string::npos ? path : path.substr(slash + 1);
    }
};

TEST_F(GCommandArgsTest, CommandLineSplittingRules)
{
    struct Row
    {
        const char* name;
        std::u16string line;
        std::vector<std::u16string> words;
    };
    const Row rows[] = {
        {"blanks and tabs", u"prog a\tb  c ", {u"prog", u"a", u"b", u"c"}},
        {"quoted program with blanks", u"\"C:\\Program Files\\x.exe\" a", {u"C:\\Program Files\\x.exe", u"a"}},
        {"program name has no escapes", u"\"C:\\dir\\\" a", {u"C:\\dir\\", u"a"}},
        {"quotes group and vanish", u"prog \"a b\" c\"d e\"f", {u"prog", u"a b", u"cd ef"}},
        {"empty quoted argument", u"prog \"\" x", {u"prog", u"", u"x"}},
        {"backslashes not before a quote stay", u"prog a\\\\\\b d\"e f\"g h", {u"prog", u"a\\\\\\b", u"de fg", u"h"}},
        {"odd backslashes escape the quote", u"prog a\\\\\\\"b c d", {u"prog", u"a\\\"b", u"c", u"d"}},
        {"even backslashes halve and quote", u"prog a\\\\\\\\\"b c\" d e", {u"prog", u"a\\\\b c", u"d", u"e"}},
        {"escaped quote inside quotes", u"prog \"a\\\"b\"", {u"prog", u"a\"b"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        int count = 0;
        LPWSTR* words = CommandLineToArgvW(reinterpret_cast<LPCWSTR>(row.line.c_str()), &count);
        ASSERT_NE(nullptr, words);
        std::vector<std::u16string> got;
        for (int i = 0; i < count; ++i) got.emplace_back(reinterpret_cast<const char16_t*>(words[i]));
        // The array and its words share one block, so the words are copied before this single call
        // frees them all.
        LocalFree(words);
        EXPECT_EQ(row.words, got);
    }
}

TEST_F(GCommandArgsTest, EntriesAreCleaned)
{
    const GUniChar* argv[] = {u"prog", u"", u"\"x\"", u"\"\"", u"\"ab", u"a\\tb", u"\\\"q\\\""};
    const int argc = int(sizeof argv / sizeof argv[0]);
    const GCommandArgs plain(argc, argv, false);
    EXPECT_EQ((std::vector<std::u16string>{u"prog", u"x", u"\"\"", u"a", u"a\\tb", u"\\\"q\\\""}), Units(plain.Get()));
    // Replacement comes after the outer quotes are stripped: \"q\" starts with a backslash, so it
    // keeps its quotes and becomes "q". In the other order it would end as q.
    const GCommandArgs replaced(argc, argv, true);
    EXPECT_EQ((std::vector<std::u16string>{u"prog", u"x", u"\"\"", u"a", u"a\tb", u"\"q\""}), Units(replaced.Get()));
}

TEST_F(GCommandArgsTest, OwnCommandLineStartsWithTheProgram)
{
    // The cast picks the constructor for narrow arguments, as a bare nullptr would fit the wide
    // one too.
    const GCommandArgs args(0, static_cast<const char**>(nullptr), false);
    ASSERT_GE(args.Get().GetCount(), 1);
    std::u16string program = LeafOf(Units(args.Get()[0]));
    std::u16string executable = Units(PWinProcessInfo().GetExecutablePath().GetLeaf());
    // The program may be named without its extension.
    if (program.size() < executable.size()) executable.resize(program.size());
    EXPECT_EQ(executable, program);
}

} // namespace
