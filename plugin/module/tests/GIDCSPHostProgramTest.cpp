// The module in the host program, run as a user runs it: the export dialog answered with a page
// range typed into its "Range:" field, beside a live stand-in printer processor.
#include "HostTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

/// The host path of a "Z:\..." path that the host printed.
std::string HostPathOf(std::string windowsPath)
{
    if (windowsPath.compare(0, 2, "Z:") == 0) windowsPath.erase(0, 2);
    for (char& c : windowsPath)
        if (c == '\\') c = '/';
    return windowsPath;
}

} // namespace

// Ranges that the dialog's field takes but a four-page document has no pages for end the run
// with exit 1 and the product's message naming the range; a range of its pages exports those
// pages (as qpdf reads the PDF) and hands the print job over.
TEST(GIDCSPHostProgramTest, ATypedPageRangeExportsItsPagesOrFailsWithOneLineNamingIt)
{
    const auto folder = standin::MakeTestFolder("host-range");
    const standin::PrinterProcessorRun processor(G_PRINTER_PROCESSOR_PATH, folder / "processor");
    ASSERT_TRUE(processor.IsReady()) << "the stand-in printer processor did not start";
    const standin::ProgramRun install = standin::RunProgram(Quoted(G_MAKE_SAMPLE_PARCELON) + " " +
                                                            Quoted((folder / "parcelons").string()) + " 'Sample Press'");
    ASSERT_EQ(0, install.status) << install.output;
    standin::WriteText(folder / "Brochure.txt", "%StandInDocument 1\nname=Brochure.indd\npages=4\nsize=595x842\n");
    const auto exportWith = [&](const std::string& range) {
        return standin::RunProgram(std::string(Quoted(G_STANDIN_HOST)) + " --plugin " + Quoted(G_PLUGIN_MODULE) +
                                   " --doc " + Quoted((folder / "Brochure.txt").string()) +
                                   " --invoke 'Export to Parcelon...' --auto accept --range " + Quoted(range));
    };

    for (const char* range : {"5-2", "0", "9"}) {
        SCOPED_TRACE(range);
        const standin::ProgramRun run = exportWith(range);
        EXPECT_EQ(1, run.status) << run.output;
        const std::string cause = std::string("standin-host: the module showed a message box: \"Sample Press\": ") +
                                  "Plug-in Error: Pages \"" + range + "\"\n";
        // One line of the cause (the sanitizers' report may follow it).
        const auto line = run.output.find("\n" + cause);
        EXPECT_NE(std::string::npos, line) << run.output;
        EXPECT_EQ(line + 1, run.output.find("standin-host: ")) << run.output;
        EXPECT_EQ(std::string::npos, run.output.find("standin-host: ", line + 2)) << run.output;
        EXPECT_EQ(std::string::npos, run.output.find("pdf: ")) << run.output;
    }
    EXPECT_FALSE(std::filesystem::exists(processor.GetFolder() / "job-1.txt"));

    const standin::ProgramRun run = exportWith("2-3");
    EXPECT_EQ(0, run.status) << run.output;
    const auto pdfLine = run.output.find("pdf: ");
    ASSERT_NE(std::string::npos, pdfLine) << run.output;
    const auto pathEnd = run.output.find(" (2 page(s))\n", pdfLine);
    ASSERT_NE(std::string::npos, pathEnd) << run.output;
    const std::string windowsPdf = run.output.substr(pdfLine + 5, pathEnd - pdfLine - 5);
    const standin::ProgramRun pages = standin::RunProgram("qpdf --show-npages " + Quoted(HostPathOf(windowsPdf)));
    EXPECT_EQ(0, pages.status) << pages.output;
    EXPECT_EQ("2\n", pages.output);
    std::string job;
    for (int i = 0; i < 250 && job.find("#ENDDICT") == std::string::npos; ++i) {
        job = standin::ReadText(processor.GetFolder() / "job-1.txt");
        if (job.find("#ENDDICT") == std::string::npos) usleep(20000);
    }
    EXPECT_NE(std::string::npos, job.find("\"PrinterName\" \"Sample Press\"")) << job;
}
