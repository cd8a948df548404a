// The machine report by its sections, library lookup and version texts.
#include "GFileTestSupport.h"

#include "GSystemInfo.h"
#include "PSystem.h"
#include "win32/PWin32SystemInfo.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

/// The report's lines without their line feeds; a text after the last line feed is a line too.
std::vector<std::string> Lines(const GString& report)
{
    // Text before each line feed becomes an entry, empty or not, so "a\n\nb\n" gives "a", "" and
    // "b".
    std::vector<std::string> lines;
    std::string line;
    for (const char c : Text(report)) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    // After a closing line feed the collected text is empty and adds no entry, so the callers
    // check a missing last line feed separately where it matters.
    if (!line.empty()) lines.push_back(line);
    return lines;
}

/// The labels of label-tab-value lines, and checks that each value is a decimal number.
std::vector<std::string> NumericLabels(const std::vector<std::string>& lines)
{
    std::vector<std::string> labels;
    for (const std::string& line : lines) {
        const size_t tab = line.find('\t');
        // Without a tab, npos makes substr take the whole line, so a malformed line still shows up
        // as a wrong label in the caller's comparison. The closing line, a lone tab, gives an
        // empty label and has no value to check.
        labels.push_back(line.substr(0, tab));
        if (tab == std::string::npos || line == "\t") continue;
        const std::string value = line.substr(tab + 1);
        EXPECT_FALSE(value.empty()) << line;
        // Digits alone are accepted, so a sign, a space or a unit after the number fails.
        EXPECT_EQ(std::string::npos, value.find_first_not_of("0123456789")) << line;
    }
    return labels;
}

// The base supplies mRoot, the folder that the library lookup case fills and searches.
class GSystemInfoTest : public GFileTestBase
{
};

