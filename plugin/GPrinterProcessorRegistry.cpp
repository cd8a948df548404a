// plugin/GPrinterProcessorRegistry.cpp - the shared list of the user's installed Parcelons.
#include "GPrinterProcessorRegistry.h"

#include "GBin2TextStream.h"
#include "GDict.h"
#include "GException.h"
#include "GFileSystem.h"
#include "GMemoryInStream.h"
#include "GPrefSharedFileModule.h"
#include "GUTF8Encoding.h"
#include "GUnicodeEncoding.h"
#include "GUniqueID.h"

namespace {

using GEntryDict = GDict<GBuffer, GString>;

// Keeps a list of Parcelons as dictionary texts in one group of a preference file and answers
// look-ups on it by name. Reading goes through Find, which walks the module's keys, parses each
// value and returns the first match; Get then turns that text into an entry. Changes follow a
// fixed order: refresh the module, alter one key or the whole group, flush. The free functions at
// the end open a registry of their own per call, so state passes between them through the file.
const GBuffer cGroup("PrinterProcessorRegistry");
const GBuffer cActorName("ActorName");
const GBuffer cApplicationPath("ApplicationPath");
const GBuffer cContextFilePath("ContextFilePath");
const GBuffer cIsVirtualPrinter("IsVirtualPrinter");
const GBuffer cIsPlugin("IsPlugin");
const GBuffer cPDFSettings("PDFSettings");
const GBuffer cParcelonName("ParcelonName");
const GBuffer cParcelonIconPath("ParcelonIconPath");

// The comparison is exact, case included: "True" or "1" reads as false.
bool IsTrue(const GString& text)
{
    return text.GetBuffer(GUTF8Encoding::GetInstance()) == GBuffer("true");
}

GString FlagText(bool on)
{
    return GString(on ? "true" : "false");
}

/// Keys are bytes in the file and compare with names as text.
GString KeyToText(const GBuffer& key)
{
    return GString(key, GUTF8Encoding::GetInstance(), false);
}

/// The value as an entry dictionary; false for a value that is not one.
bool ReadEntry(const GString& value, GEntryDict& dict)
{
    try {
        // The text is turned into bytes and read back in the same encoding; the two must stay the
        // same, or the parser would see garbled characters.
        const GBuffer bytes = value.GetBuffer(GUnicodeEncoding::GetInstance());
        GMemoryInStream source(bytes);
        GBin2TextStream in(source, GUnicodeEncoding::GetInstance());
        return dict.ReadText(in);
    } catch (const GException&) {
        return false;  // bytes that are no text: another program's damage, passed over
    }
}

// The key is tried before ActorName, so an entry can be reached by either; one without an
// ActorName answers to its key alone.
bool Matches(const GBuffer& key, const GEntryDict& dict, const GString& name)
{
    if (KeyToText(key) == name) return true;
    const GString* actor = dict.GetValuePtr(cActorName);
    return actor && *actor == name;
}

/// Puts the name and the entry's seven fields into the dictionary; its other keys stay.
void FillDict(const GString& name, const GPrinterProcessorEntry& entry, GEntryDict& dict)
{
    dict.Put(cActorName, name);
    dict.Put(cApplicationPath, entry.mApplicationPath.GetCrossPlatformString());
    dict.Put(cContextFilePath, entry.mContextFilePath.GetCrossPlatformString());
    dict.Put(cIsVirtualPrinter, FlagText(entry.mIsVirtualPrinter));
    dict.Put(cIsPlugin, FlagText(entry.mIsPlugin));
    dict.Put(cPDFSettings, entry.mPDFSettings);
    dict.Put(cParcelonName, entry.mParcelonName);
    dict.Put(cParcelonIconPath, entry.mParcelonIconPath.GetCrossPlatformString());
}

// A missing key gives an empty path, so Get overwrites whatever path the caller's entry held
// before.
GPathName PathOf(const GEntryDict& dict, const GBuffer& key)
{
    const GString* text = dict.GetValuePtr(key);
    return text ? GPathName(*text) : GPathName();
}

} // namespace

