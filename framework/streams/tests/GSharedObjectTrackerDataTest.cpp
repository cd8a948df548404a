/*
 * Exercises the static tracker that hands out a 64-bit key for each acquired object and drops the
 * record when the key is released. The records outlive a single call and are shared by the tests,
 * so each test releases its keys; the dump test starts by expecting nothing to be open. Dumps go
 * either to a buffer or to a file named by a path string.
 */
#include "GSharedObjectTrackerData.h"

#include "GFile.h"
#include "GFileSystem.h"
#include "GPathName.h"
#include "GRefCount.h"

#include "GMessageTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class GSharedObjectTrackerDataTest : public GMessageTestBase {};

std::string ReadAll(const GPathName& path)
{
    GFile file(path, false);
    file.Open(PWin32FileImp::cModeRead);
    GBuffer bytes;
    file.Read(bytes, 1 << 20);
    return Text(bytes);
}

class GTrackedObject : public GRefCount {};

TEST_F(GSharedObjectTrackerDataTest, TrackerKeysStepByHundredAndReuseReleasedOnes)
{
    GTrackedObject object;
    unsigned __int64 first = GSharedObjectTrackerData::MarkAcquire(object, GString("first"));
    unsigned __int64 second = GSharedObjectTrackerData::MarkAcquire(object, GString("second"));
    // The low 32 bits of the object's address form the upper half of the key; the lower half
    // starts at 0 and grows by 100 for the next record of the same object.
    const auto address = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&object));
    EXPECT_EQ(static_cast<unsigned __int64>(address) << 32, first);
    EXPECT_EQ(first + 100, second);

    // MarkRelease sets its argument to zero, so the value is saved to compare it with the next key
    // handed out.
    const unsigned __int64 freed = first;
    GSharedObjectTrackerData::MarkRelease(first);
    EXPECT_EQ(0u, first);
    unsigned __int64 third = GSharedObjectTrackerData::MarkAcquire(object, GString("third"));
    EXPECT_EQ(freed, third);

    // A key that was never handed out is zeroed too, and the release has no other visible effect.
    unsigned __int64 unknown = second + 1000;
    GSharedObjectTrackerData::MarkRelease(unknown);
    EXPECT_EQ(0u, unknown);
    GSharedObjectTrackerData::MarkRelease(second);
    GSharedObjectTrackerData::MarkRelease(third);
}

TEST_F(GSharedObjectTrackerDataTest, TrackerDumpHoldsEachOpenRecordAndNothingWhenAllAreReleased)
{
    // The old content shows that a dump replaces what the buffer held, even when there is nothing
    // to report.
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
    // The first triple line break is also the end of the text, so exactly one record was dumped.
    EXPECT_EQ(text.size() - 3, text.find("\n\n\n"));
    GSharedObjectTrackerData::MarkRelease(key);

    GSharedObjectTrackerData::DumpOpenParsedStreams(out);
    EXPECT_EQ(0, out.GetLength());
}

TEST_F(GSharedObjectTrackerDataTest, TrackerDumpToFileReplacesTheFileContent)
{
    GPathName file = GFileSystem::GetSpecialPath(-2);
    file /= GPathName(("GSharedObjectTrackerDataTest-" + std::to_string(reinterpret_cast<uintptr_t>(this)) + ".txt").c_str());
    const std::string portable = Utf8(file.GetCrossPlatformString());
    GFileSystem::TryToRemoveFile(file);
    GTrackedObject object;
    unsigned __int64 key = GSharedObjectTrackerData::MarkAcquire(object, GString("open"));
    GSharedObjectTrackerData::DumpOpenParsedStreams(portable.c_str());
    GSharedObjectTrackerData::MarkRelease(key);
    EXPECT_EQ(0u, ReadAll(file).find("\n" + std::string(62, '*') + "\nopen\n"));

    // With no record open the file is emptied, not left with the earlier dump.
    GSharedObjectTrackerData::DumpOpenParsedStreams(portable.c_str());
    EXPECT_EQ("", ReadAll(file));
    GFileSystem::TryToRemoveFile(file);
}

} // namespace
