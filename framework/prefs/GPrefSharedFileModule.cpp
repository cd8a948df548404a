// framework/prefs/GPrefSharedFileModule.cpp - a preference file that several processes share.
#include "GPrefSharedFileModule.h"

#include "GException.h"
#include "GFileSystem.h"
#include "GLockFile.h"

namespace {

using GEntries = GDict<GBuffer, GString>;

/// Puts into `target` what `live` changed against `base`: entries set or changed, and entries
/// removed. Entries that neither touched, which another process may have written, stay.
void ApplyChanges(const GPrefGroups& base, const GPrefGroups& live, GPrefGroups& target)
{
    GDictIterator<GBuffer, GEntries> groups(live);
    const GBuffer* name;
    const GEntries* entries;
    while (groups.Next(name, entries)) {
        const GEntries* before = base.GetValuePtr(*name);
        GDictIterator<GBuffer, GString> it(*entries);
        const GBuffer* key;
        const GString* value;
        while (it.Next(key, value)) {
            const GString* old = before ? before->GetValuePtr(*key) : nullptr;
            if (old && *old == *value) continue;
            if (!target.GetValuePtr(*name)) target.Put(*name, GEntries());
            target.GetValuePtr(*name)->Put(*key, *value);
        }
    }
    GDictIterator<GBuffer, GEntries> oldGroups(base);
    while (oldGroups.Next(name, entries)) {
        const GEntries* now = live.GetValuePtr(*name);
        GEntries* written = target.GetValuePtr(*name);
        if (!written) continue;
        GDictIterator<GBuffer, GString> it(*entries);
        const GBuffer* key;
        const GString* value;
        while (it.Next(key, value))
            if (!now || !now->Find(*key)) written->Remove(*key);
    }
}

} // namespace

GPrefSharedFileModule::GPrefSharedFileModule(const GPathName& path, const GEncoding* encoding)
    : GPrefModule(encoding), mPath(path)
{
    try {
        ReadDict();
    } catch (const GException&) {
        SetDirty(false);  // a file that cannot be read or locked leaves what was read of it
        mBase = GetGroups();
    }
}

GPrefSharedFileModule::~GPrefSharedFileModule() = default;

void GPrefSharedFileModule::GetLockPathName(GPathName& lockPath) const
{
    lockPath = mPath;
    lockPath.ReplaceExtension(mPath.GetExtension() + GString("lock"));
}

bool GPrefSharedFileModule::ReadFile(GPrefGroups& groups) const
{
    return ReadPrefsFile(mPath, nullptr, groups);  // the file's mark decides, whatever the module's encoding
}

void GPrefSharedFileModule::ReadDict()
{
    SetDirty(false);
    GetGroups().RemoveAll();
    mBase.RemoveAll();
    if (!GFileSystem::TryFileExists(mPath)) return;
    GPathName lockPath;
    GetLockPathName(lockPath);
    GLockByFile lock(lockPath, GLockFile::cSharedLock, true);
    ReadFile(GetGroups());
    mBase = GetGroups();
}

void GPrefSharedFileModule::WriteDict()
{
    if (!IsDirty()) return;
    GPathName lockPath;
    GetLockPathName(lockPath);
    // One hold of the exclusive lock for reading, merging and writing: between this process's
    // last read and now others may have written, and their entries must survive.
    GLockByFile lock(lockPath, GLockFile::cExclusiveLock, true);
    // A file that cannot be read throws here and is never written over; one read with damage
    // is kept beside it first.
    GPrefGroups merged;
    if (GFileSystem::TryFileExists(mPath) && !ReadFile(merged)) KeepDamagedFile(mPath);
    ApplyChanges(mBase, GetGroups(), merged);
    const GPrefGroups own = GetGroups();
    GetGroups() = merged;
    try {
        WritePrefsFile(mPath, GetModuleEncoding());
    } catch (...) {
        GetGroups() = own;  // unwritten: the module keeps its own data and stays dirty
        throw;
    }
    mBase = GetGroups();
    SetDirty(false);
}
