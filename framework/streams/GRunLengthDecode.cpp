/*
 * Expands runs whole into the caller's buffer and keeps whatever exceeds the requested count in
 * mPending, which the next Read delivers first. mEnded is set by the end mark or by the source
 * running out and stops further decoding until Reset.
 */
#include "GRunLengthDecode.h"

GRunLengthDecode::GRunLengthDecode(GInStream& source) : mSource(&source), mOwner(false) {}

GRunLengthDecode::GRunLengthDecode(GInStream* source) : mSource(source), mOwner(true) {}

// The input chunk is copied too: it can hold bytes already taken from the source, which the cloned
// source would not deliver again.
GRunLengthDecode::GRunLengthDecode(const GRunLengthDecode& other, GInStream* source)
    : GInStream(other), mSource(source), mOwner(true), mPending(other.mPending), mEnded(other.mEnded),
      mInput(other.mInput)
{
}

GRunLengthDecode::~GRunLengthDecode()
{
    if (mOwner) delete mSource;
}

GInStream* GRunLengthDecode::CreateClone() const
{
    GInStream* source = mSource->CreateClone();
    if (!source) return nullptr;
    return new GRunLengthDecode(*this, source);
}

int32_t GRunLengthDecode::Read(GBuffer& buffer, int32_t count)
{
    buffer.Clear();
    if (count < 1) return mPending.IsEmpty() && mEnded ? -1 : 0;
    // The buffer was just cleared, so the swap also leaves mPending empty for this call's surplus.
    buffer.Swap(mPending);
    unsigned char length = 0, c = 0;
    while (buffer.GetLength() < count && !mEnded) {
        if (!GetNextByte(length)) {
            // The source's end stops this call; the next one finds nothing more.
            mEnded = true;
            break;
        }
        if (length < 128) {
            // A length of 2 copies 3 bytes; the source's end stops the copy early and keeps what
            // came.
            for (int32_t i = 0; i <= length && GetNextByte(c); ++i) buffer += c;
        } else if (length > 128) {
            if (GetNextByte(c))
                for (int32_t i = 0; i < 257 - length; ++i) buffer += c;
        } else {
            mEnded = true;
        }
    }
    if (buffer.GetLength() > count) {
        mPending.Set(buffer.GetPtr() + count, buffer.GetLength() - count);
        buffer.SetLength(count);
    }
    return buffer.GetLength() > 0 ? buffer.GetLength() : -1;
}

void GRunLengthDecode::Reset()
{
    mPending.Clear();
    mInput.Clear();
    mEnded = false;
    mSource->Reset();
}
