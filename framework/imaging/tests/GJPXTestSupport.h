// framework/imaging/tests/GJPXTestSupport.h - the JPEG 2000 filter tests' framework and folder.
#ifndef FRAMEWORK_IMAGING_TESTS_GJPXTESTSUPPORT_H
#define FRAMEWORK_IMAGING_TESTS_GJPXTESTSUPPORT_H

#include "GFileSystem.h"
#include "GFileSystemIterator.h"
#include "GJPXSupportLayer.h"

#include <gtest/gtest.h>

/// Starts the codec's layer (and with it the framework) for each case, and checks that the case
/// left no file in the temporary folder.
class GJPXFilterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(GJPXSupportLayer::Initialize());
        mTemporaryFiles = CountTemporaryFiles();
    }
    void TearDown() override
    {
        EXPECT_EQ(CountTemporaryFiles(), mTemporaryFiles) << "a temporary file was left behind";
        GJPXSupportLayer::Finalize();
    }
    static int32_t CountTemporaryFiles()
    {
        int32_t count = 0;
        for (GFileSystemIterator it(GFileSystem::GetSpecialPath(-2), 1, 0); it.CurrentFileOrFolderIsValid(); ++it) ++count;
        return count;
    }

    int32_t mTemporaryFiles = 0;
};

#endif // FRAMEWORK_IMAGING_TESTS_GJPXTESTSUPPORT_H
