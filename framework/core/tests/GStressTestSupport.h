// framework/core/tests/GStressTestSupport.h - many threads hammering shared code, with a watchdog.
#ifndef FRAMEWORK_CORE_TESTS_GSTRESSTESTSUPPORT_H
#define FRAMEWORK_CORE_TESTS_GSTRESSTESTSUPPORT_H

#include "win32/PWin32EventImp.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>

/// A small per-thread random source, so that threads share no generator state.
class GStressRandom
{
public:
    explicit GStressRandom(uint32_t seed) : mState(seed * 2654435761u + 1u) {}
    /// A number below n (n > 0).
    uint32_t Below(uint32_t n)
    {
        mState ^= mState << 13;
        mState ^= mState >> 17;
        mState ^= mState << 5;
        return mState % n;
    }

private:
    uint32_t mState;
};

/// The progress count of a stress thread that has left its loop.
constexpr uint64_t cStressThreadDone = ~uint64_t(0);

/// Calls step(thread, random) over and over on `threads` threads for about `seconds`, then
/// returns once every thread has left its last step. A thread that finishes no step for ten
/// seconds means a deadlock: the process ends with a failure then, since the stuck threads can
/// neither be joined nor left running over the test's stack.
inline void GRunStressThreads(int threads, double seconds, std::function<void(int, GStressRandom&)> step)
{
    using Clock = std::chrono::steady_clock;
    struct Shared
    {
        std::function<void(int, GStressRandom&)> step;
        std::atomic<bool> stop{false};
        std::atomic<int> finished{0};
        int threads = 0;
        std::unique_ptr<std::atomic<uint64_t>[]> progress;
        PWin32EventImp allDone;
    };
    struct Arg
    {
        Shared* shared;
        int index;
    };
    Shared shared;
    shared.step = std::move(step);
    shared.threads = threads;
    shared.progress.reset(new std::atomic<uint64_t>[threads]);
    std::unique_ptr<Arg[]> args(new Arg[threads]);
    for (int t = 0; t < threads; ++t) {
        shared.progress[t] = 0;
        args[t] = {&shared, t};
        std::thread([](void* p) {
            Arg* arg = static_cast<Arg*>(p);
            Shared* s = arg->shared;
            GStressRandom random(static_cast<uint32_t>(arg->index) + 1u);
            while (!s->stop) {
                s->step(arg->index, random);
                ++s->progress[arg->index];
            }
            s->progress[arg->index] = cStressThreadDone;
            // Nothing of the shared state but the event is touched after the count: the test
            // may return as soon as the last thread has counted itself.
            const int threads = s->threads;
            if (++s->finished == threads) s->allDone.Set();
        }, &args[t]).detach();
    }

    const Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    std::unique_ptr<uint64_t[]> seen(new uint64_t[threads]);
    std::unique_ptr<Clock::time_point[]> moved(new Clock::time_point[threads]);
    for (int t = 0; t < threads; ++t) {
        seen[t] = 0;
        moved[t] = Clock::now();
    }
    while (!shared.allDone.Wait(0.05)) {
        const Clock::time_point now = Clock::now();
        if (now >= end) shared.stop = true;
        for (int t = 0; t < threads; ++t) {
            const uint64_t steps = shared.progress[t];
            if (steps != seen[t] || steps == cStressThreadDone) {
                seen[t] = steps;
                moved[t] = now;
            } else if (now - moved[t] > std::chrono::seconds(10)) {
                std::fprintf(stderr, "stress thread %d made no progress for 10 s after %llu steps: deadlock\n", t,
                             static_cast<unsigned long long>(steps));
                std::fflush(stderr);
                std::_Exit(1);
            }
        }
    }
}

#endif // FRAMEWORK_CORE_TESTS_GSTRESSTESTSUPPORT_H
