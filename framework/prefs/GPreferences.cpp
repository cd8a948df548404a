// framework/prefs/GPreferences.cpp - the process's settings: preference modules stacked by key.
#include "GPreferences.h"

#include "GASCIIEncoding.h"
#include "GException.h"
#include "GFileSystem.h"
#include "GPrefFileModule.h"
#include "GPrefMemoryModule.h"
#include "GPrefModule.h"
#include "GPrefSharedFileModule.h"
#include "GPreferenceAccess.h"
#include "GStringSupport.h"
#include "GUnicodeEncoding.h"

#include <exception>

// Answers a setting from a stack of modules, kept in one table sorted by falling key: the first
// module other than the shared one that has the setting wins. A group flagged "true" under
// "PrefSharing" leaves the stack, and then reads that name no module and writes to the user module
// go to the shared module. Typed reads and writes convert to and from strings around these two
// routes, and path names also pass through the substitutions. Initialize comes before
// SetDefaultModules, which hands on the encoding set there; Finalize flushes, then deletes the
// modules it owns.
GTable<GPreferences::GPrefsData> GPreferences::sModules;
GSharedObject<const GEncoding> GPreferences::sEncoding;
GTable<GPreferences::GSubstitutionData> GPreferences::sVariableSubstitutors;

namespace {

// What the layers below see of the facade while it runs.
const GPreferenceAccess::Hooks cAccessHooks = {GPreferences::Has, GPreferences::Get, GPreferences::Set};

// Its keys are the names of other groups and its values "true" or "false": "true" under the key
// "Window" makes the group "Window" shared.
const char* const cSharingGroup = "PrefSharing";
const char* const cTrue = "true";
const char* const cFalse = "false";
constexpr int32_t cUserPrefsFolder = 35;
constexpr int32_t cGlobalPrefsFolder = 33;

/// Runs the operation on every module in table order; a failure does not stop the others, and
/// the first one is thrown once all have run.
template <class Operation>
void ForEachModule(const GTable<GPreferences::GPrefsData>& modules, Operation operation)
{
    // Keeps the exception alive past its catch block. With three modules of which the second and
    // third throw, all three run and the second's exception is the one that leaves.
    std::exception_ptr first;
    for (int32_t i = 0; i < modules.GetCount(); ++i) {
        try {
            operation(*modules[i].mModule);
        } catch (...) {
            if (!first) first = std::current_exception();
        }
    }
    if (first) std::rethrow_exception(first);
}

GPathName PrefsFile(int32_t folder, const GString& leaf)
{
    GPathName path = GFileSystem::GetSpecialPath(folder);
    path /= GPathName(leaf);
    return path;
}

} // namespace

// ---- life cycle

void GPreferences::Initialize()
{
    sEncoding = GUnicodeEncoding::GetInstance();
    GPreferenceAccess::SetHooks(&cAccessHooks);
}

void GPreferences::Finalize()
{
    // Taken away first, so that the layers below no longer reach modules that are about to be
    // deleted.
    GPreferenceAccess::SetHooks(nullptr);
    // Every module is flushed even when an earlier one fails, so that no later module's changes
    // are lost; the tables are emptied in either case.
    std::exception_ptr failure;
    try {
        FlushPrefs();
    } catch (...) {
        failure = std::current_exception();
    }
    DeleteModules();
    DeleteSubstitutions();
    sEncoding = nullptr;
    if (failure) std::rethrow_exception(failure);
}

void GPreferences::SetEncoding(const GEncoding* encoding)
{
    sEncoding = encoding;
    for (int32_t i = sModules.GetCount() - 1; i >= 0; --i) sModules[i].mModule->SetEncoding(encoding);
}

void GPreferences::DeleteModules()
{
    // The table keeps the deleted pointers until RemoveAll, so a module's destructor must not call
    // back into this class. Modules not owned are only forgotten.
    for (int32_t i = 0; i < sModules.GetCount(); ++i)
        if (sModules[i].mOwned) delete sModules[i].mModule;
    sModules.RemoveAll();
}

