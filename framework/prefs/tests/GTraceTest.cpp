/*
 * Runs traces against preference files that the tests write and compares the exact bytes that
 * reach the trace file or a stream. A trace takes its settings from the preference file next to
 * its trace file, so a test writes that file before it makes the trace. A fixed clock and fixed
 * code locations make each line predictable. Traces that log to a file are ended before the file
 * is read back. The later tests cover failing and re-entering streams, the choice of the trace
 * file's name, and who owns the callback and the stream.
 */
#include "GTrace.h"

#include "GCallbackAssert.h"
#include "GDateTime.h"
#include "GException.h"
#include "GFile.h"
#include "GFileSystem.h"
#include "GMemoryInStream.h"
#include "GMemoryOutStream.h"
#include "GOutStream.h"
#include "GPathName.h"
#include "GPlatformLayer.h"

#include "GMessageTestSupport.h"
#include "../../platform/tests/GChildProcessTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The Windows headers map CreateFile to CreateFileW, which would rename the facade's member.
#undef CreateFile

namespace {

// Stands in for the real clock; its hour, minute and second fields 14, 2 and 9 appear in the
// expected lines as 14:02:09.
GDateTime FixedClock() { return GDateTime(1, 6, 2015, 14, 2, 9, 1, 0, 0); }

// Traced as "reader.src:120@Open": the folder is dropped. With a null function, as in the next
// constant, the "@Open" part is left out.
const GCodeLocation cReaderOpen("C:\\src\\reader.src", 120, "Open");
const GCodeLocation cReaderNoFunction("C:\\src\\reader.src", 120, nullptr);

/// A module leaf of the test's own in the debug folder, its trace-preference file written by the
/// test, the fixed clock, and no trace installed afterwards.
class GTraceTest : public GMessageTestBase
{
protected:
    void SetUp() override
    {
        GMessageTestBase::SetUp();
        GPlatformLayer::Initialize();
        GDateTime::Initialize();  // the time-of-day pattern
        // Kept so that `TearDown` can restore the entry, which is shared by the whole process.
        mModule = GFileSystem::GetSpecialPath(-6);
        static int sCount = 0;
        // The process ID separates test processes that run at the same time, and the counter
        // separates the tests within one process.
        mLeaf = "GTraceTest-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++sCount);
        GFileSystem::AddSpecialPath(-6, GFileSystem::GetSpecialPath(-2) / GPathName((mLeaf + ".dll").c_str()));
        GFileSystem::GetDebugFolder(mFolder);
        if (!GFileSystem::FolderExists(mFolder)) GFileSystem::CreateFolder(mFolder);
        // Needs `mFolder` and `mLeaf`, so it comes after both are set. It clears leftovers of an
        // earlier run that had the same process ID.
        RemoveFiles();
        GTrace::SetClock(FixedClock);
    }

    void TearDown() override
    {
        // Comes before `RemoveFiles`, because the installed trace may still hold its trace file
        // open.
        GTrace::SetInstance(nullptr);
        GTrace::SetClock(nullptr);
        RemoveFiles();
        GFileSystem::AddSpecialPath(-6, mModule);
        GPlatformLayer::Finalize();
        GMessageTestBase::TearDown();
    }

    // Builds a path from the folder, this test's leaf and a suffix: ".tpr" for the preferences,
    // ".tra" for the trace, " (0).tra" for the first numbered file.
    GPathName File(const std::string& suffix) const { return mFolder / GPathName((mLeaf + suffix).c_str()); }
    GPathName Tra() const { return File(".tra"); }

    void WritePrefs(const std::string& text) const
    {
        GFile file(File(".tpr"), false);
        // Creating the file anew drops its old content, so a shorter text leaves no tail of a
        // longer one when a test writes preferences twice.
        file.Open(PWin32FileImp::cModeWrite | PWin32FileImp::cModeOpenAlways | PWin32FileImp::cModeCreateAlways);
        file.Write(GBuffer(text.c_str()));
    }

    /// A trace-preference file that logs the category and nothing else.
    void LogOnly(const std::string& category) const
    {
        // There is no "Defaults" group, so other categories keep the built-in setting, which is
        // not to log.
        WritePrefs("#BEGINPREFS\r\n\"" + category + "\"\r\n#BEGINDICT\r\n\"Log\" \"true\"\r\n#ENDDICT\r\n#ENDPREFS\r\n");
    }

