#include "GAutoPtr.h"

#include "GLiveCountTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(GAutoPtrTest, AssignmentMovesOwnership)
{
    GLiveCounted::sLive = 0;
    {
        GLiveCounted* object = new GLiveCounted;
        GAutoPtr<GLiveCounted> source(object);
        GAutoPtr<GLiveCounted> target(object, false);  // same pointer, only the source owns it
        target = source;
        EXPECT_TRUE(target.IsOwner());
        EXPECT_FALSE(source.IsOwner());
        EXPECT_EQ(source.Get(), object);  // the source keeps its pointer
        GAutoPtr<GLiveCounted> other(new GLiveCounted);
        other = target;  // a different pointer: other's own object is deleted
        EXPECT_EQ(GLiveCounted::sLive, 1);
        EXPECT_TRUE(other.IsOwner());
        EXPECT_FALSE(target.IsOwner());
    }
    EXPECT_EQ(GLiveCounted::sLive, 0);
    {
        GAutoArrayPtr<GLiveCounted> array(new GLiveCounted[3]);
        EXPECT_EQ(GLiveCounted::sLive, 3);
    }
    EXPECT_EQ(GLiveCounted::sLive, 0);
}

} // namespace