void GPreferences::DeleteSubstitutions()
{
    for (int32_t i = sVariableSubstitutors.GetCount() - 1; i >= 0; --i)
        if (sVariableSubstitutors[i].mOwned) delete sVariableSubstitutors[i].mSubstitution;
    sVariableSubstitutors.RemoveAll();
}

// ---- module table

void GPreferences::SetPrefModule(int32_t key, GPrefModule* module, bool owned)
{
    if (!module) {
        RemovePrefModule(key);
        return;
    }
    // Keeps the falling order that lookups rely on. With keys 30 and 10 in the table, key 20 stops
    // at index 1, since 10 is not greater, and goes between them; key 10 also stops at 1 and takes
    // over the entry there.
    int32_t i = 0;
    while (i < sModules.GetCount() && sModules[i].mKey > key) ++i;
    if (i < sModules.GetCount() && sModules[i].mKey == key) {
        GPrefsData& entry = sModules[i];
        // Setting the same module again only changes the ownership; deleting it here would leave
        // the table with a dead pointer.
        if (entry.mModule != module) {
            if (entry.mOwned) delete entry.mModule;
            entry.mModule = module;
        }
        entry.mOwned = owned;
        return;
    }
    sModules.Insert(i, GPrefsData{key, module, owned});
}

void GPreferences::RemovePrefModule(int32_t key)
{
    for (int32_t i = 0; i < sModules.GetCount(); ++i) {
        if (sModules[i].mKey != key) continue;
        // A copy, because Remove takes the entry out of the table. The module is deleted last,
        // when this key no longer leads to it.
        const GPrefsData entry = sModules[i];
        sModules.Remove(i);
        if (entry.mOwned) delete entry.mModule;
        return;
    }
}

GPrefModule* GPreferences::GetPrefModule(int32_t key)
{
    for (int32_t i = 0; i < sModules.GetCount(); ++i)
        if (sModules[i].mKey == key) return sModules[i].mModule;
    return nullptr;
}

// Each bit stands alone and replaces whatever module its key had. The name "App" gives the files
// "App.uprefs" and "App.sprefs", while the shared file has one fixed leaf and so is the same for
// every name.
void GPreferences::SetDefaultModules(const GString& name, int32_t bits)
{
    if (bits & cDefaultUserFile)
        SetPrefModule(cUserModule, new GPrefFileModule(PrefsFile(cUserPrefsFolder, name + GString(".uprefs")), sEncoding.Get()),
                      true);
    if (bits & cDefaultSharedFile) {
        // The shared module locks beside its file and so cannot make its folder; without it, a
        // first flush (before the user file's makes the folder) would lose the shared settings.
        const GPathName path = PrefsFile(cUserPrefsFolder, GString("Harbrix.uprefs"));
        try {
            if (!GFileSystem::TryFolderExists(path.GetBranch())) GFileSystem::CreateFolder(path.GetBranch());
        } catch (const GException&) {
            // Then the first flush reports that it cannot lock.
        }
        SetPrefModule(cSharedModule, new GPrefSharedFileModule(path, GUnicodeEncoding::GetInstance()), true);
    }
    if (bits & cDefaultSystemFile)
        SetPrefModule(cSystemModule,
                      new GPrefFileModule(PrefsFile(cGlobalPrefsFolder, name + GString(".sprefs")), sEncoding.Get()), true);
    if (bits & cDefaultMemory) SetPrefModule(cMemoryModule, new GPrefMemoryModule, true);
}

void GPreferences::UpdatePreferencesWith(const GTable<GPair<int32_t, const GPrefModule*>>& updates)
{
    for (int32_t i = 0; i < updates.GetCount(); ++i)
        if (GPrefModule* module = GetPrefModule(updates[i].mFirst)) module->UpdateWith(updates[i].mSecond);
}

void GPreferences::AddVariableSubstitution(GAutoPtr<GVariableSubstitution, GDeletePtr> substitution)
{
    if (!substitution.Get()) return;
    // Asked before Release, which hands the pointer over; a substitution that the caller did not
    // own is then not deleted here either.
    const bool owned = substitution.IsOwner();
    sVariableSubstitutors.Append(GSubstitutionData{substitution.Release(), owned});
}

