/*
 * Joins the bodies of numbered "POST" records into one byte stream. Read gathers records in a
 * pending buffer until it holds enough or the state changes, tops it up from the data fork if a
 * record handed over to it, and delivers from the front. Pending bytes outlive the state change,
 * so what was gathered before the end is still delivered.
 */
#include "GMacResourcePostInStream.h"

#include "GException.h"
#include "GPartialInStream.h"

#include <memory>

namespace {

constexpr uint32_t cPostType = uint32_t('P') << 24 | uint32_t('O') << 16 | uint32_t('S') << 8 | uint32_t('T');
constexpr int32_t cRecordHead = 2;

enum RecordKind : unsigned char
{
    cComment = 0,
    cText = 1,
    cBinary = 2,
    cEndOfFile = 3,
    cDataFork = 4
};

/// Exactly count bytes from the stream appended to `out`, or false.
bool ReadFully(GInStream& stream, int32_t count, GBuffer& out)
{
    GBuffer piece;
    int32_t done = 0;
    // A read may return fewer bytes than asked for, so the rest is requested until count is
    // reached.
    while (done < count) {
        const int32_t got = stream.Read(piece, count - done);
        if (got <= 0) return false;
        out += piece;
        done += got;
    }
    return true;
}

} // namespace

GMacResourcePostInStream::GMacResourcePostInStream(const GForkBase<PWinForkImp>& dataFork,
                                                   const GMacResource& resources)
    : mDataFork(dataFork.CreateInStream(dataFork.GetFilePath())), mResources(resources)
{
}

GMacResourcePostInStream::GMacResourcePostInStream(const GMacResourcePostInStream& other)
    : mDataFork(other.mDataFork->CreateClone()), mResources(other.mResources), mPending(other.mPending),
      mNextID(other.mNextID), mState(other.mState)
{
}

GMacResourcePostInStream::~GMacResourcePostInStream() { delete mDataFork; }

GInStream* GMacResourcePostInStream::CreateClone() const
{
    auto* clone = new GMacResourcePostInStream(*this);
    // A constructor cannot return null, so a failed clone of the data fork is found here and the
    // half-made copy deleted.
    if (clone->mDataFork) return clone;
    delete clone;
    return nullptr;
}

void GMacResourcePostInStream::ReadNextRecord()
{
    const GMacResourceData record = mResources.GetData(cPostType, mNextID);
    // A lookup that finds nothing returns ID 0, which differs from the 501 and up asked for.
    if (record.GetResourceID() != mNextID) {
        mState = cEnded;
        return;
    }
    // Advanced before the body is read, so that a record adding no bytes is not fetched again by
    // Read's loop.
    ++mNextID;
    GInStream* fork = mResources.CreateInStream();
    if (!fork) {
        mState = cEnded;
        return;
    }
    GPartialInStream body(fork, record.GetOffset(), record.GetLength());
    GBuffer head;
    // With fewer than 2 bytes the unsigned subtraction below would wrap.
    if (record.GetLength() < uint32_t(cRecordHead) || !ReadFully(body, cRecordHead, head)) {
        mState = cEnded;
        return;
    }
    switch (head[0]) {
    case cText:
    case cBinary: {
        // The length is bounded by the fork's size when the resource is looked up.
        const int32_t count = static_cast<int32_t>(record.GetLength() - cRecordHead);
        GBuffer bytes;
        bool complete = false;
        // A GException counts as a truncated record; the body is gathered in a local buffer, so a
        // partial one is not delivered.
        try {
            complete = ReadFully(body, count, bytes);
        } catch (const GException&) {
        }
        if (complete) mPending += bytes;
        else mState = cEnded;
        return;
    }
    case cComment:
    case cEndOfFile: return;
    case cDataFork: mState = cReadingDataFork; return;
    default: mState = cEnded; return;
    }
}

int32_t GMacResourcePostInStream::Read(GBuffer& buffer, int32_t count)
{
    while (mState == cReadingResources && mPending.GetLength() < count) ReadNextRecord();
    if (mState == cReadingDataFork && mPending.GetLength() < count) {
        GBuffer bytes;
        // Only the shortfall is requested: with 10 bytes pending and 100 asked for, 90.
        const int32_t got = mDataFork ? mDataFork->Read(bytes, count - mPending.GetLength()) : -1;
        if (got <= 0) mState = cEnded;
        else mPending += bytes;
    }
    const int32_t delivered = count < mPending.GetLength() ? (count > 0 ? count : 0) : mPending.GetLength();
    buffer.Clear();
    // A count of 0 or less also ends here, with the pending bytes kept.
    if (delivered == 0) return -1;
    mPending.GetSubBuffer(buffer, 0, delivered);
    mPending.Remove(0, delivered);
    return delivered;
}

void GMacResourcePostInStream::Reset()
{
    if (mDataFork) mDataFork->Reset();
    mNextID = cFirstID;
    mPending.Clear();
    mState = cReadingResources;
}
