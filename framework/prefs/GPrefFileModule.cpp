// framework/prefs/GPrefFileModule.cpp - a preference module kept in a text file.
#include "GPrefFileModule.h"

#include "GDictListReader.h"
#include "GException.h"

GPrefFileModule::GPrefFileModule(const GPathName& path, const GEncoding* encoding)
    : GPrefModule(encoding), mPath(path)
{
    try {
        ReadDict();
    } catch (const GException&) {
        SetDirty(false);  // a file that cannot be read leaves what was read of it
    }
}

GPrefFileModule::~GPrefFileModule() = default;

void GPrefFileModule::SaveAs(const GPathName& path)
{
    mPath = path;
    SetDirty(true);
    WriteDict();
}

void GPrefFileModule::ReadDict()
{
    SetDirty(false);
    GetGroups().RemoveAll();
    GDictBufferReader<GBuffer, GString> reader(&GetGroups());
    reader.ReadFromFile(mPath, GetModuleEncoding());
}

void GPrefFileModule::WriteDict()
{
    if (!IsDirty()) return;
    WritePrefsFile(mPath, GetModuleEncoding());
    SetDirty(false);
}
