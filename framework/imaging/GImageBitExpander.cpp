// framework/imaging/GImageBitExpander.cpp
#include "GImageBitExpander.h"

// Unpacks rows of low-bit samples into one byte per sample, one source row per AppendNextRow call.
// The packed row is read into mPacked, a scratch buffer refilled by each read, and expanded onto
// the end of the caller's buffer; ReadWholeScanline does the same after emptying that buffer.
// Bytes held in mLeftover belong to the stream position, so assignment and cloning copy them and
// Reset drops them.
GImageBitExpander::GImageBitExpander(GInStream& source, const GSizeBase<int32_t>& size, int32_t components,
                                     int32_t bits)
    : mWidth(size.GetWidth()), mHeight(size.GetHeight()),
      mComponents(components), mBits(bits), mSamplesPerRow(RowBytes(size.GetWidth(), components, 1))
{
    mSource = &source;
}

GImageBitExpander::GImageBitExpander(GInStream* source, const GSizeBase<int32_t>& size, int32_t components,
                                     int32_t bits)
    : mWidth(size.GetWidth()), mHeight(size.GetHeight()), mComponents(components), mBits(bits), mSamplesPerRow(0)
{
    // Adopted first, so that a row too long to hold is not the source's leak.
    mSource = source;
    mOwnsSource = true;
    mSamplesPerRow = RowBytes(size.GetWidth(), components, 1);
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
        // Nothing is unpacked here, and a short read is passed on as it came, so the piece
        // appended may be less than a row.
        if (mSource->Read(mPacked, mSamplesPerRow) <= 0) return false;
        out += mPacked;
        return true;
    }
    // The padding bits sit in the row's last byte, so one read of the packed row drops them.
    const int32_t rowBytes = PackedRowBytes(mSamplesPerRow, mBits);
    const int32_t got = mSource->Read(mPacked, rowBytes);
    if (got <= 0) return false;
    // A full row yields its exact sample count, without padding; a short one yields what its bits
    // hold. At 2 bits, 10 samples take 3 bytes, and a read of only 2 bytes gives 8 samples.
    const int32_t samples = got == rowBytes ? mSamplesPerRow : static_cast<int32_t>(int64_t(got) * 8 / mBits);
    ExpandRow(mPacked.GetRawData(), samples, mBits, out);
    return true;
}