    static std::string Read(const GPathName& path)
    {
        GFile file(path, false);
        file.Open(PWin32FileImp::cModeRead);
        GBuffer bytes;
        // Reads at most 1 << 20 bytes, 1,048,576, far more than a test writes.
        file.Read(bytes, 1 << 20);
        return Text(bytes);
    }

    void RemoveFiles() const
    {
        // Runs in `SetUp` too, when normally none of these files exist, so a missing file must not
        // count as a failure.
        for (const char* suffix : {".tpr", ".tra", " (0).tra", " (1).tra"}) GFileSystem::TryToRemoveFile(File(suffix));
        GFileSystem::TryToRemoveFolder(File("-helper"), 3, 2);  // files and folders inside
    }

    GPathName mModule;
    GPathName mFolder;
    // The stem of the file names the test uses; it has to match the module leaf registered in
    // `SetUp`, from which the trace derives its own names.
    std::string mLeaf;
};

TEST_F(GTraceTest, WithoutPreferenceFileNothingIsLoggedAndNoTraceFileIsMade)
{
    GTrace::SetInstance(new GTrace);
    GTrace* trace = GTrace::GetInstance();
    for (const char* category : {"Files", "AssertAS", "ParserDE", "X"}) {
        SCOPED_TRACE(category);
        EXPECT_FALSE(trace->GetNeedsLogging(GBuffer(category)));
        EXPECT_FALSE(trace->GetAlertOnLog(GBuffer(category)));
        trace->Trace(GBuffer(category), cReaderOpen, "data");
    }
    GTrace::TraceAssert("failed", cReaderOpen);
    {
        // The braces end the block while the trace is still installed, so both its start and its
        // end are exercised.
        G_TRACE_BLOCK("Files", "block");
    }
    // The trace is ended before the check, so a file made as late as its destruction would be
    // noticed too.
    GTrace::SetInstance(nullptr);
    EXPECT_FALSE(GFileSystem::FileExists(Tra()));
}

TEST_F(GTraceTest, PreferenceFileTurnsOnOneCategoryAndTheTraceFileHoldsItsExactLines)
{
    LogOnly("Files");
    GTrace::SetInstance(new GTrace);
    GTrace* trace = GTrace::GetInstance();
    trace->Trace(GBuffer("Files"), cReaderOpen, "opened");
    trace->Trace(GBuffer("Other"), cReaderOpen, "not logged");
    // One level adds one space here, so the next line starts with two spaces before the asterisks.
    trace->AddIndent();
    trace->Trace(GBuffer("Files"), cReaderNoFunction, GBuffer("read"));
    const GBuffer digits("0123456789");
    GMemoryInStream source(digits);
    // Appends raw bytes to the line just written, without a line break or prefix. This call adds
    // "0123" and the next one "01", since each reads from the same position; together with "read"
    // that gives "read012301".
    trace->TraceStreamData(&source, 4);
    trace->TraceStreamData(&source, 2);  // the source did not move
    // A call for a category that is not logged still counts as the last call, which is why the
    // stream data after it is dropped.
    trace->Trace(GBuffer("Other"), cReaderOpen, "not logged");
    trace->TraceStreamData(&source, 4);  // after a line that was not written: nothing
    GTrace::SetInstance(nullptr);

    EXPECT_EQ("\n *** Files reader.src:120@Open 14:02:09 opened"
              "\n  *** Files reader.src:120 14:02:09 read012301",
              Read(Tra()));
}

TEST_F(GTraceTest, BlocksIndentTheirLinesAndEndWithTheirText)
{
    LogOnly("Files");
    GBuffer out;
    // Given a stream, the trace writes there and not to a trace file, so the output can be checked
    // while the trace is still installed.
    GTrace::SetInstance(new GTrace(GAutoPtr<GOutStream, GDeletePtr>(new GMemoryOutStream(out))));
    {
        // The constructor writes the text and then indents; the destructor takes the indent back
        // before it writes "Ending:" and the same text. Both lines therefore stand at the outer
        // level, with "inside" one space deeper.
        const GTraceBlock block(GBuffer("Files"), GBuffer("Reading"), cReaderOpen);
        GTrace::GetInstance()->Trace(GBuffer("Files"), cReaderOpen, "inside");
    }
    GTrace::GetInstance()->Trace(GBuffer("Files"), cReaderOpen, "after");
    EXPECT_EQ("\n *** Files reader.src:120@Open 14:02:09 Reading"
              "\n  *** Files reader.src:120@Open 14:02:09 inside"
              "\n *** Files reader.src:120@Open 14:02:09 Ending:Reading"
              "\n *** Files reader.src:120@Open 14:02:09 after",
              Text(out));
}

TEST_F(GTraceTest, DefaultsGroupSetsTheLineFormat)
{
    // Two levels of ".." give "....", followed by the prefix "> ". "FALSE" and "0" both switch a
    // part off, so location and time are missing. The category "Any" has no group of its own and
    // is logged through the defaults.
    WritePrefs("#BEGINPREFS\r\n\"Defaults\"\r\n#BEGINDICT\r\n\"Log\" \"1\"\r\n\"Indent\" \"..\"\r\n"
               "\"Prefix\" \"> \"\r\n\"LogLocation\" \"FALSE\"\r\n\"LogTime\" \"0\"\r\n#ENDDICT\r\n#ENDPREFS\r\n");
    GBuffer out;
    GTrace trace(GAutoPtr<GOutStream, GDeletePtr>(new GMemoryOutStream(out)));
    trace.AddIndent();
    trace.AddIndent();
    trace.Trace(GBuffer("Any"), cReaderOpen, "data");
    EXPECT_EQ("\n....> Any data", Text(out));
}

struct GPrefsCase
{
    const char* name;
    const char* prefs;  // the groups between the markers
    const char* category;
    // The expected answer of `GetNeedsLogging`; `alert` is the one of `GetAlertOnLog`.
    bool log;
    bool alert;
};

TEST_F(GTraceTest, PreferenceValuesAndCategoryKinds)
{
    // The end of a category's name selects the keys that count. "ParserDE" uses LogDetail and
    // AssertOnDetail, so it is logged although Log is "0"; "AssertAS" and "AS" use LogAssert and
    // AssertOnAssert. "S" is too short for such an ending and uses the plain Log, which is not set
    // in its row. A key missing from the category's group is taken from "Defaults", and an
    // unrecognized value such as "yes" changes nothing.
    const GPrefsCase cases[] = {
        {"true in any case", "\"Defaults\"\r\n#BEGINDICT\r\n\"Log\" \"tRuE\"\r\n#ENDDICT\r\n", "Files", true, false},
        {"yes leaves the default", "\"Defaults\"\r\n#BEGINDICT\r\n\"Log\" \"yes\"\r\n#ENDDICT\r\n", "Files", false, false},
        {"empty leaves the default", "\"Defaults\"\r\n#BEGINDICT\r\n\"Log\" \"\"\r\n#ENDDICT\r\n", "Files", false, false},
        {"detail group without keys",
         "\"Defaults\"\r\n#BEGINDICT\r\n\"LogDetail\" \"1\"\r\n\"AssertOnDetail\" \"TRUE\"\r\n\"Log\" \"0\"\r\n#ENDDICT\r\n"
         "\"ParserDE\"\r\n#BEGINDICT\r\n#ENDDICT\r\n",
         "ParserDE", true, true},
        {"group keys win over defaults",
         "\"Defaults\"\r\n#BEGINDICT\r\n\"Log\" \"1\"\r\n#ENDDICT\r\n\"Files\"\r\n#BEGINDICT\r\n\"Log\" \"0\"\r\n"
         "\"Assert\" \"1\"\r\n#ENDDICT\r\n",
         "Files", false, true},
        {"AssertAS is an assertion category", "\"Defaults\"\r\n#BEGINDICT\r\n\"LogAssert\" \"1\"\r\n#ENDDICT\r\n",
         "AssertAS", true, false},
        {"AS alone is an assertion category",
         "\"Defaults\"\r\n#BEGINDICT\r\n\"AssertOnAssert\" \"1\"\r\n#ENDDICT\r\n", "AS", false, true},
        {"a one-byte name is plain", "\"Defaults\"\r\n#BEGINDICT\r\n\"LogAssert\" \"1\"\r\n\"LogDetail\" \"1\"\r\n#ENDDICT\r\n",
         "S", false, false},
        {"groups before a damaged one count",
         "\"Files\"\r\n#BEGINDICT\r\n\"Log\" \"1\"\r\n#ENDDICT\r\n\"Broken\"\r\nnot a dictionary\r\n", "Files", true, false},
    };
    for (const GPrefsCase& row : cases) {
        SCOPED_TRACE(row.name);
        WritePrefs(std::string("#BEGINPREFS\r\n") + row.prefs + "#ENDPREFS\r\n");
        // Made anew for each row, so that it reads the file just written and carries nothing over
        // from the row before.
        const GTrace trace;
        EXPECT_EQ(row.log, trace.GetNeedsLogging(GBuffer(row.category)));
        EXPECT_EQ(row.alert, trace.GetAlertOnLog(GBuffer(row.category)));
    }
}

/// Writes into a buffer; each write first makes a trace call of the installed trace, as code that
/// writing runs might.
class GReenteringStream : public GOutStream
{
public:
    explicit GReenteringStream(GBuffer& out) : mOut(out) {}
    int32_t Write(const GBuffer& buffer) override
    {
        // "Files" is logged, so without a guard in the trace this call would come back into
        // `Write` without end.
        GTrace::GetInstance()->Trace(GBuffer("Files"), cReaderOpen, "nested");
        // "Other" is not logged. Outside a write, such a call would make the trace drop the stream
        // data that follows; here it must not.
        GTrace::GetInstance()->Trace(GBuffer("Other"), cReaderOpen, "nested");
        mOut += buffer;
        return buffer.GetLength();
    }

private:
    GBuffer& mOut;
};

TEST_F(GTraceTest, TraceCallsMadeWhileWritingWriteNothingAndKeepLastLogged)
{
    LogOnly("Files");
    GBuffer out;
    GTrace::SetInstance(new GTrace(GAutoPtr<GOutStream, GDeletePtr>(new GReenteringStream(out))));
    // The stream makes its nested calls during this write. The result has no "nested" line, and
    // "xy" still follows "outer", so neither nested call changed what counts as the last call.
    GTrace::GetInstance()->Trace(GBuffer("Files"), cReaderOpen, "outer");
    const GBuffer bytes("xy");
    GMemoryInStream source(bytes);
    GTrace::GetInstance()->TraceStreamData(&source, 2);  // still after a written line
    EXPECT_EQ("\n *** Files reader.src:120@Open 14:02:09 outerxy", Text(out));
}

/// Fails every write after the first.
class GFailingStream : public GOutStream
{
public:
    int32_t Write(const GBuffer& buffer) override
    {
        // The counter is compared before it goes up: the first write sees 0 and passes, the second
        // sees 1 and throws.
        if (mWrites++ > 0) throw GSimpleException(40068);
        return buffer.GetLength();
    }

private:
    int mWrites = 0;
};

TEST_F(GTraceTest, ATraceFailureNeverLeavesABlockEnd)
{
    LogOnly("Files");
    GTrace::SetInstance(new GTrace(GAutoPtr<GOutStream, GDeletePtr>(new GFailingStream)));
    // The block's end runs in a destructor, where an escaping exception would normally terminate
    // the program, so the block has to swallow the stream's failure.
    EXPECT_NO_THROW({ G_TRACE_BLOCK("Files", "block"); });
    // Only blocks hide failures; a direct trace call passes the exception on to its caller.
    EXPECT_THROW(GTrace::GetInstance()->Trace(GBuffer("Files"), cReaderOpen, "direct"), GException);
}

TEST_F(GTraceTest, AnExistingTraceFileIsReplacedUnlessANewFileIsAsked)
{
    LogOnly("Files");
    // Makes an empty trace file in advance. By default the trace takes it over and makes no
    // numbered one.
    GFile(Tra(), false).Open(PWin32FileImp::cModeWrite | PWin32FileImp::cModeOpenAlways);
    {
        // The scope destroys the trace, so its file is closed before it is read.
        GTrace trace;
        trace.Trace(GBuffer("Files"), cReaderOpen, "first");
    }
    EXPECT_EQ("\n *** Files reader.src:120@Open 14:02:09 first", Read(Tra()));
    EXPECT_FALSE(GFileSystem::FileExists(File(" (0).tra")));

    // With AlwaysUseNewFile the existing ".tra" file is left alone, still holding "first", and the
    // new trace goes to " (0).tra".
    WritePrefs("#BEGINPREFS\r\n\"Defaults\"\r\n#BEGINDICT\r\n\"Log\" \"1\"\r\n\"AlwaysUseNewFile\" \"1\"\r\n"
               "#ENDDICT\r\n#ENDPREFS\r\n");
    {
        GTrace trace;
        trace.Trace(GBuffer("Files"), cReaderOpen, "second");
    }
    EXPECT_EQ("\n *** Files reader.src:120@Open 14:02:09 first", Read(Tra()));
    EXPECT_EQ("\n *** Files reader.src:120@Open 14:02:09 second", Read(File(" (0).tra")));
}

TEST_F(GTraceTest, ATraceFileHeldByAnotherProcessSendsTheTraceToTheFirstNumberedFile)
{
    LogOnly("Files");
    // The two processes signal each other through files in this folder: the helper makes "ready"
    // once it holds the trace file, and the test makes "go" to let it finish.
    const GPathName signals = File("-helper");
    GFileSystem::CreateFolder(signals);
    GChildProcess holder(G_LOCK_HELPER_PATH, {"hold", Utf8(Tra().GetNativePathString()), "2",
                                              Utf8(signals.GetNativePathString())});
    // Waits at most 3000 times 10 ms, about 30 seconds, so a helper that fails to start cannot
    // hang the test.
    for (int polls = 0; !GFileSystem::FileExists(signals / GPathName("ready")) && polls < 3000; ++polls)
        Sleep(10);
    ASSERT_TRUE(GFileSystem::FileExists(signals / GPathName("ready")));
    {
        GTrace trace;
        trace.Trace(GBuffer("Files"), cReaderOpen, "held");
    }
    GFileSystem::CreateFile(signals / GPathName("go"));
    // Waits for the helper to end with exit code 0. Only after that is the held file read, which
    // must still be empty.
    EXPECT_EQ(0u, holder.Finish());
    EXPECT_EQ("\n *** Files reader.src:120@Open 14:02:09 held", Read(File(" (0).tra")));
    EXPECT_EQ("", Read(Tra()));
}

TEST_F(GTraceTest, ATraceFileThatCannotBeOpenedEndsTheTraceCallWithTheOpensException)
{
    LogOnly("Files");
    GFileSystem::CreateFolder(Tra());  // a folder where the file should be
    // Making the trace succeeds although its file cannot be opened: the file is opened by the
    // first logged line, so the exception comes from `Trace`. There is no move to a numbered file
    // in this case.
    GTrace trace;
    EXPECT_THROW(trace.Trace(GBuffer("Files"), cReaderOpen, "lost"), GException);
    EXPECT_TRUE(GFileSystem::FolderExists(Tra()));
    // `RemoveFiles` treats the ".tra" name as a file, so the folder has to be removed here.
    GFileSystem::TryToRemoveFolder(Tra(), 3, 2);
}

// Counts its deletions in an integer owned by the test, which can be read after the callback is
// gone.
struct GCountedCallback : GCallbackAssert
{
    explicit GCountedCallback(int& deletions) : mDeletions(deletions) {}
    ~GCountedCallback() override { ++mDeletions; }
    void HandleAssert(const char*, const GCodeLocation&) override {}
    int& mDeletions;
};

TEST_F(GTraceTest, TheHeldCallbackAndStreamPassToACopy)
{
    LogOnly("Files");
    int deletions = 0;
    GBuffer out;
    auto* trace = new GTrace(GAutoPtr<GOutStream, GDeletePtr>(new GMemoryOutStream(out)));
    trace->SetAssertCallback(new GCountedCallback(deletions));
    // The trace owns its callback: setting a second one deletes the first, which gives the count
    // of 1.
    trace->SetAssertCallback(new GCountedCallback(deletions));
    EXPECT_EQ(1, deletions);
    // Copying moves ownership of the callback and the stream to the copy. Deleting the original
    // therefore deletes neither, and the count stays 1 until the copy goes.
    auto* copy = new GTrace(*trace);
    delete trace;
    EXPECT_EQ(1, deletions);
    copy->Trace(GBuffer("Files"), cReaderOpen, "copy");
    delete copy;
    EXPECT_EQ(2, deletions);
    EXPECT_EQ("\n *** Files reader.src:120@Open 14:02:09 copy", Text(out));
}

} // namespace
