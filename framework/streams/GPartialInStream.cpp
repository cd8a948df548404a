/*
 * Confines a source to a window by tracking an absolute position in it. Limit cuts each request to
 * what is left before Read, ReadInPlace or Skip passes it on, and the position advances only by
 * what the source reports. Source and position have to move together, so Reset rewinds both.
 */
#include "GPartialInStream.h"

#include "GBuffer.h"

GPartialInStream::GPartialInStream(GInStream& source, __int64 offset, __int64 length)
    : GPartialInStream(source.CreateClone(), offset, length)
{
}

GPartialInStream::GPartialInStream(GInStream* source, __int64 offset, __int64 length)
    : mSource(source), mOffset(offset), mPosition(offset), mLength(length)
{
    Reset();
}

GPartialInStream::~GPartialInStream()
{
    delete mSource;
}

GInStream* GPartialInStream::CreateClone() const
{
    GInStream* source = mSource ? mSource->CreateClone() : nullptr;
    if (!source) return nullptr;
    auto* clone = new GPartialInStream(source, mOffset, mLength);
    // The new stream stands at the window's start, so only the distance from the offset is
    // skipped, not the absolute position.
    clone->Skip(mPosition - mOffset);
    return clone;
}

__int64 GPartialInStream::Limit(__int64 count) const
{
    if (mLength == -1) return count;
    // Offset 10, length 5 and position 12 leave 3 bytes, so a count of 8 becomes 3. At or past the
    // end this is zero or negative, which the callers treat as nothing left.
    const __int64 left = mOffset + mLength - mPosition;
    return count < left ? count : left;
}

int32_t GPartialInStream::Read(GBuffer& buffer, int32_t count)
{
    const __int64 n = Limit(count);
    if (n <= 0 || !mSource) {
        buffer.Clear();
        return -1;
    }
    const int32_t got = mSource->Read(buffer, static_cast<int32_t>(n));
    if (got > 0) mPosition += got;
    return got;
}

int32_t GPartialInStream::ReadInPlace(const unsigned char*& bytes, int32_t count, GBuffer& spare)
{
    const __int64 n = Limit(count);
    if (n <= 0 || !mSource) {
        bytes = nullptr;
        return -1;
    }
    const int32_t got = mSource->ReadInPlace(bytes, static_cast<int32_t>(n), spare);
    if (got > 0) mPosition += got;
    return got;
}

__int64 GPartialInStream::Skip(__int64 count)
{
    const __int64 n = Limit(count);
    if (n <= 0 || !mSource) return 0;
    const __int64 skipped = mSource->Skip(n);
    if (skipped > 0) mPosition += skipped;
    return skipped;
}

void GPartialInStream::Reset()
{
    mPosition = mOffset;
    if (!mSource) return;
    mSource->Reset();
    mSource->Skip(mOffset);
}

void GPartialInStream::SetPartialLength(__int64 length)
{
    mLength = length;
}
