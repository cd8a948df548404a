/*
 * Follows counted objects through copying, self-assignment, reassignment and scope exit, checking
 * the holder count and the number of live objects.
 */
#include "GSmartPtr.h"

#include "GLiveCountTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(GSmartPtrTest, LastHolderDeletes)
{
    GLiveCounted::sLive = 0;
    {
        GSmartPtr<GLiveCounted> a(new GLiveCounted);
        GSmartPtr<GLiveCounted> b(a);
        EXPECT_EQ(a.GetCount(), 2);
        b = b;
        EXPECT_EQ(b.GetCount(), 2);
        a = new GLiveCounted;  // releases the shared one, holds a new one
        EXPECT_EQ(GLiveCounted::sLive, 2);
        EXPECT_EQ(b.GetCount(), 1);
        // b was the last holder of the first object, so this assignment deletes it and sLive falls
        // from 2 to 1.
        b = a;
        EXPECT_EQ(GLiveCounted::sLive, 1);
        GSmartPtr<GLiveCounted> none;
        EXPECT_EQ(none.Get(), nullptr);
        EXPECT_EQ(none.GetCount(), 0);
    }
    EXPECT_EQ(GLiveCounted::sLive, 0);
}

} // namespace
