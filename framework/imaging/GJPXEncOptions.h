// framework/imaging/GJPXEncOptions.h - the coding parameters of the JPEG 2000 encoder.
#ifndef FRAMEWORK_IMAGING_GJPXENCOPTIONS_H
#define FRAMEWORK_IMAGING_GJPXENCOPTIONS_H

#include "GBuffer.h"
#include "GJPXImageInfo.h"
#include "GTable.h"

#include <cstdint>

/// The encoder's parameters, a plain value: copies copy the layer rates.
struct GJPXEncOptions
{
    /// Every other parameter at its default.
    explicit GJPXEncOptions(double rate);

    /// The encoder's option text: blank-led "name=value" items (and flags), numbers in decimal,
    /// whatever the C locale. Lossy coding is "real" below 9 bits per component, else "int".
    GBuffer GetOptions(const GJPXImageInfo& info) const;

    /// The compressed size as a fraction of the raw size; used when lossy.
    double mRate;
    bool mLossy = true;
    /// 0 LRCP, 1 RLCP, 2 RPCL, 3 PCRL, 4 CPRL; other values name none.
    int32_t mProgression = 1;
    /// The rates of the quality layers, in order.
    GTable<double> mLayerRates;
    int32_t mResolutionLevels = 6;
    int32_t mImageAreaX = 0;
    int32_t mImageAreaY = 0;
    int32_t mTileGridX = 0;
    int32_t mTileGridY = 0;
    int32_t mTileWidth = 256;
    int32_t mTileHeight = 256;
    int32_t mPrecinctWidth = 32768;
    int32_t mPrecinctHeight = 32768;
    int32_t mCodeBlockWidth = 8;
    int32_t mCodeBlockHeight = 8;
    bool mMultiComponentTransform = true;
    bool mSOPMarkers = false;
    bool mEPHMarkers = false;
    bool mLazyCoding = false;
    bool mTerminateAllPasses = false;
    bool mSegmentationSymbols = false;
    bool mVerticallyCausal = false;
    bool mPredictableTermination = false;
    bool mResetProbabilities = false;
    int32_t mGuardBits = 2;
};

#endif // FRAMEWORK_IMAGING_GJPXENCOPTIONS_H
