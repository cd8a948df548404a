/*
 * Races eight child processes that make identifiers and named folders, then checks that nothing
 * was made twice. The processes meet through files in one shared folder: each child reports with a
 * ".ready" file, the test creates "go", and each child leaves a ".txt" file of results. The
 * results are read after the children have exited, first process by process for time order and
 * then across all of them for uniqueness.
 */
#include "GUniqueID.h"

#include "GFile.h"
#include "GFileSystem.h"
#include "GPathName.h"
#include "GPlatformLayer.h"
#include "GChildProcessTestSupport.h"
#include "GEncodingTestSupport.h"
#include "GUniqueIDTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// The Windows headers map CreateFile to CreateFileW, which would rename the facade's member.
#undef CreateFile

namespace {

// Copies element by element without converting, so the result has the encoding that the GString
// holds.
std::string Utf8(const GString& text)
{
    std::string out;
    for (int32_t i = 0; i < text.GetLength(); ++i) out += static_cast<char>(text[i]);
    return out;
}

// Reads the file in one go and splits it at line feeds. A line feed at the end adds no empty
// entry, so the count of lines is the same with or without it.
std::vector<std::string> Lines(const GPathName& path)
{
    GFile file(path, false);
    file.Open(PWin32FileImp::cModeRead);
    GBuffer data;
    file.Read(data, static_cast<int32_t>(file.GetLength()));
    std::istringstream in(std::string(static_cast<const char*>(data), static_cast<size_t>(data.GetLength())));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

} // namespace

/// Paths and names are text: the encodings are needed.
class GUniqueIDProcessTest : public GEncodingTestBase
{
};

TEST_F(GUniqueIDProcessTest, EightProcessesStartedTogetherNeverMakeTheSameIdentifierOrName)
{
    GPlatformLayer::Initialize();
    const GPathName folder =
        GFileSystem::GetSpecialPath(-2) / GPathName(("GUniqueIDTest-" + std::to_string(GetCurrentProcessId())).c_str());
    // The folder is named after the process ID, which Windows reuses. Files left by an earlier
    // run, above all an old "go", would spoil the common start.
    GFileSystem::TryToRemoveFolder(folder, -1, -1);
    GFileSystem::CreateFolder(folder);
    const std::string native = Utf8(folder.GetNativePathString());
    const int cProcesses = 8;
    const int cCount = 10000;

    std::vector<std::unique_ptr<GChildProcess>> children;
    for (int i = 0; i < cProcesses; ++i)
        children.emplace_back(new GChildProcess(G_UNIQUE_ID_PRINTER_PATH, {"race", std::to_string(cCount), native,
                                                                             std::to_string(i)}));
    // Every process waits for the go, so they start together however slowly each was started.
    for (int i = 0; i < cProcesses; ++i) {
        const GPathName ready = folder / GPathName((std::to_string(i) + ".ready").c_str());
        // 6000 polls of 10 ms limit the wait to roughly a minute for each child, so one that never
        // reports cannot hang the test here.
        for (int polls = 0; !GFileSystem::FileExists(ready) && polls < 6000; ++polls) Sleep(10);
    }
    GFileSystem::CreateFile(folder / GPathName("go"));
    // Finish waits for the exit, so the result files are complete before they are read.
    for (auto& child : children) EXPECT_EQ(0u, child->Finish());

    std::set<std::string> seen, nodes, names;
    std::map<uint64_t, int> processesPerTimestamp;
    for (int i = 0; i < cProcesses; ++i) {
        SCOPED_TRACE(i);
        const std::vector<std::string> lines = Lines(folder / GPathName((std::to_string(i) + ".txt").c_str()));
        // The first line is the name of the folder the process made, followed by its 10000
        // identifiers.
        ASSERT_EQ(lines.size(), static_cast<size_t>(cCount + 1));
        EXPECT_TRUE(GFileSystem::FolderExists(folder / GPathName("names") / GPathName(lines[0].c_str())));
        EXPECT_TRUE(names.insert(lines[0]).second) << "two processes made the folder " << lines[0];
        uint64_t previous = 0;
        std::set<uint64_t> timestamps;
        for (size_t line = 1; line < lines.size(); ++line) {
            const std::string& id = lines[line];
            ASSERT_EQ(id.size(), 32u);
            EXPECT_TRUE(seen.insert(id).second) << "identifier made twice: " << id;
            const uint64_t timestamp = TimestampOfHex(id);
            // Equal timestamps are allowed within a process; such identifiers must then differ
            // elsewhere, which the set of seen ones checks.
            EXPECT_LE(previous, timestamp) << "out of time order at " << line;
            previous = timestamp;
            timestamps.insert(timestamp);
            // The last 12 of the 32 digits are the node, taken from the first identifier of each
            // process.
            if (line == 1) nodes.insert(id.substr(20));
        }
        // The set counts a process once for a timestamp, however many identifiers it made with it.
        for (uint64_t timestamp : timestamps) ++processesPerTimestamp[timestamp];
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(cProcesses * cCount));
    EXPECT_EQ(nodes.size(), static_cast<size_t>(cProcesses));
    // Started from the clock, the eight would have walked the same names one after the other.
    std::vector<long long> numbers;
    for (const std::string& name : names) numbers.push_back(std::stoll(name));
    for (size_t i = 1; i < numbers.size(); ++i) EXPECT_GT(numbers[i] - numbers[i - 1], 1) << "neighbouring names";
    int shared = 0;
    // Overlap depends on scheduling, so the number is recorded and not checked.
    for (const auto& timestamp : processesPerTimestamp) shared += timestamp.second > 1;
    RecordProperty("TimestampsOfMoreThanOneProcess", shared);
    GFileSystem::TryToRemoveFolder(folder, -1, -1);
    GPlatformLayer::Finalize();
}
