// framework/imaging/GJPXEnums.h - the colour spaces of JPEG 2000 images.
#ifndef FRAMEWORK_IMAGING_GJPXENUMS_H
#define FRAMEWORK_IMAGING_GJPXENUMS_H

#include <cstdint>

struct GJPXEnums
{
    /// The enumerated values are those of the EnumCS field of a colour specification box.
    enum ColourSpace : int32_t
    {
        cNoColourSpace = -1,
        cICCProfile = 0,
        cCMYK = 12,
        cCIELab = 14,
        csRGB = 16,
        cGreyscale = 17,
    };
};

#endif // FRAMEWORK_IMAGING_GJPXENUMS_H
