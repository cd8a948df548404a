#include "GReadAheadStream.h"

#include "GBuffer.h"

#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace {
const int32_t cCloneBlockSize = 1048576;
const int32_t cCloneBlockCount = 3;
} // namespace

/// The ring and its thread. Two locks: mSourceLock serialises every use of the source (the
/// thread's block reads, direct skips, resets) and is held by the thread until the block it read
/// is published, so whoever holds it sees every byte read from the source in the ring; mLock
/// guards the ring's state. The source lock is always taken first.
class GReadAheadStream::ReaderThread
{
public:
    ReaderThread(GInStream& source, int32_t blockSize, int32_t blockCount)
        : mBlocks(static_cast<size_t>(blockCount > 0 ? blockCount : 1)),
          mBlockSize(blockSize > 0 ? blockSize : 1),
          mSource(source)
    {
        for (GBuffer& block : mBlocks) block.Allocate(mBlockSize);
        mThread = std::thread(&ReaderThread::Run, this);
    }

    ~ReaderThread()
    {
        {
            const std::lock_guard<std::mutex> lock(mLock);
            mStop = true;
        }
        mChanged.notify_all();
        mThread.join();
    }

    ReaderThread(const ReaderThread&) = delete;
    ReaderThread& operator=(const ReaderThread&) = delete;

    int32_t Read(GBuffer& out, int32_t count)
    {
        std::unique_lock<std::mutex> lock(mLock);
        while (out.GetLength() < count) {
            if (mFilled > 0) {
                Take(&out, count - out.GetLength());
                continue;
            }
            // Bytes gathered before the source failed are delivered first.
            if (mError && out.GetLength() > 0) break;
            if (mError) std::rethrow_exception(mError);
            if (mFinished) break;
            mChanged.wait(lock, [this] { return mFilled > 0 || mFinished || mError; });
        }
        return out.GetLength();
    }

    __int64 Skip(__int64 count)
    {
        const std::lock_guard<std::mutex> sourceLock(mSourceLock);
        std::unique_lock<std::mutex> lock(mLock);
        __int64 skipped = 0;
        while (skipped < count && mFilled > 0) skipped += Take(nullptr, count - skipped);
        if (skipped < count) {
            if (mError) std::rethrow_exception(mError);
            // Holding the source lock, the thread is not reading: the source stands right after
            // the last byte taken.
            if (!mFinished) {
                lock.unlock();
                const __int64 direct = mSource.Skip(count - skipped);
                lock.lock();
                if (direct > 0) {
                    skipped += direct;
                    mConsumed += direct;
                }
            }
        }
        return skipped;
    }

    void Reset()
    {
        const std::lock_guard<std::mutex> sourceLock(mSourceLock);
        std::unique_lock<std::mutex> lock(mLock);
        mSource.Reset();
        mHead = 0;
        mFilled = 0;
        mOffset = 0;
        mConsumed = 0;
        if (mFinished || mError) {
            // The thread has ended or is about to; it needs neither lock to do so.
            lock.unlock();
            mThread.join();
            lock.lock();
            mFinished = false;
            mError = nullptr;
            mThread = std::thread(&ReaderThread::Run, this);
        }
        lock.unlock();
        mChanged.notify_all();
    }

    /// A clone of the source at the consumer's position; null when the source has none.
    GInStream* CloneSource()
    {
        const std::lock_guard<std::mutex> sourceLock(mSourceLock);
        __int64 consumed = 0;
        {
            const std::lock_guard<std::mutex> lock(mLock);
            consumed = mConsumed;
        }
        GInStream* clone = mSource.CreateClone();
        if (!clone) return nullptr;
        try {
            clone->Reset();
            clone->Skip(consumed);
        } catch (...) {
            delete clone;
            throw;
        }
        return clone;
    }

private:
    /// Moves up to `wanted` bytes of the oldest filled block to out (dropped with a null out) and
    /// frees the block once it is used up. Called under mLock with a filled block.
    int32_t Take(GBuffer* out, __int64 wanted)
    {
        const GBuffer& block = mBlocks[static_cast<size_t>(mHead)];
        const int32_t left = block.GetLength() - mOffset;
        const int32_t n = wanted < left ? static_cast<int32_t>(wanted) : left;
        if (out) out->AppendByteArray(block.GetRawData() + mOffset, n);
        mOffset += n;
        mConsumed += n;
        if (mOffset >= block.GetLength()) {
            mHead = (mHead + 1) % static_cast<int32_t>(mBlocks.size());
            --mFilled;
            mOffset = 0;
            mChanged.notify_all();
        }
        return n;
    }

