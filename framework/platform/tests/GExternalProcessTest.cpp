// Starting, watching and ending other programs: the command lines of programs and batch files,
// and a real helper program whose executable is named as the process lookups expect.
#include "GFileTestSupport.h"

#include "GExternalProcess.h"
#include "GProcessInfo.h"
#include "PSystem.h"
#include "win32/PWinExternalProcessImp.h"

#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The process lookup below searches for this leaf, so the helper has to be built under exactly
// this name.
const char* const cHelperLeaf = "RorerirIrazedizaZed.exe";

GString U16(const std::u16string& text)
{
    return FromUnits(text);
}

GTable<GString> Table(const std::vector<std::u16string>& texts)
{
    GTable<GString> table;
    for (const std::u16string& text : texts) table.Append(U16(text));
    return table;
}

GPathName NativePath(const std::u16string& native)
{
    GPathName path;
    path.SetNativePathString(U16(native));
    return path;
}

/// The helper program as a Windows path (the native build passes a host path, which is drive Z).
GPathName HelperPath()
{
    // A host path such as /build/run.exe becomes Z:\build\run.exe; a path with a drive just gets
    // its slashes turned.
    std::string path = G_EXTERNAL_PROCESS_HELPER_PATH;
    if (!path.empty() && path[0] == '/') path = "Z:" + path;
    for (char& c : path) c = c == '/' ? '\\' : c;
    return NativePath(std::u16string(path.begin(), path.end()));
}

bool Contains(const GTable<int32_t>& table, int32_t value)
{
    for (int32_t i = 0; i < table.GetCount(); ++i)
        if (table[i] == value) return true;
    return false;
}

/// Ends the process when the test leaves early.
struct GEndOnExit
{
    // The process object must be declared before the guard: locals are destroyed in reverse order,
    // and the guard's destructor still calls it.
    GExternalProcess& process;
    ~GEndOnExit()
    {
        if (process.IsRunning()) process.TerminateProcess();
    }
};

/// Polls until the process is seen to have ended; false after a minute.
bool WaitForEnd(const GExternalProcess& process)
{
    // This is less than the two minutes that the helper's own wait lasts, so a helper that is
    // never told to stop gives false here.
    for (int i = 0; i < 6000; ++i) {
        if (!process.IsRunning()) return true;
        PSystem::MilliSleep(10);
    }
    return false;
}

class GExternalProcessTest : public GFileTestBase
{
protected:
    bool Exists(const std::string& relative) const
    {
        return GetFileAttributesW(W(Native(Path(relative)))) != INVALID_FILE_ATTRIBUTES;
    }

    /// The file's UTF-16 texts, each ended by a zero unit.
    std::vector<std::u16string> ReadTexts(const std::string& relative) const
    {
        HANDLE file = CreateFileW(W(Native(Path(relative))), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        std::vector<std::u16string> texts;
        if (file == INVALID_HANDLE_VALUE) return texts;
        std::u16string all;
        char16_t buffer[1024];
        DWORD read = 0;
        while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) all.append(buffer, read / 2);
        CloseHandle(file);
        // Each zero unit ends one text, so empty texts survive: a, zero, zero, b, zero gives "a",
        // "" and "b". Units after the last zero are dropped.
        for (size_t start = 0, end; (end = all.find(u'\0', start)) != std::u16string::npos; start = end + 1)
            texts.push_back(all.substr(start, end - start));
        return texts;
    }

};

/// Writes a file through the Windows API.
void WriteWindowsFile(const std::u16string& native, const std::string& bytes)
{
    HANDLE file = CreateFileW(reinterpret_cast<LPCWSTR>(native.c_str()), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    // A failure here leaves this function alone; the calling test goes on.
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    DWORD written = 0;
    EXPECT_TRUE(::WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr));
    CloseHandle(file);
}

class GExternalProcessCommandLineTest : public GPlatformTestBase
{
protected:
    void SetUp() override { GPlatformLayer::Initialize(); }
    void TearDown() override
    {
        GPlatformLayer::Finalize();
        GPlatformTestBase::TearDown();
    }
};

