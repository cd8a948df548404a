// Files created with a file type take the type's extension.
#include "GFileTestSupport.h"

#include "GFileSystem.h"
#include "GFileType.h"
#include "GMessageTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Creates files in the test's own folder through GFileSystem, passing the built-in type with user
// ID 9, and compares the path handed back with what is then on disk. SetUp starts the platform
// first, then the string pool, then the type table, and TearDown undoes these in reverse.
class GFileTypeCreationTest : public GFileTestBase
{
protected:
    void SetUp() override
    {
        GFileTestBase::SetUp();
        GTestStringPool::Initialize();
        GFileType::Initialize();
    }

    void TearDown() override
    {
        GFileType::Finalize();
        GTestStringPool::Finalize();
        GFileTestBase::TearDown();
    }
};

TEST_F(GFileTypeCreationTest, CreatedFilesTakeTheTypesExtension)
{
    const GFileType* temporary = GFileType::GetFromUserID(9);
    ASSERT_NE(nullptr, temporary);

    GPathName path = Path("data.txt");
    // The path is also a result: with true, data.txt comes back as data.tmp, and only that name
    // exists on disk.
    EXPECT_TRUE(GFileSystem::CreateFile(path, temporary, true));
    EXPECT_EQ(Path("data.tmp"), path);
    EXPECT_TRUE(GFileSystem::FileExists(Path("data.tmp")));
    EXPECT_FALSE(GFileSystem::FileExists(Path("data.txt")));
    // The file exists now: a second creation reports that, with the same path.
    GPathName again = Path("data.txt");
    EXPECT_FALSE(GFileSystem::CreateFile(again, temporary, true));
    EXPECT_EQ(Path("data.tmp"), again);

    GPathName kept = Path("kept.txt");
    // With false the type leaves the name alone.
    EXPECT_TRUE(GFileSystem::CreateFile(kept, temporary, false));
    EXPECT_EQ(Path("kept.txt"), kept);

    GPathName unique;
    GFileSystem::CreateUniqueFile(Path("job_XXXX.txt"), unique, temporary, true);
    EXPECT_EQ("tmp", Text(unique.GetExtension()));
    EXPECT_EQ(0u, Text(unique.GetLeaf()).find("job_"));
    EXPECT_TRUE(GFileSystem::FileExists(unique));
}

} // namespace