// The figures are passed in, so the whole text can be compared on whatever machine the test runs.
TEST_F(GSystemInfoTest, ProcessorSectionForGivenFigures)
{
    struct Row
    {
        const char* name;
        uint32_t architecture;
        bool wow64;
        const char* text;
    };
    // The two rows differ in architecture and in the Wow64 flag, which adds its line between the
    // revision and the closing tab line.
    const Row rows[] = {
        {"x64 under WOW64", 9, true,
         "Num Processors:\t4\nProcessor Architecture:\t9  (x64)\nProcessor Level:\t6\nProcessor Revision:\t14857\n"
         "Running under Wow64\n\t\n"},
        {"x86", 0, false,
         "Num Processors:\t4\nProcessor Architecture:\t0  (x86)\nProcessor Level:\t6\nProcessor Revision:\t14857\n\t\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Text that is already in the report has to survive, since the section is appended and not
        // assigned.
        GString report("before\n");
        // The revision goes in as 0x3A09 and is printed in decimal: 14848 + 9 = 14857.
        PWin32SystemInfo::AppendProcessorSection(4, row.architecture, 6, 0x3A09, row.wow64, report);
        EXPECT_EQ(std::string("before\n") + row.text, Text(report));
    }
    // 0xFFFF has a text of its own, while numbers without an entry, such as 5 and 12, share the
    // general one.
    const std::pair<uint32_t, const char*> names[] = {
        {0, "x86"}, {6, "Intel Itanium Processor Family (IPF)"}, {9, "x64"},
        {0xFFFF, "Architecture not known by the OS"}, {5, "Architecture unknown"}, {12, "Architecture unknown"},
    };
    for (const auto& name : names) EXPECT_STREQ(name.second, PWin32SystemInfo::GetArchitectureName(name.first));
}

TEST_F(GSystemInfoTest, OperatingSystemSectionOfVersion63)
{
    // Both calls give version 6.3 without build number or platform lines; the one that passes true
    // adds the server line.
    GString server;
    PWin32SystemInfo::AppendOSSection(3016, true, server);
    EXPECT_EQ("Windows Major Version:\t6\nWindows Minor Version:\t3\nWindows Server version\t\n\t\n", Text(server));
    GString workstation;
    PWin32SystemInfo::AppendOSSection(3015, false, workstation);
    EXPECT_EQ("Windows Major Version:\t6\nWindows Minor Version:\t3\n\t\n", Text(workstation));
}

TEST_F(GSystemInfoTest, OperatingSystemSectionBelow63ShowsTheReportedVersion)
{
    OSVERSIONINFOA version = {};
    // GetVersionExA fails unless the structure's size is set before the call.
    version.dwOSVersionInfoSize = sizeof version;
    ASSERT_TRUE(GetVersionExA(&version));
    GString report;
    PWin32SystemInfo::AppendOSSection(3011, false, report);
    // For 3011 the section is expected to repeat what GetVersionExA reports, so the expected lines
    // are built from the same call and hold for whatever version it gives. Without a service pack
    // that line just ends after its tab.
    const std::vector<std::string> expected = {
        "Windows Major Version:\t" + std::to_string(version.dwMajorVersion),
        "Windows Minor Version:\t" + std::to_string(version.dwMinorVersion),
        "Build number:\t" + std::to_string(version.dwBuildNumber),
        "Platform ID:\t" + std::to_string(version.dwPlatformId),
        std::string("Service Pack Description:\t") + version.szCSDVersion,
        "\t",
    };
    EXPECT_EQ(expected, Lines(report));
}

TEST_F(GSystemInfoTest, SectionsOfThisMachine)
{
    GSystemInfo* info = GSystemInfo::GetInstance();
    ASSERT_NE(nullptr, info);

    GString processor;
    info->GetProcessorInfo(processor);
    std::vector<std::string> lines = Lines(processor);
    // The lines are indexed below, so a shorter report has to end the test here.
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ("Num Processors:\t" + std::to_string(PSystem::GetNumberOfProcessors()), lines[0]);
    // Position 0 means that the line begins with the label; the figure after it depends on the
    // machine.
    EXPECT_EQ(0u, lines[1].find("Processor Architecture:\t"));
    EXPECT_EQ(0u, lines[2].find("Processor Level:\t"));
    EXPECT_EQ(0u, lines[3].find("Processor Revision:\t"));
    // The sixth line is the one about Wow64.
    EXPECT_EQ(PSystem::IsWow64() ? 6u : 5u, lines.size());
    EXPECT_EQ("\t", lines.back());

    GString os;
    info->GetOSInfo(os);
    lines = Lines(os);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(0u, lines[0].find("Windows Major Version:\t"));
    EXPECT_EQ("\t", lines.back());

    GString memory;
    info->GetMemoryInfo(memory);
    lines = Lines(memory);
    // The empty last label stands for the closing tab line.
    const std::vector<std::string> labels = {
        "Memory Total physical:",    "Memory Available physical:", "Memory Total pagefile:",
        "Memory Available pagefile:", "Memory Total virtual:",      "Memory Available virtual:", "",
    };
    EXPECT_EQ(labels, NumericLabels(lines));
    EXPECT_EQ("\t", lines.back());
    // Zeros would pass the digit check, so the total of physical memory is also compared with 0.
    EXPECT_NE("Memory Total physical:\t0", lines[0]);
    // Lines accepts a last line without a line feed, so the line feed is checked on the text
    // itself.
    EXPECT_EQ('\n', Text(memory).back());
}

TEST_F(GSystemInfoTest, FindLibraryGivesTheDllOfTheName)
{
    // An empty file is enough, as the lookup goes by name and does not load the library.
    HANDLE file = CreateFileW(W(Native(Path("Tool.dll"))), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    CloseHandle(file);
    GSystemInfo* info = GSystemInfo::GetInstance();
    ASSERT_NE(nullptr, info);
    // A name without an extension, with a different one or with .dll in place has to lead to the
    // same file.
    for (const char* name : {"Tool", "Tool.exe", "Tool.Lib", "Tool.dll"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Path("Tool.dll"), info->FindLibrary(mRoot, GString(name)));
    }
    EXPECT_TRUE(info->FindLibrary(mRoot, GString("NoLibraryHasThisName")).IsEmpty());
}

TEST_F(GSystemInfoTest, VersionTextsOfFiles)
{
    struct Row
    {
        const char* file;
        const char* text;
    };
    // Differing versions are joined by " / ", as in the first row; the last two rows expect an
    // empty text and not an error.
    const Row rows[] = {
        {"version-product-file.dll", "1.2.3.4 / 1.2.3.5"},
        {"version6.dll", "6.1.7601.17514"},
        {"noversion.dll", ""},
        {"missing.dll", ""},
    };
    GSystemInfo* info = GSystemInfo::GetInstance();
    ASSERT_NE(nullptr, info);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        std::string native = std::string(G_PLATFORM_TEST_DATA) + "/version/" + row.file;
        // The test data path is joined with '/', while a native path needs '\'.
        for (char& c : native) c = c == '/' ? '\\' : c;
        GPathName path;
        path.SetNativePathString(GString(native.c_str()));
        EXPECT_EQ(row.text, Text(info->GetFileVersionText(path)));
    }
}

} // namespace
