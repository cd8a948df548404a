// framework/prefs/GPrefModule.cpp - the in-memory part of every preference module.
#include "GPrefModule.h"

#include "GCodeLocation.h"
#include "GException.h"
#include "GExceptionLocation.h"
#include "GFile.h"
#include "GFileSystem.h"
#include "GMessageIDs.h"
#include "GMemoryOutStream.h"
#include "GOutStream.h"
#include "GPathName.h"
#include "GText2BinStream.h"
#include "GTrace.h"
#include "GUTF8Encoding.h"
#include "GUnicodeEncoding.h"

namespace {

using GEntries = GDict<GBuffer, GString>;

// The reference points into the group table, so it holds only until the next insertion or removal
// there; Set and SetIgnoreTemp use it at once for one Put.
GEntries& GroupFor(GPrefGroups& groups, const GBuffer& group)
{
    if (GEntries* entries = groups.GetValuePtr(group)) return *entries;
    groups.Put(group, GEntries());
    return *groups.GetValuePtr(group);  // looked up again: the insertion may have grown the table
}

} // namespace

GPrefModule::GPrefModule(const GEncoding* encoding) : mEncoding(encoding) {}

GPrefModule::~GPrefModule()
{
    delete mSnapshot;
}

const GString& GPrefModule::Get(const GBuffer& group, const GBuffer& key) const
{
    if (const GEntries* entries = mGroups.GetValuePtr(group))
        if (const GString* value = entries->GetValuePtr(key)) return *value;
    return GString::cEmptyString;
}

void GPrefModule::Set(const GBuffer& group, const GBuffer& key, const GString& value)
{
    // Marked without comparing values: storing the value that is already there makes the module
    // dirty as well.
    mDirty = true;
    GroupFor(mGroups, group).Put(key, value);
}

bool GPrefModule::Has(const GBuffer& group, const GBuffer& key) const
{
    const GEntries* entries = mGroups.GetValuePtr(group);
    return entries && entries->Find(key);
}

void GPrefModule::FlushPrefs()
{
    WriteDict();
}

void GPrefModule::Refresh()
{
    ReadDict();
}

void GPrefModule::StartUsingTempModule()
{
    if (mTempDepth == 0) {
        // Copied before any member changes: when the copy throws, the depth is still 0 and no use
        // has begun.
        GPrefGroups* snapshot = new GPrefGroups(mGroups);
        delete mSnapshot;
        mSnapshot = snapshot;
        mSavedDirty = mDirty;
        mKeepChanges = false;
    }
    ++mTempDepth;
}

bool GPrefModule::IsDirty() const
{
    return mDirty;
}

void GPrefModule::SetDirty(bool dirty)
{
    mDirty = dirty;
}

void GPrefModule::EndUsingTempModule(bool keep)
{
    // One true is remembered for the whole nest. After two starts, an inner end with true leaves
    // depth 1 and the flag set, so the outer end with false reaches 0 and skips the restore.
    mKeepChanges = mKeepChanges || keep;
    if (--mTempDepth != 0) return;
    if (!mKeepChanges && mSnapshot) {
        mGroups = *mSnapshot;
        mDirty = mSavedDirty;
    }
    delete mSnapshot;
    // Null again, because the destructor deletes this pointer and SetIgnoreTemp tests it.
    mSnapshot = nullptr;
}

void GPrefModule::SetIgnoreTemp(const GBuffer& group, const GBuffer& key, const GString& value)
{
    Set(group, key, value);
    if (mTempDepth > 0 && mSnapshot) {
        // GroupFor also makes the group in the snapshot, which lacks it when the group was first
        // set during the temporary use.
        GroupFor(*mSnapshot, group).Put(key, value);
        // A discarding end then leaves the module dirty. With the flag restored to clean, a
        // WriteDict that returns early for clean modules would not write this value.
        mSavedDirty = true;
    }
}

void GPrefModule::RemoveGroup(const GBuffer& group)
{
    mDirty = true;
    mGroups.Remove(group);
}

void GPrefModule::SetEncoding(const GEncoding* encoding)
{
    mEncoding = encoding;
}

void GPrefModule::GetGroupNames(GTable<GBuffer>& names) const
{
    GDictIterator<GBuffer, GEntries> it(mGroups);
    const GBuffer* name;
    const GEntries* entries;
    while (it.Next(name, entries)) names.Append(*name);
}

void GPrefModule::GetGroupPreferences(const GBuffer& group, GDict<GBuffer, GString>& entries) const
{
    entries.RemoveAll();
    if (const GEntries* found = mGroups.GetValuePtr(group)) entries.PutAll(*found);
}

void GPrefModule::GetGroupPreferences(const GBuffer& group, GTable<GBuffer>& keys) const
{
    const GEntries* found = mGroups.GetValuePtr(group);
    if (!found) return;
    GDictIterator<GBuffer, GString> it(*found);
    const GBuffer* key;
    const GString* value;
    while (it.Next(key, value)) keys.Append(*key);
}

