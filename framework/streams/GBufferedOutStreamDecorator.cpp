/*
 * Gathers small writes in mPending and hands them to the target in one piece once their sum
 * reaches the size.
 */
#include "GBufferedOutStreamDecorator.h"

GBufferedOutStreamDecorator::GBufferedOutStreamDecorator(GOutStream& target, int32_t size)
    : mSize(size), mTarget(&target), mOwner(false)
{
}

GBufferedOutStreamDecorator::GBufferedOutStreamDecorator(GOutStream* target, int32_t size)
    : mSize(size), mTarget(target), mOwner(true)
{
}

GBufferedOutStreamDecorator::~GBufferedOutStreamDecorator()
{
    try {
        Flush();
    } catch (...) {
        // A destructor cannot report it; callers who care call Flush first.
    }
    if (mOwner) delete mTarget;
}

int32_t GBufferedOutStreamDecorator::Write(const GBuffer& data)
{
    // The sum is taken in 64 bits so that it cannot overflow. With a size of 10 and 6 bytes
    // pending, 3 more are held, and a further 1 sends all 10.
    if (static_cast<int64_t>(mPending.GetLength()) + data.GetLength() < mSize) {
        mPending += data;
    } else if (mPending.IsEmpty()) {
        mTarget->Write(data);
    } else {
        const int32_t held = mPending.GetLength();
        mPending += data;
        try {
            mTarget->Write(mPending);
        } catch (...) {
            // Removes the new data again, so a caller who repeats the failed write does not send
            // it twice.
            mPending.SetLength(held);
            throw;
        }
        mPending.Clear();
    }
    return data.GetLength();
}

void GBufferedOutStreamDecorator::Flush()
{
    if (!mPending.IsEmpty()) {
        mTarget->Write(mPending);
        mPending.Clear();
    }
    mTarget->Flush();
}
