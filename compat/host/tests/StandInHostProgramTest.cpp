// compat/host/tests/StandInHostProgramTest.cpp - the standin-host program, run as a user runs it.
#include "HostTestSupport.h"

#include <gtest/gtest.h>


namespace standin {
namespace {

// Starts the host program as a separate process through the shell and judges it by its exit status
// and printed text. RunHost puts environment assignments before the quoted program name, where the
// shell applies them to that run alone, and RunProgram joins standard error to the output, so
// error lines can be checked too. Arguments are passed on as they are, so callers quote their own
// paths. The tests expect status 0 for success, 1 when a module, document or menu item fails, and
// 2 for a wrong command line.
ProgramRun RunHost(const std::string& arguments, const std::string& environment = "")
{
    return RunProgram(environment + " '" + G_STANDIN_HOST + "' " + arguments);
}

TEST(StandInHostProgramTest, RunsAMenuItemOfAModule)
{
    const auto folder = MakeTestFolder("program");
    WriteText(folder / "Brochure.txt", "%StandInDocument 1\nname=Brochure.indd\npages=4\nsize=595x842\n");
    // The first piece is made a std::string because two character pointers cannot be joined with
    // +.
    const ProgramRun run = RunHost(std::string("--plugin '") + G_TEST_MODULE + "' --doc '" + (folder / "Brochure.txt").string() +
                            "' --invoke 'Export Test...'");
    EXPECT_EQ(0, run.status) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("menu Main:&File: \"Export Test...\" enabled Alt+Shift+E\n"))
        << run.output;
    // Both lines are matched as one text, so the balance report must follow the invocation
    // directly.
    EXPECT_NE(std::string::npos, run.output.find("invoked: Export Test...\nmodal state: balanced, 1 run(s)\n"))
        << run.output;

    // The same call without --doc leaves the item disabled, which must end the program with status
    // 1.
    const ProgramRun disabled = RunHost(std::string("--plugin '") + G_TEST_MODULE + "' --invoke 'Export Test...'");
    EXPECT_EQ(1, disabled.status);
    EXPECT_NE(std::string::npos, disabled.output.find("standin-host: menu item \"Export Test...\" is disabled\n"))
        << disabled.output;
}

TEST(StandInHostProgramTest, WithItsWindowItRunsTheItemInItsEventLoopAndEnds)
{
    const auto folder = MakeTestFolder("program");
    WriteText(folder / "Brochure.txt", "%StandInDocument 1\nname=Brochure.indd\npages=4\nsize=595x842\n");
    // The offscreen platform lets Qt create windows without a display. LeakSanitizer, where it is
    // built in, reads its suppression file from LSAN_OPTIONS.
    const ProgramRun run = RunHost(std::string("--gui --plugin '") + G_TEST_MODULE + "' --doc '" +
                                    (folder / "Brochure.txt").string() + "' --invoke 'Export Test...'",
                                std::string("QT_QPA_PLATFORM=offscreen LSAN_OPTIONS=suppressions=") + G_QT_SUPPRESSIONS);
    EXPECT_EQ(0, run.status) << run.output;
    // RunProgram reads until the program closes its output, so a host that stayed in its event
    // loop would keep this test from finishing.
    EXPECT_NE(std::string::npos, run.output.find("invoked: Export Test...\nmodal state: balanced, 1 run(s)\n"))
        << run.output;
}

TEST(StandInHostProgramTest, FailuresAreOneClearLine)
{
    const auto folder = MakeTestFolder("program");
    WriteText(folder / "bad.txt", "%StandInDocument 1\nname=A.indd\npages=many\n");
    // Each output is only the expected beginning. The missing module's row stops after the colon,
    // because the reason that follows comes from the platform's loader.
    const struct
    {
        const char* name;
        std::string arguments;
        int status;
        std::string output;
    } rows[] = {
        {"missing module", "--plugin '" + (folder / "none.pln").string() + "'", 1,
         "standin-host: cannot load module " + (folder / "none.pln").string() + ": "},
        {"no entry", std::string("--plugin '") + G_NOENTRY_MODULE + "'", 1,
         std::string("standin-host: module ") + G_NOENTRY_MODULE + ": no entry function GetPlugIn\n"},
        {"bad document", std::string("--plugin '") + G_TEST_MODULE + "' --doc '" + (folder / "bad.txt").string() + "'", 1,
         "standin-host: bad document file " + (folder / "bad.txt").string() + ": line 3: pages must be 0 to 10000\n"},
        {"no plugin", "--doc x", 2, "standin-host: --plugin is required\n"},
        {"bad auto", "--plugin x --auto maybe", 2, "standin-host: bad option --auto\n"},
        {"range without accepting", "--plugin x --auto cancel --range 1-2", 2,
         "standin-host: --range needs --auto accept\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const ProgramRun run = RunHost(row.arguments);
        EXPECT_EQ(row.status, run.status);
        // Position 0 means that nothing may be printed before the message.
        EXPECT_EQ(0u, run.output.find(row.output)) << run.output;
        // For status 1 the first newline must also be the last character, which makes the output
        // one line. Empty output would give npos on both sides, but the check above has already
        // failed then.
        if (row.status == 1) {
            EXPECT_EQ(run.output.find('\n'), run.output.size() - 1) << run.output;
        }
    }
    const ProgramRun help = RunHost("--help");
    EXPECT_EQ(0, help.status);
    EXPECT_EQ(0u, help.output.find("usage: standin-host --plugin <module>"));
}

} // namespace
} // namespace standin
