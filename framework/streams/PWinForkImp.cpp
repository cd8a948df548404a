/*
 * Joins a file and a fork name into one stream path and reads or writes what lies there.
 * PWinForkImp carries the name and makes the streams, which keep their own copies of file and name
 * and open the fork on first use. The input stream keeps mPosition in step with its handle, and
 * Read, Skip and CreateClone count on that.
 */
#include "PWinForkImp.h"

#include "GBuffer.h"

#include <algorithm>

namespace {

/// The fork's stream: the file's Windows API path directly followed by the fork name.
GString StreamPath(const GPathName& file, const GString& forkName) { return file.GetWin32APIPathString() + forkName; }

} // namespace

const char* const PWinForkImp::cForkNameKey = "ForkName";

bool PWinForkImp::operator==(const PWinForkImp& other) const { return mForkName == other.mForkName; }

GInStream* PWinForkImp::CreateInStream(const GPathName& file) const { return new PWinForkInStream(file, mForkName); }

GOutStream* PWinForkImp::CreateOutStream(const GPathName& file) const
{
    return new PWinForkOutStream(file, mForkName);
}

void PWinForkImp::GetParams(GDict<GString, GString>& params) const { params.Put(GString(cForkNameKey), mForkName); }

void PWinForkImp::SetParams(const GDict<GString, GString>& params)
{
    // Without the key the current name stays.
    if (const GString* name = params.GetValuePtr(GString(cForkNameKey))) mForkName = *name;
}

// ---- PWinForkInStream

PWinForkInStream::PWinForkInStream(const GPathName& file, const GString& forkName) : mFile(file), mForkName(forkName)
{
}

bool PWinForkInStream::Opened() { return mFork.IsOpen() || mFork.OpenForReading(StreamPath(mFile, mForkName)); }

GInStream* PWinForkInStream::CreateClone() const
{
    auto* clone = new PWinForkInStream(mFile, mForkName);
    // Opens the clone's own handle and moves it from the start to this stream's position.
    clone->Skip(mPosition);
    return clone;
}

int32_t PWinForkInStream::Read(GBuffer& buffer, int32_t count)
{
    if (!Opened() || count < 0) {
        buffer.Clear();
        return -1;
    }
    // Never more room than the fork has left, whatever the caller asks for.
    const uint32_t size = mFork.GetSize();
    // The test keeps the unsigned difference from wrapping when the fork is shorter than the
    // position. With size 250, position 200 and count 100, 50 bytes are asked for; after them
    // nothing is left and the next Read gives -1.
    const uint32_t left = size > mPosition ? size - mPosition : 0;
    const uint32_t wanted = std::min(static_cast<uint32_t>(count), left);
    buffer.SetLength(static_cast<int32_t>(wanted));
    const int32_t got = wanted ? mFork.Read(buffer.GetWritePtr(), wanted) : 0;
    buffer.SetLength(std::max(got, 0));
    if (got <= 0) return -1;
    mPosition += static_cast<uint32_t>(got);
    return got;
}

__int64 PWinForkInStream::Skip(__int64 count)
{
    if (!Opened()) return -1;
    const uint32_t length = mFork.GetSize();
    const __int64 left = length > mPosition ? static_cast<__int64>(length - mPosition) : 0;
    // A negative count becomes 0, and one past the end becomes the bytes left.
    const __int64 distance = std::max<__int64>(std::min(count, left), 0);
    const int64_t position = mFork.MoveForward(static_cast<uint32_t>(distance));
    if (position < 0) return -1;
    const uint32_t old = mPosition;
    mPosition = static_cast<uint32_t>(position);
    // MoveForward gives the new position, not the distance, so the result is the difference.
    return static_cast<__int64>(mPosition) - static_cast<__int64>(old);
}

void PWinForkInStream::Reset()
{
    // A stream not yet opened still stands at 0.
    if (!mFork.IsOpen()) return;
    if (mFork.Rewind()) mPosition = 0;
}

uint32_t PWinForkInStream::GetLength() { return Opened() ? mFork.GetSize() : 0; }

// ---- PWinForkOutStream

PWinForkOutStream::PWinForkOutStream(const GPathName& file, const GString& forkName) : mFile(file), mForkName(forkName)
{
}

int32_t PWinForkOutStream::Write(const GBuffer& buffer)
{
    // Opening empties the fork, so only the first write does it; later ones continue on the same
    // handle.
    if (!mFork.IsOpen() && !mFork.OpenForWriting(StreamPath(mFile, mForkName))) return -1;
    const int32_t written = mFork.Write(buffer.GetPtr(), static_cast<uint32_t>(buffer.GetLength()));
    if (written <= 0) return -1;
    mWritten += static_cast<uint32_t>(written);
    return written;
}
