/*
 * Pins the six-letter prefix of each kind of shared object, which other code builds into
 * system-wide names.
 */
#include "GIPPrefix.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(GIPPrefixTest, PrefixOfEachKind)
{
    EXPECT_EQ(std::string("HarDef"), GIPPrefix::GetPrefix(GIPPrefix::cDefaultKind));
    EXPECT_EQ(std::string("HarMtx"), GIPPrefix::GetPrefix(GIPPrefix::cMutexKind));
    EXPECT_EQ(std::string("HarShD"), GIPPrefix::GetPrefix(GIPPrefix::cSharedDataKind));
    EXPECT_EQ(std::string("HarShL"), GIPPrefix::GetPrefix(GIPPrefix::cSharedLockKind));
    // Values on either side of the known kinds give a null pointer, so callers must check the
    // result.
    EXPECT_EQ(nullptr, GIPPrefix::GetPrefix(static_cast<GIPPrefix::ID>(4)));
    EXPECT_EQ(nullptr, GIPPrefix::GetPrefix(static_cast<GIPPrefix::ID>(-1)));
}

} // namespace