    void Run()
    {
        for (;;) {
            std::unique_lock<std::mutex> sourceLock(mSourceLock, std::defer_lock);
            int32_t slot = 0;
            {
                std::unique_lock<std::mutex> lock(mLock);
                mChanged.wait(lock, [this] { return mStop || mFilled < static_cast<int32_t>(mBlocks.size()); });
                if (mStop) return;
                // Take the source lock without holding mLock, keeping the order of the locks;
                // the ring may have changed meanwhile (a reset), so look again.
                lock.unlock();
                sourceLock.lock();
                lock.lock();
                if (mStop) return;
                if (mFilled >= static_cast<int32_t>(mBlocks.size())) continue;
                slot = (mHead + mFilled) % static_cast<int32_t>(mBlocks.size());
            }
            // The slot is outside the filled part: the consumer does not look at it.
            GBuffer& block = mBlocks[static_cast<size_t>(slot)];
            int32_t got = 0;
            std::exception_ptr error;
            try {
                got = mSource.Read(block, mBlockSize);
            } catch (...) {
                error = std::current_exception();
            }
            {
                // Still under the source lock, so that a reset that follows sees this outcome.
                const std::lock_guard<std::mutex> lock(mLock);
                if (error)
                    mError = error;
                else if (got <= 0)
                    mFinished = true;
                else
                    ++mFilled;
            }
            mChanged.notify_all();
            if (error || got <= 0) return;
        }
    }

    std::vector<GBuffer> mBlocks;
    const int32_t mBlockSize;
    GInStream& mSource;
    std::mutex mSourceLock;
    std::mutex mLock;
    std::condition_variable mChanged;
    /// The oldest filled block, the number of filled blocks and the offset of the next byte in
    /// the oldest one.
    int32_t mHead = 0;
    int32_t mFilled = 0;
    int32_t mOffset = 0;
    /// Bytes delivered or skipped since the start or the last reset.
    __int64 mConsumed = 0;
    bool mFinished = false;
    bool mStop = false;
    std::exception_ptr mError;
    std::thread mThread;
};

GReadAheadStream::GReadAheadStream(GInStream& source, int32_t blockSize, int32_t blockCount)
    : mReader(nullptr), mSource(&source), mOwner(false)
{
    mReader = new ReaderThread(*mSource, blockSize, blockCount);
}

GReadAheadStream::GReadAheadStream(GInStream* source, int32_t blockSize, int32_t blockCount)
    : mReader(nullptr), mSource(source), mOwner(true)
{
    try {
        mReader = new ReaderThread(*mSource, blockSize, blockCount);
    } catch (...) {
        delete mSource;
        throw;
    }
}

GReadAheadStream::~GReadAheadStream()
{
    delete mReader;
    if (mOwner) delete mSource;
}

GInStream* GReadAheadStream::CreateClone() const
{
    GInStream* source = mReader->CloneSource();
    if (!source) return nullptr;
    return new GReadAheadStream(source, cCloneBlockSize, cCloneBlockCount);
}

int32_t GReadAheadStream::Read(GBuffer& buffer, int32_t count)
{
    buffer.Clear();
    if (count <= 0) return -1;
    return mReader->Read(buffer, count);
}

__int64 GReadAheadStream::Skip(__int64 count)
{
    if (count <= 0) return 0;
    return mReader->Skip(count);
}

void GReadAheadStream::Reset()
{
    mReader->Reset();
}
