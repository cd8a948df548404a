// framework/imaging/GImageChannelDataRemap.cpp
#include "GImageChannelDataRemap.h"

// Runs each image row through per-component lookup tables, changing the samples in place in mRow
// before appending them to the output. Rows under 8 bits are widened to a byte per sample on the
// way in and packed again on the way out; 16-bit rows are handled as byte pairs. The table list
// needs an entry, possibly null, for each component, and the tables must outlive the filter and
// its clones.
GImageChannelDataRemap::GImageChannelDataRemap(GAutoPtr<GInStream, GDeletePtr> source,
                                               const GSizeBase<int32_t>& size, int32_t components, int32_t bits,
                                               const Tables& tables)
    : mWidth(size.GetWidth()), mHeight(size.GetHeight()),
      mComponents(components), mBits(bits), mTables(tables), mSampleWidth(bits == 16 ? 2 : 1)
{
    // Ownership is asked for first, since Release gives the pointer up.
    mOwnsSource = source.IsOwner();
    mSource = source.Release();
    if (bits < 8) ExpandSource(size, components, bits);
    mRowSize = RowBytes(mWidth, components, mSampleWidth);
}

GImageChannelDataRemap::GImageChannelDataRemap(GInStream* source, const GImageChannelDataRemap& settings)
    : mWidth(settings.mWidth), mHeight(settings.mHeight),
      mComponents(settings.mComponents), mBits(settings.mBits), mTables(settings.mTables),
      mSampleWidth(settings.mSampleWidth), mRowSize(settings.mRowSize)
{
    // For low-bit images this is a clone of the source already expanded, so ExpandSource must not
    // run a second time.
    mSource = source;
    mOwnsSource = true;
    mLeftover = settings.mLeftover;
}

GImageChannelDataRemap& GImageChannelDataRemap::operator=(GImageChannelDataRemap& other)
{
    if (this == &other) return *this;
    TakeSource(other);
    mWidth = other.mWidth;
    mHeight = other.mHeight;
    mComponents = other.mComponents;
    mBits = other.mBits;
    mTables = other.mTables;
    mSampleWidth = other.mSampleWidth;
    mRowSize = other.mRowSize;
    mLeftover = other.mLeftover;
    return *this;
}

GInStream* GImageChannelDataRemap::CreateClone() const
{
    GInStream* source = mSource->CreateClone();
    return source ? new GImageChannelDataRemap(source, *this) : nullptr;
}

bool GImageChannelDataRemap::AppendNextRow(GBuffer& out)
{
    if (mSource->Read(mRow, mRowSize) <= 0) return false;
    unsigned char* p = mRow.GetWritePtr();
    const int32_t count = mRow.GetLength();
    if (mSampleWidth == 2) {
        // Whole pixels only: after a short read, the bytes of an incomplete last pixel pass
        // through unchanged.
        const int32_t pixels = count / (mComponents * 2);
        for (int32_t i = 0; i < pixels; ++i)
            for (int32_t j = 0; j < mComponents; ++j) {
                const GTable<unsigned short>* table = mTables[j];
                if (!table) continue;
                unsigned char* s = p + (i * mComponents + j) * 2;
                // The high byte comes first, in the row as in the result written back.
                const unsigned short v = (*table)[(s[0] << 8) | s[1]];
                s[0] = static_cast<unsigned char>(v >> 8);
                s[1] = static_cast<unsigned char>(v);
            }
        out += mRow;
        return true;
    }
    // Samples are looked up on the 16-bit scale, so a low-bit sample is scaled up first.
    const uint32_t maximum = MaximumSample(mBits < 8 ? mBits : 8);
    // The division is exact for each depth: 65535, 21845, 4369 and 257 for 1, 2, 4 and 8 bits, so
    // the largest sample reaches the table's last entry.
    const uint32_t scale = 65535u / maximum;
    const int32_t pixels = count / mComponents;
    for (int32_t i = 0; i < pixels; ++i)
        for (int32_t j = 0; j < mComponents; ++j) {
            const GTable<unsigned short>* table = mTables[j];
            if (!table) continue;
            unsigned char& s = p[i * mComponents + j];
            // Scaling back truncates: the 8-bit sample 128 reads entry 32896; an entry of 32896
            // gives 128 again, one of 32895 gives 127.
            s = static_cast<unsigned char>((*table)[(s & maximum) * scale] * maximum / 65535u);
        }
    AppendPacked(mRow, mBits, out);
    return true;
}
