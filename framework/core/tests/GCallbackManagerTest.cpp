/*
 * Stores two pointers under one key in the callback table, which the tests share through static
 * calls, and clears it last so no local's address remains.
 */
#include "GCallbackManager.h"

#include <gtest/gtest.h>

namespace {

TEST(GCallbackManagerTest, PutReplacesAndClearStartsAfresh)
{
    int p = 0, q = 0;
    EXPECT_EQ(GCallbackManager::Get(5), nullptr);
    GCallbackManager::Put(5, &p);
    GCallbackManager::Put(5, &q);
    EXPECT_EQ(GCallbackManager::Get(5), &q);
    GCallbackManager::Clear();
    EXPECT_EQ(GCallbackManager::Get(5), nullptr);
    GCallbackManager::Put(5, &p);
    EXPECT_EQ(GCallbackManager::Get(5), &p);
    GCallbackManager::Clear();
}

} // namespace
