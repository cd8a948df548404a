// framework/streams/GAdler32.h - the Adler-32 check value of the zlib format.
#ifndef FRAMEWORK_STREAMS_GADLER32_H
#define FRAMEWORK_STREAMS_GADLER32_H

#include <cstddef>
#include <cstdint>

/// Adler-32 (RFC 1950): the sum of the bytes plus one in the low half and the sum of those sums
/// in the high half, each modulo 65521. 64-bit x86 processors with AVX2 take 32 bytes a step,
/// picked at run time; other processors and the Windows build run the plain loop.
class GAdler32
{
public:
    GAdler32() = delete;

    /// The value of no bytes, where a running value starts.
    static constexpr uint32_t cStart = 1;
    /// `adler` carried on over `count` bytes at `data`.
    static uint32_t Update(uint32_t adler, const unsigned char* data, size_t count);
};

#endif // FRAMEWORK_STREAMS_GADLER32_H
