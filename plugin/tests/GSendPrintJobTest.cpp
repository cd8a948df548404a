// The send-print-job tool and the stand-in printer processor as processes of their own: a job is
// handed over only when it is valid, its PDF path is absolute and names a file, and its Parcelon
// is installed (or the sender asks to send anyway); every failure exits non-zero with one line
// that names the cause. The sanitizer build reports a leak by the exit code.
#include "GPluginTestSupport.h"
#include "GPrinterProcessorRegistry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace {

struct ToolRun
{
    DWORD status;
    /// Standard error; natively only (the Windows build checks the exit codes).
    std::string errors;
};

ToolRun RunTool(const std::string& program, const std::vector<std::string>& arguments)
{
#ifdef _WIN32
    return {GChildProcess(program, arguments).Finish(), {}};
#else
    auto quoted = [](const std::string& text) {
        std::string out = "'";
        for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return out + "'";
    };
    std::string command = quoted(program);
    for (const std::string& argument : arguments) command += " " + quoted(argument);
    command += " 2>&1 >/dev/null";
    ToolRun run{~0u, {}};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char chunk[512];
    for (size_t n; (n = fread(chunk, 1, sizeof chunk, pipe)) > 0;) run.errors.append(chunk, n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? DWORD(WEXITSTATUS(status)) : ~0u;
    return run;
#endif
}

/// One bad input: the exit code, and how the one line on standard error starts.
struct Row
{
    const char* name;
    std::vector<std::string> arguments;
    DWORD status;
    std::string line;
};

void CheckRows(const std::string& program, const std::vector<Row>& rows)
{
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ToolRun run = RunTool(program, row.arguments);
        EXPECT_EQ(row.status, run.status);
#ifndef _WIN32
        EXPECT_EQ(0u, run.errors.find(row.line)) << run.errors;
        EXPECT_EQ(run.errors.size() - 1, run.errors.find('\n')) << "not one line: " << run.errors;
#endif
    }
}

class GSendPrintJobTest : public GChannelTestBase
{
protected:
    static bool AnyJobArrived(GStandIn& standIn)
    {
        PSystem::MilliSleep(200);  // a few polls of the processor
        return standIn.HasFile("job-1.txt") || standIn.HasFile("refused-1.txt");
    }

    static std::string WaitForJob(GStandIn& standIn, const std::string& leaf)
    {
        std::string job;
        for (int i = 0; i < 100 && !standIn.HasFile(leaf); ++i) PSystem::MilliSleep(20);  // written after the take
        EXPECT_TRUE(ReadWholeFile(standIn.FileName(leaf), job)) << leaf;
        return job;
    }
};

} // namespace

TEST_F(GSendPrintJobTest, BadInputsAreRefusedWithOneLineAndNeverSent)
{
    GStandIn standIn;
    GScratchFolder scratch;
    const std::string pdf = scratch.File("a.pdf");
    HANDLE file = CreateFileW(W(Wide(pdf)), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    CloseHandle(file);
    {
        GPrinterProcessorEntry entry;
        entry.mIsPlugin = true;
        ASSERT_TRUE(GPrinterProcessorRegistry().Add(GString("Installed Press"), entry));
    }
    const std::string usage = "send-print-job: usage: ";
    CheckRows(G_SEND_PRINT_JOB_PATH,
              {
                  {"no arguments", {}, 2, usage},
                  {"one argument", {pdf}, 2, usage},
                  {"three arguments", {pdf, "P", "x"}, 2, usage},
                  {"an unknown option", {"--force", pdf, "Installed Press"}, 2, usage},
                  {"a relative path", {"a.pdf", "Installed Press"}, 2, "send-print-job: the PDF path must be absolute"},
                  {"a path relative to the drive", {"\\a.pdf", "Installed Press"}, 2,
                   "send-print-job: the PDF path must be absolute"},
                  {"a PDF that does not exist", {scratch.File("missing.pdf"), "Installed Press"}, 2,
                   "send-print-job: the PDF does not exist or is not a file"},
                  {"a folder for the PDF", {scratch.GetPath(), "Installed Press"}, 2,
                   "send-print-job: the PDF does not exist or is not a file"},
                  {"an empty Parcelon name", {pdf, ""}, 2, "send-print-job: the print job is not valid"},
                  {"a Parcelon that is not installed", {pdf, "Nowhere Press"}, 2,
                   "send-print-job: no Parcelon named \"Nowhere Press\" is installed"},
              });
    EXPECT_FALSE(AnyJobArrived(standIn));

    EXPECT_EQ(0u, RunTool(G_SEND_PRINT_JOB_PATH, {pdf, "Installed Press"}).status);
    std::string job = WaitForJob(standIn, "job-1.txt");
    EXPECT_NE(std::string::npos, job.find("a.pdf"));
    EXPECT_NE(std::string::npos, job.find("\"PrinterName\" \"Installed Press\""));
    // Asked to, it sends for a Parcelon that is not installed.
    EXPECT_EQ(0u, RunTool(G_SEND_PRINT_JOB_PATH, {"--send-anyway", pdf, "Nowhere Press"}).status);
    job = WaitForJob(standIn, "job-2.txt");
    EXPECT_NE(std::string::npos, job.find("\"PrinterName\" \"Nowhere Press\""));

    EXPECT_EQ(0u, standIn.Stop());
    CheckRows(G_SEND_PRINT_JOB_PATH, {{"no printer processor running", {pdf, "Installed Press"}, 1,
                                       "send-print-job: no printer processor took the print job"}});
    GPrinterProcessorRegistry().Remove(GString("Installed Press"));
}

TEST_F(GSendPrintJobTest, ThePrinterProcessorSaysWhyItStops)
{
    GScratchFolder scratch;
    const std::string processor = "RorerirIrazedizaZed.exe: ";
    CheckRows(G_PRINTER_PROCESSOR_PATH,
              {
                  {"no folder", {}, 1, processor + "usage: "},
                  {"an unknown option", {scratch.GetPath(), "--loud"}, 1, processor + "usage: "},
                  {"a folder that does not exist", {scratch.File("none")}, 2,
                   processor + "the folder " + scratch.File("none") + " does not exist"},
              });
}
