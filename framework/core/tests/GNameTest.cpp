/*
 * Checks that names built from equal bytes share one stored buffer, first on one thread and then
 * on eight. Sharing is proved by comparing the addresses of the stored buffers, not just their
 * text. One threaded test holds its workers back until all have started, then lets them intern the
 * same new names. The other runs a random mix of lookups, reads and new entries, and counts
 * mismatches in an atomic that is checked once after the run.
 */
#include "GName.h"
#include "GStressTestSupport.h"
#include "win32/PWin32EventImp.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(GNameTest, EqualBytesShareOneEntry)
{
    GName literal("abc");
    GName fromBuffer(GBuffer("abc"));
    EXPECT_EQ(literal, fromBuffer);
    EXPECT_EQ(&literal.GetBuffer(), &fromBuffer.GetBuffer());
    EXPECT_EQ(literal.GetHash(), 0x5743u);
    EXPECT_STREQ(literal, "abc");
    EXPECT_NE(literal, GName("abd"));

    GName none;
    EXPECT_EQ(none.GetHash(), 0u);
    EXPECT_TRUE(none.IsEmpty());

    // A name set to zero bytes is not the same as one never set: IsEmpty() is false for it, yet
    // both hash to 0, so the hash cannot tell them apart.
    GName empty("");
    EXPECT_FALSE(empty.IsEmpty());
    EXPECT_EQ(empty.GetHash(), 0u);
    EXPECT_EQ(empty, GName(GBuffer()));

    const GBuffer* before = &literal.GetBuffer();
    literal.SetBuffer(GBuffer("abc"));  // already held: the entry stays
    EXPECT_EQ(&literal.GetBuffer(), before);
}

TEST(GNameTest, EightThreadsInterningTheSameNewNamesGetOneEntryEach)
{
    constexpr int cThreads = 8;
    constexpr int cNames = 200;
    struct Ctx
    {
        // Each worker appends only to the vector at its own index, so these need no lock.
        std::vector<const GBuffer*> seen[cThreads];
        std::atomic<int> started{0}, finished{0};
        PWin32EventImp go, done;
    };
    Ctx ctx;
    struct Arg { Ctx* ctx; int index; };
    Arg args[cThreads];
    std::vector<std::thread> threads;
    for (int t = 0; t < cThreads; ++t) {
        args[t] = {&ctx, t};
        threads.emplace_back([](void* p) {
            Arg* a = static_cast<Arg*>(p);
            ++a->ctx->started;
            a->ctx->go.Wait(30.0);
            for (int i = 0; i < cNames; ++i) {
                const std::string text = "thread-name-" + std::to_string(i);
                GName name(GBuffer(text.c_str()));
                a->ctx->seen[a->index].push_back(&name.GetBuffer());
            }
            // The increment yields the new count, so only the last of the eight workers sees 8 and
            // sets the event.
            if (++a->ctx->finished == cThreads) a->ctx->done.Set();
        }, &args[t]);
    }
    while (ctx.started < cThreads) {
        PWin32EventImp pause;
        pause.Wait(0.001);
    }
    ctx.go.Set();
    ASSERT_TRUE(ctx.done.Wait(60.0));
    // The workers hold pointers into ctx and args, so they must have ended before these locals go
    // out of scope.
    for (std::thread& thread : threads) thread.join();
    for (int t = 1; t < cThreads; ++t) EXPECT_EQ(ctx.seen[t], ctx.seen[0]);
}

// Interning, looking up and reading names from eight threads at once: every reading form of
// the shared stored text (the conversion, the stored buffer's) must leave it untouched.
TEST(GNameTest, EightThreadsInterningAndReadingNames)
{
    static const char* const cLiterals[] = {"alpha", "beta", "gamma", "", "delta"};
    constexpr int cThreads = 8;
    constexpr uint32_t cFreshPerThread = 5000;
    std::atomic<int> wrong{0};
    uint32_t fresh[cThreads] = {};
    GRunStressThreads(cThreads, 2.0, [&](int thread, GStressRandom& random) {
        const std::string text = "shared-" + std::to_string(random.Below(64));
        const GName shared(GBuffer(text.c_str()));
        const char* literalText = cLiterals[random.Below(5)];
        const GName literal(literalText);
        if (std::strcmp(shared, text.c_str()) != 0 || std::strcmp(shared.GetBuffer(), text.c_str()) != 0) ++wrong;
        if (std::strcmp(literal, literalText) != 0 || shared != GName(GBuffer(text.c_str()))) ++wrong;
        if (literal.GetHash() != GBuffer(literalText).GetHash() || literal == shared) ++wrong;
        // The cap bounds this branch to 8 * 5000 = 40000 new entries. Thread 3 makes "thread-3-0",
        // then "thread-3-1", texts that no other thread makes.
        if (random.Below(8) == 0 && fresh[thread] < cFreshPerThread) {  // new entries, while others look up
            const std::string mine = "thread-" + std::to_string(thread) + "-" + std::to_string(fresh[thread]++);
            GName name;
            name.SetBuffer(GBuffer(mine.c_str()));
            if (std::strcmp(name, mine.c_str()) != 0) ++wrong;
        }
    });
    EXPECT_EQ(wrong, 0);
}

} // namespace
