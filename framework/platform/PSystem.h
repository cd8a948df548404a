// framework/platform/PSystem.h - static system queries.
#ifndef FRAMEWORK_PLATFORM_PSYSTEM_H
#define FRAMEWORK_PLATFORM_PSYSTEM_H

#include <cstdint>

/// Queries about the machine and the operating system, all static.
class PSystem
{
public:
    static constexpr int32_t cLittleEndian = 0;
    static constexpr int32_t cBigEndian = 1;

    /// The byte order of 16- and 32-bit values in memory: cLittleEndian or cBigEndian.
    static constexpr int32_t GetMachineByteOrder()
    {
        return __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__ ? cBigEndian : cLittleEndian;
    }

    PSystem() = delete;
};

#endif // FRAMEWORK_PLATFORM_PSYSTEM_H
