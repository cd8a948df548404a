// framework/streams/GTIFFPredictor.h - horizontal differencing (TIFF predictor 2), both directions.
#ifndef FRAMEWORK_STREAMS_GTIFFPREDICTOR_H
#define FRAMEWORK_STREAMS_GTIFFPREDICTOR_H

#include "GBuffer.h"
#include "GInStream.h"

#include <cstdint>

/// Within each row every sample is stored as its difference from the same component of the pixel
/// to its left, modulo the sample size; the first pixel stays. Samples of 1, 2, 4, 8 and 16 bits
/// (packed from the high bit down, 16 bits big-endian), as TIFF 6.0 defines it. Rows are kept only
/// as long as the source delivered them. Neither direction can be cloned.
class GTIFFPredictor : public GInStream
{
public:
    ~GTIFFPredictor() override;
    GTIFFPredictor(const GTIFFPredictor&) = delete;
    GTIFFPredictor& operator=(const GTIFFPredictor&) = delete;

    /// Always null.
    GInStream* CreateClone() const override { return nullptr; }
    /// Up to count bytes; 0 for a count of 0 or less, -1 once ended.
    int32_t Read(GBuffer& buffer, int32_t count) override;
    /// Starts over from the source's start.
    void Reset() override;

    /// Applies (encode) or undoes the differencing on the n bytes of one row in place.
    static void FilterRow(unsigned char* row, int32_t n, int32_t colours, int32_t bitsPerComponent, bool encode);

protected:
    GTIFFPredictor(GInStream* source, bool owner, int32_t columns, int32_t colours, int32_t bitsPerComponent,
                   bool encode);

private:
    GInStream* mSource;
    bool mOwner;
    int32_t mColours;
    int32_t mBitsPerComponent;
    int32_t mRowLength;
    bool mEncode;
    GBuffer mRow;
    int32_t mDelivered = 0;
    bool mEnded = false;
};

/// Undoes the differencing.
class GTIFFPred2Decode : public GTIFFPredictor
{
public:
    /// Borrows the source.
    GTIFFPred2Decode(GInStream& source, int32_t columns, int32_t colours, int32_t bitsPerComponent)
        : GTIFFPredictor(&source, false, columns, colours, bitsPerComponent, false)
    {
    }
    /// Adopts the source.
    GTIFFPred2Decode(GInStream* source, int32_t columns, int32_t colours, int32_t bitsPerComponent)
        : GTIFFPredictor(source, true, columns, colours, bitsPerComponent, false)
    {
    }
};

/// Applies the differencing.
class GTIFFPred2Encode : public GTIFFPredictor
{
public:
    /// Borrows the source.
    GTIFFPred2Encode(GInStream& source, int32_t columns, int32_t colours, int32_t bitsPerComponent)
        : GTIFFPredictor(&source, false, columns, colours, bitsPerComponent, true)
    {
    }
    /// Adopts the source.
    GTIFFPred2Encode(GInStream* source, int32_t columns, int32_t colours, int32_t bitsPerComponent)
        : GTIFFPredictor(source, true, columns, colours, bitsPerComponent, true)
    {
    }
};

#endif // FRAMEWORK_STREAMS_GTIFFPREDICTOR_H