// One call of MakeCommandLine with its expected outcome. The expected line counts only when made
// is true, while throughInterpreter is compared for refused lines too.
struct CommandLineCase
{
    const char* name;
    // A text with a zero unit needs its length spelled out, as the pointer constructor stops at
    // the zero: C:\run.exe, the zero and .bat make 10 + 1 + 4 = 15.
    std::u16string executable;
    std::vector<std::u16string> arguments;
    bool argumentsAreQuoted;
    bool made;
    std::u16string line;
    bool throughInterpreter;
};

// The ending decides between program and batch file: .bat and .cmd in any case, also before a
// trailing dot and blank or in a stream name, but not in job.bat.exe. Batch arguments with an
// inner quote, a percent sign, an exclamation mark or a line break are refused, as is a line
// beyond the 8191 characters that cmd accepts. A zero unit is refused for programs as well,
// because it would end the line early.
TEST_F(GExternalProcessCommandLineTest, LinesOfProgramsAndBatchFiles)
{
    const CommandLineCase rows[] = {
        {"program", u"C:\\Tools\\run.exe", {u"a", u"b c"}, false, true, u"\"C:\\Tools\\run.exe\" \"a\" \"b c\" ",
         false},
        {"no arguments", u"C:\\run.exe", {}, false, true, u"\"C:\\run.exe\" ", false},
        {"batch file with two arguments", u"C:\\Jobs\\job.bat", {u"one", u"two"}, false, true,
         u"cmd /c \"\"C:\\Jobs\\job.bat\" \"one\" \"two\" \"", true},
        {"batch extension in capitals", u"C:\\JOB.BAT", {}, false, true, u"cmd /c \"\"C:\\JOB.BAT\" \"", true},
        {"quoted argument passed as it stands", u"C:\\run.exe", {u"\"x y\""}, true, true,
         u"\"C:\\run.exe\" \"x y\" ", false},
        {"quoted flag on an argument that is no single word", u"C:\\run.exe", {u"\"a\" & calc \"b\""}, true, true,
         u"\"C:\\run.exe\" \"\\\"a\\\" & calc \\\"b\\\"\" ", false},
        {"backslashes doubled only before a quote", u"C:\\run.exe", {u"C:\\dir\\", u"a\\\"b", u"a\\b"}, false,
         true, u"\"C:\\run.exe\" \"C:\\dir\\\\\" \"a\\\\\\\"b\" \"a\\b\" ", false},
        {"empty argument", u"C:\\run.exe", {u""}, false, true, u"\"C:\\run.exe\" \"\" ", false},
        {"batch operators stay inside quotes", u"C:\\job.bat", {u"a & echo > x", u"x | y"}, false, true,
         u"cmd /c \"\"C:\\job.bat\" \"a & echo > x\" \"x | y\" \"", true},
        {"batch argument quoted by the caller", u"C:\\job.bat", {u"\"x y\"", u"\"\""}, true, true,
         u"cmd /c \"\"C:\\job.bat\" \"x y\" \"\" \"", true},
        {"batch argument keeps a trailing backslash, which the interpreter never escapes", u"C:\\job.bat",
         {u"C:\\dir\\"}, false, true, u"cmd /c \"\"C:\\job.bat\" \"C:\\dir\\\" \"", true},
        {"cmd file", u"C:\\Jobs\\job.cmd", {u"one"}, false, true, u"cmd /c \"\"C:\\Jobs\\job.cmd\" \"one\" \"", true},
        {"cmd extension in mixed case", u"C:\\JOB.Cmd", {}, false, true, u"cmd /c \"\"C:\\JOB.Cmd\" \"", true},
        {"batch name with the trailing dot and blank the system drops", u"C:\\job.bat. ", {}, false, true,
         u"cmd /c \"\"C:\\job.bat. \" \"", true},
        {"batch type of a stream name", u"C:\\notes.txt:job.cmd", {}, false, true,
         u"cmd /c \"\"C:\\notes.txt:job.cmd\" \"", true},
        {"batch-like names that are programs", u"C:\\job.bat.exe", {u"x"}, false, true,
         u"\"C:\\job.bat.exe\" \"x\" ", false},
        {"no extension", u"C:\\cmd", {}, false, true, u"\"C:\\cmd\" ", false},
        {"batch argument with a quote", u"C:\\job.cmd", {u"a\"b"}, false, false, u"", true},
        {"batch argument quoted by the caller with a quote inside", u"C:\\job.bat", {u"\"a\"b\""}, true, false,
         u"", true},
        {"batch argument with a variable", u"C:\\job.bat", {u"%PATH%"}, false, false, u"", true},
        {"batch argument with a delayed-expansion variable", u"C:\\job.cmd", {u"!PATH!"}, false, false, u"", true},
        {"batch argument with a line break", u"C:\\job.bat", {u"a\r\nb"}, false, false, u"", true},
        {"batch argument with a line feed", u"C:\\job.bat", {u"a\nb"}, false, false, u"", true},
        {"batch path with a variable", u"C:\\100%\\job.bat", {}, false, false, u"", true},
        {"batch path with an exclamation mark", u"C:\\Hi!\\job.bat", {}, false, false, u"", true},
        {"batch line past the interpreter's limit", u"C:\\job.bat", {std::u16string(8200, u'a')}, false, false,
         u"", true},
        {"zero unit in a program argument", u"C:\\run.exe", {u"a", std::u16string(u"b\0c", 3), u"d"}, false,
         false, u"", false},
        {"zero unit in a caller's quoted argument", u"C:\\run.exe", {std::u16string(u"\"b\0c\"", 5)}, true, false,
         u"", false},
        {"zero unit in a batch argument", u"C:\\job.bat", {std::u16string(u"b\0c", 3)}, false, false, u"", true},
        {"zero unit in the program's path", std::u16string(u"C:\\run.exe\0.bat", 15), {}, false, false, u"",
         true},
    };
    for (const CommandLineCase& row : rows) {
        SCOPED_TRACE(row.name);
        GString line;
        // Starts as the opposite of the expected value, so the check fails if MakeCommandLine
        // leaves it unset.
        bool throughInterpreter = !row.throughInterpreter;
        EXPECT_EQ(row.made, PWinExternalProcessImp::MakeCommandLine(NativePath(row.executable), Table(row.arguments),
                                                                    row.argumentsAreQuoted, line,
                                                                    throughInterpreter));
        EXPECT_EQ(row.throughInterpreter, throughInterpreter);
        if (row.made) {
            EXPECT_EQ(row.line, UnitsOf(line));
        }
    }
}

