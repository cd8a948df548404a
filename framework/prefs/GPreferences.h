// framework/prefs/GPreferences.h - the process's settings: preference modules stacked by key.
#ifndef FRAMEWORK_PREFS_GPREFERENCES_H
#define FRAMEWORK_PREFS_GPREFERENCES_H

#include "GAutoPtr.h"
#include "GBuffer.h"
#include "GDateTime.h"
#include "GEncoding.h"
#include "GPair.h"
#include "GPathName.h"
#include "GSharedObject.h"
#include "GString.h"
#include "GTable.h"
#include "GVariableSubstitution.h"

#include <cstdint>

class GPrefModule;

/// Preference modules under numeric keys, searched from the highest key to the lowest: -2 the
/// shared user file, -3 the product's user file, -4 its system file, -5 memory. A group marked
/// shared (group "PrefSharing", key = the group's name, value "true") is read from module -2
/// only, and writes addressed to -3 go to -2. Operations on a key without a module answer empty
/// or false and change nothing. No lock: the tables belong to the thread that started the
/// framework.
class GPreferences
{
public:
    static constexpr int32_t cSharedModule = -2;
    static constexpr int32_t cUserModule = -3;
    static constexpr int32_t cSystemModule = -4;
    static constexpr int32_t cMemoryModule = -5;

    /// The modules SetDefaultModules makes.
    enum PrefDefaultModule : int32_t {
        cDefaultMemory = 1,      // -5, a memory module
        cDefaultSystemFile = 2,  // -4, folder 33 / name ".sprefs"
        cDefaultUserFile = 4,    // -3, folder 35 / name ".uprefs"
        cDefaultSharedFile = 8,  // -2, folder 35 / "Harbrix.uprefs"
    };

    /// One table entry.
    struct GPrefsData
    {
        int32_t mKey;
        GPrefModule* mModule;
        bool mOwned;
    };

    GPreferences() = delete;

    // Life cycle

    /// Makes the Unicode encoding the default encoding of the store.
    static void Initialize();
    /// Flushes every module in table order, then deletes the owned ones and the substitutions,
    /// empties the tables and releases the encoding. When flushes fail, all of that still
    /// happens and the first failure is thrown on.
    static void Finalize();
    /// The default encoding; null outside Initialize and Finalize.
    static const GEncoding* GetEncoding() { return sEncoding.Get(); }
    /// Sets the default encoding and that of every module, from the last to the first.
    static void SetEncoding(const GEncoding* encoding);

    // Module table

    /// Registers the module under the key, replacing (and, when owned, deleting) an earlier one;
    /// registering the module already there only changes the owner flag. A null module removes
    /// the key, so that no entry is ever without a module.
    static void SetPrefModule(int32_t key, GPrefModule* module, bool owned);
    /// Deletes the module when owned and forgets the key; an unknown key does nothing.
    static void RemovePrefModule(int32_t key);
    /// The module under the key, or null.
    static GPrefModule* GetPrefModule(int32_t key);
    /// Makes and registers (owned) the modules of the bits, each file module reading its file:
    /// 4 the user file, 8 the shared user file, 2 the system file, 1 the memory module.
    static void SetDefaultModules(const GString& name, int32_t bits);
    /// For each pair in order, the module under its key takes over the pair's module's entries.
    static void UpdatePreferencesWith(const GTable<GPair<int32_t, const GPrefModule*>>& updates);
    /// Appends a substitution applied to stored path names, taking it over when the holder owned
    /// it.
    static void AddVariableSubstitution(GAutoPtr<GVariableSubstitution, GDeletePtr> substitution);

    // Bulk operations over every module in table order

    /// Flushes every module, then throws the first failure.
    static void FlushPrefs();
    /// Refreshes every module and copies the shared groups into -2, then throws the first
    /// failure.
    static void Refresh();
    static bool IsDirty();
    static void StartUsingTempModules();
    static void EndUsingTempModules(bool keep);

    // Reading

    /// Whether any module, -2 included, holds the key in the group.
    static bool Has(const GBuffer& group, const GBuffer& key);
    /// For a shared group the value of module -2; otherwise that of the first module other than
    /// -2 that holds the key. The shared empty string when there is none.
    static const GString& Get(const GBuffer& group, const GBuffer& key);
    /// Only the module under the key.
    static const GString& Get(int32_t module, const GBuffer& group, const GBuffer& key);
    static bool Has(int32_t module, const GBuffer& group, const GBuffer& key);
    /// The module's group names appended; nothing for a key without a module.
    static void GetGroupNames(int32_t module, GTable<GBuffer>& names);

    // Typed readers: the value chosen as by Get(group, key), converted.

