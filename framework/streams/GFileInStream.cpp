/*
 * Reads a shared file object through a position private to each stream. Read sets the file's own
 * position from mPosition each time, so streams on one file do not disturb one another.
 */
#include "GFileInStream.h"

#include "GBuffer.h"
#include "GExceptionLocation.h"
#include "GPathName.h"

#include <algorithm>

namespace {

/// Holds a file object's lock for a scope, so that an exception releases it too.
class FileLocker
{
public:
    explicit FileLocker(const GFile& file) : mFile(file) { mFile.MutexLock(); }
    ~FileLocker() { mFile.MutexUnlock(); }
    FileLocker(const FileLocker&) = delete;
    FileLocker& operator=(const FileLocker&) = delete;

private:
    const GFile& mFile;
};

} // namespace

GFileInStream::GFileInStream(const GPathName& path) : mFile(new GFile(path, false))
{
    // Stays in scope during Open so that an exception from it carries the path.
    const GExceptionLocation location(path);
    if (!mFile->GetIsOpen()) mFile->Open(PWin32FileImp::cModeRead);
}

GFileInStream::GFileInStream(const GSmartPtr<GFile>& file) : mFile(file) {}

GFileInStream::~GFileInStream() = default;

GInStream* GFileInStream::CreateClone() const
{
    GFileInStream* clone = new GFileInStream(mFile);
    clone->mPosition = mPosition;
    return clone;
}

int32_t GFileInStream::Read(GBuffer& buffer, int32_t count)
{
    int32_t done = 0;
    {
        // Seek and read need one lock: another stream could otherwise move the file's position
        // between them.
        const FileLocker lock(*mFile);
        mFile->SetPos(mPosition);
        done = mFile->Read(buffer, count);
    }
    if (done <= 0) {
        buffer.Clear();
        return -1;
    }
    mPosition += done;
    return done;
}

__int64 GFileInStream::Skip(__int64 count)
{
    if (count <= 0) return 0;
    // The position may lie beyond the file's end, hence the floor of 0. At 90 of 100 bytes, a skip
    // of 20 moves 10.
    const __int64 rest = std::max<__int64>(GetLength() - mPosition, 0);
    const __int64 skipped = std::min(count, rest);
    mPosition += skipped;
    return skipped;
}

void GFileInStream::Reset() { mPosition = 0; }

__int64 GFileInStream::GetLength() const
{
    const FileLocker lock(*mFile);
    return mFile->GetLength();
}
