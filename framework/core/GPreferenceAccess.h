// framework/core/GPreferenceAccess.h - the preferences as the layers below them see them.
#ifndef FRAMEWORK_CORE_GPREFERENCEACCESS_H
#define FRAMEWORK_CORE_GPREFERENCEACCESS_H

#include "GBuffer.h"
#include "GString.h"

#include <cstdint>

/// The settings that core classes read and write (the default unit) live in the preferences
/// facade, a layer above them. The facade installs its own calls in its Initialize and takes
/// them away in its Finalize; without them nothing is stored: Has answers false, Get an empty
/// text, and Set changes nothing.
class GPreferenceAccess
{
public:
    struct Hooks
    {
        bool (*has)(const GBuffer& group, const GBuffer& key);
        const GString& (*get)(const GBuffer& group, const GBuffer& key);
        void (*set)(int32_t module, const GBuffer& group, const GBuffer& key, const GString& value);
    };

    GPreferenceAccess() = delete;

    /// Installs the facade's calls (which must outlive their use); null takes them away.
    static void SetHooks(const Hooks* hooks);

    /// Whether a module of the group's chain holds the key.
    static bool Has(const GBuffer& group, const GBuffer& key);
    /// The value of the first module that holds the key, or GString::cEmptyString.
    static const GString& Get(const GBuffer& group, const GBuffer& key);
    /// Stores the value in the module of that key.
    static void Set(int32_t module, const GBuffer& group, const GBuffer& key, const GString& value);
};

#endif // FRAMEWORK_CORE_GPREFERENCEACCESS_H
