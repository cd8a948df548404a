// framework/prefs/GPreferences.cpp - the process's settings: preference modules stacked by key.
#include "GPreferences.h"

#include "GPrefModule.h"
#include "GUnicodeEncoding.h"

GTable<GPreferences::GPrefsData> GPreferences::sModules;
GSharedObject<const GEncoding> GPreferences::sEncoding;

namespace {

const char* const cSharingGroup = "PrefSharing";

} // namespace

void GPreferences::Initialize()
{
    sEncoding = GUnicodeEncoding::GetInstance();
}

void GPreferences::Finalize()
{
    try {
        for (int32_t i = 0; i < sModules.GetCount(); ++i) sModules[i].mModule->FlushPrefs();
    } catch (...) {
        DeleteModules();
        sEncoding = nullptr;
        throw;
    }
    DeleteModules();
    sEncoding = nullptr;
}

void GPreferences::DeleteModules()
{
    for (int32_t i = 0; i < sModules.GetCount(); ++i)
        if (sModules[i].mOwned) delete sModules[i].mModule;
    sModules.RemoveAll();
}

void GPreferences::SetPrefModule(int32_t key, GPrefModule* module, bool owned)
{
    int32_t i = 0;
    while (i < sModules.GetCount() && sModules[i].mKey > key) ++i;
    if (i < sModules.GetCount() && sModules[i].mKey == key) {
        GPrefsData& entry = sModules[i];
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
        if (entry.mKey != cSharedModule && entry.mModule->Has(group, key)) return entry.mModule->Get(group, key);
    }
    return GString::cEmptyString;
}

const GString& GPreferences::Get(const GBuffer& group, const GBuffer& key)
{
    if (!IsPrefSharing(group)) return GetNonSharedPref(group, key);
    const GPrefModule* shared = GetPrefModule(cSharedModule);
    return shared ? shared->Get(group, key) : GString::cEmptyString;
}

void GPreferences::Set(int32_t module, const GBuffer& group, const GBuffer& key, const GString& value)
{
    if (module == cUserModule && IsPrefSharing(group)) module = cSharedModule;
    if (GPrefModule* target = GetPrefModule(module)) target->Set(group, key, value);
}

bool GPreferences::IsPrefSharing(const GBuffer& group)
{
    const GBuffer sharing(cSharingGroup);
    if (group == sharing) return false;
    return GetNonSharedPref(sharing, group) == GString("true");
}
