// framework/prefs/GVariableSubstitution.h - rewrites stored strings between concrete and portable forms.
#ifndef FRAMEWORK_PREFS_GVARIABLESUBSTITUTION_H
#define FRAMEWORK_PREFS_GVARIABLESUBSTITUTION_H


#include <cstdint>

class GString;

/// Replaces machine- or user-specific parts of stored strings by variables and back, for the
/// string types it says it processes. GPreferences applies every registered one to path names.
class GVariableSubstitution
{
public:
    GVariableSubstitution(const GVariableSubstitution&) = delete;
    GVariableSubstitution& operator=(const GVariableSubstitution&) = delete;
    /// Bits of the kinds of string; bit 1 is path names.
    enum StringType : int32_t { cPathNameString = 1 };

    GVariableSubstitution() = default;
    /// Concrete values in the text become variables.
    virtual void ToVariables(GString& text) const = 0;
    /// Variables in the text become concrete values.
    virtual void FromVariables(GString& text) const = 0;
    virtual bool WillProcessStringTypes(StringType type) const = 0;
    virtual ~GVariableSubstitution() = default;
};

#endif // FRAMEWORK_PREFS_GVARIABLESUBSTITUTION_H