// ---- bulk operations

void GPreferences::FlushPrefs()
{
    ForEachModule(sModules, [](GPrefModule& module) { module.FlushPrefs(); });
}

void GPreferences::Refresh()
{
    std::exception_ptr failure;
    try {
        ForEachModule(sModules, [](GPrefModule& module) { module.Refresh(); });
    } catch (...) {
        failure = std::current_exception();
    }
    // Runs after a failed read as well: the modules that did read may hold entries of shared
    // groups that the shared module lacks. Adding one makes the shared module dirty again.
    CopySharedPreferences();
    if (failure) std::rethrow_exception(failure);
}

bool GPreferences::IsDirty()
{
    for (int32_t i = 0; i < sModules.GetCount(); ++i)
        if (sModules[i].mModule->IsDirty()) return true;
    return false;
}

void GPreferences::StartUsingTempModules()
{
    for (int32_t i = 0; i < sModules.GetCount(); ++i) sModules[i].mModule->StartUsingTempModule();
}

void GPreferences::EndUsingTempModules(bool keep)
{
    for (int32_t i = 0; i < sModules.GetCount(); ++i) sModules[i].mModule->EndUsingTempModule(keep);
}

// ---- reading

bool GPreferences::Has(const GBuffer& group, const GBuffer& key)
{
    for (int32_t i = 0; i < sModules.GetCount(); ++i)
        if (sModules[i].mModule->Has(group, key)) return true;
    return false;
}

const GString& GPreferences::GetNonSharedPref(const GBuffer& group, const GBuffer& key)
{
    for (int32_t i = 0; i < sModules.GetCount(); ++i) {
        const GPrefsData& entry = sModules[i];
        // Has decides, not the value: an empty string in a module of key 30 hides "x" in one of
        // key 10. The shared module is passed over because its entries count only for shared
        // groups.
        if (entry.mKey != cSharedModule && entry.mModule->Has(group, key)) return entry.mModule->Get(group, key);
    }
    return GString::cEmptyString;
}

const GString& GPreferences::Get(const GBuffer& group, const GBuffer& key)
{
    // A shared group is looked up in the shared module alone, with no fallback to the others;
    // CopySharedPreferences is what brings their entries in.
    if (!IsPrefSharing(group)) return GetNonSharedPref(group, key);
    return Get(cSharedModule, group, key);
}

const GString& GPreferences::Get(int32_t module, const GBuffer& group, const GBuffer& key)
{
    const GPrefModule* found = GetPrefModule(module);
    return found ? found->Get(group, key) : GString::cEmptyString;
}

bool GPreferences::Has(int32_t module, const GBuffer& group, const GBuffer& key)
{
    const GPrefModule* found = GetPrefModule(module);
    return found && found->Has(group, key);
}

void GPreferences::GetGroupNames(int32_t module, GTable<GBuffer>& names)
{
    if (const GPrefModule* found = GetPrefModule(module)) found->GetGroupNames(names);
}

int32_t GPreferences::GetInt32(const GBuffer& group, const GBuffer& key)
{
    return Get(group, key).GetInt32();
}

bool GPreferences::GetBool(const GBuffer& group, const GBuffer& key)
{
    // Compared with the whole text that Set writes for true; "1" and a missing setting both read
    // as false.
    return Get(group, key) == GString(cTrue);
}

double GPreferences::GetReal(const GBuffer& group, const GBuffer& key)
{
    return Get(group, key).GetReal();
}

GString GPreferences::GetUnscramble(const GBuffer& group, const GBuffer& key)
{
    return GStringSupport::DeScramble(Get(group, key));
}

int32_t GPreferences::GetUnscrambleInt32(const GBuffer& group, const GBuffer& key)
{
    return GetUnscramble(group, key).GetInt32();
}

GPathName GPreferences::GetPathName(const GBuffer& group, const GBuffer& key)
{
    GPathName path;
    Get(group, key, path);
    return path;
}

GDateTime GPreferences::GetDateTime(const GBuffer& group, const GBuffer& key)
{
    GDateTime date(true);
    Get(group, key, date);
    return date;
}