void GPrefModule::Remove(const GBuffer& group, const GBuffer& key)
{
    mDirty = true;
    if (GEntries* entries = mGroups.GetValuePtr(group)) entries->Remove(key);
}

void GPrefModule::UpdateWith(const GPrefModule* other)
{
    if (!other) return;
    if (other == this) {  // every value onto itself: only the dirty flag can change
        GDictIterator<GBuffer, GEntries> groups(mGroups);
        const GBuffer* name;
        const GEntries* entries;
        // Ends as the general loop would: a module with an entry becomes dirty, one with only
        // empty groups keeps its flag. That loop cannot serve here, as Set would change the tables
        // being walked.
        while (groups.Next(name, entries))
            if (entries->GetCount() > 0) mDirty = true;
        return;
    }
    GDictIterator<GBuffer, GEntries> groups(other->mGroups);
    const GBuffer* name;
    const GEntries* entries;
    // Empty groups of the other module are not made here, because Set runs once per entry.
    while (groups.Next(name, entries)) {
        GDictIterator<GBuffer, GString> it(*entries);
        const GBuffer* key;
        const GString* value;
        while (it.Next(key, value)) Set(*name, *key, *value);
    }
}

void GPrefModule::GetPrefsDataToStream(GOutStream& out, const GEncoding* encoding) const
{
    // UTF-8 writes the escapes that reading kept for bytes that were not UTF-8 as those bytes.
    GText2BinStream text(out, encoding ? GUTF8Encoding::KeepingBytesFor(encoding) : GUnicodeEncoding::GetInstance());
    text.Write("#BEGINPREFS");
    text.WriteEOL();
    GDictIterator<GBuffer, GEntries> it(mGroups);
    const GBuffer* name;
    const GEntries* entries;
    while (it.Next(name, entries)) {
        // A group emptied by Remove leaves no trace in the text, so it does not come back when the
        // text is read.
        if (entries->GetCount() == 0) continue;
        text.WriteEOL();
        text.WriteQuotedString(GEntries::KeyText(*name));  // in the form of keys, so that any name reads back
        text.WriteEOL();
        entries->WriteText(text);
    }
    text.WriteEOL();
    text.Write("#ENDPREFS");
    text.WriteEOL();
}

void GPrefModule::WritePrefsFile(const GPathName& path, const GEncoding* encoding) const
{
    // The whole text first: a failure while making it never reaches the disk.
    GBuffer bytes;
    {
        GMemoryOutStream out(bytes);
        GetPrefsDataToStream(out, encoding);
    }
    const GPathName branch = path.GetBranch();
    if (!GFileSystem::FolderExists(branch)) GFileSystem::CreateFolder(branch);
    // In the target's own folder, so that the swap does not cross volumes; that is why the folder
    // has to exist by now.
    const GPathName temporary = GFileSystem::CreateSiblingFile(path);
    try {
        // Lives only inside the try block, so it is destroyed before the handler removes the file
        // and before the swap below.
        GFile file(temporary, false);
        // Write-through puts the content on the disk before the swap; otherwise a power cut soon
        // after could leave the final name on missing bytes.
        file.Open(GFile::cModeWrite | GFile::cModeCreateAlways | GFile::cModeWriteThrough);
        file.Write(bytes);
    } catch (...) {
        GFileSystem::TryToRemoveFile(temporary);
        throw;
    }
    try {
        GFileSystem::ReplaceFileWith(path, temporary);
    } catch (...) {
        GFileSystem::TryToRemoveFile(temporary);
        throw;
    }
}

bool GPrefModule::ReadPrefsFile(const GPathName& path, const GEncoding* encoding, GPrefGroups& groups)
{
    groups.RemoveAll();
    GDictBufferReader<GBuffer, GString> reader(&groups);
    if (!reader.ReadFromFile(path, encoding)) {
        // Drops the groups taken in before the refusal, so that this failure leaves the caller an
        // empty result.
        groups.RemoveAll();
        const GExceptionLocation location(path);
        throw GSimpleException(GMessageID::cCouldNotReadFile);
    }
    // Damage is an answer, not an error: the groups that could be read stay in place, and a module
    // about to write can call KeepDamagedFile first.
    return reader.GetDamageCount() == 0;
}

void GPrefModule::KeepDamagedFile(const GPathName& path)
{
    if (!GFileSystem::TryFileExists(path)) return;
    GPathName copy = path;
    copy.ReplaceLeaf(path.GetLeaf() + GString(".damaged"));
    // An exception from here leaves the function, so a caller about to write over the damaged
    // original stops before doing so.
    GFileSystem::CopyAndRenameFile(path, copy, true, false);
    if (GTrace* trace = GTrace::GetInstance()) {
        GBuffer text("Preference file read with damage, kept as ");
        text += copy.GetNativePathString().GetBuffer(GUTF8Encoding::GetInstance());
        try {
            trace->Trace(GBuffer("Prefs"), GCodeLocation(__FILE__, __LINE__, __func__), text);
        } catch (const GException&) {
            // The copy is made; a trace that cannot be written does not stop the save.
        }
    }
}
