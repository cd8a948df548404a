/*
 * Checks that paths given to a GExceptionLocation appear with backslashes in the full description
 * of an exception made while that location is in scope.
 */
#include "GException.h"
#include "GExceptionLocation.h"
#include "GPathName.h"

#include "../../core/tests/GMessageTestSupport.h"

#include <gtest/gtest.h>

namespace {

class GExceptionLocationPathsTest : public GMessageTestBase
{
protected:
    void SetUp() override
    {
        GMessageTestBase::SetUp();
        GException::Initialize();
    }
};

TEST_F(GExceptionLocationPathsTest, PathContextsUseTheNativeForms)
{
    const GPathName from(GString("C:/dir/a.txt"));
    const GPathName to(GString("C:/other/b.txt"));
    GExceptionLocation moving(40075, from, to);
    EXPECT_EQ(Utf8(GSimpleException(2454).GetFullDescription()),
              "Moving C:\\dir\\a.txt to C:\\other\\b.txt: Could not read data from file");
    {
        // The outer location is still alive here, yet the description shows the innermost one
        // alone.
        GExceptionLocation file(from);
        EXPECT_EQ(Utf8(GSimpleException(2453).GetFullDescription()), "C:\\dir\\a.txt: Unexpected end of data");
    }
}

} // namespace