TEST_F(GExternalProcessCommandLineTest, EveryArgumentSplitsBackWhole)
{
    const std::vector<std::u16string> arguments = {
        u"plain",   u"two words", u"quote\"inside", u"\"", u"a & b",     u"x | y", u"trail\\",
        u"\\\\",    u"\\\"",      u"",              u"\t", u"\"quoted\"", u"\u00e9\u4e2d", u"C:\\Program Files\\",
        u"Z:\\",     u"\\\\server\\share\\",
    };
    for (bool quoted : {false, true}) {
        SCOPED_TRACE(quoted);
        GString line;
        bool throughInterpreter = true;
        ASSERT_TRUE(PWinExternalProcessImp::MakeCommandLine(NativePath(u"C:\\Tools\\run.exe"), Table(arguments),
                                                            quoted, line, throughInterpreter));
        const std::u16string units = UnitsOf(line);
        int count = 0;
        // The system's own splitter is the judge here, so the test does not rest on a second copy
        // of the quoting rules.
        LPWSTR* split = CommandLineToArgvW(reinterpret_cast<LPCWSTR>(units.c_str()), &count);
        ASSERT_NE(nullptr, split);
        std::vector<std::u16string> back;
        for (int i = 0; i < count; ++i) back.emplace_back(reinterpret_cast<const char16_t*>(split[i]));
        LocalFree(split);
        ASSERT_FALSE(back.empty());
        EXPECT_EQ(u"C:\\Tools\\run.exe", back[0]);
        back.erase(back.begin());
        // A caller's well-quoted word stands for the text inside its quotes.
        std::vector<std::u16string> expected = arguments;
        // Index 11 is the one entry that is a complete quoted word, so it must follow any change
        // in the list's order. The lone quote at index 3 is no such word and has to come back as
        // it is even when the flag is set.
        if (quoted) expected[11] = u"quoted";
        EXPECT_EQ(expected, back);
    }
}