void GPreferences::Get(const GBuffer& group, const GBuffer& key, GString& value)
{
    value = Get(group, key);
}

void GPreferences::Get(const GBuffer& group, const GBuffer& key, int32_t& value)
{
    value = GetInt32(group, key);
}

void GPreferences::Get(const GBuffer& group, const GBuffer& key, bool& value)
{
    value = GetBool(group, key);
}

void GPreferences::Get(const GBuffer& group, const GBuffer& key, double& value)
{
    value = GetReal(group, key);
}

void GPreferences::Get(const GBuffer& group, const GBuffer& key, GPathName& value)
{
    // A copy, since the substitution edits the text in place and the stored value has to keep its
    // variables.
    GString text = Get(group, key);
    if (WillSubstituteVariablesInPrefType(GVariableSubstitution::cPathNameString))
        SubstituteFromVariables(GVariableSubstitution::cPathNameString, text);
    value.SetCrossPlatformString(text);
}

bool GPreferences::Get(const GBuffer& group, const GBuffer& key, GDateTime& value)
{
    // A PDF date is ASCII, which every platform code page holds as it is.
    return value.SetFromPDFDateTime(Get(group, key).GetBuffer(GASCIIEncoding::GetInstance())) != 0;
}

// ---- writing

GPrefModule* GPreferences::WriteTarget(int32_t module, const GBuffer& group)
{
    // Only writes to the user module are diverted: for a shared group cUserModule turns into
    // cSharedModule, while cSystemModule stays as given. "PrefSharing" itself never counts as
    // shared, so flags written to the user module stay there.
    if (module == cUserModule && IsPrefSharing(group)) module = cSharedModule;
    return GetPrefModule(module);
}

void GPreferences::Set(int32_t module, const GBuffer& group, const GBuffer& key, const GString& value)
{
    if (GPrefModule* target = WriteTarget(module, group)) target->Set(group, key, value);
}

void GPreferences::SetIgnoreTemp(int32_t module, const GBuffer& group, const GBuffer& key, const GString& value)
{
    if (GPrefModule* target = WriteTarget(module, group)) target->SetIgnoreTemp(group, key, value);
}

void GPreferences::Set(int32_t module, const GBuffer& group, const GBuffer& key, int32_t value)
{
    Set(module, group, key, GString(value));
}

void GPreferences::Set(int32_t module, const GBuffer& group, const GBuffer& key, bool value)
{
    Set(module, group, key, GString(value ? cTrue : cFalse));
}

void GPreferences::Set(int32_t module, const GBuffer& group, const GBuffer& key, double value)
{
    GString text;
    text.SetWithHighPrecision(value);
    Set(module, group, key, text);
}

// Needed for string literals: a pointer converts to bool by a standard conversion, which overload
// resolution prefers to building a GString, so without this overload "abc" would be stored as
// "true".
void GPreferences::Set(int32_t module, const GBuffer& group, const GBuffer& key, const char* value)
{
    Set(module, group, key, GString(value));
}

void GPreferences::Set(int32_t module, const GBuffer& group, const GBuffer& key, const GPathName& value)
{
    GString text = value.GetCrossPlatformString();
    // Mirrors the path overload of Get: variables go in after the conversion to cross-platform
    // text and come out before the conversion back.
    if (WillSubstituteVariablesInPrefType(GVariableSubstitution::cPathNameString))
        SubstituteToVariables(GVariableSubstitution::cPathNameString, text);
    Set(module, group, key, text);
}

void GPreferences::Set(int32_t module, const GBuffer& group, const GBuffer& key, const GDateTime& value)
{
    GBuffer text;
    value.GetAsPDFDateTime(text);
    Set(module, group, key, GString(text, GASCIIEncoding::GetInstance(), true));
}

void GPreferences::SetScramble(int32_t module, const GBuffer& group, const GBuffer& key, const GString& value)
{
    Set(module, group, key, GStringSupport::Scramble(value));
}

void GPreferences::SetScramble(int32_t module, const GBuffer& group, const GBuffer& key, int32_t value)
{
    SetScramble(module, group, key, GString(value));
}

