// framework/imaging/GImageChannelDataRemap.h - per-component lookup tables over an image.
#ifndef FRAMEWORK_IMAGING_GIMAGECHANNELDATAREMAP_H
#define FRAMEWORK_IMAGING_GIMAGECHANNELDATAREMAP_H

#include "GAutoPtr.h"
#include "GImageRowFilter.h"
#include "GSizeBase.h"
#include "GTable.h"

/// Passes an image of 1, 2, 4, 8 or 16 bits per sample through one lookup table of 65536 entries
/// per component and delivers it in the same layout. Tables work on the 16-bit scale: a sample
/// is scaled up to it, looked up and scaled back, so the same table serves every depth. A null
/// table leaves its component unchanged. The tables are borrowed.
class GImageChannelDataRemap : public GImageRowFilter
{
public:
    using Tables = GTable<const GTable<unsigned short>*>;

    GImageChannelDataRemap(GAutoPtr<GInStream, GDeletePtr> source, const GSizeBase<int32_t>& size,
                           int32_t components, int32_t bits, const Tables& tables);
    /// Copies the settings and takes over the other's source with its ownership.
    GImageChannelDataRemap& operator=(GImageChannelDataRemap& other);
    GImageChannelDataRemap(const GImageChannelDataRemap&) = delete;

    /// Null when the source cannot be cloned.
    GInStream* CreateClone() const override;
    void Reset() override {}

protected:
    bool AppendNextRow(GBuffer& out) override;

private:
    GImageChannelDataRemap(GInStream* source, const GImageChannelDataRemap& settings);

    int32_t mWidth;
    int32_t mHeight;
    int32_t mComponents;
    int32_t mBits;
    Tables mTables;
    int32_t mSampleWidth;
    int32_t mRowSize;
    GBuffer mRow;
};

#endif // FRAMEWORK_IMAGING_GIMAGECHANNELDATAREMAP_H
