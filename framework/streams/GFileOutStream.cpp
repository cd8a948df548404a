/*
 * Passes the stream calls on to one file object, owned or borrowed through mFile, and keeps no
 * position of its own, so Skip and Reset move the same position that the next Write uses.
 */
#include "GFileOutStream.h"

#include "GFileSystem.h"
#include "GPathName.h"

namespace {

constexpr int32_t cKeepMode = PWin32FileImp::cModeWrite | PWin32FileImp::cModeOpenAlways;
constexpr int32_t cEraseMode = cKeepMode | PWin32FileImp::cModeCreateAlways;

} // namespace

GFileOutStream::GFileOutStream(const GPathName& path, bool erase) : mFile(new GFile(path, false))
{
    if (!GFileSystem::FileExists(path)) GFileSystem::CreateFile(path);
    mFile->Open(erase ? cEraseMode : cKeepMode);
}

GFileOutStream::GFileOutStream(GFile* file) : mFile(file, false) { mFile->SetPos(0); }

GFileOutStream::GFileOutStream(GAutoPtr<GFile, GDeletePtr> file) : mFile(file) { mFile->SetPos(0); }

GFileOutStream::~GFileOutStream()
{
    // An owned file is left to mFile's destructor, which runs after this body.
    if (!mFile.IsOwner()) mFile->Flush();
}

int32_t GFileOutStream::Write(const GBuffer& buffer) { return mFile->Write(buffer); }

__int64 GFileOutStream::Skip(__int64 count)
{
    if (count <= 0) return 0;
    // No bytes are written here: position 10 and a count of 5 set position 15.
    mFile->SetPos(mFile->GetPos() + count);
    return count;
}

void GFileOutStream::Reset() { mFile->SetPos(0); }

void GFileOutStream::Flush() { mFile->Flush(); }

__int64 GFileOutStream::GetLength() const { return mFile->GetLength(); }
