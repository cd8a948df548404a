// framework/imaging/GImageBitExpander.h - low-bit image rows to one byte per sample.
#ifndef FRAMEWORK_IMAGING_GIMAGEBITEXPANDER_H
#define FRAMEWORK_IMAGING_GIMAGEBITEXPANDER_H

#include "GImageRowFilter.h"
#include "GSizeBase.h"

/// Turns an image of 1, 2 or 4 bits per sample into one byte per sample (the raw values, 0 to
/// 2^bits - 1), dropping each row's padding bits. From 8 bits on it passes the source through.
class GImageBitExpander : public GImageRowFilter
{
public:
    /// Borrows the source.
    GImageBitExpander(GInStream& source, const GSizeBase<int32_t>& size, int32_t components, int32_t bits);
    /// Adopts the source.
    GImageBitExpander(GInStream* source, const GSizeBase<int32_t>& size, int32_t components, int32_t bits);
    /// Takes over the other's source and its ownership.
    GImageBitExpander& operator=(GImageBitExpander& other);
    GImageBitExpander(const GImageBitExpander&) = delete;

    /// Null when the source cannot be cloned.
    GInStream* CreateClone() const override;
    void Reset() override;

    /// One row of expanded samples (a plain chunk from 8 bits on); false when nothing came.
    bool ReadWholeScanline(GBuffer& out);

protected:
    bool AppendNextRow(GBuffer& out) override;

private:
    int32_t mWidth;
    int32_t mHeight;
    int32_t mComponents;
    int32_t mBits;
    int32_t mSamplesPerRow;
    GBuffer mPacked;
};

#endif // FRAMEWORK_IMAGING_GIMAGEBITEXPANDER_H