TEST_F(GExternalProcessTest, ArgumentsArriveWholeAndRunNothing)
{
    GExternalProcess process;
    const std::vector<std::u16string> sent = {
        u"plain", u"two words", u"quote\"inside", u"a & b", u"x | y", u"trail\\", u"",
        u"\" & echo injected > injected.txt & \"", u"\u00e9",
    };
    // The helper takes its command and the output file first and writes what follows them, so the
    // file should hold the sent texts and nothing else.
    std::vector<std::u16string> arguments = {u"args", UnitsOf(Path("args.bin").GetNativePathString())};
    arguments.insert(arguments.end(), sent.begin(), sent.end());
    ASSERT_TRUE(process.Run(HelperPath(), Table(arguments), false, false, mRoot));
    GEndOnExit end{process};
    ASSERT_TRUE(WaitForEnd(process));
    EXPECT_EQ(0, process.GetReturnValue());
    EXPECT_EQ(sent, ReadTexts("args.bin"));
    EXPECT_FALSE(Exists("injected.txt"));
}

/// A batch file that ends with code 3 when its arguments, without their quotes (%~1 ...), are the
/// texts, and with 10 + n when argument n differs; the stand-in runs batch files under /bin/sh.
std::string CheckingBatchFile(const std::vector<std::string>& expected)
{
    std::string text;
    for (size_t i = 0; i < expected.size(); ++i) {
        const std::string n = std::to_string(i + 1);
#ifdef _WIN32
        // The first argument that differs decides the code: the second gives 12. These codes start
        // at 11 and so cannot be confused with 3. The quotes on both sides keep characters such as
        // & and | from acting as operators.
        text += "@if not \"%~" + n + "\"==\"" + expected[i] + "\" exit " + std::to_string(10 + i + 1) + "\r\n";
#else
        // Single quotes stop the shell from expanding the text, so an expected text must not
        // contain one itself.
        text += "[ \"$" + n + "\" = '" + expected[i] + "' ] || exit " + std::to_string(10 + i + 1) + "\n";
#endif
    }
#ifdef _WIN32
    // A plain exit ends the interpreter and not just the batch file, which makes 3 the exit code
    // of the process.
    return text + "@exit 3\r\n";
#else
    return text + "exit 3\n";
#endif
}

TEST_F(GExternalProcessTest, BatchFilesGetTheirArgumentsExactlyAndRunNothingElse)
{
    // Outside quotes cmd would act on these: &, | and the angle brackets are operators, ^ escapes,
    // and the comma, semicolon and equals sign separate arguments.
    const std::vector<std::string> sent = {
        "a & b", "x | echo y > made.txt", "<in>", "^(caret)^", "C:\\dir\\", "", "a,b;c=d", "two  blanks",
    };
    GTable<GString> arguments;
    for (const std::string& text : sent) arguments.Append(GString(text.c_str()));
    for (const char* leaf : {"job.bat", "job.CMD", "Job.Cmd"}) {
        SCOPED_TRACE(leaf);
        WriteWindowsFile(Native(Path(leaf)), CheckingBatchFile(sent));
        GExternalProcess process;
        ASSERT_TRUE(process.Run(Path(leaf), arguments, false, false, mRoot));
        GEndOnExit end{process};
        ASSERT_TRUE(WaitForEnd(process));
        EXPECT_EQ(3, process.GetReturnValue());
        EXPECT_FALSE(Exists("made.txt"));
    }

    // What no quoting brings to a batch file unchanged is refused, and nothing starts.
    const std::vector<std::u16string> refused = {
        u"a\"b", u"\" & echo x > made.txt & \"", u"%PATH%", u"!PATH!", u"a\nb", std::u16string(u"a\0b", 3),
    };
    for (const std::u16string& argument : refused) {
        SCOPED_TRACE(Narrow(argument));
        GExternalProcess process;
        // The loop above left a file that this name matches without regard to case, so the refusal
        // is due to the argument and not to a missing file.
        EXPECT_FALSE(process.Run(Path("job.cmd"), Table({u"ok", argument}), false, false, mRoot));
        EXPECT_EQ(0, process.GetProcessID());
    }
    EXPECT_FALSE(Exists("made.txt"));
}

