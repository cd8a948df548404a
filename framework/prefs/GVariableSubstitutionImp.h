// framework/prefs/GVariableSubstitutionImp.h - well-known folders in stored paths as variables.
#ifndef FRAMEWORK_PREFS_GVARIABLESUBSTITUTIONIMP_H
#define FRAMEWORK_PREFS_GVARIABLESUBSTITUTIONIMP_H

#include "GVariableSubstitution.h"

#include <cstdint>

/// Makes stored path names independent of the machine and the user: the portable form of a
/// chosen special folder becomes its variable on storing, and the variable the folder of this
/// machine and user on reading. The pairs are applied in a fixed order, each on what the one
/// before left, and the folders are looked up at every call.
class GVariableSubstitutionImp : public GVariableSubstitution
{
public:
    /// Bits choosing the pairs.
    enum PathNameTypes : uint32_t {
        cGlobalPreferences = 1,       // folder -3, "%HarbrixGlobalPreferences%"
        cUserPreferences = 2,         // folder -4, "%HarbrixUserPreferences%"
        cSystemGlobalTemp = 4,        // folder -2, "%SystemGlobalTemp%"
        cResourceFolder = 0x1000,     // folder 11, "%HarbrixResourceFolder%"
        cAllPathNameTypes = 0xFFFFFFFFu,
    };

    explicit GVariableSubstitutionImp(PathNameTypes types = cAllPathNameTypes);

    /// Every exact, case-sensitive occurrence of a chosen folder becomes its variable. A folder
    /// that cannot be found throws (GFileSystem::GetSpecialPath).
    void ToVariables(GString& text) const override;
    /// Every occurrence of a chosen variable becomes its folder.
    void FromVariables(GString& text) const override;
    /// Path names only.
    bool WillProcessStringTypes(StringType type) const override;

private:
    void Substitute(GString& text, bool toVariables) const;

    PathNameTypes mTypes;
};

#endif // FRAMEWORK_PREFS_GVARIABLESUBSTITUTIONIMP_H
