/*
 * Checks the layout of a stack dump's text and the ownership of installed assert callbacks. A
 * helper with a recognisable name requests the dump; the test splits the text into lines and looks
 * for that name among the frames between the two markers. For callbacks, objects that count their
 * own destruction show which call deletes which one.
 */
#include "GCallbackAssert.h"
#include "GDebugSupport.h"

#include "GMessageTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Outside any unnamed namespace: the stack dump names only functions with external linkage.
namespace GDebugSupportTestFrames {

// Volatile makes the increment a side effect the compiler has to keep after the call.
volatile int gCallsAfterDump = 0;

[[gnu::noinline]] GString DumpFromNamedTestFrame()
{
    GString dump = GDebugSupport::GetStackDump();
    ++gCallsAfterDump;  // work after the call, so that the call is not a tail call
    return dump;
}

} // namespace GDebugSupportTestFrames

namespace {

class GDebugSupportTest : public GMessageTestBase {};

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    // Text after the last newline counts as a line, but a final newline adds no empty one, so
    // back() is the end marker.
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

bool IsUpperHex(const std::string& text)
{
    return text.find_first_not_of("0123456789ABCDEF") == std::string::npos;
}

TEST_F(GDebugSupportTest, StackDumpNamesTheCallingFunctionBetweenBeginAndEnd)
{
    const std::string dump = Utf8(GDebugSupportTestFrames::DumpFromNamedTestFrame());
    const std::vector<std::string> lines = Lines(dump);
    ASSERT_GE(lines.size(), 3u) << dump;
    EXPECT_EQ("=== begin stack dump ===", lines.front());
    EXPECT_EQ("=== end stack dump ===", lines.back());
    EXPECT_EQ('\n', dump.back());

    bool named = false;
    const size_t digits = 2 * sizeof(void*);
    for (size_t i = 1; i + 1 < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        // Stops before substr can throw on a short line, and before an empty field could pass
        // IsUpperHex. With 8-byte pointers a line needs more than 18 characters.
        ASSERT_GT(lines[i].size(), digits + 2);
        EXPECT_TRUE(IsUpperHex(lines[i].substr(0, digits)));
        EXPECT_EQ(": ", lines[i].substr(digits, 2));
        named = named || lines[i].find("DumpFromNamedTestFrame") != std::string::npos;
    }
    EXPECT_TRUE(named) << dump;
}

struct GCountedCallback : GCallbackAssert
{
    explicit GCountedCallback(int& deletions) : mDeletions(deletions) {}
    ~GCountedCallback() override { ++mDeletions; }
    void HandleAssert(const char*, const GCodeLocation&) override {}
    int& mDeletions;
};

TEST_F(GDebugSupportTest, ChosenAssertCallbackWinsOverDefaults)
{
    int deletions = 0;
    auto* chosen = new GCountedCallback(deletions);
    GCallbackAssert::SetInstance(chosen);
    GCallbackAssert::SetDefaultInstance(new GCountedCallback(deletions));
    // The default came second, so it was deleted at once instead of replacing the chosen callback.
    EXPECT_EQ(1, deletions);
    EXPECT_EQ(chosen, GCallbackAssert::GetInstance());

    GCallbackAssert::SetInstance(chosen);  // the installed one again stays alive
    EXPECT_EQ(1, deletions);
    GCallbackAssert::SetInstance(nullptr);
    EXPECT_EQ(2, deletions);
    EXPECT_EQ(nullptr, GCallbackAssert::GetInstance());
}

} // namespace
