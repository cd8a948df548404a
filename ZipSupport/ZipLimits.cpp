// ZipSupport/ZipLimits.cpp
#include "ZipLimits.h"

#include <mutex>

namespace Harbrix {

namespace {

// Current copies the limits under this lock, so a caller can't see a set that Set has half
// replaced.
std::mutex sLock;
ZipLimits sLimits;

} // namespace

ZipLimits ZipLimits::Current()
{
    const std::lock_guard<std::mutex> lock(sLock);
    return sLimits;
}

void ZipLimits::Set(const ZipLimits& limits)
{
    const std::lock_guard<std::mutex> lock(sLock);
    sLimits = limits;
}

} // namespace Harbrix
