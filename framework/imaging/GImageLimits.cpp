// framework/imaging/GImageLimits.cpp
#include "GImageLimits.h"

#include <atomic>

namespace {

std::atomic<uint64_t> gSampleLimit{GImageLimits::cDefaultSamples};

} // namespace

uint64_t GImageLimits::GetSampleLimit()
{
    return gSampleLimit.load();
}

uint64_t GImageLimits::SetSampleLimit(uint64_t samples)
{
    return gSampleLimit.exchange(samples ? samples : 1);
}

bool GImageLimits::Allows(uint64_t width, uint64_t height, uint64_t components)
{
    const uint64_t limit = gSampleLimit.load();
    // Each factor alone within the limit keeps the products below 2^64 step by step.
    if (width > limit || height > limit || components > limit) return false;
    if (width != 0 && height > limit / width) return false;
    const uint64_t pixels = width * height;
    return components == 0 || pixels <= limit / components;
}
