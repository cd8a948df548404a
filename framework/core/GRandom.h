// framework/core/GRandom.h - seeding the C runtime's random generator, a re-entrant one, and
// the system's.
#ifndef FRAMEWORK_CORE_GRANDOM_H
#define FRAMEWORK_CORE_GRANDOM_H

#include <cstdint>

/// Seeds the C runtime's rand() once per process run. The Windows runtime keeps that
/// generator's state per thread, so a seed reaches only the thread that sets it. Seeding is
/// meant for one thread.
class GRandom
{
public:
    GRandom() = delete;

    /// srand(seed) unless the generator was seeded already.
    static void Init(uint32_t seed);
    /// srand with the current time in seconds (truncated to 32 bits) unless the generator was
    /// seeded already.
    static void Init();
    /// srand(seed); throws GSimpleException 40270 when the generator was seeded already.
    static void InitFirst(uint32_t seed);

    /// The linear congruential step state = state x 1103515245 + 12345 (mod 2^32) on the
    /// caller's state, returning bits 16 to 30 of the new state (0 to 32767); safe on any number
    /// of threads. A static member rather than a free function: the POSIX C library declares
    /// a different rand_r with the same parameters.
    static uint32_t rand_r(uint32_t* state);

    /// Fills `buffer` with `size` bytes of the system's cryptographic random generator: unlike
    /// rand() and rand_r, it differs in every process however they start. Throws
    /// GSimpleException 40073 when the system refuses.
    static void GetSystemRandom(void* buffer, uint32_t size);

private:
    static bool sInited;
};

#endif // FRAMEWORK_CORE_GRANDOM_H
