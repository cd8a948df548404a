/*
 * Pins down how two flags of the base class behave on construction, in TestInitialize and on
 * copying, through a subclass that opens them to the tests.
 */
#include "GBasicRegistrarBase.h"

#include <gtest/gtest.h>

namespace {

class TestRegistrar : public GBasicRegistrarBase
{
public:
    explicit TestRegistrar(bool flag) : GBasicRegistrarBase(flag) {}
    void Register() override {}
    void UnRegister() override {}

    bool First() const { return mFirst; }
    bool Second() const { return mSecond; }
    void SetFirst(bool value) { mFirst = value; }
};

TEST(GBasicRegistrarBaseTest, ConstructionSetsSecondFlagToTheArgumentsNegation)
{
    const TestRegistrar on(true), off(false);
    EXPECT_FALSE(on.First());
    EXPECT_FALSE(on.Second());
    EXPECT_FALSE(off.First());
    EXPECT_TRUE(off.Second());
}

TEST(GBasicRegistrarBaseTest, TestInitializeSetsSecondFlagOnlyWhenFirstIsSet)
{
    // The argument true leaves the second flag false, so a true seen later can only come from
    // TestInitialize.
    TestRegistrar unset(true);
    GBasicRegistrarBase::TestInitialize(unset);
    EXPECT_FALSE(unset.Second());

    TestRegistrar set(true);
    set.SetFirst(true);
    GBasicRegistrarBase::TestInitialize(set);
    EXPECT_TRUE(set.First());
    EXPECT_TRUE(set.Second());
}

TEST(GBasicRegistrarBaseTest, CopiesTakeBothFlags)
{
    TestRegistrar source(false);
    source.SetFirst(true);

    const TestRegistrar copy(source);
    EXPECT_TRUE(copy.First());
    EXPECT_TRUE(copy.Second());

    // Starts with both flags false while the source has both true, so a flag the assignment left
    // out would show.
    TestRegistrar assigned(true);
    assigned = source;
    EXPECT_TRUE(assigned.First());
    EXPECT_TRUE(assigned.Second());
}

} // namespace