TEST_F(GExternalProcessTest, TheSystemStartsABatchFileNamedAsTheProgramThroughItsInterpreter)
{
    // Why Run never names a batch file as the program: the system would hand the whole line to
    // the interpreter, with the program quoting rules that do not hold there.
    for (const char* leaf : {"job.bat", "JOB.CMD"}) {
        SCOPED_TRACE(leaf);
        const std::u16string batch = Native(Path(leaf));
        WriteWindowsFile(batch, "exit 3");
        // CreateProcessW may write into the command line, so it gets a fresh, writable string for
        // each name.
        std::u16string line = u"\"" + batch + u"\" \"a b\"";
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION created = {};
        ASSERT_TRUE(CreateProcessW(W(batch), reinterpret_cast<LPWSTR>(&line[0]), nullptr, nullptr, FALSE,
                                   CREATE_NEW_CONSOLE, nullptr, W(mFolder), &startup, &created))
            << GetLastError();
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(created.hProcess, 60000));
        DWORD code = 0;
        EXPECT_TRUE(GetExitCodeProcess(created.hProcess, &code));
        // After a timed-out wait the code would be STILL_ACTIVE, 259, and fail here too.
        EXPECT_EQ(3u, code);
        CloseHandle(created.hThread);
        CloseHandle(created.hProcess);
    }
}

TEST_F(GExternalProcessTest, ProgramArgumentWithAZeroUnitStartsNothing)
{
    GExternalProcess process;
    // The length 8 keeps the zero inside the third text. Were the line started, it would end at
    // that zero: the helper would see "cut", never "lost", and write args.bin, so the missing file
    // shows that nothing ran.
    const GTable<GString> arguments =
        Table({u"args", UnitsOf(Path("args.bin").GetNativePathString()), std::u16string(u"cut\0here", 8), u"lost"});
    EXPECT_FALSE(process.Run(HelperPath(), arguments, false, false, mRoot));
    EXPECT_EQ(0, process.GetProcessID());
    EXPECT_FALSE(Exists("args.bin"));
}

