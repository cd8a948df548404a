// framework/prefs/GPreferences.h - the process's settings: preference modules stacked by key.
#ifndef FRAMEWORK_PREFS_GPREFERENCES_H
#define FRAMEWORK_PREFS_GPREFERENCES_H

#include "GBuffer.h"
#include "GEncoding.h"
#include "GSharedObject.h"
#include "GString.h"
#include "GTable.h"

#include <cstdint>

class GPrefModule;

/// Preference modules under numeric keys, searched from the highest key to the lowest: -2 the
/// shared user file, -3 the product's user file, -4 its system file, -5 memory. A group marked
/// shared (group "PrefSharing", key = the group's name, value "true") is read from module -2
/// only, and writes addressed to -3 go to -2. No lock: the tables belong to the thread that
/// started the framework.
class GPreferences
{
public:
    static constexpr int32_t cSharedModule = -2;
    static constexpr int32_t cUserModule = -3;

    /// One table entry.
    struct GPrefsData
    {
        int32_t mKey;
        GPrefModule* mModule;
        bool mOwned;
    };

    GPreferences() = delete;

    /// Makes the Unicode encoding the default encoding of the store.
    static void Initialize();
    /// Flushes every module in table order, then deletes the owned ones, empties the table and
    /// releases the encoding. A failed flush still does all that, then throws on.
    static void Finalize();
    /// The default encoding; null outside Initialize and Finalize.
    static const GEncoding* GetEncoding() { return sEncoding.Get(); }

    /// Registers the module under the key, replacing (and, when owned, deleting) an earlier one;
    /// registering the module already there only changes the owner flag.
    static void SetPrefModule(int32_t key, GPrefModule* module, bool owned);
    /// Deletes the module when owned and forgets the key; an unknown key does nothing.
    static void RemovePrefModule(int32_t key);
    /// The module under the key, or null.
    static GPrefModule* GetPrefModule(int32_t key);

    /// Whether any module, -2 included, holds the key in the group.
    static bool Has(const GBuffer& group, const GBuffer& key);
    /// For a shared group the value of module -2; otherwise that of the first module other than
    /// -2 that holds the key. The shared empty string when there is none.
    static const GString& Get(const GBuffer& group, const GBuffer& key);
    /// Stores the value in the module under the key (-3 is redirected to -2 for a shared group)
    /// and marks it changed; nothing happens when no module has that key.
    static void Set(int32_t module, const GBuffer& group, const GBuffer& key, const GString& value);
    /// Whether the group is marked shared; never for "PrefSharing" itself.
    static bool IsPrefSharing(const GBuffer& group);

private:
    /// The value of the first module other than -2 that holds the key.
    static const GString& GetNonSharedPref(const GBuffer& group, const GBuffer& key);
    /// Deletes the owned modules and empties the table.
    static void DeleteModules();

    static GTable<GPrefsData> sModules;
    static GSharedObject<const GEncoding> sEncoding;
};

#endif // FRAMEWORK_PREFS_GPREFERENCES_H