    static int32_t GetInt32(const GBuffer& group, const GBuffer& key);
    /// True only for the exact text "true".
    static bool GetBool(const GBuffer& group, const GBuffer& key);
    static double GetReal(const GBuffer& group, const GBuffer& key);
    /// The text of a scrambled value.
    static GString GetUnscramble(const GBuffer& group, const GBuffer& key);
    static int32_t GetUnscrambleInt32(const GBuffer& group, const GBuffer& key);
    /// Variables of the registered substitutions are replaced by their folders first.
    static GPathName GetPathName(const GBuffer& group, const GBuffer& key);
    /// The stored PDF date, or the current date and time when the text is none.
    static GDateTime GetDateTime(const GBuffer& group, const GBuffer& key);
    static void Get(const GBuffer& group, const GBuffer& key, GString& value);
    static void Get(const GBuffer& group, const GBuffer& key, int32_t& value);
    static void Get(const GBuffer& group, const GBuffer& key, bool& value);
    static void Get(const GBuffer& group, const GBuffer& key, double& value);
    static void Get(const GBuffer& group, const GBuffer& key, GPathName& value);
    /// False, with the date unchanged, when the stored text is not a PDF date.
    static bool Get(const GBuffer& group, const GBuffer& key, GDateTime& value);

    // Writing

    /// Stores the value in the module under the key (-3 is redirected to -2 for a shared group)
    /// and marks it changed; nothing happens when no module has that key.
    static void Set(int32_t module, const GBuffer& group, const GBuffer& key, const GString& value);
    /// As Set, and the value also survives a discarding end of the module's temporary use.
    static void SetIgnoreTemp(int32_t module, const GBuffer& group, const GBuffer& key, const GString& value);
    /// Decimal text.
    static void Set(int32_t module, const GBuffer& group, const GBuffer& key, int32_t value);
    /// "true" or "false".
    static void Set(int32_t module, const GBuffer& group, const GBuffer& key, bool value);
    /// Text that reads back to the same double.
    static void Set(int32_t module, const GBuffer& group, const GBuffer& key, double value);
    static void Set(int32_t module, const GBuffer& group, const GBuffer& key, const char* value);
    /// The portable form, its folders replaced by the variables of the registered substitutions.
    static void Set(int32_t module, const GBuffer& group, const GBuffer& key, const GPathName& value);
    /// The PDF date text.
    static void Set(int32_t module, const GBuffer& group, const GBuffer& key, const GDateTime& value);
    /// The scrambled form of the text (GStringSupport::Scramble): an obfuscation against reading
    /// at a glance, nothing more.
    static void SetScramble(int32_t module, const GBuffer& group, const GBuffer& key, const GString& value);
    static void SetScramble(int32_t module, const GBuffer& group, const GBuffer& key, int32_t value);
    /// Set, only when the given module does not hold the key yet.
    static void SetDefault(int32_t module, const GBuffer& group, const GBuffer& key, const GString& value);
    static void Remove(int32_t module, const GBuffer& group, const GBuffer& key);
    static void Remove(int32_t module, const GBuffer& group);

    // Sharing

    /// Whether the group is marked shared; never for "PrefSharing" itself.
    static bool IsPrefSharing(const GBuffer& group);
    /// Marks the group shared or not in the given module, then copies it into -2 when shared.
    static void SetPrefSharing(int32_t module, const GBuffer& group, bool share);
    /// For a shared group, every key that -2 lacks is copied into it from the first module in
    /// table order that has it.
    static void CopySharedPreferencesGroup(const GBuffer& group);
    /// CopySharedPreferencesGroup of every group named in any module's "PrefSharing".
    static void CopySharedPreferences();

private:
    /// One registered substitution.
    struct GSubstitutionData
    {
        GVariableSubstitution* mSubstitution;
        bool mOwned;
    };

    /// The value of the first module other than -2 that holds the key.
    static const GString& GetNonSharedPref(const GBuffer& group, const GBuffer& key);
    /// The module a write addressed to `module` goes to, or null.
    static GPrefModule* WriteTarget(int32_t module, const GBuffer& group);
    /// Deletes the owned modules and empties the table.
    static void DeleteModules();
    static void DeleteSubstitutions();
    static bool WillSubstituteVariablesInPrefType(GVariableSubstitution::StringType type);
    static void SubstituteToVariables(GVariableSubstitution::StringType type, GString& text);
    static void SubstituteFromVariables(GVariableSubstitution::StringType type, GString& text);

    static GTable<GPrefsData> sModules;
    static GSharedObject<const GEncoding> sEncoding;
    static GTable<GSubstitutionData> sVariableSubstitutors;
};

#endif // FRAMEWORK_PREFS_GPREFERENCES_H