GPrinterProcessorRegistry::GPrinterProcessorRegistry()
{
    const GPathName path = GetRegistryPath();
    const GPathName folder = path.GetBranch();
    // Done before the module is built, so that the folder is there by the time a flush writes the
    // file.
    if (!GFileSystem::TryFolderExists(folder)) GFileSystem::CreateFolder(folder);
    mModule.reset(new GPrefSharedFileModule(path, GUnicodeEncoding::GetInstance()));
}

GPrinterProcessorRegistry::~GPrinterProcessorRegistry() = default;

GPathName GPrinterProcessorRegistry::GetRegistryPath()
{
    GPathName path = GFileSystem::GetSpecialPath(35);
    path /= GPathName("Printer Processor");
    path /= GPathName("HarbrixPrinterProcessor.prefs");
    return path;
}

// Works on what the module last read and does not refresh it, so a caller about to change the file
// refreshes first. The value must parse before names are compared, so an unreadable entry is not
// found even under its own key.
bool GPrinterProcessorRegistry::Find(const GString& name, GBuffer& key, GString& value) const
{
    GTable<GBuffer> keys;
    mModule->GetGroupPreferences(cGroup, keys);
    for (int32_t i = 0; i < keys.GetCount(); ++i) {
        const GString& text = mModule->Get(cGroup, keys[i]);
        GEntryDict dict;
        if (!ReadEntry(text, dict) || !Matches(keys[i], dict, name)) continue;
        key = keys[i];
        value = text;
        return true;
    }
    return false;
}

void GPrinterProcessorRegistry::Clear()
{
    // Refreshing first brings in entries that other processes added since this object was built,
    // so they go as well.
    mModule->Refresh();
    mModule->RemoveGroup(cGroup);
    mModule->FlushPrefs();
}

// Does not look for an existing entry: adding "A" twice leaves two keys with the ActorName "A",
// and Find answers with whichever the walk meets first.
bool GPrinterProcessorRegistry::Add(const GString& name, const GPrinterProcessorEntry& entry)
{
    GEntryDict dict;
    FillDict(name, entry, dict);
    GString text;
    dict.WriteText(text);
    GBuffer key;
    GUniqueID().GetHex(key);
    mModule->Refresh();
    mModule->Set(cGroup, key, text);
    mModule->FlushPrefs();
    return true;
}

bool GPrinterProcessorRegistry::Update(const GString& name, const GPrinterProcessorEntry& entry)
{
    // The refresh comes before Find so that the text it returns is current; otherwise keys written
    // into the same dictionary meanwhile would be lost when the old text is put back.
    mModule->Refresh();
    GBuffer key;
    GString value;
    if (!Find(name, key, value)) return false;
    GEntryDict dict;
    // The result needs no check, because Find hands out only text that has just parsed. Starting
    // from the old dictionary is what carries unknown keys through the rewrite.
    ReadEntry(value, dict);
    FillDict(name, entry, dict);
    GString text;
    dict.WriteText(text);
    mModule->Set(cGroup, key, text);
    mModule->FlushPrefs();
    return true;
}

bool GPrinterProcessorRegistry::Remove(const GString& name)
{
    mModule->Refresh();
    GTable<GBuffer> keys;
    mModule->GetGroupPreferences(cGroup, keys);
    for (int32_t i = 0; i < keys.GetCount(); ++i) {
        // The key is compared without reading the value, so unlike Find this also reaches an entry
        // whose text is damaged, provided its key is given.
        bool match = KeyToText(keys[i]) == name;
        if (!match) {
            GEntryDict dict;
            const GString* actor = nullptr;
            match = ReadEntry(mModule->Get(cGroup, keys[i]), dict) && (actor = dict.GetValuePtr(cActorName)) &&
                    *actor == name;
        }
        if (!match) continue;
        mModule->Remove(cGroup, keys[i]);
        mModule->FlushPrefs();
        // Stopping at the first removal leaves later entries of the same name in place, and
        // look-ups then find the next of them.
        return true;
    }
    return false;
}

