/*
 * Counts live implementation objects to check that copied values share one and that it goes with
 * its last holder.
 */
#include "GValue.h"

#include <gtest/gtest.h>

namespace {

struct IntImp : GValueImp
{
    static int sLive;
    IntImp() { ++sLive; }
    ~IntImp() override { --sLive; }
    int32_t GetType() const override { return 42; }
};
int IntImp::sLive = 0;

struct IntValue : GValue
{
    IntValue() : GValue(new IntImp) {}
};

TEST(GValueTest, SharedImplementationLivesWhileAnyHolderDoes)
{
    IntImp::sLive = 0;
    {
        IntValue a;
        {
            GValue b(a);
            EXPECT_EQ(b.GetType(), 42);
        }
        EXPECT_EQ(IntImp::sLive, 1);
        // Here a is the only holder, so releasing before acquiring would destroy the object.
        a = a;
        EXPECT_EQ(a.GetType(), 42);
        IntValue c;
        c = a;
        EXPECT_EQ(IntImp::sLive, 1);
    }
    EXPECT_EQ(IntImp::sLive, 0);
}

} // namespace
