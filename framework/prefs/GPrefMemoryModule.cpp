// framework/prefs/GPrefMemoryModule.cpp - a preference module that lives only in memory.
#include "GPrefMemoryModule.h"

#include "GDictListReader.h"
#include "GMemoryInStream.h"
#include "GMemoryOutStream.h"
#include "GUnicodeEncoding.h"

// Lets a stored copy of the groups stand in for a file: the text constructor fills it once,
// Refresh copies it over the live groups, and FlushPrefs copies the live groups into it.
GPrefMemoryModule::GPrefMemoryModule() : GPrefModule(nullptr) {}

GPrefMemoryModule::GPrefMemoryModule(const GString& text) : GPrefModule(nullptr)
{
    GMemoryInStream source(text.GetEncodedBuffer());
    // The reader fills the stored copy, not the live groups, so that a later Refresh returns to
    // the parsed text.
    GDictBufferReader<GBuffer, GString> reader(&mStored);
    reader.ReadFromStream(source, text.GetEncoding().Get());  // the groups that read whole count
    GetGroups() = mStored;
    SetDirty(false);
}

GPrefMemoryModule::~GPrefMemoryModule() = default;

void GPrefMemoryModule::GetPrefsData(GString& text) const
{
    GBuffer bytes;
    GMemoryOutStream out(bytes);
    GetPrefsDataToStream(out, GUnicodeEncoding::GetInstance());
    text.Set(bytes, GUnicodeEncoding::GetInstance(), true);
}

void GPrefMemoryModule::ReadDict()
{
    SetDirty(false);
    GetGroups() = mStored;
}

void GPrefMemoryModule::WriteDict()
{
    if (!IsDirty()) return;
    mStored = GetGroups();
    SetDirty(false);
}
