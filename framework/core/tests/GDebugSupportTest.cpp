#include "GCallbackAssert.h"
#include "GDebugSupport.h"
#include "GFile.h"
#include "GFileSystem.h"
#include "GPathName.h"
#include "GRefCount.h"
#include "GSharedObjectTrackerData.h"

#include "GMessageTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Outside any unnamed namespace: the stack dump names only functions with external linkage.
namespace GDebugSupportTestFrames {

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
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

std::string ReadAll(const GPathName& path)
{
    GFile file(path, false);
    file.Open(PWin32FileImp::cModeRead);
    GBuffer bytes;
    file.Read(bytes, 1 << 20);
    return Text(bytes);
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
        ASSERT_GT(lines[i].size(), digits + 2);
        EXPECT_TRUE(IsUpperHex(lines[i].substr(0, digits)));
        EXPECT_EQ(": ", lines[i].substr(digits, 2));
        named = named || lines[i].find("DumpFromNamedTestFrame") != std::string::npos;
    }
    EXPECT_TRUE(named) << dump;
}

class GTrackedObject : public GRefCount {};

TEST_F(GDebugSupportTest, TrackerKeysStepByHundredAndReuseReleasedOnes)
{
    GTrackedObject object;
    unsigned __int64 first = GSharedObjectTrackerData::MarkAcquire(object, GString("first"));
    unsigned __int64 second = GSharedObjectTrackerData::MarkAcquire(object, GString("second"));
    const auto address = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&object));
    EXPECT_EQ(static_cast<unsigned __int64>(address) << 32, first);
    EXPECT_EQ(first + 100, second);

    const unsigned __int64 freed = first;
    GSharedObjectTrackerData::MarkRelease(first);
    EXPECT_EQ(0u, first);
    unsigned __int64 third = GSharedObjectTrackerData::MarkAcquire(object, GString("third"));
    EXPECT_EQ(freed, third);

    unsigned __int64 unknown = second + 1000;
    GSharedObjectTrackerData::MarkRelease(unknown);
    EXPECT_EQ(0u, unknown);
    GSharedObjectTrackerData::MarkRelease(second);
    GSharedObjectTrackerData::MarkRelease(third);
}

TEST_F(GDebugSupportTest, TrackerDumpHoldsEachOpenRecordAndNothingWhenAllAreReleased)
{
    GBuffer out("stale");
    GSharedObjectTrackerData::DumpOpenParsedStreams(out);
    EXPECT_EQ(0, out.GetLength());

    GTrackedObject object;
    unsigned __int64 key = GSharedObjectTrackerData::MarkAcquire(object, GString("parsed stream"));
    GSharedObjectTrackerData::DumpOpenParsedStreams(out);
    const std::string rule(62, '*');
    const std::string text = Text(out);
    EXPECT_EQ(0u, text.find("\n" + rule + "\nparsed stream\n" + rule + "\n=== begin stack dump ===\n")) << text;
    EXPECT_NE(std::string::npos, text.find("=== end stack dump ===\n\n\n"));
    EXPECT_EQ(text.size() - 3, text.find("\n\n\n"));
    GSharedObjectTrackerData::MarkRelease(key);

    GSharedObjectTrackerData::DumpOpenParsedStreams(out);
    EXPECT_EQ(0, out.GetLength());
}

TEST_F(GDebugSupportTest, TrackerDumpToFileReplacesTheFileContent)
{
    GPathName file = GFileSystem::GetSpecialPath(-2);
    file /= GPathName(("GDebugSupportTest-" + std::to_string(reinterpret_cast<uintptr_t>(this)) + ".txt").c_str());
    const std::string portable = Utf8(file.GetCrossPlatformString());
    GFileSystem::TryToRemoveFile(file);
    GTrackedObject object;
    unsigned __int64 key = GSharedObjectTrackerData::MarkAcquire(object, GString("open"));
    GSharedObjectTrackerData::DumpOpenParsedStreams(portable.c_str());
    GSharedObjectTrackerData::MarkRelease(key);
    EXPECT_EQ(0u, ReadAll(file).find("\n" + std::string(62, '*') + "\nopen\n"));

    GSharedObjectTrackerData::DumpOpenParsedStreams(portable.c_str());
    EXPECT_EQ("", ReadAll(file));
    GFileSystem::TryToRemoveFile(file);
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
    EXPECT_EQ(1, deletions);
    EXPECT_EQ(chosen, GCallbackAssert::GetInstance());

    GCallbackAssert::SetInstance(chosen);  // the installed one again stays alive
    EXPECT_EQ(1, deletions);
    GCallbackAssert::SetInstance(nullptr);
    EXPECT_EQ(2, deletions);
    EXPECT_EQ(nullptr, GCallbackAssert::GetInstance());
}

} // namespace