void GPreferences::SetDefault(int32_t module, const GBuffer& group, const GBuffer& key, const GString& value)
{
    if (!Has(module, group, key)) Set(module, group, key, value);
}

void GPreferences::Remove(int32_t module, const GBuffer& group, const GBuffer& key)
{
    if (GPrefModule* found = GetPrefModule(module)) found->Remove(group, key);
}

void GPreferences::Remove(int32_t module, const GBuffer& group)
{
    if (GPrefModule* found = GetPrefModule(module)) found->RemoveGroup(group);
}

// ---- sharing

bool GPreferences::IsPrefSharing(const GBuffer& group)
{
    const GBuffer sharing(cSharingGroup);
    // The flags are looked for outside the shared module, so the group that holds them must not
    // move there, even when it carries a flag for itself.
    if (group == sharing) return false;
    // The highest module that has the flag decides: "false" under key 30 wins over "true" under
    // key 10.
    return GetNonSharedPref(sharing, group) == GString(cTrue);
}

void GPreferences::SetPrefSharing(int32_t module, const GBuffer& group, bool share)
{
    if (GPrefModule* target = GetPrefModule(module)) target->Set(GBuffer(cSharingGroup), group, GString(share ? cTrue : cFalse));
    // Copies only when the group now counts as shared. After switching off, the shared module
    // keeps its entries, but a Get that names no module stops looking there.
    CopySharedPreferencesGroup(group);
}

void GPreferences::CopySharedPreferencesGroup(const GBuffer& group)
{
    if (!IsPrefSharing(group)) return;
    GPrefModule* shared = GetPrefModule(cSharedModule);
    if (!shared) return;
    // Existing shared entries win, then the module with the higher key. With a=1 in the shared
    // module, a=2 and b=3 under key 30, and b=4 and c=5 under key 10, the shared module ends with
    // a=1, b=3 and c=5.
    for (int32_t i = 0; i < sModules.GetCount(); ++i) {
        const GPrefModule* module = sModules[i].mModule;
        if (module == shared) continue;
        GTable<GBuffer> keys;
        module->GetGroupPreferences(group, keys);
        for (int32_t k = 0; k < keys.GetCount(); ++k)
            if (!shared->Has(group, keys[k])) shared->Set(group, keys[k], module->Get(group, keys[k]));
    }
}

void GPreferences::CopySharedPreferences()
{
    const GBuffer sharing(cSharingGroup);
    GTable<GBuffer> groups;
    for (int32_t i = 0; i < sModules.GetCount(); ++i)
        if (sModules[i].mKey != cSharedModule) sModules[i].mModule->GetGroupPreferences(sharing, groups);
    // A group flagged in two modules comes twice, and its second pass finds the keys already
    // present; one that does not count as shared returns at once.
    for (int32_t i = 0; i < groups.GetCount(); ++i) CopySharedPreferencesGroup(groups[i]);
}

// ---- path variables

bool GPreferences::WillSubstituteVariablesInPrefType(GVariableSubstitution::StringType type)
{
    for (int32_t i = 0; i < sVariableSubstitutors.GetCount(); ++i)
        if (sVariableSubstitutors[i].mSubstitution->WillProcessStringTypes(type)) return true;
    return false;
}

void GPreferences::SubstituteToVariables(GVariableSubstitution::StringType type, GString& text)
{
    for (int32_t i = 0; i < sVariableSubstitutors.GetCount(); ++i) {
        const GVariableSubstitution* substitution = sVariableSubstitutors[i].mSubstitution;
        // Each substitution works on the text that the one before it left, so the order of adding
        // can change the result.
        if (substitution->WillProcessStringTypes(type)) substitution->ToVariables(text);
    }
}

void GPreferences::SubstituteFromVariables(GVariableSubstitution::StringType type, GString& text)
{
    for (int32_t i = 0; i < sVariableSubstitutors.GetCount(); ++i) {
        const GVariableSubstitution* substitution = sVariableSubstitutors[i].mSubstitution;
        if (substitution->WillProcessStringTypes(type)) substitution->FromVariables(text);
    }
}