TEST_F(GExternalProcessTest, HelperIsFoundByNameSeenRunningAndReportsItsExitCode)
{
    GExternalProcess process;
    // The helper stays alive until the file "go" exists, so the lookups and priority changes below
    // have a running process to work on.
    ASSERT_TRUE(process.Run(HelperPath(), Table({u"wait", UnitsOf(Path("go").GetNativePathString()), u"3"}), false,
                            false, GPathName()));
    GEndOnExit end{process};
    const int32_t id = process.GetProcessID();
    ASSERT_NE(0, id);
    EXPECT_TRUE(process.IsRunning());

    // Another test's helper, or the printer processor's stand-in, may share the name: this one is
    // among them.
    GProcessInfo* info = GProcessInfo::GetInstance();
    ASSERT_NE(nullptr, info);
    const GString name(cHelperLeaf);
    for (bool currentUserOnly : {false, true}) {
        SCOPED_TRACE(currentUserOnly);
        GTable<int32_t> ids;
        info->GetProcessIDs(name, ids, currentUserOnly);
        EXPECT_TRUE(Contains(ids, id));
    }
    EXPECT_TRUE(info->IsProcessRunning(id));
    EXPECT_TRUE(Contains(info->GetChildProcessIDs(info->GetCurrentProcessID()), id));

    // Attached by ID, the same process answers, and its priority class follows.
    GExternalProcess attached(id);
    EXPECT_EQ(id, attached.GetProcessID());
    EXPECT_TRUE(attached.IsRunning());
    // A handle of the test's own reads the priority class from the system, independently of the
    // two objects that set it.
    HANDLE query = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, DWORD(id));
    ASSERT_NE(nullptr, query);
    struct
    {
        GExternalProcess* process;
        GExternalProcess::Priority priority;
        DWORD priorityClass;
    } const priorities[] = {
        {&process, GExternalProcess::cBelowNormalPriority, BELOW_NORMAL_PRIORITY_CLASS},
        {&attached, GExternalProcess::cIdlePriority, IDLE_PRIORITY_CLASS},
        {&process, GExternalProcess::Priority(5), NORMAL_PRIORITY_CLASS},
    };
    // The two objects take turns, so a change made through either one has to show on the same
    // process. The last row expects the normal class for the value 5.
    for (const auto& row : priorities) {
        SCOPED_TRACE(row.priority);
        EXPECT_TRUE(row.process->SetPriority(row.priority));
        EXPECT_EQ(row.priorityClass, GetPriorityClass(query));
    }
    CloseHandle(query);

    WriteWindowsFile(UnitsOf(Path("go").GetNativePathString()), "");
    ASSERT_TRUE(WaitForEnd(process));
    EXPECT_EQ(3, process.GetReturnValue());
    EXPECT_FALSE(attached.IsRunning());
    EXPECT_EQ(3, attached.GetReturnValue());

    // Both objects let go before the last check, as an open handle keeps an ended process known to
    // the system under its ID. Detaching keeps the ID in the object but ends its access to the
    // process.
    process.DetachProcess();
    attached.DetachProcess();
    EXPECT_EQ(id, process.GetProcessID());
    EXPECT_FALSE(process.IsRunning());
    EXPECT_FALSE(process.SetPriority(GExternalProcess::cNormalPriority));
    EXPECT_FALSE(info->IsProcessRunning(id));
}

TEST_F(GExternalProcessTest, TerminatedHelperEndsWithCodeZero)
{
    GExternalProcess process;
    // The file "never" is not created, so the helper cannot end with 3, and its own timeout would
    // give 101. A code of 0 therefore comes from the termination.
    ASSERT_TRUE(process.Run(HelperPath(), Table({u"wait", UnitsOf(Path("never").GetNativePathString()), u"3"}),
                            true, false, mRoot));
    GEndOnExit end{process};
    ASSERT_TRUE(process.IsRunning());
    EXPECT_TRUE(process.TerminateProcess());
    // Windows may return from a termination before the process is gone, so the exit code is read
    // only after the wait.
    ASSERT_TRUE(WaitForEnd(process));
    EXPECT_EQ(0, process.GetReturnValue());
}

TEST_F(GExternalProcessTest, MissingProgramAndNoProcessFailCleanly)
{
    GExternalProcess process;
    EXPECT_FALSE(process.Run(Path("missing.exe"), Table({u"x"}), false, false, GPathName()));
    // A missing batch file needs its own case: the line would start cmd, which does exist, so the
    // start alone would not show that the file is missing.
    EXPECT_FALSE(process.Run(Path("missing.bat"), Table({}), false, false, GPathName()));
    EXPECT_EQ(0, process.GetProcessID());
    // After failed starts the object has no process, and each call gives false, zero or an empty
    // table.
    EXPECT_FALSE(process.IsRunning());
    EXPECT_EQ(0, process.GetReturnValue());
    EXPECT_FALSE(process.SetPriority(GExternalProcess::cHighPriority));
    EXPECT_FALSE(process.TerminateProcess());
    EXPECT_EQ(0, process.GetChildProcessIDs().GetCount());
    // A process that does not exist cannot be opened.
    GExternalProcess gone(0x7FFFFFF1);
    EXPECT_FALSE(gone.IsRunning());
    EXPECT_FALSE(gone.SetPriority(GExternalProcess::cNormalPriority));
    EXPECT_FALSE(gone.TerminateProcess());
}

} // namespace
