// framework/prefs/GPrefSharedFileModule.cpp - a preference file that several processes share.
#include "GPrefSharedFileModule.h"

#include "GDictListReader.h"
#include "GException.h"
#include "GFileOutStream.h"
#include "GFileSystem.h"
#include "GLockFile.h"

GPrefSharedFileModule::GPrefSharedFileModule(const GPathName& path, const GEncoding* encoding)
    : GPrefModule(encoding), mPath(path)
{
    try {
        ReadDict();
    } catch (const GException&) {
        SetDirty(false);  // a file that cannot be read or locked leaves what was read of it
    }
}

GPrefSharedFileModule::~GPrefSharedFileModule() = default;

void GPrefSharedFileModule::GetLockPathName(GPathName& lockPath) const
{
    lockPath = mPath;
    lockPath.ReplaceExtension(mPath.GetExtension() + GString("lock"));
}

void GPrefSharedFileModule::ReadDict()
{
    SetDirty(false);
    GetGroups().RemoveAll();
    if (!GFileSystem::TryFileExists(mPath)) return;
    GPathName lockPath;
    GetLockPathName(lockPath);
    GLockByFile lock(lockPath, GLockFile::cSharedLock, true);
    GDictBufferReader<GBuffer, GString> reader(&GetGroups());
    reader.ReadFromFile(mPath, nullptr);  // the file's mark decides, whatever the module's encoding
}

void GPrefSharedFileModule::WriteDict()
{
    if (!IsDirty()) return;
    GPathName lockPath;
    GetLockPathName(lockPath);
    GLockByFile lock(lockPath, GLockFile::cExclusiveLock, true);
    {
        GFileOutStream out(mPath, true);
        GetPrefsDataToStream(out, GetModuleEncoding());
    }
    SetDirty(false);
}
