// framework/core/GUniqueNumber.h - numbers handed out once per process run.
#ifndef FRAMEWORK_CORE_GUNIQUENUMBER_H
#define FRAMEWORK_CORE_GUNIQUENUMBER_H

#include <cstdint>

/// Each new object takes the next number of a process-wide counter that starts at 0. The
/// increment is not atomic: objects are made on one thread.
class GUniqueNumber
{
public:
    GUniqueNumber() : mNumber(sInstanceCount++) {}

    operator uint32_t() const { return mNumber; }

private:
    uint32_t mNumber;
    static uint32_t sInstanceCount;
};

#endif // FRAMEWORK_CORE_GUNIQUENUMBER_H
