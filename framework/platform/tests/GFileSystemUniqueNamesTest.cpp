/*
 * Eight threads at once make folders and files from the same two name patterns, and the main
 * thread then counts how many different names came out. Each thread appends only to its own
 * element of a vector sized beforehand, so no lock is needed; the results are read after every
 * thread has been joined.
 */
#include "GFileSystem.h"
#include "GFileTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

// The Windows headers map CreateFile to CreateFileW, which would rename the facade's member.
#undef CreateFile

namespace {

using GFileSystemUniqueNamesTest = GFileTestBase;

TEST_F(GFileSystemUniqueNamesTest, ThreadsAtOnceEachGetFoldersAndFilesOfTheirOwn)
{
    constexpr int cThreads = 8;
    constexpr int cEach = 10;
    const GPathName folderPattern = Path("new/folders/XXXX");
    const GPathName filePattern = Path("new/files/XXXX.txt");
    std::vector<std::vector<GPathName>> made(cThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < cThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < cEach; ++i) {
                GPathName folder, file;
                GFileSystem::CreateUniqueFolder(folderPattern, folder);
                GFileSystem::CreateUniqueFile(filePattern, file);
                made[t].push_back(folder);
                made[t].push_back(file);
            }
        });
    for (std::thread& thread : threads) thread.join();

    std::set<std::string> names;
    for (const std::vector<GPathName>& paths : made) {
        for (const GPathName& path : paths) {
            EXPECT_TRUE(GFileSystem::FolderExists(path) || GFileSystem::FileExists(path)) << Relative(path);
            names.insert(Relative(path));
        }
    }
    // Each round makes one folder and one file, so 2 * 8 * 10 = 160 names are expected. A name
    // given out twice would collapse in the set.
    EXPECT_EQ(names.size(), size_t(2 * cThreads * cEach));
}

} // namespace
