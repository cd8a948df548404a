/*
 * Checks that new objects take consecutive numbers from one shared counter, also when several
 * threads create them.
 */
#include "GUniqueNumber.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <thread>
#include <vector>

TEST(GUniqueNumberTest, EachObjectTakesTheNextNumber)
{
    const GUniqueNumber a, b, c;
    EXPECT_EQ(static_cast<uint32_t>(b), static_cast<uint32_t>(a) + 1);
    EXPECT_EQ(static_cast<uint32_t>(c), static_cast<uint32_t>(a) + 2);
    const GUniqueNumber copy(b);  // a copy is the same number, not a new one
    EXPECT_EQ(static_cast<uint32_t>(copy), static_cast<uint32_t>(b));
    // The copy used up no number, so the fourth new object is three after the first.
    EXPECT_EQ(static_cast<uint32_t>(GUniqueNumber()), static_cast<uint32_t>(a) + 3);
}

TEST(GUniqueNumberTest, ThreadsMakingNumbersAtOnceNeverShareOne)
{
    std::vector<std::vector<uint32_t>> made(8);
    std::vector<std::thread> threads;
    // The outer vector has its full size already, so the references stay valid, and each thread
    // appends to its own list.
    for (auto& numbers : made)
        threads.emplace_back([&numbers] {
            for (int i = 0; i < 10000; ++i) numbers.push_back(GUniqueNumber());
        });
    for (std::thread& thread : threads) thread.join();
    std::set<uint32_t> seen;
    for (const auto& numbers : made)
        for (uint32_t number : numbers) EXPECT_TRUE(seen.insert(number).second) << number;
}
