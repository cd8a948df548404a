// framework/prefs/GPrefFileModule.cpp - a preference module kept in a text file.
#include "GPrefFileModule.h"

#include "GException.h"
#include "GExceptionLocation.h"
#include "GMessageIDs.h"

GPrefFileModule::GPrefFileModule(const GPathName& path, const GEncoding* encoding)
    : GPrefModule(encoding), mPath(path)
{
    try {
        ReadDict();
    } catch (const GException&) {
        SetDirty(false);  // reported by the first write, which refuses to replace the file
    }
}

GPrefFileModule::~GPrefFileModule() = default;

void GPrefFileModule::SaveAs(const GPathName& path)
{
    if (!(path == mPath)) {
        // What could not be read stays in its file; the new one holds only this module.
        mUnread = false;
        mDamaged = false;
    }
    mPath = path;
    SetDirty(true);
    WriteDict();
}

void GPrefFileModule::ReadDict()
{
    SetDirty(false);
    mUnread = true;
    mDamaged = false;
    mDamaged = !ReadPrefsFile(mPath, GetModuleEncoding(), GetGroups());
    mUnread = false;
}

void GPrefFileModule::WriteDict()
{
    if (!IsDirty()) return;
    if (mUnread) {
        // Writing now would replace settings this module never saw.
        const GExceptionLocation location(mPath);
        throw GSimpleException(GMessageID::cCouldNotReadFile);
    }
    if (mDamaged) KeepDamagedFile(mPath);
    WritePrefsFile(mPath, GetModuleEncoding());
    mDamaged = false;
    SetDirty(false);
}