bool GPrinterProcessorRegistry::ListNames(GTable<GString>& names) const
{
    names.RemoveAll();
    GTable<GBuffer> keys;
    mModule->GetGroupPreferences(cGroup, keys);
    for (int32_t i = 0; i < keys.GetCount(); ++i) {
        GEntryDict dict;
        if (!ReadEntry(mModule->Get(cGroup, keys[i]), dict)) continue;
        const GString* actor = dict.GetValuePtr(cActorName);
        names.Append(actor ? *actor : KeyToText(keys[i]));
    }
    // Counts keys, not names: a group whose one value is unreadable gives true and an empty list.
    return keys.GetCount() > 0;
}

bool GPrinterProcessorRegistry::Get(const GString& name, GPrinterProcessorEntry& entry) const
{
    GBuffer key;
    GString value;
    if (!Find(name, key, value)) return false;
    GEntryDict dict;
    ReadEntry(value, dict);
    entry.mApplicationPath = PathOf(dict, cApplicationPath);
    entry.mContextFilePath = PathOf(dict, cContextFilePath);
    entry.mParcelonIconPath = PathOf(dict, cParcelonIconPath);
    const GString* text = dict.GetValuePtr(cIsVirtualPrinter);
    entry.mIsVirtualPrinter = text && IsTrue(*text);
    text = dict.GetValuePtr(cIsPlugin);
    entry.mIsPlugin = text && IsTrue(*text);
    // A missing text keeps the caller's value, so a caller that must not see old texts passes a
    // fresh entry.
    if ((text = dict.GetValuePtr(cPDFSettings))) entry.mPDFSettings = *text;
    if ((text = dict.GetValuePtr(cParcelonName))) entry.mParcelonName = *text;
    return true;
}

int32_t GetParcelonCacheNumber(const GPathName& path)
{
    GPathName cache = GFileSystem::GetSpecialPath(53);
    cache /= GPathName("Parcelon");
    cache /= GPathName("Cache");
    GString relative;
    try {
        relative = path.GetRelativePathFrom(cache).GetCrossPlatformString();
    } catch (const GException&) {
        return 0;  // no root, or another drive: not inside the cache
    }
    // For "12/pages/a.pdf" the slash is at 2 and the first component "12" gives 12; a bare "12"
    // has no slash and is taken whole. A path beside the cache starts with ".." and gives 0.
    const int32_t slash = relative.FindFirst(GUniChar('/'));
    const GString first = slash < 0 ? relative : relative.GetSubstring(0, slash);
    return first == GString("..") ? 0 : first.GetInt32();
}

bool ListPluginParcelons(GTable<GString>& names)
{
    names.RemoveAll();
    GPrinterProcessorRegistry registry;
    GTable<GString> all;
    registry.ListNames(all);
    for (int32_t i = 0; i < all.GetCount(); ++i) {
        // ListNames gives a name per readable entry, but Get resolves that name again, so with two
        // entries of one name the first one's flag decides for both.
        GPrinterProcessorEntry entry;
        // Two entries of one name are one choice: every look-up by that name finds the first.
        if (registry.Get(all[i], entry) && entry.mIsPlugin) names.AddUnique(all[i]);
    }
    return names.GetCount() > 0;
}

bool GetParcelonDisplayName(const GString& key, GString& text)
{
    if (key.IsEmpty()) return false;
    GPrinterProcessorRegistry registry;
    GPrinterProcessorEntry entry;
    if (!registry.Get(key, entry)) return false;
    // The entry starts out fresh, so a missing PDFSettings is empty here too and falls back to the
    // key.
    text = entry.mPDFSettings.IsEmpty() ? key : entry.mPDFSettings;
    return true;
}

bool RemoveParcelonFromList(const GString& key)
{
    if (key.IsEmpty()) return false;
    GPrinterProcessorRegistry registry;
    GPrinterProcessorEntry entry;
    if (!registry.Get(key, entry)) return false;
    // Clearing the flag is enough, as ListPluginParcelons filters on it. Update writes the other
    // fields back as well, so they have to come from the Get above; it also searches again and
    // gives false if the entry has vanished in between.
    entry.mIsPlugin = false;
    return registry.Update(key, entry);
}
