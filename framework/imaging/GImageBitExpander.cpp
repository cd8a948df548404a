// framework/imaging/GImageBitExpander.cpp
#include "GImageBitExpander.h"

GImageBitExpander::GImageBitExpander(GInStream& source, const GSizeBase<int32_t>& size, int32_t components,
                                     int32_t bits)
    : mWidth(size.GetWidth()), mHeight(size.GetHeight()),
      mComponents(components), mBits(bits), mSamplesPerRow(components * size.GetWidth())
{
    mSource = &source;
}

GImageBitExpander::GImageBitExpander(GInStream* source, const GSizeBase<int32_t>& size, int32_t components,
                                     int32_t bits)
    : GImageBitExpander(*source, size, components, bits)
{
    mOwnsSource = true;
}

GImageBitExpander& GImageBitExpander::operator=(GImageBitExpander& other)
{
    if (this == &other) return *this;
    TakeSource(other);
    mWidth = other.mWidth;
    mHeight = other.mHeight;
    mComponents = other.mComponents;
    mBits = other.mBits;
    mSamplesPerRow = other.mSamplesPerRow;
    mLeftover = other.mLeftover;
    return *this;
}

GInStream* GImageBitExpander::CreateClone() const
{
    GInStream* source = mSource->CreateClone();
    if (!source) return nullptr;
    GImageBitExpander* clone = new GImageBitExpander(source, GSizeBase<int32_t>(mWidth, mHeight), mComponents, mBits);
    clone->mLeftover = mLeftover;
    return clone;
}

void GImageBitExpander::Reset()
{
    mSource->Reset();
    mLeftover.Clear();
}

bool GImageBitExpander::ReadWholeScanline(GBuffer& out)
{
    out.Clear();
    return AppendNextRow(out);
}

bool GImageBitExpander::AppendNextRow(GBuffer& out)
{
    if (mBits >= 8) {
        if (mSource->Read(mPacked, mSamplesPerRow) <= 0) return false;
        out += mPacked;
        return true;
    }
    // The padding bits sit in the row's last byte, so one read of the packed row drops them.
    const int32_t rowBytes = PackedRowBytes(mSamplesPerRow, mBits);
    const int32_t got = mSource->Read(mPacked, rowBytes);
    if (got <= 0) return false;
    const int32_t samples = got == rowBytes ? mSamplesPerRow : got * 8 / mBits;
    ExpandRow(mPacked.GetRawData(), samples, mBits, out);
    return true;
}
