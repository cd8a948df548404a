// framework/core/GUniqueNumber.h - numbers handed out once per process run.
#ifndef FRAMEWORK_CORE_GUNIQUENUMBER_H
#define FRAMEWORK_CORE_GUNIQUENUMBER_H

#include <atomic>
#include <cstdint>

/// Each new object takes the next number of a process-wide counter that starts at 0, also when
/// threads make them at once. Unique within one process run only: every process counts from 0,
/// so the numbers never name anything that another process sees.
class GUniqueNumber
{
public:
    GUniqueNumber() : mNumber(sInstanceCount.fetch_add(1, std::memory_order_relaxed)) {}

    operator uint32_t() const { return mNumber; }

private:
    uint32_t mNumber;
    static std::atomic<uint32_t> sInstanceCount;
};

#endif // FRAMEWORK_CORE_GUNIQUENUMBER_H
