// The send-print-job tool as a process of its own against a live stand-in printer processor: a
// job is handed over only when it is valid and its PDF exists, and every way out ends cleanly
// (the sanitizer build reports a leak by its exit code).
#include "GPluginTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class GSendPrintJobTest : public GChannelTestBase
{
protected:
    static DWORD Run(const std::vector<std::string>& arguments)
    {
        return GChildProcess(G_SEND_PRINT_JOB_PATH, arguments).Finish();
    }

    static bool AnyJobArrived(GStandIn& standIn)
    {
        PSystem::MilliSleep(200);  // a few polls of the processor
        return standIn.HasFile("job-1.txt") || standIn.HasFile("refused-1.txt");
    }
};

} // namespace

TEST_F(GSendPrintJobTest, RefusedJobsAreNeverSent)
{
    GStandIn standIn;
    GScratchFolder scratch;
    const std::string pdf = scratch.File("a.pdf");
    HANDLE file = CreateFileW(W(Wide(pdf)), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    CloseHandle(file);
    struct Row
    {
        const char* name;
        std::vector<std::string> arguments;
    };
    const std::vector<Row> rows = {
        {"no arguments", {}},
        {"one argument", {pdf}},
        {"three arguments", {pdf, "P", "x"}},
        {"a PDF that does not exist", {scratch.File("missing.pdf"), "Parcelon"}},
        {"a folder for the PDF", {scratch.GetPath(), "Parcelon"}},
        {"an empty Parcelon name", {pdf, ""}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(2u, Run(row.arguments));
    }
    EXPECT_FALSE(AnyJobArrived(standIn));

    EXPECT_EQ(0u, Run({pdf, "Parcelon"}));
    std::string job;
    for (int i = 0; i < 100 && !standIn.HasFile("job-1.txt"); ++i) PSystem::MilliSleep(20);  // written after the take
    ASSERT_TRUE(ReadWholeFile(standIn.FileName("job-1.txt"), job));
    EXPECT_NE(std::string::npos, job.find("a.pdf"));
    EXPECT_NE(std::string::npos, job.find("\"PrinterName\" \"Parcelon\""));
}
