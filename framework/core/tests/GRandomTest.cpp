#include "GRandom.h"

#include "GException.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

TEST(GRandomTest, ReentrantGeneratorKnownSequence)
{
    uint32_t state = 0;
    EXPECT_EQ(GRandom::rand_r(&state), 0u);
    EXPECT_EQ(state, 12345u);
    EXPECT_EQ(GRandom::rand_r(&state), 21468u);
    EXPECT_EQ(state, 3554416254u);
    EXPECT_EQ(GRandom::rand_r(&state), 9988u);

    // Bits 16 to 30 only: a state whose top bit is set after the step still gives 0 to 32767.
    for (uint32_t seed : {0x7FFFFFFFu, 0xFFFFFFFFu, 0x12345678u}) {
        uint32_t s = seed;
        for (int i = 0; i < 1000; ++i) ASSERT_LE(GRandom::rand_r(&s), 32767u);
    }
}

TEST(GRandomTest, SeedsOnlyOnce)
{
    GRandom::Init(7);  // seeds unless an earlier test of this run did
    std::srand(7);
    const int first = std::rand();
    GRandom::Init(7);  // must not seed again
    GRandom::Init();
    EXPECT_NE(std::rand(), first);

    try {
        GRandom::InitFirst(7);
        ADD_FAILURE() << "InitFirst after Init did not throw";
    } catch (const GException& e) {
        EXPECT_EQ(e.GetExceptionID(), 40270);
    }
}
