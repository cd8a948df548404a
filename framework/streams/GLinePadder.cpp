/*
 * Copies the source line by line into the caller's buffer with the pad after each line. Read
 * builds whole padded lines until the count is reached and keeps the surplus in mPending, which
 * opens the next Read.
 */
#include "GLinePadder.h"

#include <cstring>

GLinePadder::GLinePadder(GInStream& source, int32_t lineLength, int32_t padLength)
    : GLinePadder(&source, lineLength, padLength)
{
    mOwner = false;
}

// A line length below 1 becomes 1, since a request for 0 bytes would look like the source's end.
GLinePadder::GLinePadder(GInStream* source, int32_t lineLength, int32_t padLength)
    : mSource(source), mOwner(true), mLineLength(lineLength < 1 ? 1 : lineLength)
{
    if (padLength > 0) {
        mPad.SetLength(padLength);
        std::memset(mPad.GetWritePtr(), 0, static_cast<size_t>(padLength));
    }
}

GLinePadder::GLinePadder(const GLinePadder& other, GInStream* source)
    : GInStream(other), mSource(source), mOwner(true), mLineLength(other.mLineLength), mPad(other.mPad),
      mPending(other.mPending), mEnded(other.mEnded)
{
}

GLinePadder::~GLinePadder()
{
    if (mOwner) delete mSource;
}

GInStream* GLinePadder::CreateClone() const
{
    GInStream* source = mSource->CreateClone();
    if (!source) return nullptr;
    return new GLinePadder(*this, source);
}

int32_t GLinePadder::Read(GBuffer& buffer, int32_t count)
{
    buffer.Clear();
    if (count < 1) return mPending.IsEmpty() && mEnded ? -1 : 0;
    buffer.Swap(mPending);
    GBuffer line;
    // With lines of 3, a pad of 1 and source "abcde", a Read of 5 gathers 4 and then 3 bytes,
    // delivers "abc", a zero and "d", and leaves "e" and a zero pending.
    while (buffer.GetLength() < count && !mEnded) {
        const int32_t got = mSource->Read(line, mLineLength);
        if (got <= 0) {
            mEnded = true;
            break;
        }
        buffer += line;
        buffer += mPad;
        // A short line is the last one.
        if (got < mLineLength) mEnded = true;
    }
    if (buffer.GetLength() > count) {
        mPending.Set(buffer.GetPtr() + count, buffer.GetLength() - count);
        buffer.SetLength(count);
    }
    return buffer.GetLength() > 0 ? buffer.GetLength() : -1;
}

void GLinePadder::Reset()
{
    mSource->Reset();
    mPending.Clear();
    mEnded = false;
}
