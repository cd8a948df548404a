// framework/imaging/GImageLimits.h - how much an image decoder may make of its input.
#ifndef FRAMEWORK_IMAGING_GIMAGELIMITS_H
#define FRAMEWORK_IMAGING_GIMAGELIMITS_H

#include <cstdint>

/// The framework's bound on what a decoder of outside data may allocate for one image: width x
/// height x components samples (a 1-bit pixel counts as one). Every decoder checks the sizes an
/// input declares against it before it allocates; the JBIG2 decoder counts all the bitmaps it
/// holds at once (dictionaries, patterns, regions, the page) against it. The default, 2^30
/// samples, holds a 600 dpi CMYK image of 20 x 30 inches; a program that decodes in a smaller
/// space, or a test, moves it. Read and set from any thread.
class GImageLimits
{
public:
    static constexpr uint64_t cDefaultSamples = uint64_t(1) << 30;

    static uint64_t GetSampleLimit();
    /// Sets the limit (at least 1); returns the previous one.
    static uint64_t SetSampleLimit(uint64_t samples);
    /// True when width x height x components samples stay within the limit (no overflow).
    static bool Allows(uint64_t width, uint64_t height, uint64_t components);
};

#endif // FRAMEWORK_IMAGING_GIMAGELIMITS_H
