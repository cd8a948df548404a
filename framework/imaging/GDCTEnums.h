// framework/imaging/GDCTEnums.h - the colour transforms of the JPEG (DCT) filters.
#ifndef FRAMEWORK_IMAGING_GDCTENUMS_H
#define FRAMEWORK_IMAGING_GDCTENUMS_H

#include <cstdint>

struct GDCTEnums
{
    /// Whether samples pass through the JPEG colour transform (RGB to YCbCr, CMYK to YCCK).
    enum ColorTransform : int32_t
    {
        /// A transform for 3 components, none otherwise.
        cAutomatic = -1,
        cNone = 0,
        cTransform = 1,
    };
};

#endif // FRAMEWORK_IMAGING_GDCTENUMS_H
