/*
 * Checks that GSharedObject keeps the reference count right through self-assignment, copying and
 * replacement, with sLive counting the objects alive.
 */
#include "GSharedObject.h"

#include "GThreadSafeRefCount.h"

#include <gtest/gtest.h>

namespace {

struct Counted : GThreadSafeRefCount
{
    static int sLive;
    Counted() { ++sLive; }
    ~Counted() override { --sLive; }
};
int Counted::sLive = 0;

TEST(GSharedObjectTest, SelfAssignmentAndReplacementAreSafe)
{
    Counted::sLive = 0;
    {
        GSharedObject<Counted> a(new Counted);
        a = a;
        // Assigns the raw pointer already held: releasing it before taking the new reference would
        // drop the count from 1 to 0.
        a = a.Get();
        EXPECT_EQ(a->GetRefCount(), 1);
        GSharedObject<Counted> b(a);
        EXPECT_EQ(a->GetRefCount(), 2);
        b = new Counted;
        EXPECT_EQ(Counted::sLive, 2);
        EXPECT_EQ(a->GetRefCount(), 1);
    }
    EXPECT_EQ(Counted::sLive, 0);
}

} // namespace
